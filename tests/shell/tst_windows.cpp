// Windows are installed once, found through the registry, and wired by
// actions that may come at any time after the installation.
#include "accounts/empeditfrm.h"
#include "accounts/empmanagefrm.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "customers/customermanagefrm.h"
#include "customers/customerwindows.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/stockqryform.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

class TestWindows : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    std::unique_ptr<TMainForm> m_main;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        InstallWindows();
    }
    void cleanupTestCase()
    {
        TStockQryForm::SetWebViewFactory({});
        m_main.reset();
        delete m_home;
    }

    // Every long-lived window is in the registry once, and installing again
    // makes no second one.
    void registry()
    {
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock);
        QCOMPARE(Windows::find(QStringLiteral("StockQryForm")), stock);
        QVERIFY(Windows::find<TEmpManageFrm>());
        QCOMPARE(Windows::find<TCustomerManageFrm>(), CustomerManageFrm);
        const int before = Windows::all().size();
        InstallWindows();
        QCOMPARE(Windows::all().size(), before);
        QCOMPARE(Windows::find<TStockQryForm>(), stock);
        // The shell's "库存查询" shows that very window.
        TestUser::login(1, QStringLiteral("admin"), 1);
        m_main->NavClick(QStringLiteral("btnstockqry"));
        QVERIFY(stock->Ftab);
        QCOMPARE(m_main->Formpage->currentWidget(), stock->Ftab);
    }

    // A button whose window comes from another subsystem waits, disabled
    // with "此功能尚未开放", until an action is set -- also long after the
    // window was installed -- and then follows the privileges and works.
    void actionSetAfterInstallation()
    {
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock);
        QPushButton *b = stock->btnSellOrder;
        // The composition root wires it by now: take the action away first.
        stock->SetAction(b, {});
        TestUser::login(1, QStringLiteral("admin"), 1);
        Tbaseform::Checkrule(stock);
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->toolTip(), Tbaseform::NotYetText());
        b->setEnabled(true);     // nothing else can enable it either
        QVERIFY(!b->isEnabled());

        int ran = 0;
        stock->SetAction(b, [&] { ++ran; });
        QVERIFY(b->isEnabled());
        QVERIFY(b->toolTip().isEmpty());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(ran, 1);

        // An ordinary user needs the privilege key of the button.
        TestUser::login(2, QStringLiteral("clerk"), 0);
        Tbaseform::Checkrule(stock);
        QVERIFY(!b->isEnabled());
        TestUser::login(2, QStringLiteral("clerk"), 0, {}, {QStringLiteral("StockQryForm") + b->objectName()});
        Tbaseform::Checkrule(stock);
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(ran, 2);

        // Taking the action away makes it wait again.
        stock->SetAction(b, {});
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->toolTip(), Tbaseform::NotYetText());
    }

    // The same for a navigation button of the main window.
    void openerSetAfterInstallation()
    {
        TestUser::login(1, QStringLiteral("admin"), 1);
        QWidget *b = m_main->Button(QStringLiteral("btnsaleordermanage"));
        QVERIFY(b);
        // Installed, "销售管理" docks the sales desk: taken away first.
        Windows::shell()->SetOpener(QStringLiteral("btnsaleordermanage"), {});
        Tbaseform::Checkrule(m_main.get());
        QVERIFY(!b->isEnabled());
        int opened = 0;
        Windows::shell()->SetOpener(QStringLiteral("btnsaleordermanage"), [&] { ++opened; });
        QVERIFY(b->isEnabled());
        m_main->NavClick(QStringLiteral("btnsaleordermanage"));
        QCOMPARE(opened, 1);
        Windows::shell()->SetOpener(QStringLiteral("btnsaleordermanage"), {});
        QVERIFY(!b->isEnabled());
    }

    // A browser factory set after the stock query window was made still
    // gives that window its browser.
    void webViewSetAfterInstallation()
    {
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock);
        QVERIFY(!stock->webView->inherits("QLabel"));
        TStockQryForm::SetWebViewFactory([](QWidget *parent) { return new QLabel(QStringLiteral("browser"), parent); });
        QVERIFY(stock->webView->inherits("QLabel"));
        QCOMPARE(stock->webView->objectName(), QStringLiteral("WebBrowser1"));
        QCOMPARE(static_cast<QLabel *>(stock->webView)->text(), QStringLiteral("browser"));
    }

    // One modal runner serves every window that shows another modally.
    void oneModalRunner()
    {
        QStringList shown;
        Windows::setModalRunner([&](QDialog &d) {
            shown << d.objectName();
            return int(QDialog::Rejected);
        });
        TestUser::login(1, QStringLiteral("admin"), 1);
        m_main->NavClick(QStringLiteral("btnempmanage"));
        m_main->NavClick(QStringLiteral("btnchangepwd"));
        TEmpManageFrm::ShowModal(Windows::find<TEmpManageFrm>()->EmpEditFrm());
        Windows::setModalRunner({});
        QCOMPARE(shown, (QStringList{QStringLiteral("EmpManageFrm"), QStringLiteral("ChangePwdFrm"),
                                     QStringLiteral("EmpEditFrm")}));
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
