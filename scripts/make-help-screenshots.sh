#!/usr/bin/env bash
# Makes the screenshots of the user guide (docs/help/images/*.png) with the program
# itself: a fresh program folder on SQLite with a few demo rows, Zelko on a virtual
# screen (Xvfb 1366x768, openbox), windows opened by clicks and keys sent with
# xdotool, the screen saved with ImageMagick and reduced to a 256-colour palette.
#
#   bash scripts/make-help-screenshots.sh [BUILD_DIR]     (default: build)
#
# Needs Xvfb, openbox, xdotool, ImageMagick and sqlite3 (scripts/install-deps.sh);
# pngquant, when installed, makes smaller and cleaner palette images.
# A window that does not open (a button that is not wired yet, a layout that moved)
# is reported and its picture left as it was; the script goes on with the others.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
ZELKO=$ROOT/$BUILD/Zelko
OUT=$ROOT/docs/help/images
PASSWORD='Demo-2024'      # the demo administrator's password (throw-away database)

for tool in Xvfb openbox xdotool import convert compare sqlite3 xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "缺少 $tool：请先运行 bash scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$ZELKO" ] || { echo "找不到 $ZELKO：请先编译（cmake --build $BUILD --target Zelko）" >&2; exit 1; }
mkdir -p "$OUT"

