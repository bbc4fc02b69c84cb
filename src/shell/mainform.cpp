#include "mainform.h"

#include "ui/changes.h"

#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/settings.h"
#include "app/utils.h"
#include "app/websites.h"
#include "bllcompany.h"
#include "accounts/blloperatelog.h"
#include "accounts/changepwdfrm.h"
#include "companyinfoform.h"
#include "helpform.h"
#include "controls/xiaovelbutton.h"
#include "accounts/heartbeat.h"
#include "accounts/logform.h"
#include "noticeform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("MainForm");
const QString kRefused = QStringLiteral("嘿嘿，你做的非法操作已经被记录了！");

// How a navigation handler tests the privilege before it opens its window.
// Admin: the database windows, for administrators only (no privilege key;
// shown only while an administrator is logged in).
enum class RightTest { None, Silent, Message, Admin };

struct NavDef {
    const char *category;
    const char *name;
    const char *caption;
    RightTest test;
    QStyle::StandardPixmap icon;
};

const NavDef kNav[] = {
    {"系统管理", "btnempmanage", "帐号管理", RightTest::Message, QStyle::SP_FileDialogInfoView},
    {"系统管理", "btnlogmanage", "日志管理", RightTest::Message, QStyle::SP_FileDialogDetailedView},
    {"系统管理", "btnrelogin", "更换操作员", RightTest::None, QStyle::SP_BrowserReload},
    {"系统管理", "btnchangepwd", "修改密码", RightTest::None, QStyle::SP_DialogApplyButton},
    {"系统管理", "btndbcopy", "数据库迁移", RightTest::Admin, QStyle::SP_DriveNetIcon},
    {"系统管理", "btndbbackup", "备份数据库", RightTest::Admin, QStyle::SP_DialogSaveButton},
    {"系统管理", "btndbrestore", "恢复数据库", RightTest::Admin, QStyle::SP_DialogResetButton},
    {"采购销售", "btnstockOrdermanager", "采购管理", RightTest::None, QStyle::SP_ArrowDown},
    {"采购销售", "btnsaleordermanage", "销售管理", RightTest::Silent, QStyle::SP_ArrowUp},
    {"采购销售", "btnreturnmanage", "退货记录管理", RightTest::None, QStyle::SP_ArrowBack},
    {"采购销售", "btnrecvqry", "收款记录", RightTest::Silent, QStyle::SP_DialogYesButton},
    {"采购销售", "Button1", "货物流动查询", RightTest::None, QStyle::SP_BrowserStop},
    {"采购销售", "btnpayqry", "支付记录", RightTest::Silent, QStyle::SP_DialogNoButton},
    {"采购销售", "btnbalance", "财务余额", RightTest::Message, QStyle::SP_DriveHDIcon},
    {"客户供应商", "btnProvidermanage", "供应商管理", RightTest::None, QStyle::SP_DirLinkIcon},
    {"客户供应商", "btnCustomermanage", "客户管理", RightTest::None, QStyle::SP_DirHomeIcon},
    {"询报价", "btnquoteqry", "询报价查询", RightTest::None, QStyle::SP_FileDialogContentsView},
    {"询报价", "btnquotepaste", "记录客户询价", RightTest::None, QStyle::SP_FileDialogNewFolder},
    {"询报价", "btnquoteimport", "询报价导入导出", RightTest::None, QStyle::SP_DialogSaveButton},
    {"库存", "btnstockqry", "库存查询", RightTest::None, QStyle::SP_FileDialogContentsView},
    {"库存", "btnstockimport", "库存导入导出", RightTest::None, QStyle::SP_DialogSaveButton},
    {"库存", "Button3", "库存粘贴入库", RightTest::None, QStyle::SP_FileIcon},
    {"库存", "btnstockclear", "库存清除", RightTest::Message, QStyle::SP_TrashIcon},
    {"库存", "btnlackmanage", "缺货记录管理", RightTest::None, QStyle::SP_MessageBoxWarning},
};

struct QuickDef {
    const char *name;
    const char *caption;
};

