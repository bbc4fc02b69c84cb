// The windows around the upload, without a web page: the choice window
// "请选择", the settings window, and the stock query window's "上传到网站"
// and "上传设置" as the program wires them, with the settings read after
// each login.
#include "ui/choseoptionform.h"
#include "ui/windows.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"
#include "upload/bllset.h"
#include "upload/setform.h"
#include "upload/uploadforms.h"
#include "upload/uploadtext.h"
#include "upload/webview.h"

#include <QApplication>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Builds a setting from three type/amount pairs, in the order quantity, cost price, then price. In
// the settings window a type of 1 checks the amount box and 0 checks the percent box, so
// setting(1, 15, 0, 40, 1, 3) means quantity plus 15, cost plus 40 percent and price plus 3.
TModelvirtualset setting(int qType, int qAdd, int cType, int cAdd, int pType, int pAdd)
{
    TModelvirtualset s;
    s.QuantityType = qType;
    s.QuantityAdd = qAdd;
    s.CostPricetype = cType;
    s.Costpriceadd = cAdd;
    s.ppricetype = pType;
    s.ppriceadd = pAdd;
    return s;
}

// Only the model and the quantity vary per row. The fixed price 2, cost price 1, maker, package,
// date and company code are what the expected upload texts in stockQueryWiring repeat for every
// row.
TStockQryRow stockRow(const QString &model, double quantity)
{
    TStockQryRow r;
    r.ic.PModel = model;
    r.ic.PProductor = QStringLiteral("TI");
    r.ic.PPackage = QStringLiteral("SOP8");
    r.ic.PProductDate = QStringLiteral("2024");
    r.ic.PQuantity = quantity;
    r.ic.PPrice = 2.0;
    r.ic.PCostPrice = 1.0;
    r.ic.CompanyCode = QStringLiteral("S01");
    return r;
}

// Reads the six values from the virtualset table. The row is used only when the table holds
// exactly one record; otherwise the result stays default-built, so a missing or duplicated row
// never yields mixed values.
TModelvirtualset stored()
{
    TModelvirtualset s;
    TPoolQuery *q = DataModule1->DBOperate->OpenDataset(
        QStringLiteral("SELECT QuantityType, QuantityAdd, CostPricetype, Costpriceadd, ppricetype, ppriceadd "
                       "FROM virtualset"));
    if (q->recordCount() == 1)
        s = setting(q->value(0, 0).toInt(), q->value(0, 1).toInt(), q->value(0, 2).toInt(), q->value(0, 3).toInt(),
                    q->value(0, 4).toInt(), q->value(0, 5).toInt());
    // The query is closed before returning, because the result has already been copied into s.
    q->close();
    return s;
}

// Compares all six fields, since TModelvirtualset is compared field by field here and not with an
// operator.
bool same(const TModelvirtualset &a, const TModelvirtualset &b)
{
    return a.QuantityType == b.QuantityType && a.QuantityAdd == b.QuantityAdd && a.CostPricetype == b.CostPricetype
           && a.Costpriceadd == b.Costpriceadd && a.ppricetype == b.ppricetype && a.ppriceadd == b.ppriceadd;
}

}

