/*
 * Runs the main window's session: docking windows as tabs and hiding those tabs, creating the
 * owned dialogs on first use, the login and its after-login steps, ending the program, the search
 * bar and tray actions, and the clock and reminder timers. RunLogin drives the order: the login
 * window, then heartbeat, tray, privileges, AfterLogin, and for a changed operator
 * refreshAfterUserChange, which ends in FormShow. The tab windows in m_tabWindows and the buttons
 * in m_buttons are shared by ShowAsTab, refreshAfterUserChange and the search. terminate sets
 * m_terminated, which closeEvent and the reminder checks read.
 */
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

// A function-local static, created on first use; while it is empty, terminate disconnects the
// database and quits the application itself.
std::function<void()> &terminateHandler()
{
    static std::function<void()> handler;
    return handler;
}

// A QMap, so AfterLogin runs the work in ascending name order, not in the order it was set;
// setting a name again replaces its work.
QMap<QString, std::function<void()>> &afterLoginWork()
{
    static QMap<QString, std::function<void()>> work;
    return work;
}

} // namespace

// ---- tabs and modal windows

void TMainForm::ShowAsTab(Tbaseform *form)
{
    if (!form)
        return;
    // A window whose remembered sheet is no longer among the tabs (indexOf gives -1) forgets it
    // and gets a new tab below.
    if (form->Ftab) {
        const int i = Formpage->indexOf(form->Ftab);
        if (i >= 0) {
            Formpage->setTabVisible(i, true);
            Formpage->setCurrentIndex(i);
            if (form->isHidden())
                form->show();
            updateCloseButtons();
            return;
        }
        form->Ftab = nullptr;
    }
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("Tab") + form->objectName());
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window wider or taller than the work area scrolls inside its tab, so
    // that the main window fits small screens.
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("TabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Reparented as a plain child of the scroll area, so the window stops being a top-level window
    // and lives inside the tab.
    form->setParent(scroll, Qt::Widget);
    scroll->setWidget(form);
    layout->addWidget(scroll);
    form->Ftab = sheet;
    const int i = Formpage->addTab(sheet, form->windowTitle());
    // Tied to the sheet as context, so the tab text follows the window title only while the sheet
    // exists.
    connect(form, &QWidget::windowTitleChanged, sheet, [this, sheet](const QString &title) {
        Formpage->setTabText(Formpage->indexOf(sheet), title);
    });
    // When the window is destroyed its sheet goes too, which removes the tab.
    connect(form, &QObject::destroyed, sheet, &QObject::deleteLater);
    Formpage->setCurrentIndex(i);
    form->show();
    // Lets this window's eventFilter see the docked window's events.
    form->installEventFilter(this);
    form->setFocus();
    updateCloseButtons();
}

// Tabs are only hidden, never removed, so a window keeps its state and ShowAsTab shows it again.
// Example: tabs 0 to 3, tab 1 hidden, current 2: the left search skips 1 and picks 0, then tab 2
// is hidden. With only the current tab visible there is no target and false comes back.
bool TMainForm::FormpageClose()
{
    const int current = Formpage->currentIndex();
    if (current < 0)
        return false;
    int target = -1;
    for (int i = current - 1; i >= 0 && target < 0; --i)
        if (Formpage->isTabVisible(i))
            target = i;
    for (int i = current + 1; i < Formpage->count() && target < 0; ++i)
        if (Formpage->isTabVisible(i))
            target = i;
    if (target < 0)
        return false;
    // The neighbour becomes current before the current tab is hidden, so QTabWidget does not pick
    // another tab itself.
    Formpage->setCurrentIndex(target);
    Formpage->setTabVisible(current, false);
    updateCloseButtons();
    return true;
}

// Only the current tab shows its close buttons, on whichever side the style puts them.
void TMainForm::updateCloseButtons()
{
    QTabBar *bar = Formpage->tabBar();
    const int current = Formpage->currentIndex();
    for (int i = 0; i < bar->count(); ++i)
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *b = bar->tabButton(i, side))
                b->setVisible(i == current);
}

int TMainForm::ShowModalForm(QDialog *form)
{
    return Windows::runModal(form);
}