const QuickDef kQuick[] = {
    {"btnaddstockorder", "新增入库单"},
    {"btnaddsaleorder", "新增销售单"},
    {"btncompanyinfo", "修改公司资料"},
    {"btnaddCustomer", "新增客户资料"},
    {"btnaddProvider", "新增供应商资料"},
};

const NavDef *navDef(const QString &name)
{
    for (const NavDef &d : kNav)
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

// The program's emblem: a chip with its pins, drawn so that no picture file is needed.
QIcon chipIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0xcf, 0xd8));
        for (int i = 0; i < 4; ++i) {
            const qreal y = (3.2 + i * 3.0) * u;
            p.drawRect(QRectF(0.6 * u, y, 2.4 * u, 1.2 * u));
            p.drawRect(QRectF(13.0 * u, y, 2.4 * u, 1.2 * u));
        }
        QLinearGradient g(0, 0, 0, size);
        g.setColorAt(0, QColor(0x2f, 0x6d, 0xb5));
        g.setColorAt(1, QColor(0x17, 0x3f, 0x74));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.8 * u, 1.6 * u, 10.4 * u, 12.8 * u), 1.4 * u, 1.4 * u);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(4.8 * u, 3.6 * u), 0.8 * u, 0.8 * u);
        QFont f;
        f.setBold(true);
        f.setPixelSize(qMax(6, int(5.4 * u)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.8 * u, 4.0 * u, 10.4 * u, 10.4 * u), Qt::AlignCenter, QStringLiteral("IC"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// A category of the navigation: a header that folds its buttons away.
class TNavCategory : public QWidget
{
public:
    TNavCategory(const QString &caption, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 4);
        layout->setSpacing(0);
        header = new QToolButton(this);
        header->setText(caption);
        header->setCheckable(true);
        header->setChecked(true);
        header->setArrowType(Qt::DownArrow);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setMinimumHeight(26);
        header->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid #7f9db9; border-radius: 3px; color: white; font-weight: bold;"
            " text-align: left; padding-left: 4px;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a7fc1, stop:1 #2b5a96); }"));
        layout->addWidget(header);
        body = new QWidget(this);
        body->setObjectName(QStringLiteral("navBody"));
        body->setStyleSheet(QStringLiteral("#navBody { background: #eef3fa; border: 1px solid #b8c9e0; border-top: none; }"));
        bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(4, 3, 4, 3);
        bodyLayout->setSpacing(1);
        layout->addWidget(body);
        QObject::connect(header, &QToolButton::toggled, body, [this](bool open) {
            body->setVisible(open);
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
    }
    QToolButton *header;
    QWidget *body;
    QVBoxLayout *bodyLayout;
};

class TMainSplitterHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            emit static_cast<TMainSplitter *>(splitter())->handleDoubleClicked();
        QSplitterHandle::mouseDoubleClickEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xc9, 0xd6, 0xe8));
        p.setPen(QColor(0x8a, 0xa4, 0xc8));
        const int mid = height() / 2;
        for (int i = -2; i <= 2; ++i)
            p.drawPoint(width() / 2, mid + i * 4);
    }
};

// The search bar: a soft gradient behind the controls.
class TSearchBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xf4, 0xf8, 0xfd));
        g.setColorAt(1, QColor(0xd8, 0xe5, 0xf4));
        p.fillRect(rect(), g);
        p.setPen(QColor(0xa9, 0xbf, 0xdb));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

} // namespace

// ------------------------------------------------------------------ TConnectionKeeper

TConnectionKeeper::TConnectionKeeper(QObject *parent)
    : QObject(parent)
{
}

bool TConnectionKeeper::Probe()
{
    if (!DataModule1 || !DataModule1->IsConnected())
        return false;
    QSqlQuery q(DataModule1->ADOConnection1());
    const bool ok = q.exec(QStringLiteral("SELECT 1")) && q.next();
    q.finish();
    return ok;
}

