// The main window: navigation buttons and their privilege keys, buttons whose
// windows do not exist yet, the tab rules, the stock query privilege, the
// part search, the closing question, the login and after-login steps, the
// company logo exchange and the company window.
#include "accountfixture.h"
#include "shell/bllcompany.h"
#include "accounts/blloperatelog.h"
#include "accounts/blluserprivilege.h"
#include "shell/companyinfoform.h"
#include "accounts/heartbeat.h"
#include "accounts/logform.h"
#include "shell/helpform.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"
#include "app/apppaths.h"
#include "controls/xiaovelbutton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QImage>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>

using namespace AccountFixture;

namespace {

// The one password both fixture accounts get. A login typed with it succeeds. Passing an empty
// list to typing instead gives the cancelled case that login() expects to end the program.
const QString kPwd = QStringLiteral("secret1");

// A stand-in for a query window that a later part of the program provides.
Tbaseform *standIn(const QString &name, const QString &caption)
{
    // Builds a bare, parentless Tbaseform. ShowAsTab uses the window title as the tab text, which
    // is why visibleTabs can compare captions. The objectName is what RegisterStockQuery and
    // RegisterTabWindow callers give, as "StockQryForm" or "Stock_lackForm".
    auto *f = new Tbaseform;
    f->setObjectName(name);
    f->setWindowTitle(caption);
    return f;
}

// Gives the account the function privileges (keys without the "MainForm" prefix).
void grant(int userId, const QStringList &buttons)
{
    // Writes one privilege row per button and adds the "MainForm" prefix so the stored key matches
    // what Checkrule compares: "btnstockqry" is stored as "MainFormbtnstockqry". If the insert
    // fails, QVERIFY returns from this helper only, and the calling test goes on with fewer
    // privileges.
    TmodelUserPrivilegeList list;
    for (const QString &b : buttons) {
        TmodelUserPrivilege p;
        p.UserID = userId;
        p.Itemname = QStringLiteral("MainForm") + b;
        list << p;
    }
    QVERIFY(BllUserPrivilege().ADDUserPrivilege(list));
}

// Lists only the tabs whose isTabVisible is true, in tab order. A closed tab is hidden rather than
// removed: closingTabs sees count() stay at 3 while only two captions come back here.
QStringList visibleTabs(const TMainForm &f)
{
    QStringList out;
    for (int i = 0; i < f.Formpage->count(); ++i)
        if (f.Formpage->isTabVisible(i))
            out << f.Formpage->tabText(i);
    return out;
}

int logCount(const QString &operateName)
{
    // Counts OperationLog rows whose OperateName matches, passing the name as a bound parameter.
    // Value 0 of the returned dataset is the COUNT(*) column. Tests compare the result before and
    // after an action to see whether it wrote exactly one entry.
    return pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                               {operateName})
        ->value(0)
        .toInt();
}

} // namespace