// Created once with this window as parent and registered through Windows::add; later calls return
// the same instance.
TCompanyInfoForm *TMainForm::CompanyInfoForm()
{
    if (!m_companyInfo) {
        m_companyInfo = new TCompanyInfoForm(this);
        Windows::add(m_companyInfo);
    }
    return m_companyInfo;
}

TChangePwdFrm *TMainForm::ChangePwdFrm()
{
    if (!m_changePwd) {
        m_changePwd = new TChangePwdFrm(this);
        Windows::add(m_changePwd);
    }
    return m_changePwd;
}

TLogForm *TMainForm::LogForm()
{
    if (!m_logForm) {
        m_logForm = new TLogForm(this);
        Windows::add(m_logForm);
    }
    return m_logForm;
}

void TMainForm::OpenCompanyInfo()
{
    TCompanyInfoForm *f = CompanyInfoForm();
    // Loaded on each open, so the dialog shows the stored data and not what was left from the last
    // time.
    f->Loadcompanyinfo();
    ShowModalForm(f);
}

// ---- login

namespace {

// Closes the editors open now over the main window (each asks about unsaved
// work); false when one stays open.
bool closeEditors(QWidget *main)
{
    // Skips anything that is not a Tbaseform, the main window itself, docked windows and hidden
    // ones. A window still visible after reject was kept by the user; the ones already closed stay
    // closed.
    for (QWidget *w : Windows::all()) {
        auto *form = qobject_cast<Tbaseform *>(w);
        if (!form || form == main || !form->isWindow() || !form->isVisible())
            continue;
        form->reject();
        if (form->isVisible())
            return false;
    }
    return true;
}

}

TLoginForm::Outcome TMainForm::RunLogin(const TLoginForm::Runner &show)
{
    if (!m_login)
        m_login = std::make_unique<TLoginForm>();
    if (m_login->isVisible())       // already asking (the tray menu stays usable)
        return TLoginForm::Outcome::KeptCurrent;
    // Read before the login runs, so it tells whether an operator was already logged in.
    const int previousUser = CurrentUserID;
    // Nothing of one operator's session stays for the next: his open editors
    // close first (his unsaved work offered for saving, as himself); one he
    // keeps open keeps him logged in.
    if (previousUser > 0 && isVisible() && !closeEditors(this))
        return TLoginForm::Outcome::KeptCurrent;
    // A runner passed in wins over loginRunner.
    const TLoginForm::Outcome outcome = m_login->Login(show ? show : loginRunner);
    switch (outcome) {
    case TLoginForm::Outcome::KeptCurrent:
        break;
    case TLoginForm::Outcome::EndProgram:
        popuptime->stop();
        terminate();
        break;
    case TLoginForm::Outcome::LoggedIn:
        heartbeat->Start();
        if (systray)
            systray->show();
        // Privileges apply before AfterLogin and the refresh, so the button states
        // refreshAfterUserChange reads belong to the new account.
        Checkrule(this);
        showAdminButtons(CurrentUserType == 1);
        StatusPanel0->setText(QStringLiteral("当前登录帐号：") + CurrentUserName);
        StatusPanel1->setText(QStringLiteral("ZelkoIC库存管理"));
        AfterLogin();
        // Both branches maximise; only a re-login over a window that is already showing, with an
        // operator before, refreshes the docked tabs.
        if (isVisible()) {
            if (previousUser > 0)
                refreshAfterUserChange();
            showMaximized();
        } else {
            showMaximized();
        }
        break;
    }
    return outcome;
}

void TMainForm::refreshAfterUserChange()
{
    // The lists show nothing of the previous operator's queries.
    for (Tbaseform *form : std::as_const(m_tabWindows))
        Windows::emptyLists(form);
    // The lists are emptied before the change is announced, so listeners see no rows of the
    // previous operator.
    Windows::announce(Windows::Change::Operator);
    // Another account may hold other privileges: the docked windows apply
    // theirs again, and a window that the new account may not open loses its tab.
    for (auto it = m_tabWindows.constBegin(); it != m_tabWindows.constEnd(); ++it) {
        Tbaseform *form = it.value();
        // Skips windows already destroyed (the QPointer is null) and those without a tab.
        if (!form || !form->Ftab)
            continue;
        const int i = Formpage->indexOf(form->Ftab);
        if (i < 0)
            continue;
        QWidget *b = m_buttons.value(it.key());
        if (b && !b->isEnabled())
            Formpage->setTabVisible(i, false);
        else
            Checkrule(form);
    }
    updateCloseButtons();
    // Opens the stock query again for the new operator when his privileges allow it.
    FormShow();
}