bool TConnectionKeeper::MayLook() const
{
    if (!DataModule1)
        return false;
    if (DataModule1->DBOperate && DataModule1->DBOperate->InBatch())
        return false;
    return m_reporting || !qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

bool TConnectionKeeper::Check()
{
    if (m_busy || !MayLook())
        return !m_lost;
    m_busy = true;
    bool restored = false;
    bool report = false;
    bool ok = false;
    if (Probe()) {
        m_seen = true;
        restored = m_lost;
        m_lost = false;
        m_reported = false;
        m_failures = 0;
        ok = true;
    } else if (m_seen) {
        // The connection no longer answers (a server restart leaves it open
        // but dead): it is closed and made again with the same settings.
        m_lost = true;
        {
            QSqlDatabase db = DataModule1->ADOConnection1();
            if (db.isOpen())
                db.close();
        }
        QString error;
        if (DataModule1->Reconnect(&error)) {
            restored = true;
            m_lost = false;
            m_reported = false;
            m_failures = 0;
            ok = true;
        } else {
            ++m_failures;
            m_lastError = error;
            if (m_failures >= ReportAfter && !m_reported) {
                m_reported = true;
                report = true;
            }
        }
    }
    m_busy = false;
    // Signalled after the look is over, so that a message box shown for it
    // does not stop the next looks.
    if (report)
        emit connectionLost(m_lastError);
    if (restored)
        emit connectionRestored();
    return ok;
}

// ------------------------------------------------------------------ TMainSplitter

QSplitterHandle *TMainSplitter::createHandle()
{
    return new TMainSplitterHandle(orientation(), this);
}

// ------------------------------------------------------------------ TMainForm

TMainForm::TMainForm(QWidget *parent)
    : Tbaseform(parent)
{
    MainForm = this;
    Windows::setShell(this);
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("ZelkoIC库存管理"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(chipIcon());
    resize(930, 523);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    spl1 = new TMainSplitter(Qt::Horizontal, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setHandleWidth(5);
    spl1->setChildrenCollapsible(true);
    outer->addWidget(spl1, 1);

    buildNavigation();
    ClientPanel = new QWidget(spl1);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    auto *client = new QVBoxLayout(ClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    buildSearchBar();
    client->addWidget(Panel2);
    buildWorkArea();
    client->addWidget(Centerpan, 1);
    spl1->addWidget(leftpanel);
    spl1->addWidget(ClientPanel);
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({138, 792});
    connect(spl1, &TMainSplitter::handleDoubleClicked, this, &TMainForm::spl1DblClick);

    buildStatusBar();
    outer->addWidget(StatusBar1);

    nowtimer = new QTimer(this);
    nowtimer->setObjectName(QStringLiteral("nowtimer"));
    nowtimer->setInterval(1000);
    connect(nowtimer, &QTimer::timeout, this, &TMainForm::nowtimerTimer);
    popuptime = new QTimer(this);
    popuptime->setObjectName(QStringLiteral("popuptime"));
    popuptime->setInterval(3000);
    connect(popuptime, &QTimer::timeout, this, &TMainForm::popuptimeTimer);
    heartbeat = new TLoginHeartbeat(this);
    connectionKeeper = new TConnectionKeeper(this);
    connect(connectionKeeper, &TConnectionKeeper::connectionLost, this, [this](const QString &error) {
        StatusPanel1->setText(QStringLiteral("数据库连接已断开，正在重新连接"));
        ExceptionLog::Log(QStringLiteral("数据库连接已断开：") + error);
        connectionKeeper->SetReporting(true);
        MsgBox::warn(QStringLiteral("与数据库服务器的连接已断开，程序正在自动重新连接。"), this);
        connectionKeeper->SetReporting(false);
    });
    connect(connectionKeeper, &TConnectionKeeper::connectionRestored, this, [this] {
        StatusPanel1->setText(QStringLiteral("ZelkoIC库存管理"));
    });

    buildTray();

    // Buttons whose windows this window opens itself.
    SetOpener(QStringLiteral("btnrelogin"), [this] { btnreloginClick(); });
    // The windows of its own buttons exist from the start, so that their
    // privilege items are known to the account editor in every run.
    CompanyInfoForm();
    ChangePwdFrm();
    LogForm();
    SetOpener(QStringLiteral("btnchangepwd"), [this] { ShowModalForm(ChangePwdFrm()); });
    SetOpener(QStringLiteral("btnlogmanage"), [this] { ShowModalForm(LogForm()); });
    SetOpener(QStringLiteral("btncompanyinfo"), [this] { OpenCompanyInfo(); });

    nowtimerTimer();
    nowtimer->start();
}

TMainForm::~TMainForm()
{
    nowtimer->stop();
    popuptime->stop();
    heartbeat->Stop();
    if (MainForm == this)
        MainForm = nullptr;
    if (Windows::shell() == static_cast<Windows::Shell *>(this))
        Windows::setShell(nullptr);
}

void TMainForm::buildNavigation()
{
    leftpanel = new QScrollArea(spl1);
    leftpanel->setObjectName(QStringLiteral("leftpanel"));
    leftpanel->setWidgetResizable(true);
    leftpanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftpanel->setFrameShape(QFrame::NoFrame);
    leftpanel->setMinimumWidth(138);   // docked windows must not squeeze the navigation; it still collapses
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("navContent"));
    content->setStyleSheet(QStringLiteral("#navContent { background: #dfe8f5; }"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    TNavCategory *category = nullptr;
    QString current;
    for (const NavDef &d : kNav) {
        if (current != QString::fromUtf8(d.category)) {
            current = QString::fromUtf8(d.category);
            category = new TNavCategory(current, content);
            layout->addWidget(category);
        }
        auto *b = new QToolButton(category->body);
        b->setObjectName(QLatin1String(d.name));
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(24);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 6px; color: #12305a; }"
                                        "QToolButton:disabled { color: #8a96a8; }"
                                        "QToolButton:hover { background: #fbe3b8; border: 1px solid #f2aa53; }"));
        // "更换操作员" is for everyone, the database windows for administrators;
        // every other button follows the privileges.
        if (b->objectName() != QLatin1String("btnrelogin") && d.test != RightTest::Admin)
            Tbaseform::setTag(b);
        if (d.test == RightTest::Admin)
            b->setVisible(false);
        category->bodyLayout->addWidget(b);
        m_buttons.insert(b->objectName(), b);
        b->installEventFilter(this);
        const QString name = b->objectName();
        connect(b, &QToolButton::clicked, this, [this, name] { NavClick(name); });
        updateAvailability(name);
    }
    layout->addStretch(1);
    leftpanel->setWidget(content);
}

void TMainForm::buildSearchBar()
{
    Panel2 = new TSearchBar(ClientPanel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(44);
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->setSpacing(6);

    imgSearch = new QLabel(Panel2);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setPixmap(chipIcon().pixmap(32, 32));
    bar->addWidget(imgSearch);

    lblIcType = new QLabel(QStringLiteral("库存型号："), Panel2);
    lblIcType->setObjectName(QStringLiteral("lblIcType"));
    bar->addWidget(lblIcType);

    cbbIcType = new QComboBox(Panel2);
    cbbIcType->setObjectName(QStringLiteral("cbbIcType"));
    cbbIcType->addItems({QStringLiteral("我的库存"), QStringLiteral("IC交易网"), QStringLiteral("华强网"),
                         QStringLiteral("维库网")});
    cbbIcType->setCurrentIndex(0);
    bar->addWidget(cbbIcType);

    edtkey = new QLineEdit(Panel2);
    edtkey->setObjectName(QStringLiteral("edtkey"));
    edtkey->setMinimumWidth(180);
    edtkey->setMaximumWidth(320);
    edtkey->setPlaceholderText(QStringLiteral("输入型号"));
    bar->addWidget(edtkey, 1);

    Btnfind = new QPushButton(QStringLiteral("点击查询"), Panel2);
    Btnfind->setObjectName(QStringLiteral("Btnfind"));
    Btnfind->setAutoDefault(false);
    bar->addWidget(Btnfind);

    lblHelp = new QLabel(QStringLiteral("<a href=\"help\">使用帮助</a>"), Panel2);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    bar->addWidget(lblHelp);
    // Also in the tray menu, which not every desktop shows.
    lblAbout = new QLabel(QStringLiteral("<a href=\"about\">关于</a>"), Panel2);
    lblAbout->setObjectName(QStringLiteral("lblAbout"));
    lblAbout->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    bar->addWidget(lblAbout);
    bar->addStretch(1);

    connect(Btnfind, &QPushButton::clicked, this, &TMainForm::BtnfindClick);
    connect(edtkey, &QLineEdit::returnPressed, this, &TMainForm::BtnfindClick);
    connect(lblHelp, &QLabel::linkActivated, this, &TMainForm::lblHelpClick);
    connect(lblAbout, &QLabel::linkActivated, this, &TMainForm::actAboutClick);
}

void TMainForm::buildWorkArea()
{
    Centerpan = new QWidget(ClientPanel);
    Centerpan->setObjectName(QStringLiteral("Centerpan"));
    auto *layout = new QVBoxLayout(Centerpan);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);

    Formpage = new QTabWidget(Centerpan);
    Formpage->setObjectName(QStringLiteral("Formpage"));
    Formpage->setTabsClosable(true);
    Formpage->setMovable(false);
    Formpage->setDocumentMode(false);
    layout->addWidget(Formpage, 1);
    connect(Formpage, &QTabWidget::currentChanged, this, [this] { updateCloseButtons(); });
    connect(Formpage, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (index == Formpage->currentIndex())
            FormpageClose();
    });

    Txiaovelbutton **targets[] = {&btnaddstockorder, &btnaddsaleorder, &btncompanyinfo, &btnaddCustomer,
                                &btnaddProvider};
    int i = 0;
    for (const QuickDef &d : kQuick) {
        auto *b = new Txiaovelbutton(Centerpan);
        b->setObjectName(QLatin1String(d.name));
        b->setCaption(QString::fromUtf8(d.caption));
        b->resize(100, 23);
        b->hide();
        Tbaseform::setTag(b);
        b->installEventFilter(this);
        m_buttons.insert(b->objectName(), b);
        const QString name = b->objectName();
        connect(b, &Txiaovelbutton::OnClick, this, [this, name] { NavClick(name); });
        *targets[i++] = b;
        updateAvailability(name);
    }
}

void TMainForm::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    const auto panel = [this](const char *name, int width, int stretch) {
        auto *l = new QLabel(StatusBar1);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        if (stretch == 0)
            l->setFixedWidth(width);
        else
            l->setMinimumWidth(width);
        StatusBar1->addWidget(l, stretch);
        return l;
    };
    StatusPanel0 = panel("StatusPanel0", 200, 0);
    StatusPanel1 = panel("StatusPanel1", 200, 0);
    StatusPanel2 = panel("StatusPanel2", 50, 1);
    StatusPanel1->setText(QStringLiteral("ZelkoIC库存管理"));
}

void TMainForm::buildTray()
{
    traymenu = new QMenu(this);
    traymenu->setObjectName(QStringLiteral("traymenu"));
    actShowMain = traymenu->addAction(QStringLiteral("显示主窗体"));
    actShowMain->setObjectName(QStringLiteral("actShowMain"));
    traymenu->addSeparator();
    actChangeUser = traymenu->addAction(QStringLiteral("更改用户"));
    actChangeUser->setObjectName(QStringLiteral("actChangeUser"));
    traymenu->addSeparator();
    actAbout = traymenu->addAction(QStringLiteral("关于"));
    actAbout->setObjectName(QStringLiteral("actAbout"));
    traymenu->addSeparator();
    actExit = traymenu->addAction(QStringLiteral("退出"));
    actExit->setObjectName(QStringLiteral("actExit"));
    connect(actShowMain, &QAction::triggered, this, &TMainForm::actShowMainClick);
    connect(actChangeUser, &QAction::triggered, this, &TMainForm::btnreloginClick);
    connect(actAbout, &QAction::triggered, this, &TMainForm::actAboutClick);
    connect(actExit, &QAction::triggered, this, &TMainForm::close);

    // Desktops without a tray: the program works without the icon.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    systray = new QSystemTrayIcon(windowIcon(), this);
    systray->setObjectName(QStringLiteral("systray"));
    systray->setToolTip(QStringLiteral("ZelkoIC库存管理"));
    systray->setContextMenu(traymenu);
    connect(systray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            actShowMainClick();
    });
}