WORK=$(mktemp -d /tmp/zelko-help.XXXXXX)
PIDS=()
cleanup() {
    # Only the processes this script started, newest first.
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        kill "${PIDS[i]}" 2>/dev/null
    done
    sleep 1
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=()
note() { echo "  $*"; }
miss() { echo "  !! $*" >&2; FAILED+=("$1"); }

# ---------------------------------------------------------------- virtual screen
DISPLAY_NO=91
while [ -e "/tmp/.X11-unix/X$DISPLAY_NO" ] || [ -e "/tmp/.X$DISPLAY_NO-lock" ]; do
    DISPLAY_NO=$((DISPLAY_NO + 1))
done
export DISPLAY=":$DISPLAY_NO"
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb 没有启动" >&2; exit 1; }
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
sleep 1

# The program embeds a web browser that cannot use its sandbox when run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

# ---------------------------------------------------------------- helpers
# The id of the visible window whose title is exactly $1, waiting up to $2 seconds.
window_id() {
    local title=$1 wait=${2:-15} id
    for _ in $(seq $((wait * 5))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

window_gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^${1}\$" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}

screen() { import -window root "$1"; }

# Writes the picture as an 8-bit palette PNG into docs/help/images.
keep() {
    local src=$1 name=$2
    if command -v pngquant >/dev/null; then
        pngquant --force --strip --quality=60-95 --speed 1 --output "$OUT/$name.png" 256 -- "$src" 2>/dev/null \
            || convert "$src" -strip -dither None -colors 256 "PNG8:$OUT/$name.png"
    else
        convert "$src" -strip -dither None -colors 256 "PNG8:$OUT/$name.png"
    fi
    note "$name.png ($(($(stat -c %s "$OUT/$name.png") / 1024)) KB)"
}

# The whole screen.
shot_screen() {
    sleep "${2:-1}"
    screen "$WORK/$1.png" && keep "$WORK/$1.png" "$1"
}

# One window with its frame (title bar) as openbox draws it.
shot_window() {
    local name=$1 id=$2 x y w h l r t b
    sleep "${3:-1}"
    eval "$(xwininfo -id "$id" | awk -F: '
        /Absolute upper-left X/ {printf "x=%d\n", $2}
        /Absolute upper-left Y/ {printf "y=%d\n", $2}
        /Width/ {printf "w=%d\n", $2}
        /Height/ {printf "h=%d\n", $2}')"
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
    [[ $l =~ ^[0-9]+$ ]] || { l=0 r=0 t=0 b=0; }
    screen "$WORK/screen.png"
    convert "$WORK/screen.png" -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$WORK/$name.png"
    keep "$WORK/$name.png" "$name"
}

click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.3; }
type_text() { xdotool type --delay 40 -- "$1"; }
key() { xdotool key --delay 80 "$@"; }
park() { xdotool mousemove --sync 700 758; sleep 0.2; }      # over the status bar: no hover marks

# WX, WY: where the client area of window $1 starts on the screen. Positions inside
# dialogs are given relative to it (the dialogs open centred, at their own size).
origin() {
    eval "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {printf "WX=%d\n", $2}
                                        /Absolute upper-left Y/ {printf "WY=%d\n", $2}')"
}
at() { click $((WX + $1)) $((WY + $2)); }

# ---- left navigation of the main window
# The five blue group headers are found in column NAV_SCAN of a picture of the screen;
# the buttons lie below their header at the pitch of the first group (four buttons).
NAV_X=60 NAV_SCAN=120
nav_headers() {
    convert "$1" -crop "1x768+$NAV_SCAN+0" +repage txt:- | awk -F'[(,)]' 'NR > 1 {
        y = $2 + 0; blue = ($5 > $3 + 60 && $5 > 130 && $3 < 100)
        if (blue && !inside) { top = y; inside = 1 }
        if (!blue && inside) { if (y - top >= 15) print top, y - 1; inside = 0 }
    }'
}
# Moves the mouse onto button INDEX of group GROUP (0 = 系统管理 ... 4 = 库存).
nav_point() {
    local group=$1 index=$2 headers b0 t1 hb pitch
    screen "$WORK/nav.png"
    mapfile -t headers < <(nav_headers "$WORK/nav.png")
    [ "${#headers[@]}" -ge 5 ] || { echo "  !! 找不到左侧导航的分组标题" >&2; return 1; }
    b0=${headers[0]#* }; t1=${headers[1]% *}; hb=${headers[group]#* }
    pitch=$(((t1 - b0 - 14) / 4))
    xdotool mousemove --sync "$NAV_X" $((hb + 4 + index * pitch + pitch / 2))
    sleep 0.4
}
# Clicks a navigation button whose window docks as a tab; true when the work area changed.
open_tab() {
    nav_point "$1" "$2" || return 1
    screen "$WORK/before.png"
    xdotool click 1
    sleep 2.5
    screen "$WORK/after.png"
    local diff
    diff=$(compare -metric AE "$WORK/before.png[1366x730+0+0]" "$WORK/after.png[1366x730+0+0]" null: 2>&1 | cut -d' ' -f1)
    [ "${diff%.*}" -gt 1000 ] 2>/dev/null
}
# Clicks a navigation button whose window opens in front; prints the window's id.
open_modal() {
    nav_point "$1" "$2" || return 1
    xdotool click 1
    window_id "$3" 8
}
close_window() {      # Escape; a question about unsaved input is answered 否 (N)
    xdotool key Escape
    sleep 0.8
    if window_id '请问' 1 >/dev/null; then xdotool key n; sleep 0.8; fi
    window_gone "$1" || echo "  !! 窗口“$1”没有关闭" >&2
}

# ---------------------------------------------------------------- demo data
# Fictitious companies and people; every enquiry is quoted and every sales order paid,
# so that no reminder pops up in the middle of the pictures.
seed_sql() {
cat <<'SQL'
BEGIN;
UPDATE UserAccount SET RealName = '张经理', Tel = '0755-83000001' WHERE UserName = 'admin';
INSERT INTO UserAccount (UserName, UserPwd, UserType, CreateTime, OnlineStatus, AccountStatus, RealName, Tel,
                         LastLoginTime, LastLoginIp, LoginTimes, ValidationType, ComputerGUID) VALUES
('wangfang', '', 0, datetime('now','localtime','-40 days'), 0, 1, '王芳', '13800000002',
 datetime('now','localtime','-1 days','-3 hours'), 'SALES-PC1', 35, 1, '00163E5A2B11'),
('zhaolei', '', 2, datetime('now','localtime','-30 days'), 0, 1, '赵磊', '13800000003',
 datetime('now','localtime','-2 days','-5 hours'), 'BUYER-PC2', 21, 2, '00163E5A2B12'),
('liuyan', '', 0, datetime('now','localtime','-90 days'), 0, 2, '刘燕', '13800000004',
 datetime('now','localtime','-60 days'), 'SALES-PC3', 8, 1, '00163E5A2B13');
INSERT INTO UserPrivilege (UserID, Itemname, cnname)
SELECT u.UserID, k.key, '' FROM UserAccount u,
 (SELECT 'MainFormbtnstockqry' AS key UNION ALL SELECT 'MainFormbtnCustomermanage' UNION ALL
  SELECT 'MainFormbtnquoteqry' UNION ALL SELECT 'MainFormbtnquotepaste' UNION ALL
  SELECT 'MainFormbtnsaleordermanage' UNION ALL SELECT 'MainFormbtnrecvqry' UNION ALL
  SELECT 'StockQryFormqryfind' UNION ALL SELECT 'StockQryFormPnlSales' UNION ALL
  SELECT 'StockQryFormPnlQuotePrice' UNION ALL SELECT 'StockQryFormbtnoutput' UNION ALL
  SELECT 'CustomerManageFrmBtnFind' UNION ALL SELECT 'CustomerManageFrmPnlQuotePrice' UNION ALL
  SELECT 'CustomerTraceManageFrmAddBtn' UNION ALL SELECT 'CustomerTraceManageFrmModiBtn' UNION ALL
  SELECT 'QuotePriceInputFrmbtnsave' UNION ALL SELECT 'quotemypriceFrmbtnsave' UNION ALL
  SELECT 'RecvQryFrmBtnFind') k
WHERE u.UserName = 'wangfang';
INSERT INTO DataPrivilege (UserID, DataCode)
SELECT UserID, c.code FROM UserAccount,
 (SELECT '1002' AS code UNION ALL SELECT '1005' UNION ALL SELECT '2001') c
WHERE UserName = 'wangfang';
DELETE FROM virtualset;
INSERT INTO virtualset (QuantityType, QuantityAdd, CostPricetype, Costpriceadd, ppricetype, ppriceadd)
VALUES (0, 30, 0, 10, 0, 20);

INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, PPrice, PUnit,
                StoreLocation, PMemo, CompanyCode, WarnQuantity, AddUserID, Description, Packaging, Marking,
                UpdateTime, UpdateUserID, ReplaceModel) VALUES
('{5A1E0000-0000-4000-8000-000000000001}','LM358DR','TI','2023+','SOP-8',2450,0.32,0.45,'个','A-01-03','原装正品','GY001',500,1,'双运放','编带','LM358',datetime('now','localtime','-12 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000002}','LM358N','TI','2022+','DIP-8',800,0.55,0.80,'个','A-01-04','','GY001',200,1,'双运放 直插','管装','LM358N',datetime('now','localtime','-11 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000003}','LM358DT','ST','2023+','SOP-8',1200,0.30,0.42,'个','A-01-05','','GY002',0,1,'','编带','LM358',datetime('now','localtime','-10 days'),1,'LM358DR'),
('{5A1E0000-0000-4000-8000-000000000004}','LM358DR','TI','2021+','SOP-8',150,0.30,0.40,'个','A-01-06','散料','GY003',300,1,'','散装','LM358',datetime('now','localtime','-30 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000005}','NE555DR','TI','2024+','SOP-8',3000,0.28,0.40,'个','A-02-01','','GY001',0,1,'定时器','编带','NE555',datetime('now','localtime','-9 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000006}','STM32F103C8T6','ST','2023+','LQFP-48',560,6.80,8.50,'个','B-03-02','现货','GY002',100,1,'32位单片机','托盘','STM32F103',datetime('now','localtime','-8 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000007}','STM32F030F4P6','ST','2024+','TSSOP-20',1500,1.65,2.20,'个','B-03-03','','GY002',0,1,'','编带','',datetime('now','localtime','-8 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000008}','AMS1117-3.3','AMS','2023+','SOT-223',8000,0.12,0.20,'个','C-01-01','','GY003',1000,1,'稳压','编带','',datetime('now','localtime','-14 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000009}','ATMEGA328P-AU','Microchip','2022+','TQFP-32',320,9.50,12.00,'个','B-01-01','','GY003',500,1,'','托盘','',datetime('now','localtime','-15 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000010}','ESP32-WROOM-32E','Espressif','2024+','模块',240,16.00,19.80,'个','D-01-01','','GY003',0,1,'WiFi模块','托盘','',datetime('now','localtime','-6 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000011}','SS34','MDD','2024+','SMA',12000,0.05,0.09,'个','C-02-05','','GY001',0,1,'','编带','',datetime('now','localtime','-16 days'),1,''),
('{5A1E0000-0000-4000-8000-000000000012}','TPS5430DDAR','TI','2023+','HSOP-8',60,3.20,4.50,'个','A-03-02','','GY002',200,1,'降压','编带','',datetime('now','localtime','-17 days'),1,'');
INSERT INTO ICHistory (ICQryHistoryGUID, QryKeyWord, Createtime, AddUserID, AddUserName) VALUES
('{5A1E0000-0000-4000-8100-000000000001}','NE555',datetime('now','localtime','-2 days'),1,'admin'),
('{5A1E0000-0000-4000-8100-000000000002}','AMS1117',datetime('now','localtime','-1 days'),1,'admin'),
('{5A1E0000-0000-4000-8100-000000000003}','STM32F103',datetime('now','localtime','-3 hours'),1,'admin');

INSERT INTO Customer (CustomerGUID, CompanyName, Homepage, Address, LinkMan, Phone, Fax, Bank, BankCount, CompanyCode,
                      PrimaryBusiness, CustomerLevel, Postcode, Introduction, Remark, CustomerType, IsSecrecy,
                      AddUserID, AddUserName, CreateTime, UpdateTime, UpdateUserid) VALUES
('{5A1E0000-0000-4000-8200-000000000001}','深圳市华信达电子有限公司','www.hxd-demo.cn','深圳市福田区华强北路1002号','李明','0755-83261234','0755-83261235','招商银行','6225880000000001','KH001','电源模块','诚信','518031','','老客户',1,0,1,'admin',datetime('now','localtime','-400 days'),datetime('now','localtime','-20 days'),1),
('{5A1E0000-0000-4000-8200-000000000002}','广州联创科技有限公司','','广州市天河区天河路385号','陈静','020-38765432','','','','KH002','智能家居','高级','510620','','',1,0,1,'admin',datetime('now','localtime','-300 days'),datetime('now','localtime','-19 days'),1),
('{5A1E0000-0000-4000-8200-000000000003}','东莞市恒达自动化设备厂','','东莞市长安镇锦厦路18号','王强','0769-85321111','','','','KH003','工控设备','诚信','523850','','重要客户，已锁定',1,1,1,'admin',datetime('now','localtime','-500 days'),datetime('now','localtime','-40 days'),1),
('{5A1E0000-0000-4000-8200-000000000004}','上海微芯电子贸易有限公司','','上海市闵行区虹梅路2000号','张伟','021-64001234','','','','KH004','贸易','普通','200233','','',1,0,2,'wangfang',datetime('now','localtime','-120 days'),datetime('now','localtime','-18 days'),2),
('{5A1E0000-0000-4000-8200-000000000005}','杭州智控电子有限公司','','杭州市滨江区江南大道588号','刘洋','0571-86001234','','','','KH005','电机控制','高级','310051','','',3,0,1,'admin',datetime('now','localtime','-200 days'),datetime('now','localtime','-17 days'),1),
('{5A1E0000-0000-4000-8200-000000000011}','深圳市中天微电子有限公司','','深圳市福田区振华路56号','周涛','0755-83779900','','','','GY001','TI、ST代理','诚信','518031','','',2,0,1,'admin',datetime('now','localtime','-600 days'),datetime('now','localtime','-30 days'),1),
('{5A1E0000-0000-4000-8200-000000000012}','香港领先电子有限公司','','香港九龙观塘道348号','Kevin Lee','852-27998888','','','','GY002','ST、NXP现货','高级','','','',2,0,1,'admin',datetime('now','localtime','-500 days'),datetime('now','localtime','-30 days'),1),
('{5A1E0000-0000-4000-8200-000000000013}','北京芯源科技有限公司','','北京市海淀区中关村大街27号','孙丽','010-62501234','','','','GY003','单片机、模块','普通','100080','','',2,0,1,'admin',datetime('now','localtime','-450 days'),datetime('now','localtime','-30 days'),1);
INSERT INTO CustomerMan (CustomerContactGUID, CustomerGUID, Name, Position, Telephone, Mobile, Email, QQ, Msn) VALUES
('{5A1E0000-0000-4000-8300-000000000001}','{5A1E0000-0000-4000-8200-000000000001}','李明','采购经理','0755-83261234','13900000001','liming@hxd-demo.cn','800001',''),
('{5A1E0000-0000-4000-8300-000000000002}','{5A1E0000-0000-4000-8200-000000000001}','赵敏','工程师','0755-83261236','13900000002','zhaomin@hxd-demo.cn','800002',''),
('{5A1E0000-0000-4000-8300-000000000003}','{5A1E0000-0000-4000-8200-000000000002}','陈静','采购','020-38765432','13900000003','','800003',''),
('{5A1E0000-0000-4000-8300-000000000004}','{5A1E0000-0000-4000-8200-000000000003}','王强','厂长','0769-85321111','13900000004','','',''),
('{5A1E0000-0000-4000-8300-000000000005}','{5A1E0000-0000-4000-8200-000000000005}','刘洋','采购主管','0571-86001234','13900000005','liuyang@zk-demo.cn','800005','');
INSERT INTO CustomTrace (Title, Message, Remark, CustomerID, AddUserid, AddUsername, TraceTime, CreateTime)
SELECT t.title, t.msg, t.remark, c.CustomerID, 1, 'admin', datetime('now','localtime',t.ago), datetime('now','localtime',t.ago)
FROM Customer c,
 (SELECT '电话回访' AS title, '询问 LM358DR 下月用量，约 5K' AS msg, '' AS remark, '-5 days' AS ago UNION ALL
  SELECT '寄样', '寄出 STM32F103C8T6 样品 10 片', '顺丰', '-2 days') t
WHERE c.CompanyCode = 'KH001';

INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PMemo, CompanyCode,
                        Linkman, Phone, ExpectPrice, QuotePrice, Remark, AddUserID, AddUserName, CreateTime,
                        UpdateTime, UpdateUserID, Finished, OrderLevel, huoqi, QuoteType) VALUES
('{5A1E0000-0000-4000-8400-000000000001}','LM358DR','TI','2023+','SOP-8',5000,'','KH001','李明','0755-83261234',0.40,'0.45','',1,'admin',datetime('now','localtime','-3 days'),datetime('now','localtime','-3 days'),1,1,'诚信','现货',1),
('{5A1E0000-0000-4000-8400-000000000002}','STM32F103C8T6','ST','2023+','LQFP-48',500,'','KH002','陈静','020-38765432',8.00,'8.50','',1,'admin',datetime('now','localtime','-2 days'),datetime('now','localtime','-2 days'),1,1,'高','3天',1),
('{5A1E0000-0000-4000-8400-000000000003}','TPS5430DDAR','TI','2023+','HSOP-8',1000,'','ZK','admin','0755-83000000',3.00,'3.10','',1,'admin',datetime('now','localtime','-1 days'),datetime('now','localtime','-1 days'),1,1,'中','7天',2);
INSERT INTO QuoteBao (QuotePriceGUID, BaoCmpCode, BaoLinkMan, BaoPhone, QuotePrice, AddTime, Remark, AddUserID, AddUserName) VALUES
('{5A1E0000-0000-4000-8400-000000000001}','ZK','admin','0755-83000000','0.45',datetime('now','localtime','-3 days'),'含税',1,'admin'),
('{5A1E0000-0000-4000-8400-000000000002}','ZK','admin','0755-83000000','8.50',datetime('now','localtime','-2 days'),'',1,'admin'),
('{5A1E0000-0000-4000-8400-000000000003}','GY002','Kevin Lee','852-27998888','3.10',datetime('now','localtime','-1 days'),'香港交货',1,'admin');

-- Two paid sales orders and one purchase order (order numbers of the last days).
INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Address, OrderDate,
                        SalesStatus, SalesDate, ReleaseMethod, SalesUserName, Deliverdate, PayStatus, PayCurrency,
                        PayMethod, PayAmount, NeedPay, TaxRate, CarriageAmount, OthersAmount, DataFrom, CreateTime,
                        AddUserID, AddUserName, UpdateUserID, UpdateTime, recvmoneydate) VALUES
('{5A1E0000-0000-4000-8500-000000000001}','CK'||strftime('%Y%m%d','now','localtime','-7 days')||'0001','KH001','深圳市华信达电子有限公司','李明','0755-83261234','深圳市福田区华强北路1002号',datetime('now','localtime','-7 days'),1,datetime('now','localtime','-7 days'),'销售送货','admin',datetime('now','localtime','-7 days'),1,1,2,2250,2250,0,0,0,1,datetime('now','localtime','-7 days'),1,'admin',1,datetime('now','localtime','-2 days'),datetime('now','localtime','-2 days')),
('{5A1E0000-0000-4000-8500-000000000002}','CK'||strftime('%Y%m%d','now','localtime','-5 days')||'0001','KH002','广州联创科技有限公司','陈静','020-38765432','广州市天河区天河路385号',datetime('now','localtime','-5 days'),1,datetime('now','localtime','-5 days'),'货运','admin',datetime('now','localtime','-5 days'),1,1,1,4250,4250,0,0,0,1,datetime('now','localtime','-5 days'),1,'admin',1,datetime('now','localtime','-1 days'),datetime('now','localtime','-1 days'));
INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PModelReplace, PProductor, PProductDate, PPackage, Punit,
                              PQuantity, PCostPrice, PPrice, StoreLocation, CompanyCode, PaymentAmount,
                              PaymentTaxAmount, PRemark, SalesOrderGUID) VALUES
('{5A1E0000-0000-4000-8600-000000000001}','LM358DR','','TI','2023+','SOP-8','个',5000,0.32,0.45,'A-01-03','GY001',2250,2250,'','{5A1E0000-0000-4000-8500-000000000001}'),
('{5A1E0000-0000-4000-8600-000000000002}','STM32F103C8T6','','ST','2023+','LQFP-48','个',500,6.80,8.50,'B-03-02','GY002',4250,4250,'','{5A1E0000-0000-4000-8500-000000000002}');
INSERT INTO InStockOrder (InStockGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Address, InStockDate,
                          BuyerUserName, PayStatus, PayCurrency, PayMethod, PayAmount, TaxRate, ReceiveMan,
                          CarriageAmount, OthersAmount, CreateTime, AddUserID, AddUserName, UpdateTime, UpdateUserID) VALUES
('{5A1E0000-0000-4000-8700-000000000001}','RK'||strftime('%Y%m%d','now','localtime','-8 days')||'0001','GY002','香港领先电子有限公司','Kevin Lee','852-27998888','香港九龙观塘道348号',datetime('now','localtime','-8 days'),'zhaolei',1,2,2,3808,0,'王芳',0,0,datetime('now','localtime','-8 days'),1,'admin',datetime('now','localtime','-8 days'),1);
INSERT INTO InStockOrderDetail (InStockDetailGUID, PModel, PProductor, PProductDate, PPackage, Punit, PQuantity,
                                PCostPrice, PPrice, StoreLocation, CompanyCode, PayAmount, PayTaxAmount, PMemo,
                                Description, Packaging, Marking, InStockGUID) VALUES
('{5A1E0000-0000-4000-8800-000000000001}','STM32F103C8T6','ST','2023+','LQFP-48','个',560,6.80,8.50,'B-03-02','GY002',3808,3808,'','32位单片机','托盘','STM32F103','{5A1E0000-0000-4000-8700-000000000001}');

INSERT INTO recvmm (Customer, OrderCode, TotalAmount, Recved, RecvMM, Userid, Username, remark, CreateTime, PayMethod, paycurrency) VALUES
('深圳市华信达电子有限公司','CK'||strftime('%Y%m%d','now','localtime','-7 days')||'0001','2250','0','1000',1,'admin','预付款',datetime('now','localtime','-6 days'),'银行转帐','人民币'),
('深圳市华信达电子有限公司','CK'||strftime('%Y%m%d','now','localtime','-7 days')||'0001','2250','1000','1250',1,'admin','尾款',datetime('now','localtime','-2 days'),'银行转帐','人民币'),
('广州联创科技有限公司','CK'||strftime('%Y%m%d','now','localtime','-5 days')||'0001','4250','0','4250',1,'admin','',datetime('now','localtime','-1 days'),'现金','人民币');
INSERT INTO paymm (Provider, OrderCode, TotalAmount, Userid, Username, PayMethod, paycurrency, CreateTime, remark, Pmodel, Pquantity, PPrice) VALUES
('深圳市中天微电子有限公司','',1600,1,'admin','银行转帐','人民币',datetime('now','localtime','-5 days'),'','LM358DR',5000,0.32),
('香港领先电子有限公司','',3808,1,'admin','银行转帐','美元',datetime('now','localtime','-3 days'),'','STM32F103C8T6',560,6.80),
('北京芯源科技有限公司','',960,1,'admin','现金','人民币',datetime('now','localtime','-1 days'),'','AMS1117-3.3',8000,0.12);
INSERT INTO Balance (TradeDate, TradeAddress, Recv, Pay, Balance, Userid, Username, CreateTime, remark) VALUES
(date('now','localtime','-5 days'),'招商银行',0,1600,48400,1,'admin',datetime('now','localtime','-5 days'),'付中天微货款'),
(date('now','localtime','-2 days'),'招商银行',1250,0,49650,1,'admin',datetime('now','localtime','-2 days'),'华信达尾款'),
(date('now','localtime','-1 days'),'现金',4250,0,6250,1,'admin',datetime('now','localtime','-1 days'),'联创货款');
INSERT INTO stockLD (Pmodel, PProductor, PProductDate, PPackage, StoreLocation, CompanyCode, TargetLocation, AddUserID, Username,
                     PQuantity, CreateTime, Description, Pprice, TotalCount, Customer, Linkman, Tel, Fax, Address, DeliveryDate) VALUES
('NE555DR','TI','2024+','SOP-8','A-02-01','GY001','B-01-05',1,'admin',500,datetime('now','localtime','-3 days'),'转仓',0.40,200,'','','','','',date('now','localtime','-3 days')),
('SS34','MDD','2024+','SMA','C-02-05','GY001','',1,'admin',2000,datetime('now','localtime','-1 days'),'直接发货',0.09,180,'深圳市华信达电子有限公司','李明','0755-83261234','','深圳市福田区华强北路1002号',date('now','localtime','-1 days'));
COMMIT;
SQL
}

# An unquoted enquiry and an enquiry a colleague sent: what the reminder window lists.
reminder_sql() {
cat <<'SQL'
INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, CompanyCode, Linkman,
                        Phone, ExpectPrice, QuotePrice, Remark, AddUserID, AddUserName, CreateTime, UpdateTime,
                        UpdateUserID, Finished, OrderLevel, huoqi, QuoteType) VALUES
('{5A1E0000-0000-4000-8400-000000000011}','ESP32-WROOM-32E','Espressif','2024+','模块',300,'KH005','刘洋','0571-86001234',18.00,'','',2,'wangfang',datetime('now','localtime','-2 hours'),datetime('now','localtime','-2 hours'),1,0,'高','',1),
('{5A1E0000-0000-4000-8400-000000000012}','ATMEGA328P-AU','Microchip','2022+','TQFP-32',1000,'KH002','陈静','020-38765432',9.80,'','',1,'admin',datetime('now','localtime','-1 hours'),datetime('now','localtime','-1 hours'),1,0,'中','',1);
INSERT INTO noticeinfo (noticeguid, title, message, createtime, receuserid, noticetype) VALUES
('{5A1E0000-0000-4000-8400-000000000011}','用户:wangfang向你发送询价','{5A1E0000-0000-4000-8400-000000000011}',datetime('now','localtime','-2 hours'),1,6);
SQL
}

db() { sqlite3 -cmd ".timeout 10000" "$HOMEDIR/zelko.db"; }

# ---------------------------------------------------------------- 1. first start
echo "首次启动：创建管理员帐号"
FIRST=$WORK/first
"$ZELKO" --home "$FIRST" --init-sqlite >"$WORK/first.log" 2>&1 &
FIRST_PID=$!
PIDS+=($FIRST_PID)
if id=$(window_id '创建管理员帐号' 60); then
    xdotool windowactivate --sync "$id" 2>/dev/null
    type_text "$PASSWORD"; key Tab; type_text "$PASSWORD"
    park
    shot_window start-admin "$id"
else
    miss start-admin "没有出现“创建管理员帐号”"
fi
kill "$FIRST_PID" 2>/dev/null

# ---------------------------------------------------------------- 2. the demo program folder
echo "演示数据"
HOMEDIR=$WORK/home
"$ZELKO" --home "$HOMEDIR" --init-sqlite --create-admin <<<"$PASSWORD" >"$WORK/admin.log" 2>&1 \
    || { cat "$WORK/admin.log" >&2; exit 1; }
seed_sql | db >/dev/null || { echo "演示数据写入失败" >&2; exit 1; }
# The stock query's web panel stays empty ("不同步网页"): the virtual screen has no network.
sed -i '/^\[system\]/a QryWeb=1' "$HOMEDIR/setting.ini"
cat >>"$HOMEDIR/setting.ini" <<'INI'

[company]
CompanyName=深圳市示例电子有限公司
CompanyCode=ZK
CompanyTel=0755-83000000
CompanyAddress=深圳市福田区华强北路1号
INI

# ---------------------------------------------------------------- 3. login
echo "登录"
"$ZELKO" --home "$HOMEDIR" >"$WORK/zelko.log" 2>&1 &
PIDS+=($!)
id=$(window_id '欢迎登录' 60) || { miss start-login "没有出现登录窗口"; exit 1; }
xdotool windowactivate --sync "$id" 2>/dev/null
type_text "$PASSWORD"
park
shot_window start-login "$id"
key Return
MAIN=$(window_id 'ZelkoIC库存管理' 60) || { echo "主窗口没有出现" >&2; exit 1; }
sleep 4
# The administrator's last computer as a demo name, not this machine's.
echo "UPDATE UserAccount SET LastLoginIp = 'OFFICE-PC', ComputerGUID = '00163E5A2B10' WHERE UserName = 'admin';" | db

# Positions inside the maximised main window at 1366x768 (measured on the program's own
# layout; when a window's layout changes, look at the pictures and adjust them here).
STOCK_KEYS=(250 185)          # the part-number box of "库存查询"
STOCK_EXPAND=(175 268)        # the "+" of the first result row
STOCK_ROW1=(240 268) STOCK_ROW5=(240 356)
STOCK_BAR_Y=728               # the button bar under the result
STOCK_TIDY_X=913 STOCK_UPLOAD_X=998 STOCK_UPLOADSET_X=1170 STOCK_FLOW_X=1256
STOCK_TAB=(182 82)            # the first tab
CUSTOMER_FIND=(901 115) CUSTOMER_ROW1=(300 185) CUSTOMER_TRACE=(1324 729)

# ---------------------------------------------------------------- 4. stock query
echo "库存查询"
click "${STOCK_KEYS[@]}"; key ctrl+a
type_text LM358; key ctrl+Return; type_text STM32; key Return
sleep 2.5
click "${STOCK_EXPAND[@]}"
sleep 1.5
park
shot_screen stock-query
click "${STOCK_EXPAND[@]}"       # fold the details again
sleep 1

click "$STOCK_UPLOADSET_X" "$STOCK_BAR_Y"
if id=$(window_id '库存上传<虚拟库存>设置' 8); then
    park; shot_window upload-settings "$id"; close_window '库存上传<虚拟库存>设置'
else miss upload-settings "“上传设置”没有打开"; fi

click "$STOCK_TIDY_X" "$STOCK_BAR_Y"
if id=$(window_id '库存整理合并' 8); then
    park; shot_window stock-tidy "$id"; close_window '库存整理合并'     # Escape: 取消, nothing merged
else miss stock-tidy "“整理合并”没有打开"; fi

click "${STOCK_ROW1[@]}"
xdotool keydown ctrl; click "${STOCK_ROW5[@]}"; xdotool keyup ctrl
click "$STOCK_UPLOAD_X" "$STOCK_BAR_Y"
if id=$(window_id '请选择' 8); then
    park; shot_window upload-choose "$id"; close_window '请选择'
else miss upload-choose "“上传到网站”没有打开"; fi

click "$STOCK_FLOW_X" "$STOCK_BAR_Y"
if id=$(window_id '货物流动登记' 8); then
    type_text KH001                # the customer code box has the focus: the customer is looked up
    park; shot_window finance-flow "$id"; close_window '货物流动登记'
else miss finance-flow "“库存流动”没有打开"; fi

# ---------------------------------------------------------------- 5. accounts
echo "帐号管理"
if id=$(open_modal 0 0 '帐号管理'); then
    park; shot_window accounts "$id"
    origin "$id"
    at 45 79          # the row of wangfang
    at 723 38         # "修改"
    if eid=$(window_id '帐号信息编辑' 8); then
        park; shot_window account-edit "$eid"; close_window '帐号信息编辑'
    else miss account-edit "“帐号信息编辑”没有打开"; fi
    close_window '帐号管理'
else miss accounts "“帐号管理”没有打开"; fi

# ---------------------------------------------------------------- 6. customers
echo "客户管理"
if open_tab 2 1; then
    click "${CUSTOMER_FIND[@]}"; sleep 1.5
    click "${CUSTOMER_ROW1[@]}"; sleep 1
    park; shot_screen customers
    xdotool mousemove --sync "${CUSTOMER_ROW1[@]}" click --repeat 2 --delay 80 1
    if id=$(window_id '客户资料' 8); then
        park; shot_window customer-edit "$id"; close_window '客户资料'
    else miss customer-edit "双击客户没有打开“客户资料”"; fi
    click "${CUSTOMER_TRACE[@]}"
    if id=$(window_id '客户跟进记录管理' 8); then
        park; shot_window customer-trace "$id"; close_window '客户跟进记录管理'
    else miss customer-trace "“跟进”没有打开"; fi
else miss customers "“客户管理”没有打开"; fi

# ---------------------------------------------------------------- 7. tabs of the other books
echo "收付款、订单、询报价"
tab_shot() {      # GROUP INDEX NAME CAPTION
    if open_tab "$1" "$2"; then park; shot_screen "$3"; else miss "$3" "“$4”没有打开"; fi
}
tab_shot 1 3 finance-recv 收款记录
tab_shot 1 6 finance-balance 财务余额
tab_shot 1 0 orders-instock 采购管理
tab_shot 1 1 orders-sell 销售管理
tab_shot 1 2 orders-return 退货记录管理
tab_shot 3 0 quote-query 询报价查询

click "${STOCK_TAB[@]}"
park
shot_screen main

# ---------------------------------------------------------------- 8. enquiry entry
echo "记录客户询价"
if id=$(open_modal 3 1 '记录客户询报价'); then
    origin "$id"
    type_text KH001                       # the customer code box has the focus
    for line in "LM358:5000:0.40" "STM32F103:500:8.00"; do
        IFS=: read -r part qty expect <<<"$line"
        at 137 119; key ctrl+a; type_text "$part"; sleep 2   # "型号：" looks the part up in stock
        xdotool mousemove --sync $((WX + 127)) $((WY + 164)) click --repeat 2 --delay 80 1
        sleep 0.5; key ctrl+a; type_text "$expect"           # the focus is on "期望价：" now
        at 866 119; key ctrl+a; type_text "$qty"              # "订量："
        at 896 147                                           # "◆" adds the row
        sleep 0.5
    done
    at 600 480
    park; shot_window quote-entry "$id"
else miss quote-entry "“记录客户询价”没有打开"; fi

# ---------------------------------------------------------------- 9. reminders
echo "最新提醒"
reminder_sql | db
if id=$(window_id '最新提醒' 40); then
    shot_window notice "$id"
else miss notice "“最新提醒”没有出现"; fi

echo
if [ ${#FAILED[@]} -gt 0 ]; then
    echo "没有拍到：${FAILED[*]}（原来的图片保留不变）"
fi
echo "图片在 $OUT"