void TMainForm::AfterLogin()
{
    // A failed schema upgrade is only logged; the login goes on.
    if (DataModule1 && !DataModule1->AddReplaceModel())
        ExceptionLog::Log(QStringLiteral("数据库结构升级未完成"));
    if (m_noticeform) {
        // The blocker keeps unchecking from running the checkbox's handlers; ForgetShown lets the
        // new operator see the current reminders again.
        const QSignalBlocker block(m_noticeform->chkNoPopup);
        m_noticeform->chkNoPopup->setChecked(false);
        m_noticeform->ForgetShown();
    }
    // The first reminder look comes 3 s after the login; popuptimeTimer then sets 20 s.
    popuptime->start(3000);
    BllCompany company;
    // A failed logo exchange is only logged.
    if (!company.ExchangeLogo(AppPaths::file(QStringLiteral("logo.bmp")), CurrentUserType == 1))
        ExceptionLog::Log(QStringLiteral("公司标志不能交换"));
    const auto row = company.GetCompany();
    BllCompany::LoadProfile(row);
    // The profile loads with whatever came back; the shared values change only when a company row
    // exists.
    if (row)
        BllCompany::ApplyToShared(*row);
    for (const auto &work : afterLoginWork())
        work();
}

void TMainForm::SetAfterLoginWork(const QString &name, std::function<void()> work)
{
    // An empty function removes the name's work instead of storing it.
    if (work)
        afterLoginWork().insert(name, std::move(work));
    else
        afterLoginWork().remove(name);
}

void TMainForm::btnreloginClick()
{
    RunLogin();
}

// ---- showing and closing

void TMainForm::FormShow()
{
    // Opens the stock query at once for whoever may use it.
    if (QWidget *b = m_buttons.value(QStringLiteral("btnstockqry")); b && b->isEnabled())
        NavClick(QStringLiteral("btnstockqry"));
}

void TMainForm::reject()
{
    // Escape does not end the program.
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // After terminate the close is accepted without asking again.
    if (m_terminated) {
        event->accept();
        return;
    }
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("确定要退了吗？"), this)) {
        event->ignore();
        return;
    }
    // The exit is logged before the timers stop and the program ends.
    BllOperateLog().AddLog(QStringLiteral("退出系统"), QString(), QString(), 0, 0);
    event->accept();
    terminate();
}

void TMainForm::terminate()
{
    // Set first, so any close event that quitting brings is accepted without the question.
    m_terminated = true;
    nowtimer->stop();
    popuptime->stop();
    if (m_reminderWait)
        m_reminderWait->stop();
    heartbeat->Stop();
    if (m_noticeform)
        m_noticeform->hide();
    if (systray)
        systray->hide();
    // A handler, when set, replaces disconnecting the database and quitting.
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    if (DataModule1)
        DataModule1->Disconnect();
    QCoreApplication::quit();
}

void TMainForm::SetTerminateHandler(std::function<void()> handler)
{
    terminateHandler() = std::move(handler);
}

// ---- search bar

QString TMainForm::WebSetting(const QString &key)
{
    return WebSites::Setting(key);
}

QString TMainForm::SearchAddress(SearchSite site, const QString &key)
{
    switch (site) {
    case ICNet: return WebSites::SearchAddress(WebSites::ICNet, key);
    case Hqew: return WebSites::SearchAddress(WebSites::Hqew, key);
    case Dzsc: return WebSites::SearchAddress(WebSites::Dzsc, key);
    case MyStock: break;
    }
    // MyStock has no web address and gives an empty string.
    return {};
}

void TMainForm::BtnfindClick()
{
    const QString key = edtkey->text().trimmed();
    if (key.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("关键字不能为空"), this);
        return;
    }
    // The combo box items follow the enum order: index 0 is MyStock, index 2 is Hqew.
    const auto site = SearchSite(cbbIcType->currentIndex());
    if (site == MyStock) {
        QWidget *b = m_buttons.value(QStringLiteral("btnstockqry"));
        // Without the stock query privilege the search does nothing, with no message.
        if (!b || !b->isEnabled())
            return;
        // The click runs first, so the stock query window is open, and can register its search,
        // before the key is passed on.
        NavClick(QStringLiteral("btnstockqry"));
        if (m_stockSearch)
            m_stockSearch(key);
        return;
    }
    OpenUrl(this, SearchAddress(site, key));
}