// The test functions share the handlers installed in initTestCase. Before each function, init
// gives a new home folder and clears what was recorded. Several tests also change the global login
// values CurrentUserType and UserRightList, and they set these explicitly before relying on them.
class TestMainForm : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    // The modal runner rejects every dialog at once, so nothing blocks. A test reads this list to
    // learn which windows were asked to show modally, and in what order.
    QStringList m_modal;        // objectNames of the windows shown modally
    // Counts calls of the terminate handler, so a test can see that the program would end without
    // the test process ending.
    int m_terminated = 0;
    // Filled by the open-url handler. That handler returns true, so the caller treats each address
    // as opened while no browser starts.
    QList<QUrl> m_opened;

    // A fresh database with an administrator and an ordinary user; returns false on failure.
    bool freshDatabase(const QString &backend, int *admin = nullptr, int *user = nullptr)
    {
        // openFresh gives an empty database on the named backend. The accounts are type 1
        // (administrator "boss") and type 0 (ordinary "clerk"). Either id may be left out through
        // a null pointer, but both must be positive for true.
        if (!openFresh(backend))
            return false;
        const int a = addAccount(QStringLiteral("boss"), kPwd, 1);
        const int u = addAccount(QStringLiteral("clerk"), kPwd, 0);
        if (admin) *admin = a;
        if (user) *user = u;
        return a > 0 && u > 0;
    }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run. init only clears the lists these lambdas fill, so the
        // lambdas keep capturing this same object.
        Windows::setModalRunner([this](QDialog &d) {
            m_modal << d.objectName();
            return int(QDialog::Rejected);
        });
        // Replaces the program's real termination with a counter, so closing or a cancelled first
        // login can be checked.
        TMainForm::SetTerminateHandler([this] { ++m_terminated; });
        // Every address the program would open in a browser lands in m_opened instead.
        SetOpenUrlHandler([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanupTestCase()
    {
        // The handlers are reset before the database closes and the home folder is deleted, so
        // nothing that runs later calls back into this object.
        Windows::setModalRunner({});
        TMainForm::SetTerminateHandler({});
        SetOpenUrlHandler({});
        TestDb::close();
        delete m_home;
    }
    void init()
    {
        // Each test function gets its own TempHome, so a setting.ini or logo.bmp written by one
        // test cannot change the next. The previous home is deleted first. It is null only before
        // the first test, and deleting null does nothing.
        delete m_home;
        m_home = new TempHome;
        m_modal.clear();
        m_opened.clear();
        m_terminated = 0;
        // Clears the login state before every test function, so a login from an earlier test does
        // not carry over.
        ResetLoginState();
    }

    // Every navigation button is there with its caption and its privilege
    // key; the quick-access buttons are hidden; only "更换操作员" is for everybody.
    void navigationButtons()
    {
        // Pairs of objectName and caption. The nav array's order must equal NavButtonNames(),
        // because the comparison at the end of the loop compares whole lists, order included.
        struct Expected {
            const char *name;
            const char *caption;
        };
        const Expected nav[] = {
            {"btnempmanage", "帐号管理"},        {"btnlogmanage", "日志管理"},
            {"btnrelogin", "更换操作员"},        {"btnchangepwd", "修改密码"},
            {"btnstockOrdermanager", "采购管理"}, {"btnsaleordermanage", "销售管理"},
            {"btnreturnmanage", "退货记录管理"}, {"btnrecvqry", "收款记录"},
            {"Button1", "货物流动查询"},          {"btnpayqry", "支付记录"},
            {"btnbalance", "财务余额"},          {"btnProvidermanage", "供应商管理"},
            {"btnCustomermanage", "客户管理"},   {"btnquoteqry", "询报价查询"},
            {"btnquotepaste", "记录客户询价"},   {"btnquoteimport", "询报价导入导出"},
            {"btnstockqry", "库存查询"},         {"btnstockimport", "库存导入导出"},
            {"Button3", "库存粘贴入库"},         {"btnstockclear", "库存清除"},
            {"btnlackmanage", "缺货记录管理"},
        };
        // The quick-access buttons are Txiaovelbutton controls, so their text is read with
        // Caption() rather than text().
        const Expected quick[] = {{"btnaddstockorder", "新增入库单"}, {"btnaddsaleorder", "新增销售单"},
                                  {"btncompanyinfo", "修改公司资料"}, {"btnaddCustomer", "新增客户资料"},
                                  {"btnaddProvider", "新增供应商资料"}};
        // Built without a login, so the checks below cover only what the constructor sets up.
        TMainForm f;
        QCOMPARE(f.objectName(), QStringLiteral("MainForm"));
        QCOMPARE(f.windowTitle(), QStringLiteral("ZelkoIC库存管理"));
        QStringList names;
        for (const Expected &e : nav) {
            auto *b = f.findChild<QAbstractButton *>(QLatin1String(e.name));
            QVERIFY2(b, e.name);
            QCOMPARE(b->text(), QString::fromUtf8(e.caption));
            // A tag of 1 puts the button under the privilege rule. btnrelogin has 0, which is why
            // it stays enabled for every user in the tests below.
            QCOMPARE(b->property("tag").toInt(), QByteArray(e.name) == "btnrelogin" ? 0 : 1);
            names << QLatin1String(e.name);
        }
        // Besides the names, this also fixes the order. Other code walks NavButtonNames() to click
        // every docked window.
        QCOMPARE(TMainForm::NavButtonNames(), names);
        for (const Expected &e : quick) {
            auto *b = f.findChild<Txiaovelbutton *>(QLatin1String(e.name));
            QVERIFY2(b, e.name);
            QCOMPARE(b->Caption(), QString::fromUtf8(e.caption));
            QCOMPARE(b->property("tag").toInt(), 1);
            QVERIFY(b->isHidden());
        }
        // The combo box holds the four search targets, and the default is the own-stock search,
        // index TMainForm::MyStock.
        QCOMPARE(f.cbbIcType->count(), 4);
        QCOMPARE(f.cbbIcType->currentText(), QStringLiteral("我的库存"));
        QCOMPARE(f.Btnfind->text(), QStringLiteral("点击查询"));
        // Only direct children are counted, which are the three panels StatusPanel0, StatusPanel1
        // and StatusPanel2.
        QCOMPARE(f.StatusBar1->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
        QCOMPARE(f.StatusPanel0->width(), 200);
        QCOMPARE(f.StatusPanel1->width(), 200);
        QVERIFY(f.Formpage->tabsClosable());
        QCOMPARE(f.spl1->handleWidth(), 5);
        QCOMPARE(f.nowtimer->interval(), 1000);
        // The clock timer runs from construction. The reminder timer stays off until a login
        // starts it, as login() shows.
        QVERIFY(f.nowtimer->isActive());
        QVERIFY(!f.popuptime->isActive());
        QCOMPARE(TLoginHeartbeat::IntervalMs(), 5000);
        // Seven actions: four entries plus three separators.
        QCOMPARE(f.traymenu->actions().size(), 7);  // four entries and three separators
        QVERIFY(f.actExit->text() == QStringLiteral("退出"));
    }

    // A button whose window is not there yet stays disabled with its tooltip,
    // even after the privilege rule enabled everything for an administrator;
    // once wired, the privileges decide.
    void buttonsWithoutWindow()
    {
        TMainForm f;
        // As administrator, Checkrule would enable every tagged button. A button without an opener
        // must still stay disabled with its tooltip.
        CurrentUserType = 1;
        Tbaseform::Checkrule(&f);
        QWidget *quote = f.Button(QStringLiteral("btnquoteqry"));
        QVERIFY(!quote->isEnabled());
        QCOMPARE(quote->toolTip(), QStringLiteral("此功能尚未开放"));
        QVERIFY(!f.Button(QStringLiteral("btnaddsaleorder"))->isEnabled());
        // Windows that exist already.
        for (const char *name : {"btnrelogin", "btnchangepwd", "btnlogmanage", "btncompanyinfo"})
            QVERIFY2(f.Button(QLatin1String(name))->isEnabled(), name);

        // SetOpener enables the button and clears its tooltip at once, without another Checkrule.
        // A real mouse click then reaches the opener exactly once.
        int opened = 0;
        f.SetOpener(QStringLiteral("btnquoteqry"), [&] { ++opened; });
        QVERIFY(quote->isEnabled());
        QVERIFY(quote->toolTip().isEmpty());
        QTest::mouseClick(static_cast<QAbstractButton *>(quote), Qt::LeftButton);
        QCOMPARE(opened, 1);

        // An ordinary user without the privilege.
        CurrentUserType = 0;
        // An ordinary user whose rights hold only the change-password key. Checkrule disables the
        // quote button, and NavClick also refuses on its own, so the count stays at 1.
        UserRightList = {QStringLiteral("MainFormbtnchangepwd")};
        Tbaseform::Checkrule(&f);
        QVERIFY(!quote->isEnabled());
        f.NavClick(QStringLiteral("btnquoteqry"));
        QCOMPARE(opened, 1);
        QVERIFY(f.Button(QStringLiteral("btnchangepwd"))->isEnabled());
        // btnrelogin has tag 0 and is outside the rule, so it stays enabled without any key.
        QVERIFY(f.Button(QStringLiteral("btnrelogin"))->isEnabled());

        // Taking the opener away makes it unavailable again.
        UserRightList << QStringLiteral("MainFormbtnquoteqry");
        // Now the user holds the key, so the button is enabled. Taking the opener away disables it
        // again, and a later Checkrule does not re-enable it: a missing opener wins over the
        // privilege.
        Tbaseform::Checkrule(&f);
        QVERIFY(quote->isEnabled());
        f.SetOpener(QStringLiteral("btnquoteqry"), {});
        QVERIFY(!quote->isEnabled());
        Tbaseform::Checkrule(&f);
        QVERIFY(!quote->isEnabled());
    }

    // Handlers that test the privilege: some say so, others do nothing.
    void privilegeTests_data()
    {
        // "message" is true for handlers that show the logged illegal-operation box when refused.
        // The others refuse without a word.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("message");
        QTest::newRow("帐号管理") << QStringLiteral("btnempmanage") << true;
        QTest::newRow("日志管理") << QStringLiteral("btnlogmanage") << true;
        QTest::newRow("财务余额") << QStringLiteral("btnbalance") << true;
        QTest::newRow("库存清除") << QStringLiteral("btnstockclear") << true;
        QTest::newRow("销售管理") << QStringLiteral("btnsaleordermanage") << false;
        QTest::newRow("收款记录") << QStringLiteral("btnrecvqry") << false;
        QTest::newRow("支付记录") << QStringLiteral("btnpayqry") << false;
        QTest::newRow("客户管理") << QStringLiteral("btnCustomermanage") << false;
    }
    void privilegeTests()
    {
        // A button whose window already exists keeps its own opener, and that opener may show a
        // modal dialog. Only buttons without a window get the counter.
        QFETCH(QString, button);
        QFETCH(bool, message);
        TMainForm f;
        int opened = 0;
        if (!f.HasOpener(button))
            f.SetOpener(button, [&] { ++opened; });
        MsgRecorder boxes;
        CurrentUserType = 0;
        UserRightList.clear();
        f.NavClick(button);
        QCOMPARE(opened, 0);
        QVERIFY(m_modal.isEmpty());
        // Without any rights, nothing opens and no modal dialog is asked for. Only the handlers
        // marked in the data show the message box.
        QCOMPARE(boxes.texts(), message ? QStringList{QStringLiteral("嘿嘿，你做的非法操作已经被记录了！")}
                                        : QStringList());
        UserRightList = {QStringLiteral("MainForm") + button};
        f.NavClick(button);
        // With the key, exactly one thing happens: either the counter opener runs or a modal
        // dialog is asked for, so the two counts together must be 1. The box count stays as it
        // was, so the allowed click shows no further box.
        QCOMPARE(opened + m_modal.size(), 1);
        QCOMPARE(boxes.shown.size(), message ? 1 : 0);
    }

    // The database buttons ("数据库迁移", "备份数据库", "恢复数据库") are for
    // administrators only: hidden, outside the privilege keys, and refused
    // to anybody else whatever privileges he holds.
    void databaseButtonsForAdministrators()
    {
        // Each database button is checked the same way. The box recorder is cleared per button, so
        // texts() holds only that button's refusal.
        TMainForm f;
        MsgRecorder boxes;
        for (const char *name : {"btndbcopy", "btndbbackup", "btndbrestore"}) {
            const QString button = QLatin1String(name);
            QWidget *b = f.Button(button);
            QVERIFY2(b, name);
            QCOMPARE(b->property("tag").toInt(), 0);
            QVERIFY(b->isHidden());
            QVERIFY(!TMainForm::NavButtonNames().contains(button));
            int opened = 0;
            f.SetOpener(button, [&] { ++opened; });
            // An ordinary user is refused even with the matching key in UserRightList. Only
            // CurrentUserType 1 reaches the opener.
            CurrentUserType = 0;
            UserRightList = {QStringLiteral("MainForm") + button};
            boxes.clear();
            f.NavClick(button);
            QCOMPARE(opened, 0);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("嘿嘿，你做的非法操作已经被记录了！")});
            CurrentUserType = 1;
            f.NavClick(button);
            QCOMPARE(opened, 1);
        }
        // Resets the shared login globals that this test changed, so later functions start from an
        // ordinary user with no rights.
        CurrentUserType = 0;
        UserRightList.clear();
    }

    // The windows this window opens itself are shown modally.
    void ownWindows()
    {
        // Administrator, so both clicks pass the rule. The list order matches the click order, and
        // LogForm is parented to the main window.
        TMainForm f;
        CurrentUserType = 1;
        f.NavClick(QStringLiteral("btnlogmanage"));
        f.NavClick(QStringLiteral("btnchangepwd"));
        QCOMPARE(m_modal, (QStringList{QStringLiteral("LogForm"), QStringLiteral("ChangePwdFrm")}));
        QCOMPARE(f.LogForm()->parentWidget(), &f);
    }

    // Tab rule traced: with only A open, FormpageClose refuses. With A, B and C open and B
    // current, closing B selects A, the visible tab to its left. Closing A then selects C, since
    // nothing visible is left of it. C alone cannot be closed.
    void closingTabs()
    {
        TMainForm f;
        Tbaseform *a = standIn(QStringLiteral("AForm"), QStringLiteral("甲"));
        Tbaseform *b = standIn(QStringLiteral("BForm"), QStringLiteral("乙"));
        Tbaseform *c = standIn(QStringLiteral("CForm"), QStringLiteral("丙"));
        f.ShowAsTab(a);
        // The only open tab cannot be closed.
        QVERIFY(!f.FormpageClose());
        QCOMPARE(visibleTabs(f), QStringList{QStringLiteral("甲")});
        QVERIFY(a->Ftab);
        QVERIFY(a->Ftab->isAncestorOf(a));      // in its tab (inside the tab's scroll area)

        f.ShowAsTab(b);
        f.ShowAsTab(c);
        QCOMPARE(f.Formpage->currentWidget(), c->Ftab);
        // The nearest visible tab on the left takes over.
        f.Formpage->setCurrentWidget(b->Ftab);
        QVERIFY(f.FormpageClose());
        QCOMPARE(visibleTabs(f), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
        QCOMPARE(f.Formpage->currentWidget(), a->Ftab);
        // Without one on the left, the first visible one on the right.
        QVERIFY(f.FormpageClose());
        QCOMPARE(f.Formpage->currentWidget(), c->Ftab);
        QVERIFY(!f.FormpageClose());
        QCOMPARE(visibleTabs(f), QStringList{QStringLiteral("丙")});

        // Opening a closed window again shows its own tab, not a second one.
        QWidget *sheet = a->Ftab;
        f.ShowAsTab(a);
        QCOMPARE(a->Ftab, sheet);
        QCOMPARE(f.Formpage->count(), 3);
        QCOMPARE(f.Formpage->currentWidget(), sheet);
        QCOMPARE(visibleTabs(f), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));

        // The close button shows on the active tab only.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTabBar *bar = f.Formpage->tabBar();
        // Depending on the style, the close button sits on the right or the left side of the tab.
        // Either one is accepted.
        const auto closeButton = [bar](int i) {
            QWidget *w = bar->tabButton(i, QTabBar::RightSide);
            return w ? w : bar->tabButton(i, QTabBar::LeftSide);
        };
        QVERIFY(closeButton(0) && closeButton(2));
        QVERIFY(closeButton(0)->isVisible());
        QVERIFY(!closeButton(2)->isVisible());
        // Its click closes the tab.
        QTest::mouseClick(static_cast<QAbstractButton *>(closeButton(0)), Qt::LeftButton);
        QCOMPARE(visibleTabs(f), QStringList{QStringLiteral("丙")});
        f.hide();
    }

    // A docked window stays in its tab when Escape is pressed in it; one that
    // closes itself closes its tab by the tab rule (the last tab stays).
    void dockedWindowClosing()
    {
        // The line edit gives Escape a focused child inside B, so the key goes through B's own
        // handling.
        TMainForm f;
        Tbaseform *a = standIn(QStringLiteral("AForm"), QStringLiteral("甲"));
        Tbaseform *b = standIn(QStringLiteral("BForm"), QStringLiteral("乙"));
        auto *edit = new QLineEdit(b);
        f.ShowAsTab(a);
        f.ShowAsTab(b);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!b->isHidden());
        QVERIFY(f.isVisible());

        // The tab is closed in reaction to B closing. QTRY_COMPARE waits in case that runs from
        // the event loop.
        b->close();
        QTRY_COMPARE(visibleTabs(f), QStringList{QStringLiteral("甲")});
        QCOMPARE(f.Formpage->currentWidget(), a->Ftab);
        // Closing the last visible window leaves its tab open. qWait(0) and processEvents let any
        // queued closing work run before the check.
        a->close();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(visibleTabs(f), QStringList{QStringLiteral("甲")});
        QVERIFY(!a->isHidden());
        // Opened again, the window shows in its own tab.
        f.ShowAsTab(b);
        QVERIFY(!b->isHidden());
        QCOMPARE(f.Formpage->currentWidget(), b->Ftab);
        QCOMPARE(f.Formpage->count(), 2);
        f.hide();
    }

    // A user without the stock query privilege gets no stock tab when the
    // window shows, and "我的库存" does nothing for him.
    void stockQueryPrivilege_data()
    {
        // Each backend is tested twice, once without and once with the btnstockqry privilege for
        // the ordinary user.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("allowed");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("/without"))) << b << false;
            QTest::newRow(qPrintable(b + QStringLiteral("/with"))) << b << true;
        }
    }
    void stockQueryPrivilege()
    {
        QFETCH(QString, backend);
        QFETCH(bool, allowed);
        int user = 0;
        QVERIFY(freshDatabase(backend, nullptr, &user));
        if (allowed)
            grant(user, {QStringLiteral("btnstockqry")});
        MsgRecorder boxes;
        TMainForm f;
        Tbaseform *stock = standIn(QStringLiteral("StockQryForm"), QStringLiteral("库存查询"));
        QStringList searched;
        // The callback stands for the stock window's search and records the key it gets.
        f.RegisterStockQuery(stock, [&](const QString &key) { searched << key; });

        // The login's after-login steps open the stock tab only when the privilege allows it.
        QCOMPARE(f.RunLogin(typing(QStringLiteral("clerk"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        QVERIFY(f.isVisible());
        QCOMPARE(f.Button(QStringLiteral("btnstockqry"))->isEnabled(), allowed);
        QCOMPARE(visibleTabs(f), allowed ? QStringList{QStringLiteral("库存查询")} : QStringList());

        // The own-stock search trims the key, so "  LM358  " reaches the callback as "LM358".
        // Without the privilege, nothing is searched and no tab is created at all (count() is 0),
        // and no browser or box appears either way.
        f.cbbIcType->setCurrentIndex(TMainForm::MyStock);
        f.edtkey->setText(QStringLiteral("  LM358  "));
        QTest::mouseClick(f.Btnfind, Qt::LeftButton);
        QCOMPARE(searched, allowed ? QStringList{QStringLiteral("LM358")} : QStringList());
        QCOMPARE(visibleTabs(f), allowed ? QStringList{QStringLiteral("库存查询")} : QStringList());
        QCOMPARE(f.Formpage->count(), allowed ? 1 : 0);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(boxes.shown.isEmpty());
        f.hide();
    }

    void emptyKey_data()
    {
        // Each key is empty after trimming: empty, blanks, or a tab.
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("key");
        QTest::newRow("我的库存, empty") << int(TMainForm::MyStock) << QString();
        QTest::newRow("IC交易网, blanks") << int(TMainForm::ICNet) << QStringLiteral("   ");
        QTest::newRow("维库网, tab") << int(TMainForm::Dzsc) << QStringLiteral("\t");
    }
    void emptyKey()
    {
        QFETCH(int, site);
        QFETCH(QString, key);
        TMainForm f;
        MsgRecorder boxes;
        f.cbbIcType->setCurrentIndex(site);
        f.edtkey->setText(key);
        // Return in the key field starts the same search as Btnfind. An empty key gets one notice
        // box and opens no address.
        QTest::keyClick(f.edtkey, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.shown.first().text, QStringLiteral("关键字不能为空"));
        QVERIFY(m_opened.isEmpty());
    }

    // The trading sites' searches open the address of the site's page for
    // the key; the base addresses come from setting.ini, section "web".
    void siteSearch_data()
    {
        QTest::addColumn<int>("site");
        // The "setting" column holds a "key=value" pair written to setting.ini's [web] section
        // before the window is built. Empty uses the built-in bases. The key is percent-encoded so
        // it stays one path segment or one query value: "/" becomes %2F, "?" becomes %3F, "#"
        // becomes %23, "&" becomes %26 and "=" becomes %3D.
        QTest::addColumn<QString>("setting");     // "key=value" in [web], or empty
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::newRow("IC交易网") << int(TMainForm::ICNet) << QString() << QStringLiteral(" LM358 ")
                               << QStringLiteral("http://www.ic.net.cn/partsearch/LM358.html");
        QTest::newRow("华强网") << int(TMainForm::Hqew) << QString() << QStringLiteral("LM358")
                             << QStringLiteral("http://www.hqew.com/ic/LM358.html");
        QTest::newRow("维库网") << int(TMainForm::Dzsc) << QString() << QStringLiteral("LM358")
                             << QStringLiteral("http://www.dzsc.com/ic/sell_search.html?keyword=LM358");
        QTest::newRow("configured base") << int(TMainForm::Hqew) << QStringLiteral("hqew=https://s.example.cn/")
                                         << QStringLiteral("74HC595D")
                                         << QStringLiteral("https://s.example.cn/ic/74HC595D.html");
        QTest::newRow("reserved characters") << int(TMainForm::Dzsc) << QString() << QStringLiteral("A/B#1&x=2")
                                             << QStringLiteral("http://www.dzsc.com/ic/sell_search.html?keyword="
                                                               "A%2FB%231%26x%3D2");
        QTest::newRow("path characters") << int(TMainForm::ICNet) << QString() << QStringLiteral("../x?y")
                                         << QStringLiteral("http://www.ic.net.cn/partsearch/..%2Fx%3Fy.html");
    }
    void siteSearch()
    {
        QFETCH(int, site);
        QFETCH(QString, setting);
        QFETCH(QString, key);
        QFETCH(QString, address);
        if (!setting.isEmpty()) {
            // section(…, 0, 0) takes the text before the first '='. section(…, 1) takes everything
            // after it, so an '=' inside the value survives. The QSettings object goes out of
            // scope at the end of the block and writes the file before TMainForm reads it.
            QSettings s(m_home->file(QStringLiteral("setting.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("web/") + setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        }
        TMainForm f;
        MsgRecorder boxes;
        f.cbbIcType->setCurrentIndex(site);
        f.edtkey->setText(key);
        QTest::mouseClick(f.Btnfind, Qt::LeftButton);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        // FullyEncoded keeps the percent escapes as they are, so the comparison sees exactly the
        // encoded key.
        QCOMPARE(m_opened.first().toString(QUrl::FullyEncoded), address);
    }

    void splitter()
    {
        TMainForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The left panel is collapsed to 0. Double-clicking the handle opens it to 138.
        f.spl1->setSizes({0, 900});
        QCOMPARE(f.spl1->sizes().first(), 0);
        QTest::mouseDClick(f.spl1->handle(1), Qt::LeftButton);
        QCOMPARE(f.spl1->sizes().first(), 138);
        // An open panel keeps its width.
        f.spl1->setSizes({200, 700});
        // The double-click handler is called directly. An already open panel of 200 keeps its
        // width.
        f.spl1DblClick();
        QCOMPARE(f.spl1->sizes().first(), 200);
        f.hide();
    }

    // "确定要退了吗？": Cancel keeps the program; OK logs "退出系统" and ends it.
    void closingQuestion_data() { TestDb::addBackendColumn(); }
    // The administrator logs in first, so there is a logged-in user whose leaving can be logged.
    void closingQuestion()
    {
        QFETCH(QString, backend);
        QVERIFY(freshDatabase(backend));
        TMainForm f;
        QCOMPARE(f.RunLogin(typing(QStringLiteral("boss"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        MsgRecorder boxes;
        // Answering no: close() returns false, the window stays, nothing is logged, the program
        // keeps running and the heartbeat stays on.
        boxes.answers = {false};
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, MsgBox::Ask);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.shown.first().text, QStringLiteral("确定要退了吗？"));
        QCOMPARE(logCount(QStringLiteral("退出系统")), 0);
        QCOMPARE(m_terminated, 0);
        QVERIFY(f.heartbeat->IsActive());

        // Answering yes: one log entry, one terminate call, and both the heartbeat and the
        // reminder timer stop.
        boxes.answers = {true};
        QVERIFY(f.close());
        QCOMPARE(logCount(QStringLiteral("退出系统")), 1);
        QCOMPARE(m_terminated, 1);
        QVERIFY(!f.heartbeat->IsActive());
        QVERIFY(!f.popuptime->isActive());
        // The tray's "退出" asks the same question (answered no more once ended).
        QVERIFY(f.Terminated());
    }

    // What a successful login does to the window, and what a cancelled first
    // login or a cancelled change of operator does.
    void login_data() { TestDb::addBackendColumn(); }
    // Two phases. The first window is built inside an inner block so it is destroyed before the
    // second one is built.
    void login()
    {
        QFETCH(QString, backend);
        int user = 0;
        QVERIFY(freshDatabase(backend, nullptr, &user));
        {
            TMainForm f;
            // A cancelled first login (no password typed) ends the program through the terminate
            // handler, and the window is never shown.
            QCOMPARE(f.RunLogin(typing(QStringLiteral("boss"), {})), TLoginForm::Outcome::EndProgram);
            QCOMPARE(m_terminated, 1);
            QVERIFY(!f.isVisible());
        }
        m_terminated = 0;
        TMainForm f;
        QCOMPARE(f.RunLogin(typing(QStringLiteral("clerk"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        QCOMPARE(CurrentUserID, user);
        QVERIFY(f.isVisible());
        QVERIFY(f.windowState() & Qt::WindowMaximized);
        QCOMPARE(f.StatusPanel0->text(), QStringLiteral("当前登录帐号：clerk"));
        QCOMPARE(f.StatusPanel1->text(), QStringLiteral("ZelkoIC库存管理"));
        QVERIFY(f.StatusPanel2->text().startsWith(QStringLiteral("当前时间:")));
        QVERIFY(f.heartbeat->IsActive());
        QVERIFY(f.popuptime->isActive());
        // The reminder timer starts at 3000 ms. Its first round sets the period to 20000 ms.
        QCOMPARE(f.popuptime->interval(), 3000);
        // The first reminder round makes the timer's period 20 s.
        f.popuptimeTimer();
        QCOMPARE(f.popuptime->interval(), 20000);

        // "更换操作员" cancelled: the user stays.
        f.loginRunner = typing(QStringLiteral("boss"), {});
        QTest::mouseClick(static_cast<QAbstractButton *>(f.Button(QStringLiteral("btnrelogin"))), Qt::LeftButton);
        QCOMPARE(CurrentUserID, user);
        QCOMPARE(m_terminated, 0);
        QCOMPARE(f.StatusPanel0->text(), QStringLiteral("当前登录帐号：clerk"));
        // Accepted: the new user's name and privileges.
        f.loginRunner = typing(QStringLiteral("boss"), {kPwd});
        f.actChangeUser->trigger();
        QCOMPARE(CurrentUserName, QStringLiteral("boss"));
        QCOMPARE(f.StatusPanel0->text(), QStringLiteral("当前登录帐号：boss"));
        QVERIFY(f.Button(QStringLiteral("btnlogmanage"))->isEnabled());
        f.hide();
    }

    // Changing the operator takes away the tabs the new account may not open.
    void operatorChangeHidesTabs()
    {
        // The administrator's login opens the stock tab, and NavClick opens the shortage tab.
        // After the clerk, holding only the shortage key, logs in again, the stock tab is hidden
        // and the shortage tab stays.
        int user = 0;
        QVERIFY(freshDatabase(QStringLiteral("sqlite"), nullptr, &user));
        TMainForm f;
        Tbaseform *stock = standIn(QStringLiteral("StockQryForm"), QStringLiteral("库存查询"));
        Tbaseform *lack = standIn(QStringLiteral("Stock_lackForm"), QStringLiteral("缺货记录查询管理"));
        f.RegisterStockQuery(stock, {});
        f.RegisterTabWindow(QStringLiteral("btnlackmanage"), lack);
        QCOMPARE(f.RunLogin(typing(QStringLiteral("boss"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        f.NavClick(QStringLiteral("btnlackmanage"));
        QCOMPARE(visibleTabs(f), (QStringList{QStringLiteral("库存查询"), QStringLiteral("缺货记录查询管理")}));
        grant(user, {QStringLiteral("btnlackmanage")});
        f.loginRunner = typing(QStringLiteral("clerk"), {kPwd});
        f.btnreloginClick();
        QCOMPARE(CurrentUserName, QStringLiteral("clerk"));
        QCOMPARE(visibleTabs(f), QStringList{QStringLiteral("缺货记录查询管理")});
        f.hide();
    }

    // The logo exchange with "logo.bmp" after a login.
    void logoExchange_data()
    {
        // "-" marks that no logo.bmp exists before or after the login. The rows: an
        // administrator's file replaces the stored logo unless it is a one-byte file. A stored
        // logo is written out as the file when none exists, except for the four-byte one. An
        // ordinary user never stores his file. Nothing stored creates no file.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QByteArray>("file");       // "-" for no file
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("fileAfter");  // "-" for no file
        QTest::addColumn<QByteArray>("storedAfter");
        const QByteArray none("-");
        const QByteArray logo("BM\x01\x02\x03\x04\x05\x06\x07\x08\x09\x00\xff", 13);
        const QByteArray other("BMother-logo-bytes");
        for (const QString &b : TestDb::backends()) {
            // Row names are prefixed with the backend, so rows from different backends stay
            // distinct.
            const auto row = [&b](const char *name) -> QTestData & { return QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(name))); };
            row("admin: file becomes the logo") << b << true << logo << other << logo << logo;
            row("admin: one-byte file, stored logo written") << b << true << QByteArray("x") << other << other << other;
            row("admin: no file, stored logo written") << b << true << none << logo << logo << logo;
            row("admin: no file, tiny logo not written") << b << true << none << QByteArray("BM12") << none
                                                         << QByteArray("BM12");
            row("user: no file, stored logo written") << b << false << none << logo << logo << logo;
            row("user: file kept") << b << false << other << logo << other << logo;
            row("user: nothing stored, no empty file") << b << false << none << QByteArray() << none << QByteArray();
        }
    }
    void logoExchange()
    {
        QFETCH(QString, backend);
        QFETCH(bool, administrator);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, storedAfter);
        QVERIFY(freshDatabase(backend));
        // The stored logo is set before the login, and the file is written into the temporary
        // home, where AppPaths looks for logo.bmp.
        QVERIFY(BllCompany().SetLogo(stored));
        const QString path = AppPaths::file(QStringLiteral("logo.bmp"));
        if (file != "-")
            m_home->writeFile(QStringLiteral("logo.bmp"), file);
        TMainForm f;
        QCOMPARE(f.RunLogin(typing(administrator ? QStringLiteral("boss") : QStringLiteral("clerk"), {kPwd})),
                 TLoginForm::Outcome::LoggedIn);
        bool ok = false;
        // ok proves the read succeeded, so an empty storedAfter means an empty stored logo and not
        // a failed query.
        QCOMPARE(BllCompany().GetLogo(&ok), storedAfter);
        QVERIFY(ok);
        if (fileAfter == "-") {
            QVERIFY(!QFile::exists(path));
        } else {
            QFile in(path);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), fileAfter);
        }
        f.hide();
    }

    // After a login the shared company values follow the Companys row and
    // setting.ini; an empty prefix keeps "CK".
    void companyProfileAfterLogin_data() { TestDb::addBackendColumn(); }
    void companyProfileAfterLogin()
    {
        QFETCH(QString, backend);
        QVERIFY(freshDatabase(backend));
        {
            // Scoped so the settings are on disk before the login reads them. Name, telephone and
            // address come from setting.ini, while the English name, footer and line flag come
            // from the Companys row.
            QSettings s(m_home->file(QStringLiteral("setting.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("company/CompanyName"), QStringLiteral("深圳市泽科电子有限公司"));
            s.setValue(QStringLiteral("company/CompanyTel"), QStringLiteral("0755-12345678"));
            s.setValue(QStringLiteral("company/CompanyAddress"), QStringLiteral("深圳市福田区华强北路1号, 3楼"));
        }
        TModelCompany c;
        c.CompanyEngName = QStringLiteral("Zelko Electronics");
        c.SELLFOOT = QStringLiteral("白联存根");
        c.SELLDISPLINE = QStringLiteral("0");
        QVERIFY(BllCompany().SaveCompanyInfo(c));
        TMainForm f;
        QCOMPARE(f.RunLogin(typing(QStringLiteral("clerk"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        QCOMPARE(CompanyName, QStringLiteral("深圳市泽科电子有限公司"));
        QCOMPARE(CompanyTel, QStringLiteral("0755-12345678"));
        QCOMPARE(CompanyAddress, QStringLiteral("深圳市福田区华强北路1号, 3楼"));
        QCOMPARE(CompanyEngName, QStringLiteral("Zelko Electronics"));
        // MysellSign was never set in the row, so the prefix falls back to "CK". SELLDISPLINE "0"
        // turns SellShowLines off.
        QCOMPARE(SellOrderSign, QStringLiteral("CK"));
        QCOMPARE(SellFootText, QStringLiteral("白联存根"));
        QVERIFY(!SellShowLines);
        f.hide();
    }

    // The company window: "CK" for an empty prefix, all six values saved,
    // the shared values follow, the change is logged.
    void companyWindow_data() { TestDb::addBackendColumn(); }
    void companyWindow()
    {
        QFETCH(QString, backend);
        QVERIFY(freshDatabase(backend));
        // Logs in as administrator without a main window. The globals set right after it are what
        // the form's profile fields show.
        QCOMPARE(AccountFixture::login(QStringLiteral("boss"), kPwd), TLoginForm::Outcome::LoggedIn);
        CompanyName = QStringLiteral("泽科电子");
        CompanyCode = QStringLiteral("ZK01");
        CompanyWeb = QStringLiteral("www.zelko.cn");
        TModelCompany before;
        before.CompanyEngName = QStringLiteral("Zelko");
        before.Linkman = QStringLiteral("王五");
        before.SELLDISPLINE = QStringLiteral("1");
        QVERIFY(BllCompany().SaveCompanyInfo(before));

        TMainForm f;
        TCompanyInfoForm *w = f.CompanyInfoForm();
        QCOMPARE(w->objectName(), QStringLiteral("CompanyInfoForm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("公司基本信息"));
        QCOMPARE(w->SaveBtn->property("tag").toInt(), 1);
        // Loadcompanyinfo fills the fields from the row and the globals. The empty prefix shows
        // "CK", the empty footer shows the built-in three-part text, and SELLDISPLINE "1" ticks
        // the check box.
        w->Loadcompanyinfo();
        QCOMPARE(w->edtSellSign->text(), QStringLiteral("CK"));
        QCOMPARE(w->edtSellFoot->text(), QStringLiteral("白 联：存根   红 联：收款单   黄 联：客户单"));
        QCOMPARE(w->edtCompanyEngName->text(), QStringLiteral("Zelko"));
        QCOMPARE(w->edtLinkman->text(), QStringLiteral("王五"));
        QVERIFY(w->chkSellLine->isChecked());
        QCOMPARE(w->edtCompanyName->text(), QStringLiteral("泽科电子"));
        QCOMPARE(w->edtCompanyCode->text(), QStringLiteral("ZK01"));
        QCOMPARE(w->edtWeb->text(), QStringLiteral("www.zelko.cn"));
        // An administrator enters the profile here, once for every workstation.
        for (QLineEdit *profile : {w->edtCompanyName, w->edtWeb, w->edtEmail, w->edtAddress, w->edtTel, w->edtFax,
                                   w->edtCompanyCode})
            QVERIFY(!profile->isReadOnly());
        w->edtCompanyName->setText(QStringLiteral("深圳市泽科电子有限公司"));
        w->edtCompanyCode->setText(QStringLiteral("ZK02"));
        w->edtFax->setText(QStringLiteral("0755-87654321"));

        // The trailing blanks are trimmed on save. edtWeb is not touched and keeps the global
        // value.
        w->edtCompanyEngName->setText(QStringLiteral("Zelko Electronics Ltd.  "));
        w->edtLinkman->setText(QStringLiteral("李四"));
        w->edtPostcode->setText(QStringLiteral("518000"));
        w->edtSellSign->setText(QStringLiteral("ZK"));
        w->edtSellFoot->setText(QStringLiteral("第一联 存根"));
        w->chkSellLine->setChecked(false);
        MsgRecorder boxes;
        w->show();
        // A successful save shows one box, hides the window, stores every edited value and the
        // unchecked flag as "0", updates the shared globals and writes one log entry.
        QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存完成")});
        QVERIFY(!w->isVisible());
        const TModelCompany after = BllCompany().GetCompany().value();
        QCOMPARE(after.CompanyEngName, QStringLiteral("Zelko Electronics Ltd."));
        QCOMPARE(after.Linkman, QStringLiteral("李四"));
        QCOMPARE(after.Postcode, QStringLiteral("518000"));
        QCOMPARE(after.MysellSign, QStringLiteral("ZK"));
        QCOMPARE(after.SELLFOOT, QStringLiteral("第一联 存根"));
        QCOMPARE(after.SELLDISPLINE, QStringLiteral("0"));
        QCOMPARE(after.CompanyName, QStringLiteral("深圳市泽科电子有限公司"));
        QCOMPARE(after.CompanyCode, QStringLiteral("ZK02"));
        QCOMPARE(after.CompanyFax, QStringLiteral("0755-87654321"));
        QCOMPARE(after.CompanyWeb, QStringLiteral("www.zelko.cn"));
        QCOMPARE(CompanyName, QStringLiteral("深圳市泽科电子有限公司"));
        QCOMPARE(CompanyCode, QStringLiteral("ZK02"));
        QCOMPARE(SellOrderSign, QStringLiteral("ZK"));
        QCOMPARE(SellFootText, QStringLiteral("第一联 存根"));
        QVERIFY(!SellShowLines);
        QCOMPARE(logCount(QStringLiteral("修改公司信息")), 1);

        // Loaded again: the stored values.
        w->Loadcompanyinfo();
        QCOMPARE(w->edtSellSign->text(), QStringLiteral("ZK"));
        QVERIFY(!w->chkSellLine->isChecked());

        // A value of setting.ini's [company] overrides the stored one and stays
        // read-only; an ordinary user reads the profile but does not change it.
        {
            QSettings s(m_home->file(QStringLiteral("setting.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("company/CompanyTel"), QStringLiteral("0755-11112222"));
        }
        // LoadProfile re-reads setting.ini over the stored row. The telephone from [company] wins
        // and becomes read-only in the form, while the company code, not in the file, stays
        // editable for an administrator.
        BllCompany::LoadProfile(BllCompany().GetCompany());
        QCOMPARE(CompanyTel, QStringLiteral("0755-11112222"));
        QCOMPARE(CompanyCode, QStringLiteral("ZK02"));
        w->Loadcompanyinfo();
        QVERIFY(w->edtTel->isReadOnly());
        QCOMPARE(w->edtTel->text(), QStringLiteral("0755-11112222"));
        QVERIFY(!w->edtCompanyCode->isReadOnly());
        // With CurrentUserType 0, the same field is read-only but still shows the stored code. The
        // administrator type is restored afterwards for the button click below.
        CurrentUserType = 0;
        w->Loadcompanyinfo();
        QVERIFY(w->edtCompanyCode->isReadOnly());
        QCOMPARE(w->edtCompanyCode->text(), QStringLiteral("ZK02"));
        CurrentUserType = 1;

        // "修改公司资料" loads and shows it modally.
        w->edtSellSign->setText(QStringLiteral("typed"));
        f.NavClick(QStringLiteral("btncompanyinfo"));
        QCOMPARE(m_modal, QStringList{QStringLiteral("CompanyInfoForm")});
        QCOMPARE(w->edtSellSign->text(), QStringLiteral("ZK"));
    }

    // A failed save says so and changes nothing.
    void companySaveFails()
    {
        // Dropping Companys after loading makes the save fail. The prefix is remembered first to
        // prove the globals are untouched.
        QVERIFY(freshDatabase(QStringLiteral("sqlite")));
        QCOMPARE(AccountFixture::login(QStringLiteral("boss"), kPwd), TLoginForm::Outcome::LoggedIn);
        TCompanyInfoForm w;
        w.Loadcompanyinfo();
        const QString sign = SellOrderSign;
        QVERIFY(pool()->ExecAnSql(QStringLiteral("DROP TABLE Companys")) >= 0);
        w.edtSellSign->setText(QStringLiteral("XX"));
        MsgRecorder boxes;
        w.show();
        // SaveCompanyInfo reports false and shows the failure box but not the success box. The
        // window stays open and nothing is logged.
        QVERIFY(!w.SaveCompanyInfo());
        QVERIFY(boxes.texts().contains(QStringLiteral("保存失败")));
        QVERIFY(!boxes.texts().contains(QStringLiteral("保存完成")));
        QCOMPARE(SellOrderSign, sign);
        QVERIFY(w.isVisible());
        QCOMPARE(logCount(QStringLiteral("修改公司信息")), 0);
    }

    // A lost connection is made again, but never under database work that is
    // still running: inside a transaction, or while a message box is up.
    void keeperWaitsForWork()
    {
        // TConnectionKeeper's Check returns true while the connection is usable. lose closes the
        // underlying connection directly.
        QVERIFY(openFresh(QStringLiteral("sqlite")));
        TConnectionKeeper k;
        QVERIFY(k.Check());
        const auto lose = [] { DataModule1->ADOConnection1().close(); };

        // During a batch MayLook is false, so Check neither reconnects nor replaces the pool.
        // After CancelBatch it reconnects.
        QVERIFY(pool()->StartBatch());
        TBaseDbMrg *inUse = pool();
        lose();
        QVERIFY(!k.MayLook());
        k.Check();
        QCOMPARE(pool(), inUse);
        QVERIFY(!DataModule1->IsConnected());
        pool()->CancelBatch();
        QVERIFY(k.Check());
        QVERIFY(DataModule1->IsConnected());

        // An application-modal box being shown also holds the keeper back.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("异常类型<x>;y"));
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        inUse = pool();
        lose();
        k.Check();
        QCOMPARE(pool(), inUse);
        QVERIFY(!DataModule1->IsConnected());
        // The keeper's own report of the loss does not stop it.
        k.SetReporting(true);
        QVERIFY(k.Check());
        QVERIFY(DataModule1->IsConnected());
        k.SetReporting(false);
        box.hide();
        QVERIFY(pool()->ExecAnSql(QStringLiteral("UPDATE Companys SET Linkman = ?"), {QStringLiteral("x")}) >= 0);
    }

    // The shipped guide in the help window: its pictures are loaded and
    // shown within the window, its links lead to the other pages and back,
    // and addresses outside the guide go to the browser.
    void helpWindowShowsTheGuide()
    {
        // The guide is copied from the source tree named by the environment variable. Without it
        // the test is skipped.
        const QString source = qEnvironmentVariable("ZELKO_TEST_SOURCE");
        if (source.isEmpty())
            QSKIP("ZELKO_TEST_SOURCE is not set");
        const QString guide = m_home->file(QStringLiteral("help"));
        QVERIFY(QDir().mkpath(guide + QStringLiteral("/images")));
        // The copied guide is removed on every exit, including a failed QVERIFY.
        auto removeGuide = qScopeGuard([&] { QDir(guide).removeRecursively(); });
        const QDir docs(source + QStringLiteral("/docs/help"));
        for (const QString &name : docs.entryList(QDir::Files))
            QVERIFY(QFile::copy(docs.filePath(name), guide + QLatin1Char('/') + name));
        for (const QString &name : QDir(docs.filePath(QStringLiteral("images"))).entryList(QDir::Files))
            QVERIFY(QFile::copy(docs.filePath(QStringLiteral("images/") + name),
                                guide + QStringLiteral("/images/") + name));

        TMainForm f;
        f.lblHelpClick();
        auto *help = f.findChild<THelpForm *>();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QTextBrowser *browser = help->Browser();
        QVERIFY(browser->toPlainText().contains(QStringLiteral("ZelkoIC库存管理 使用帮助")));
        // Every picture of a page is found and fits the window's width.
        auto pictures = [browser] {
            QList<QTextImageFormat> out;
            for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat())
                        out << it.fragment().charFormat().toImageFormat();
            return out;
        };
        browser->setSource(QUrl::fromLocalFile(guide + QStringLiteral("/customers.html")));
        const QList<QTextImageFormat> shown = pictures();
        QVERIFY(!shown.isEmpty());
        for (const QTextImageFormat &p : shown) {
            // Each named picture must load as an image resource and fit the viewport's width.
            const QImage image = browser->document()
                                     ->resource(QTextDocument::ImageResource, QUrl(p.name()))
                                     .value<QImage>();
            QVERIFY2(!image.isNull(), qPrintable(p.name()));
            QVERIFY(p.width() <= browser->viewport()->width());
        }
        // A link to another page of the guide, then back.
        help->HomeButton()->click();
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        // The relative link is resolved against the current page. Back is then enabled and returns
        // to index.html.
        emit browser->anchorClicked(QUrl(QStringLiteral("start.html#admin")));
        QCOMPARE(browser->source().fileName(), QStringLiteral("start.html"));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("管理员")));
        QVERIFY(help->BackButton()->isEnabled());
        help->BackButton()->click();
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        const qsizetype opened = m_opened.size();
        // An absolute address goes to the open-url handler, and the browser stays on its page.
        emit browser->anchorClicked(QUrl(QStringLiteral("https://www.zelko.example/")));
        QCOMPARE(m_opened.size(), opened + 1);
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        help->close();
    }

    // "关于" opens the configured product web site; "使用帮助" the user guide
    // help/index.html in the program's own help window (no browser needed):
    // the program folder's first, then the one beside the executable, then an
    // installation's share/zelko/help; without any a message.
    void trayAndHelp()
    {
        TMainForm f;
        MsgRecorder boxes;
        {
            QSettings s(m_home->file(QStringLiteral("setting.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("web/product"), QStringLiteral("https://www.zelko.example/"));
        }
        // The product address comes from [web] product in setting.ini.
        f.actAbout->trigger();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().toString(), QStringLiteral("https://www.zelko.example/"));
        // The main window itself offers "关于" too (not every desktop shows the tray).
        QLabel *about = nullptr;
        // The main window has a label with an "about" link of its own. Its linkActivated opens the
        // same address, and removeLast brings the count back to 1 for the help checks.
        for (QLabel *l : f.findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral(">关于<")) && l->isVisibleTo(&f))
                about = l;
        QVERIFY(about);
        emit about->linkActivated(QStringLiteral("about"));
        QCOMPARE(m_opened.size(), 2);
        m_opened.removeLast();

        const QString appDir = QCoreApplication::applicationDirPath();
        // The search order is the home folder's help, then help beside the executable, then
        // ../share/zelko/help.
        const QStringList guides{m_home->file(QStringLiteral("help")), appDir + QStringLiteral("/help"),
                                 appDir + QStringLiteral("/../share/zelko/help")};
        // A folder left from an earlier run would make a later place win unseen, so all three must
        // be absent first.
        for (const QString &dir : guides)
            QVERIFY2(!QFileInfo::exists(dir), qPrintable(dir + QStringLiteral(" is left from an earlier run")));
        auto removeGuides = qScopeGuard([&] {
            for (const QString &dir : guides)
                QDir(dir).removeRecursively();
            // rmdir removes only empty folders, so share and share/zelko go only if nothing else
            // is inside.
            QDir().rmdir(appDir + QStringLiteral("/../share/zelko"));
            QDir().rmdir(appDir + QStringLiteral("/../share"));
        });
        for (const QString &dir : guides) {
            QVERIFY(QDir().mkpath(dir));
            QFile index(dir + QStringLiteral("/index.html"));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("<!DOCTYPE html><title>使用帮助</title>");
        }
        // Each round finds the first folder still present, then deletes it, so the next round must
        // fall through to the next place. The paths are compared canonically because the third one
        // contains "..".
        for (const QString &dir : guides) {
            f.lblHelpClick();
            auto *help = f.findChild<THelpForm *>();
            QVERIFY(help);
            QVERIFY(help->isVisible());
            const QUrl url = help->Browser()->source();
            QVERIFY(url.isLocalFile());
            QCOMPARE(QFileInfo(url.toLocalFile()).canonicalFilePath(),
                     QFileInfo(dir + QStringLiteral("/index.html")).canonicalFilePath());
            QCOMPARE(help->Browser()->documentTitle(), QStringLiteral("使用帮助"));
            help->close();
            QVERIFY(QDir(dir).removeRecursively());
        }
        QCOMPARE(m_opened.size(), 1);      // no browser was asked for
        QVERIFY(boxes.shown.isEmpty());
        // With no guide left, one message box appears and still no browser is asked for.
        f.lblHelpClick();    // no guide anywhere
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("找不到使用帮助")));
        QCOMPARE(m_opened.size(), 1);
        // Escape does not end the program.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Escape on the main window neither hides it nor asks the closing question, since the box
        // count stays 1.
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        QCOMPARE(boxes.shown.size(), 1);
        f.hide();
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared,
// with init before each one.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
