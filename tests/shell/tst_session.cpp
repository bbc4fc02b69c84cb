// A user's session with the real windows: the lists show what any window
// has just stored (customers, enquiries, sales orders) without "查询"
// pressed again, and the enquiry window's quick-entry
// row is empty once its line is added; "更换操作员" closes the previous
// operator's open editors (his unsaved work offered for saving first, and
// kept when he cancels) and leaves every list empty for the next one.
#include "accountfixture.h"
#include "ui/windows.h"
#include "controls/excelgrid.h"
#include "customers/customereditfrm.h"
#include "customers/customermanagefrm.h"
#include "customers/customerwindows.h"
#include "orders/bllsellorder.h"
#include "quotes/quoteentryfrm.h"
#include "quotes/quotepriceqryform.h"
#include "sales/order_addsellform.h"
#include "sales/orderqrysellform.h"
#include "sales/saleswindows.h"
#include "sales/sellentrycalc.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace AccountFixture;

namespace {

const QString kPwd = QStringLiteral("secret1");

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;

// Runs the next scripted handler on a shown dialog instead of a modal loop.
int scriptedModal(QDialog &d)
{
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    const int r = d.result();
    d.hide();
    return r;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    std::unique_ptr<TMainForm> m_main;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        Windows::setModalRunner(scriptedModal);
        TMainForm::SetTerminateHandler([] {});
        QVERIFY(openFresh(QStringLiteral("sqlite")));
        QVERIFY(addAccount(QStringLiteral("boss"), kPwd, 1) > 0);
        QVERIFY(addAccount(QStringLiteral("clerk"), kPwd, 0) > 0);
        SellOrderSign = QStringLiteral("CK");
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        InstallWindows();
        QCOMPARE(m_main->RunLogin(typing(QStringLiteral("boss"), {kPwd})), TLoginForm::Outcome::LoggedIn);
        m_main->popuptime->stop();
    }

    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        TMainForm::SetTerminateHandler({});
        TStockQryForm::SetWebViewFactory({});
        m_main.reset();
        TestDb::close();
        delete m_home;
    }

    void listsShowWhatWasStored()
    {
        MsgRecorder boxes;
        MsgBox::setHandler([&](MsgBox::Kind, const QString &, const QString &text) {
            boxes.shown.append({MsgBox::Info, QString(), text});
            return text != QStringLiteral("是否需要继续添加？");
        });

        // Customers: the list was queried (empty); "新增客户" of the main
        // window stores one, and the list shows it.
        m_main->NavClick(QStringLiteral("btnCustomermanage"));
        CustomerManageFrm->BtnFindClick();
        QCOMPARE(CustomerManageFrm->model->rowCount(), 0);
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TCustomerEditFrm &>(d);
            f.edtCode->setText(QStringLiteral("KH-1"));
            f.edtName->setText(QStringLiteral("华芯电子"));
            f.edtman->setText(QStringLiteral("张三"));
            f.edtphone->setText(QStringLiteral("0755-1"));
            QTest::mouseClick(f.btnOK, Qt::LeftButton);
        };
        m_main->NavClick(QStringLiteral("btnaddCustomer"));
        QVERIFY(boxes.texts().contains(QStringLiteral("保存成功")));
        QCOMPARE(CustomerManageFrm->model->rowCount(), 1);

        // Enquiries: the quick-entry row is emptied by "◆"; the list shows
        // the stored enquiry.
        auto *quotes = Windows::find<TQuotePriceQryForm>();
        QVERIFY(quotes);
        m_main->NavClick(QStringLiteral("btnquoteqry"));
        quotes->Query(true);
        QCOMPARE(quotes->model->rowCount(), 0);
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TQuoteEntryForm &>(d);
            f.edtcode->setText(QStringLiteral("KH-1"));
            f.lbllinkman->setText(QStringLiteral("张三"));
            f.lbltel->setText(QStringLiteral("0755-1"));
            f.lblpmodel->setText(QStringLiteral("LM358"));
            f.lblproductor->setText(QStringLiteral("TI"));
            f.lblquantity->setText(QStringLiteral("100"));
            QTest::mouseClick(f.btnAddLine, Qt::LeftButton);
            QCOMPARE(f.ExcelGrid1->Cells(0, 0), QStringLiteral("LM358"));
            for (QLineEdit *e : {f.lblpmodel, f.lblproductor, f.lblquantity})
                QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
            QTest::mouseClick(f.btnsave, Qt::LeftButton);
        };
        m_main->NavClick(QStringLiteral("btnquotepaste"));
        QCOMPARE(quotes->model->rowCount(), 1);

        // A sales order stored from "新增销售单": the sales desk lists it.
        TModelsimpleIC ic;
        ic.PModel = QStringLiteral("LM358");
        ic.StoreLocation = QStringLiteral("A1");
        ic.PQuantity = 100;
        QVERIFY(BllSimpleIC().AddSimple(false, ic));
        auto *stock = Windows::find<TStockQryForm>();
        m_main->NavClick(QStringLiteral("btnstockqry"));
        stock->SetKey(QStringLiteral("LM358"));
        stock->QryBtnClick();
        QCOMPARE(stock->model->rowCount(), 1);
        auto *desk = Windows::find<TOrder_QrySellForm>();
        m_main->NavClick(QStringLiteral("btnsaleordermanage"));
        desk->Query();
        QCOMPARE(desk->model->rowCount(), 0);
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-1"));
            f.ExcelGrid1->UserSetCell(SellEntry::ColModel, 0, QStringLiteral("LM358"));
            f.ExcelGrid1->UserSetCell(SellEntry::ColPrice, 0, QStringLiteral("2"));
            f.ExcelGrid1->UserSetCell(SellEntry::ColQuantity, 0, QStringLiteral("30"));
            f.ExcelGrid1->UserSetCell(SellEntry::ColLocate, 0, QStringLiteral("A1"));
            f.SetOrderPrinter({});
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        };
        m_main->NavClick(QStringLiteral("btnaddsaleorder"));
        QCOMPARE(desk->model->rowCount(), 1);
        QCOMPARE(stock->model->rowCount(), 1);
        MsgBox::setHandler({});
    }

    void operatorChange()
    {
        auto *desk = Windows::find<TOrder_QrySellForm>();
        auto *quotes = Windows::find<TQuotePriceQryForm>();
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(desk->model->rowCount() > 0);
        QVERIFY(CustomerManageFrm->model->rowCount() > 0);
        QVERIFY(quotes->model->rowCount() > 0);
        QVERIFY(stock->model->rowCount() > 0);

        // An order of the stock query waits, unsaved, beside the lists.
        TOrder_AddSellForm *sell = SellOrderForm();
        QCOMPARE(OpenSellOrderForStock(BllSimpleIC().GetList({})), int(QDialog::Accepted));
        QVERIFY(sell->isVisible());
        QVERIFY(sell->Unsaved());

        // Cancel keeps it, and keeps the operator.
        MsgRecorder boxes;
        boxes.choices = {MsgBox::Cancel};
        m_main->loginRunner = typing(QStringLiteral("clerk"), {kPwd});
        m_main->btnreloginClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("是否保存修改？")});
        QVERIFY(sell->isVisible());
        QCOMPARE(CurrentUserName, QStringLiteral("boss"));
        QVERIFY(desk->model->rowCount() > 0);

        // No: the order goes unsaved, the clerk logs in to empty lists.
        boxes.clear();
        boxes.choices = {MsgBox::No};
        m_main->loginRunner = typing(QStringLiteral("clerk"), {kPwd});
        m_main->btnreloginClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("是否保存修改？")});
        QVERIFY(!sell->isVisible());
        QCOMPARE(CurrentUserName, QStringLiteral("clerk"));
        QCOMPARE(desk->model->rowCount(), 0);
        QCOMPARE(CustomerManageFrm->model->rowCount(), 0);
        QCOMPARE(quotes->model->rowCount(), 0);
        QCOMPARE(stock->model->rowCount(), 0);
        QCOMPARE(pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM SalesOrder"), QVariantList{})->value(0).toInt(), 1);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