// ---- buttons and openers

QWidget *TMainForm::Button(const QString &name) const
{
    return m_buttons.value(name);
}

QStringList TMainForm::NavButtonNames()
{
    // The buttons of the privilege list ("更换操作员" with them); the
    // administrators' database buttons are not among them.
    QStringList names;
    for (const NavDef &d : kNav)
        if (d.test != RightTest::Admin)
            names << QLatin1String(d.name);
    return names;
}

QStringList TMainForm::QuickButtonNames()
{
    QStringList names;
    for (const QuickDef &d : kQuick)
        names << QLatin1String(d.name);
    return names;
}

void TMainForm::SetOpener(const QString &buttonName, std::function<void()> opener)
{
    if (opener)
        m_openers.insert(buttonName, std::move(opener));
    else
        m_openers.remove(buttonName);
    updateAvailability(buttonName);
}

bool TMainForm::HasOpener(const QString &buttonName) const
{
    return m_openers.contains(buttonName);
}

void TMainForm::RegisterTabWindow(const QString &buttonName, Tbaseform *form)
{
    m_tabWindows.insert(buttonName, form);
    QPointer<Tbaseform> guard(form);
    SetOpener(buttonName, [this, guard] {
        if (guard)
            ShowAsTab(guard);
    });
}

void TMainForm::RegisterModalWindow(const QString &buttonName, QDialog *form)
{
    QPointer<QDialog> guard(form);
    SetOpener(buttonName, [this, guard] {
        if (guard)
            ShowModalForm(guard);
    });
}