// The slots run in declaration order and share one database and one main form. settingsWindow
// recreates the virtualset table that readAfterLogin then updates, so reordering them changes what
// each slot sees.
class TestUploadWindows : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    // Held only so the main form's after-login steps can be run; it is destroyed in
    // cleanupTestCase before the database is closed.
    std::unique_ptr<TMainForm> m_main;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        QString err;
        QVERIFY2(TestDb::openFresh(QStringLiteral("sqlite"), &err), qPrintable(err));
        m_main = std::make_unique<TMainForm>();
        // The main form's clock timer is stopped so that it cannot fire while the slots run.
        m_main->nowtimer->stop();
        // The windows must be installed after the main form exists, because Windows::find in the
        // later slots looks them up from this registry.
        InstallWindows();
    }
    void cleanupTestCase()
    {
        // The modal runner and the web view factory are reset before the main form and the
        // database go away.
        Windows::setModalRunner({});
        TStockQryForm::SetWebViewFactory({});
        m_main.reset();
        TestDb::close();
        delete m_home;
    }

    // "请选择": the first option is taken unless the user picks another;
    // cancelling gives -1.
    void choiceWindow()
    {
        int answer = -1;
        bool cancel = false;
        // -2 is not a valid index, so reading 0 afterwards proves the runner actually saw the
        // window's preselection.
        int preselected = -2;
        QStringList offered;
        // Instead of running the dialog modally, the runner drives it directly: it records what
        // was offered, picks answer when it is not negative, clicks OK or Cancel, and returns the
        // dialog's result as Choose's answer.
        Windows::setModalRunner([&](QDialog &d) {
            auto *f = qobject_cast<TChoseOptionForm *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            // The form is shown first so that the button clicks act on a visible dialog.
            f->show();
            offered = f->Options();
            preselected = f->SelectedIndex();
            if (cancel) {
                f->btnCancel->click();
            } else {
                if (answer >= 0)
                    f->SelectIndex(answer);
                f->btnOK->click();
            }
            return f->result();
        });
        const QStringList sites = UploadText::SiteNames();
        QCOMPARE(TChoseOptionForm::Choose(nullptr, sites), 0);
        QCOMPARE(offered, (QStringList{QStringLiteral("IC交易网"), QStringLiteral("华强网"), QStringLiteral("维库网")}));
        QCOMPARE(preselected, 0);
        answer = 2;
        // The answer 2 selects the third site name.
        QCOMPARE(TChoseOptionForm::Choose(nullptr, sites), 2);
        cancel = true;
        QCOMPARE(TChoseOptionForm::Choose(nullptr, sites), -1);
        Windows::setModalRunner({});

        TChoseOptionForm f;
        QCOMPARE(f.windowTitle(), QStringLiteral("请选择"));
        f.SetOptions({QStringLiteral("a"), QStringLiteral("b")});
        f.ClearOptions();
        QVERIFY(f.Options().isEmpty());
        // Clearing the options also resets the chosen index to -1, the same value that a cancel
        // returns.
        QCOMPARE(f.choseitem, -1);
    }

    // "库存上传<虚拟库存>设置": shows the settings in memory, enables only the
    // chosen box of each group, stores on "设置" and changes nothing on
    // "取消" or when the database refuses.
    void settingsWindow()
    {
        auto *f = Windows::find<TSetform>();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("库存上传<虚拟库存>设置"));
        QCOMPARE(f->grpQuantity.box->title(), QStringLiteral("数量提高"));
        QCOMPARE(f->grpCostPrice.box->title(), QStringLiteral("进价提高"));
        QCOMPARE(f->grpPrice.box->title(), QStringLiteral("定价提高"));
        QCOMPARE(f->grpPrice.edtPercent->maximum(), 100);

        // The in-memory settings are set before show(), because the window loads its boxes from
        // VirtualStockSetting when it is shown.
        VirtualStockSetting = setting(1, 15, 0, 40, 1, 3);
        f->show();
        QVERIFY(f->grpQuantity.rbAmount->isChecked());
        QCOMPARE(f->grpQuantity.edtAmount->value(), 15);
        QCOMPARE(f->grpQuantity.edtPercent->value(), 30);   // the other box keeps its own
        QVERIFY(f->grpQuantity.edtAmount->isEnabled());
        QVERIFY(!f->grpQuantity.edtPercent->isEnabled());
        QVERIFY(f->grpCostPrice.rbPercent->isChecked());
        QCOMPARE(f->grpCostPrice.edtPercent->value(), 40);
        QVERIFY(!f->grpCostPrice.edtAmount->isEnabled());

        // A real mouse click on the radio button, rather than setChecked, exercises the handler
        // that toggles which box of the group is enabled.
        QTest::mouseClick(f->grpPrice.rbPercent, Qt::LeftButton);
        QVERIFY(f->grpPrice.edtPercent->isEnabled());
        QVERIFY(!f->grpPrice.edtAmount->isEnabled());
        f->grpPrice.edtPercent->setValue(50);
        f->grpQuantity.edtAmount->setValue(20);
        f->btnCancel->click();
        QVERIFY(!f->isVisible());
        // After Cancel the values edited in the boxes (price 50 percent, quantity 20) must not
        // reach the in-memory settings.
        QVERIFY(same(VirtualStockSetting, setting(1, 15, 0, 40, 1, 3)));

        f->show();
        f->grpQuantity.edtAmount->setValue(20);
        QTest::mouseClick(f->grpPrice.rbPercent, Qt::LeftButton);
        f->grpPrice.edtPercent->setValue(50);
        // Expected result: quantity stays type 1 with 20, and price switches to type 0 (percent)
        // with 50. Both the memory copy and the table row must match.
        f->btnSet->click();
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(same(VirtualStockSetting, setting(1, 20, 0, 40, 0, 50)));
        QVERIFY(same(stored(), setting(1, 20, 0, 40, 0, 50)));

        // A database that refuses keeps the window open and the old values.
        QVERIFY(DataModule1->DBOperate->ExecAnSql(QStringLiteral("DROP TABLE virtualset")) >= 0);
        // Collects the texts of the message boxes raised while it is alive, so the failure message
        // can be checked without a user.
        MsgRecorder boxes;
        f->show();
        f->grpQuantity.edtAmount->setValue(99);
        f->btnSet->click();
        QVERIFY(f->isVisible());
        QVERIFY(boxes.texts().contains(QStringLiteral("库存上传设置保存失败")));
        QVERIFY(same(VirtualStockSetting, setting(1, 20, 0, 40, 0, 50)));
        f->hide();
        // Recreates the virtualset table. readAfterLogin needs it to hold one row, because its
        // UPDATE must report exactly one changed row.
        QVERIFY(DataModule1->AddReplaceModel());
        QCOMPARE(stored().QuantityAdd, 0);
    }

    // The settings are read after every login, by the main window's
    // after-login steps.
    void readAfterLogin()
    {
        TestUser::login(1, QStringLiteral("admin"), 1);
        QVERIFY(DataModule1->DBOperate->ExecAnSql(QStringLiteral("UPDATE virtualset SET QuantityType = ?, "
                                                                 "QuantityAdd = ?"),
                                                  {1, 12})
                == 1);
        // Cleared so that only AfterLogin can bring back QuantityType 1 and QuantityAdd 12.
        VirtualStockSetting = {};
        m_main->AfterLogin();
        // AfterLogin starts the popup timer, and it is stopped so that it cannot fire during the
        // later slots.
        m_main->popuptime->stop();
        QCOMPARE(VirtualStockSetting.QuantityType, 1);
        QCOMPARE(VirtualStockSetting.QuantityAdd, 12);
    }

    // As root the browser starts only with its sandbox switched off (it would
    // end the program otherwise); the windows then show no browser at all.
    void browserAsRoot()
    {
#ifdef Q_OS_UNIX
        // When not running as root, the browser must simply be available.
        if (geteuid() != 0) {
            QVERIFY(TWebView::Available());
            return;
        }
        // The two variables are saved so they can be put back after each environment is probed in
        // turn: neither set, only the no-sandbox flag set, and only the disable switch set.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        const QByteArray disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const bool bare = TWebView::Available();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        const bool noSandbox = TWebView::Available();
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const bool disabled = TWebView::Available();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disable);
        // The checks come after the environment is restored, so that a failing QVERIFY cannot
        // leave the variables altered.
        QVERIFY(!bare);
        QVERIFY(noSandbox);
        QVERIFY(disabled);
