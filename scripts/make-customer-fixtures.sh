#!/usr/bin/env bash
# Makes the partner lists that the customer import tests read
# (tests/customers/data/customers-sample.*). The workbooks and the CSV file
# are written by LibreOffice Calc from one flat OpenDocument source, like
# scripts/make-fileio-fixtures.sh does. Needs: soffice (libreoffice-calc).
# The generated files are committed; run this again only to remake them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/tests/customers/data"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
command -v soffice >/dev/null || { echo "soffice not found: apt-get install -y --no-install-recommends libreoffice-calc" >&2; exit 1; }

s() { printf '     <table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>\n' "$1"; }
n() { printf '     <table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>\n' "$1" "$1"; }
e() { echo '     <table:table-cell/>'; }
row() { echo '    <table:table-row>'; "$@"; echo '    </table:table-row>'; }

{
  cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="客户">
    <table:table-column table:number-columns-repeated="5"/>
HEAD
  header() { s 编码; s 公司名称; s 联系人; s 电话; s 地址; }
  r1() { s KH-001; s '深圳市华芯电子有限公司'; s 张三; s '0755-83210001'; s '深圳市福田区华强北路1号'; }
  r2() { n 10086; s 'Shanghai "Star" Parts, Ltd.'; s 李四; n 13800138000; s '上海市,黄浦区'; }
  r3() { s 'kh_50%'; s '北京芯城科技'; e; e; s '北京市海淀区'; }
  row header; row r1; row r2; row r3
  cat <<'TAIL'
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
TAIL
} > "$WORK/customers-sample.fods"

convert() {   # $1 = target filter, $2 = source
  soffice --headless "-env:UserInstallation=file://$WORK/profile" \
    --convert-to "$1" --outdir "$WORK" "$2" >/dev/null 2>&1
}
convert xlsx "$WORK/customers-sample.fods"
convert xls "$WORK/customers-sample.fods"
convert 'csv:Text - txt - csv (StarCalc):44,34,76,1' "$WORK/customers-sample.fods"
cp "$WORK"/customers-sample.{fods,xlsx,xls,csv} "$OUT/"
ls -l "$OUT"