void TMainForm::RegisterStockQuery(Tbaseform *form, std::function<void(const QString &)> search)
{
    m_stockSearch = std::move(search);
    RegisterTabWindow(QStringLiteral("btnstockqry"), form);
}

void TMainForm::updateAvailability(const QString &buttonName)
{
    // A button without an opener waits for its window (Tbaseform keeps it
    // disabled with "此功能尚未开放"); with one, the privilege rule decides.
    if (QWidget *b = m_buttons.value(buttonName))
        SetPending(b, !HasOpener(buttonName));
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A docked window lives in its tab: Escape does not hide it inside the
    // tab, and a window that closes itself closes its tab.
    if (auto *form = qobject_cast<Tbaseform *>(watched);
        form && form->Ftab && form->Ftab->isAncestorOf(form) && Formpage->indexOf(form->Ftab) >= 0) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
                return true;
        } else if (event->type() == QEvent::Hide && form->isHidden() && !m_terminated) {
            QPointer<Tbaseform> guard(form);
            QTimer::singleShot(0, this, [this, guard] {
                if (!guard || !guard->Ftab || !guard->isHidden())
                    return;
                if (Formpage->indexOf(guard->Ftab) == Formpage->currentIndex() && !FormpageClose())
                    guard->show();      // the last tab stays, with its window
            });
        }
        return Tbaseform::eventFilter(watched, event);
    }

    return Tbaseform::eventFilter(watched, event);
}

void TMainForm::NavClick(const QString &buttonName)
{
    QWidget *b = m_buttons.value(buttonName);
    const auto it = m_openers.constFind(buttonName);
    if (!b || it == m_openers.constEnd() || !*it)
        return;
    const NavDef *d = navDef(buttonName);
    const bool allowed = d && d->test == RightTest::Admin
                             ? CurrentUserType == 1
                             : b->property("tag").toInt() <= 0 || Tbaseform::HasRight(kFormName + buttonName);
    if (!allowed) {
        if (d && (d->test == RightTest::Message || d->test == RightTest::Admin))
            MsgBox::show(MsgBox::Plain, QString(), kRefused, this);
        return;
    }
    const std::function<void()> open = *it;     // the window may replace the opener
    open();
}

void TMainForm::showAdminButtons(bool shown)
{
    for (const NavDef &d : kNav)
        if (QWidget *b = d.test == RightTest::Admin ? m_buttons.value(QLatin1String(d.name)) : nullptr)
            b->setVisible(shown);
}