#endif
    }

    // "上传到网站" in the stock query window: the choice window, then the
    // chosen site's window with the text of the selected rows in selection
    // order; nothing on cancel or without a result. "上传设置" opens the
    // settings window. The web panel has the program's browser.
    void stockQueryWiring()
    {
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock);
        QVERIFY(qobject_cast<TWebView *>(stock->webView));
        TestUser::login(1, QStringLiteral("admin"), 1);
        // Applies the logged-in user's rights to the window, which is what enables the two upload
        // buttons.
        Tbaseform::Checkrule(stock);
        QVERIFY(stock->btnUpload->isEnabled());
        QVERIFY(stock->btnUploadSet->isEnabled());

        stock->model->setRows({stockRow(QStringLiteral("A1"), 3), stockRow(QStringLiteral("B2"), 5),
                               stockRow(QStringLiteral("C3"), 7)});
        QItemSelectionModel *sel = stock->DBGrid1->selectionModel();
        // Row 2 is selected before row 0, so the upload text must list C3 before A1, following the
        // selection order rather than the table order.
        sel->select(stock->proxy->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sel->select(stock->proxy->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Quantity type 0 with 50 raises quantities by 50 percent. The expected 10 and 4 are 7 ×
        // 1.5 = 10.5 and 3 × 1.5 = 4.5 with the fraction dropped.
        VirtualStockSetting = setting(0, 50, 0, 0, 0, 0);

        int choice = 1;
        QStringList shown;
        TUpdate2WebForm *opened = nullptr;
        QString text;
        // The runner records each dialog's object name. It answers the choice window with the
        // index in choice (or rejects it when choice is negative) and captures the upload window
        // and its text without uploading anything.
        Windows::setModalRunner([&](QDialog &d) {
            shown << d.objectName();
            if (auto *c = qobject_cast<TChoseOptionForm *>(&d)) {
                if (choice < 0)
                    return int(QDialog::Rejected);
                c->show();
                c->SelectIndex(choice);
                c->btnOK->click();
                return c->result();
            }
            if (auto *u = qobject_cast<TUpdate2WebForm *>(&d)) {
                opened = u;
                text = u->uploadstr;
            }
            return int(QDialog::Rejected);
        });
        // Choice 1 selects the second site, which must open Update2HqewForm.
        QVERIFY(stock->RunAction(stock->btnUpload));
        QCOMPARE(shown, (QStringList{QStringLiteral("ChoseOptionForm"), QStringLiteral("Update2HqewForm")}));
        QVERIFY(qobject_cast<TUpdate2HqewForm *>(opened));
        QCOMPARE(opened->opertype, 1);
        QCOMPARE(text, QStringLiteral("C3\tTI\t2024\tSOP8\t10\t2\t\t\tS01\t1\t\t\r\n"
                                      "A1\tTI\t2024\tSOP8\t4\t2\t\t\tS01\t1\t\t\r\n"));

        // Choice 0 leads to Update2ICnetForm, whose text uses its own field order and separators.
        choice = 0;
        shown.clear();
        QVERIFY(stock->RunAction(stock->btnUpload));
        QCOMPARE(shown.last(), QStringLiteral("Update2ICnetForm"));
        QCOMPARE(text, QStringLiteral("C3#9TI#910#92#92024#9SOP8#9#13#10A1#9TI#94#92#92024#9SOP8#9#13#10"));

        choice = -1;
        shown.clear();
        // text is cleared so that an upload window opened after a cancel would show up as a
        // non-empty text.
        text.clear();
        QVERIFY(stock->RunAction(stock->btnUpload));
        QCOMPARE(shown, QStringList{QStringLiteral("ChoseOptionForm")});
        QVERIFY(text.isEmpty());

        // Without a result nothing is offered.
        stock->model->clear();
        shown.clear();
        QVERIFY(stock->RunAction(stock->btnUpload));
        QVERIFY(shown.isEmpty());

        QVERIFY(stock->RunAction(stock->btnUploadSet));
        QCOMPARE(shown, QStringList{QStringLiteral("Setform")});
        Windows::setModalRunner({});
        // Reset so that the settings used here do not leak into anything run later.
        VirtualStockSetting = {};
    }
};

int main(int argc, char *argv[])
{
    // The browser may start: as root it runs only without its sandbox.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Both variables are set before the QApplication is built, so any browser started during the
    // slots runs without its sandbox, even as root.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestUploadWindows tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_uploadwindows.moc"