// The start page of the user guide: in the program folder, beside the
// executable, or where an installation puts it; empty when there is none.
static QString HelpIndexFile()
{
    return AppPaths::shipped(QStringLiteral("help/index.html"));
}

void TMainForm::lblHelpClick()
{
    const QString help = HelpIndexFile();
    if (help.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     QStringLiteral("找不到使用帮助：程序文件夹中没有 help/index.html"), this);
        return;
    }
    // The guide opens in a window of the program: no browser needed.
    if (!m_help)
        m_help = new THelpForm(this);
    // One help window is reused; each click loads the guide again and brings the window to the
    // front.
    m_help->ShowGuide(QUrl::fromLocalFile(help));
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TMainForm::actShowMainClick()
{
    if (isMinimized() || !isVisible())
        showMaximized();
    raise();
    activateWindow();
}

void TMainForm::actAboutClick()
{
    const QString site = WebSetting(QStringLiteral("product")).trimmed();
    if (!site.isEmpty()) {
        OpenUrl(this, site);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("ZelkoIC库存管理 %1").arg(QCoreApplication::applicationVersion()), this);
}

void TMainForm::spl1DblClick()
{
    const QList<int> sizes = spl1->sizes();
    // Only a navigation collapsed below 5 px is brought back, to 138 px, the rest going to the
    // work area. Example: sizes {0, 1200} become {138, 1062}; qMax keeps the work area at 0 when
    // the total is below 138.
    if (sizes.size() == 2 && sizes.at(0) < 5)
        spl1->setSizes({138, qMax(0, sizes.at(0) + sizes.at(1) - 138)});
}

// ---- timers

void TMainForm::nowtimerTimer()
{
    StatusPanel2->setText(QStringLiteral("当前时间:")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The connection is looked at every second, right after the clock changes.
    connectionKeeper->Check();
}

void TMainForm::popuptimeTimer()
{
    // Keeps a second run from starting while this one is still inside Refresh or Check, should
    // either of them run an event loop.
    if (m_inPopup)
        return;
    m_inPopup = true;
    // After the first 3 s shot the timer keeps a 20 s interval.
    if (popuptime->interval() != 20000)
        popuptime->setInterval(20000);
    if (!m_noticeform)
        m_noticeform = std::make_unique<Tnoticeform>(popuptime);
    // While the connection is lost the reminders are not refreshed; a failed refresh makes the
    // keeper look at once instead of waiting up to a second.
    if (!connectionKeeper->IsLost()) {
        if (m_noticeform->Refresh()) {
            // Shown once for each new item, and never over a dialog the user
            // works in: then it waits until the dialog is closed.
            if (m_noticeform->HasNewItems())
                ShowReminderWhenFree();
        } else {
            connectionKeeper->Check();
        }
    }
    m_inPopup = false;
}

void TMainForm::ShowReminderWhenFree()
{
    if (!m_noticeform || m_terminated)
        return;
    // While a modal dialog is open this method runs again every 500 ms through m_reminderWait
    // until the dialog closes.
    if (QApplication::activeModalWidget()) {
        if (!m_reminderWait) {
            m_reminderWait = new QTimer(this);
            m_reminderWait->setObjectName(QStringLiteral("reminderWait"));
            m_reminderWait->setInterval(500);
            connect(m_reminderWait, &QTimer::timeout, this, &TMainForm::ShowReminderWhenFree);
        }
        m_reminderWait->start();
        return;
    }
    if (m_reminderWait)
        m_reminderWait->stop();
    // Nothing shows for an empty list or when every item was shown already; MarkShown keeps these
    // items from showing again.
    if (m_noticeform->model->rowCount() == 0 || !m_noticeform->HasNewItems())
        return;
    m_noticeform->MarkShown();
    if (!m_noticeform->isVisible())
        m_noticeform->show();
    m_noticeform->raise();
}
