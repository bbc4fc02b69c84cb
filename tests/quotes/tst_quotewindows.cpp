// The enquiry entry, import and export windows on every backend the tests can
// reach: totals that count what was stored, hand-over notices that reach the
// colleague's reminder window, over-long texts refused before anything is
// written, the stock look-up after a typing pause with the list price only
// for "1002", the own-enquiry window, the import's column rule and template,
// an export that holds only what its user may see, and the wiring of the
// main, customer and stock query windows.
#include "accountfixture.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "customers/bllcustomer.h"
#include "customers/customermanagefrm.h"
#include "customers/customerwindows.h"
#include "quotes/bllquoteprice.h"
#include "quotes/quoteentryfrm.h"
#include "quotes/quotefileforms.h"
#include "quotes/quotewindows.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace AccountFixture;

namespace {

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;
int g_shown = 0;

// Runs the next scripted handler on a shown dialog instead of a modal loop.
int scriptedModal(QDialog &d)
{
    ++g_shown;
    // The result starts as Rejected, so a dialog whose handler neither accepts nor rejects it, or
    // for which no handler is queued, counts as cancelled.
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    // The result is read before the forced reject below, so a handler's accept survives. A dialog
    // a handler left open is then closed through its own reject, which is how tooLongRefused
    // reaches the "是否保存修改？" question.
    const int r = d.result();
    if (d.isVisible())
        d.reject();
    // The dialog is hidden even when its reject did not close it, so no window stays visible into
    // the next test.
    d.hide();
    return r;
}

// Both names are granted at every login in open(), which is why threeRowsOneFaulty can expect the
// entry window's save button to be enabled.
const QStringList kSaveRights{QStringLiteral("QuotePriceInputFrmbtnsave"), QStringLiteral("quotemypriceFrmbtnsave")};

// Returns the first column of the first row, or -1 when the query gives no row. Every caller here
// uses a SELECT COUNT(*), so -1 can only mean the query itself went wrong.
int countRows(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const int n = q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

QString lastLog(const QString &operation)
{
    TPoolQuery *q = pool()->OpenDataset(
        QStringLiteral("SELECT NewData FROM OperationLog WHERE OperateName = ? ORDER BY LogID DESC"), {operation});
    const QString s = q->recordCount() ? q->value(0).toString() : QStringLiteral("<none>");
    q->close();
    return s;
}

// Fills grid rows with the given cells (column order of the entry grid).
void fillGrid(TExcelGrid *g, const QList<QStringList> &rows)
{
    // The row count is set first so every UserSetCell below addresses an existing row. Cells
    // beyond a short row's list are left as the grid has them. Going through UserSetCell runs the
    // window's edit handling: threeRowsOneFaulty enters "abc" and reads back "0".
    g->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            g->UserSetCell(c, r, rows.at(r).at(c));
}

// An unreadable or missing file yields an empty array, so a compare fails instead of the test
// aborting.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList csvLines(const QString &name)
{
    QString text = QString::fromUtf8(readFile(name));
    // A leading U+FEFF character is dropped so the first line can be compared with the export
    // title directly.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // SkipEmptyParts keeps the final CRLF from adding an empty last line, so the size equals the
    // title plus the data rows.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestQuoteWindows : public QObject
{
    Q_OBJECT

    TempHome *home = nullptr;
    // Set by open() for each data row; meId and colleagueId are type 0 accounts, bossId is type 1.
    int meId = 0, colleagueId = 0, bossId = 0;

    // Only data-driven tests may call this, because it fetches the backend column. When openFresh
    // fails the test body returns at once. The company code and telephone set here are what the
    // entry windows fill in as the own company's quoting party. The test then starts logged in as
    // meId with kSaveRights.
    bool open()
    {
        QFETCH(QString, backend);
        if (!AccountFixture::openFresh(backend))
            return false;
        meId = addAccount(QStringLiteral("业务员"), QStringLiteral("pw"), 0);
        colleagueId = addAccount(QStringLiteral("同事"), QStringLiteral("pw"), 0);
        bossId = addAccount(QStringLiteral("经理"), QStringLiteral("pw"), 1);
        CompanyCode = QStringLiteral("ZELKO");
        CompanyTel = QStringLiteral("0755-8888");
        TestUser::login(meId, QStringLiteral("业务员"), 0, {}, kSaveRights);
        g_handlers.clear();
        g_shown = 0;
        return meId > 0 && colleagueId > 0 && bossId > 0;
    }

    // Windows::find is called fresh on each use, and the tests read from the returned window after
    // the dialog has closed, for example its grid's row count.
    TQuotePriceInputFrm *input() { return Windows::find<TQuotePriceInputFrm>(); }

private slots:
    // Only the customer and quote windows are installed here. The full set from InstallWindows
    // comes only in wiring. From this point on every modal run goes through scriptedModal.
    void initTestCase()
    {
        home = new TempHome;
        InstallCustomerWindows();
        InstallQuoteWindows();
        Windows::setModalRunner(scriptedModal);
    }

    void cleanupTestCase()
    {
        // These calls restore the global hooks, so no test hook outlives the test case.
        Windows::setModalRunner({});
        Windows::setFileChoosers({}, {});
        TStockQryForm::SetWebViewFactory({});
        TestDb::close();
        delete home;
    }

    // Three rows of which one has no quantity: 3 / 2 / 1 reported and
    // logged, two lines stored for the customer of the code box (contact and
    // telephone looked up), the quoted one with its first quote by the own
    // company. A quantity that is not a number becomes "0".
    void threeRowsOneFaulty_data() { TestDb::addBackendColumn(); }
    // The customer is created first so that opening the entry for "KH-1" can look up its contact
    // and telephone.
    void threeRowsOneFaulty()
    {
        if (!open())
            return;
        TModelcustomer c;
        c.CompanyCode = QStringLiteral("KH-1");
        c.CompanyName = QStringLiteral("华芯电子");
        c.CustomerType = CustomerKind::Customer;
        c.LinkMan = QStringLiteral("张三");
        c.Phone = QStringLiteral("0755-1");
        QVERIFY(BllCustomer().AddCustomer(c));
        MsgRecorder boxes;
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("记录客户询报价"));
            QCOMPARE(f.edtcode->text(), QStringLiteral("KH-1"));
            QCOMPARE(f.lbllinkman->text(), QStringLiteral("张三"));
            QCOMPARE(f.lbltel->text(), QStringLiteral("0755-1"));
            QCOMPARE(f.cbbWho->itemText(0), QStringLiteral("不发送"));
            QVERIFY(f.btnsave->isEnabled());
            QCOMPARE(f.ExcelGrid1->RowCount(), 0);
            // Row 1 is complete, row 2 has no quantity, and row 3 has a quantity that is not a
            // number. Column 6 ("0.75") is what ends up as the quote price.
            fillGrid(f.ExcelGrid1, {{"LM358", "100", "TI", "SOP8", "2024", "0.8", "0.75", "含税", "现货", "高"},
                                    {"NE555", ""},
                                    {"TL431", "abc"}});
            QCOMPARE(f.ExcelGrid1->Cells(TQuoteEntryForm::ColQuantity, 2), QStringLiteral("0"));
            // A real mouse click, rather than a call to btnsaveClick, also checks that the button
            // is connected.
            QTest::mouseClick(f.btnsave, Qt::LeftButton);
        };
        QCOMPARE(OpenEnquiryForCustomer(QStringLiteral("KH-1")), int(QDialog::Accepted));
        // Worked totals: three rows. NE555 with an empty quantity is the faulty one. TL431, whose
        // "abc" became "0", still counts as correct, giving 3 / 2 / 1.
        const QString totals = QStringLiteral("记录总数：3 正确的记录数：2 异常记录数：1");
        // The confirmation comes before the totals. The save went ahead, so the recorder's default
        // answer to that question was yes.
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("请问您确定要保存吗?"), totals}));
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(lastLog(QStringLiteral("记录客户询报价记录")), totals);
        // Both stored lines carry the contact looked up for KH-1, with the entering user as both
        // adder and updater.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE CompanyCode = 'KH-1' AND Linkman = ? "
                                          "AND QuoteType = 1 AND UpdateUserID = ? AND AddUserID = ?"),
                           {QStringLiteral("张三"), meId, meId}),
                 2);
        // Only LM358 had a price, so only it is finished and carries the delivery and level texts
        // of columns 8 and 9.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE Finished = 1 AND PModel = 'LM358' "
                                          "AND huoqi = ? AND OrderLevel = ?"),
                           {QStringLiteral("现货"), QStringLiteral("高")}),
                 1);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE BaoCmpCode = 'ZELKO' AND BaoPhone = "
                                          "'0755-8888' AND BaoLinkMan = ? AND QuotePrice = '0.75'"),
                           {QStringLiteral("业务员")}),
                 1);
        // The "0" from the non-numeric quantity is stored as a real zero quantity, not refused.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE PModel = 'TL431' AND PQuantity = 0")), 1);
        // A successful save empties the grid of the shared window instance.
        QCOMPARE(input()->ExcelGrid1->RowCount(), 0);
    }

    // Two lines handed to a colleague: two notices of kind 6, one per line,
    // which his reminder window lists; the lines name him as responsible.
    void handOver_data() { TestDb::addBackendColumn(); }
    void handOver()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        const int colleague = colleagueId;
        g_handlers << [colleague](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            // The index must be above 0, because index 0 is the "不发送" entry.
            const int i = f.cbbWho->findData(colleague);
            QVERIFY(i > 0);
            QCOMPARE(f.cbbWho->findText(QStringLiteral("业务员")), -1);  // not to oneself
            f.cbbWho->setCurrentIndex(i);
            f.lbllinkman->setText(QStringLiteral("王五"));
            f.lbltel->setText(QStringLiteral("139"));
            fillGrid(f.ExcelGrid1, {{"AD620", "5"}, {"OP07", "10"}});
            f.btnsaveClick();
        };
        QCOMPARE(OpenEnquiryEntry(), int(QDialog::Accepted));
        // The join needs both the message and the noticeguid to equal the line's GUID, so two rows
        // mean one notice per line. The line's UpdateUserID has also moved to the colleague.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM noticeinfo n JOIN QuotePrice q ON n.message = "
                                          "q.QuotePriceGUID AND n.noticeguid = q.QuotePriceGUID WHERE n.noticetype = 6 "
                                          "AND n.receuserid = ? AND q.UpdateUserID = ?"),
                           {colleagueId, colleagueId}),
                 2);

        // Logging in as the colleague makes the reminder window load his notices instead of the
        // sender's.
        TestUser::login(colleagueId, QStringLiteral("同事"), 0);
        Tnoticeform reminders;
        QVERIFY(reminders.Refresh());
        QStringList received;
        for (const TModelReminder &r : reminders.model->rows())
            if (r.noticetype == 6) {
                QCOMPARE(r.msgtype, QStringLiteral("发来询价"));
                QCOMPARE(r.title, QStringLiteral("用户:业务员向你发送询价"));
                received << r.message;
            }
        QCOMPARE(received.size(), 2);
    }

    // Over-long texts are refused before anything is written, naming the row
    // and the field; closing then asks, and "否" discards the lines.
    void tooLongRefused_data() { TestDb::addBackendColumn(); }
    void tooLongRefused()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        // "否" is the answer to the close question asked when the handler rejects with lines still
        // in the grid.
        boxes.choices = {MsgBox::No};
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            f.lbllinkman->setText(QStringLiteral("王五"));
            f.lbltel->setText(QStringLiteral("139"));
            // Row 2 has a 60-character part number, over the 50 limit. Row 3 has 150 copies of one
            // character in column 7, the remark, over the 100 limit. Row 1 is valid.
            fillGrid(f.ExcelGrid1, {{"OK-1", "1"}, {QString(60, QLatin1Char('X')), "1"}, {"OK-2", "1", "", "", "", "",
                                                                                        "", QString(150, QChar(0x6CE8))}});
            // Each save reports only the first too-long field, so row 2 is named here and row 3
            // only after row 2 is fixed.
            f.btnsaveClick();
            QVERIFY(f.isVisible());
            f.ExcelGrid1->SetCells(TQuoteEntryForm::ColModel, 1, QStringLiteral("FIXED"));
            f.btnsaveClick();
            QVERIFY(f.isVisible());
            // Rejecting with lines in the grid asks whether to save. The queued "否" discards the
            // lines and lets the dialog close.
            f.reject();
            QVERIFY(!f.isVisible());
        };
        QCOMPARE(OpenEnquiryEntry(), int(QDialog::Rejected));
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("第 2 行：“型号”不能超过 50 个字符"),
                                             QStringLiteral("第 3 行：“备注”不能超过 100 个字符"),
                                             QStringLiteral("是否保存修改？")}));
        // The valid first row is not stored either, because each refusal stops the whole save.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 0);
        QCOMPARE(input()->ExcelGrid1->RowCount(), 0);
    }

    // The stock look-up runs once typing has paused, matches the text
    // literally anywhere in the part number, and shows and copies the list
    // price only with "1002".
    void stockLookup_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("listPrice");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("/1002"))) << b << true;
            QTest::newRow(qPrintable(b + QStringLiteral("/no-1002"))) << b << false;
        }
    }
    void stockLookup()
    {
        if (!open())
            return;
        QFETCH(bool, listPrice);
        // Worked match for "LM3": XLM358DR, LM358N and LM3_58 contain it, NE555 does not, giving
        // three rows. For "LM3_" only LM3_58 matches literally; a wildcard "_" would also have
        // matched LM358N and XLM358DR.
        for (const char *model : {"XLM358DR", "LM358N", "LM3_58", "NE555"}) {
            TModelsimpleIC ic;
            ic.PModel = QString::fromLatin1(model);
            ic.PProductor = QStringLiteral("TI");
            ic.PPackage = QStringLiteral("SOP8");
            ic.PProductDate = QStringLiteral("2024");
            ic.PQuantity = 10;
            ic.PPrice = 1.25;
            QVERIFY(BllSimpleIC().AddSimple(false, ic));
        }
        // The login is repeated after the stock items are added, to set or leave out "1002" for
        // this data row.
        TestUser::login(meId, QStringLiteral("业务员"), 0, listPrice ? QStringList{"1002"} : QStringList{}, kSaveRights);
        MsgRecorder boxes;
        g_handlers << [listPrice](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            for (QLineEdit *e : {f.lblprice, f.lblquantity})
                e->clear();     // the boxes keep their values while the program runs
            f.lblproductor->setText(QStringLiteral("旧品牌"));
            f.lblpmodel->setText(QStringLiteral("LM"));       // too short: boxes emptied, no look-up
            QVERIFY(f.lblproductor->text().isEmpty());
            // Two characters are too short, so the pause timer is not started at all.
            QVERIFY(!f.lookupTimer->isActive());
            f.lblpmodel->setText(QStringLiteral("LM3"));
            QVERIFY(f.lookupTimer->isActive());
            QCOMPARE(f.lookupModel->rowCount(), 0);         // nothing before the pause
            // The look-up fires only when the timer times out, so QTRY waits for it instead of
            // calling it.
            QTRY_VERIFY(f.LookupShown());
            QCOMPARE(f.lookupModel->rowCount(), 3);         // anywhere in the part number
            QCOMPARE(f.DBGridEh1->isColumnHidden(TQuoteEntryForm::LkPrice), !listPrice);
            QCOMPARE(f.lookupModel->item(0, TQuoteEntryForm::LkPrice)->text(),
                     listPrice ? QStringLiteral("1.25") : QString());
            f.lblpmodel->setText(QStringLiteral("LM3_"));   // "_" is no wildcard
            // RunLookup runs the search at once, without waiting for the pause.
            f.RunLookup();
            QCOMPARE(f.lookupModel->rowCount(), 1);
            // Picking a row copies its fields into the quick-entry boxes, hides the list and stops
            // the pending timer. This stops a late timeout from reopening the list.
            f.LookupPick(0);
            QVERIFY(!f.LookupShown());
            QVERIFY(!f.lookupTimer->isActive());
            QCOMPARE(f.lblpmodel->text(), QStringLiteral("LM3_58"));
            QCOMPARE(f.lblproductor->text(), QStringLiteral("TI"));
            QCOMPARE(f.lblprice->text(), listPrice ? QStringLiteral("1.25") : QString());
            // "◆" wants model and quantity; the blank one gets the focus.
            f.btnAddLineClick();
            QCOMPARE(f.ExcelGrid1->RowCount(), 0);
            f.lblquantity->setText(QStringLiteral("20"));
            const QString price = f.lblprice->text();
            f.btnAddLineClick();
            QCOMPARE(f.ExcelGrid1->RowCount(), 1);
            // A line added with "◆" gets the level "诚信" when none was given.
            QCOMPARE(f.ExcelGrid1->Cells(TQuoteEntryForm::ColLevel, 0), QStringLiteral("诚信"));
            QCOMPARE(f.ExcelGrid1->Cells(TQuoteEntryForm::ColPrice, 0), price);
            // The quick-entry row is empty for the next line.
            for (QLineEdit *e : {f.lblpmodel, f.lblproductor, f.lblquantity, f.lblprice})
                QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
            // The grid is emptied so the close forced by scriptedModal finds no lines. In
            // tooLongRefused a close with lines asks whether to save.
            f.ExcelGrid1->Clear();
            f.ExcelGrid1->SetRowCount(0);
        };
        // The dialog's return value is not checked, because the handler never saves.
        OpenEnquiryEntry();
    }

    // The own enquiry: model and price are required; the own company asks,
    // the supplier of the boxes quotes, every line is quoted at once.
    void ownEnquiry_data() { TestDb::addBackendColumn(); }
    void ownEnquiry()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TquotemypriceFrm &>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("记录我的询报价"));
            QCOMPARE(f.grpParty->title(), QStringLiteral("供应商资料"));
            // The price box is cleared first, so the first "◆" lacks a price and gives the one
            // "型号和报价为必填" message.
            f.lblprice->clear();
            f.lblpmodel->setText(QStringLiteral("AD620"));
            f.btnAddLineClick();
            f.lblprice->setText(QStringLiteral("12.5"));
            f.btnAddLineClick();
            // The fill replaces whatever "◆" added. AD620 has a price in column 6 but no quantity.
            // OP07 has a quantity but no price, so OP07 is the faulty row in the 2 / 1 / 1 totals
            // below. In this window the quantity is not required.
            fillGrid(f.ExcelGrid1, {{"AD620", "", "ADI", "", "", "", "12.5"}, {"OP07", "3"}});
            f.edtcode->setText(QStringLiteral("GYS-9"));
            f.lbllinkman->setText(QStringLiteral("赵六"));
            f.lbltel->setText(QStringLiteral("021-7"));
            f.btnsaveClick();
        };
        QCOMPARE(OpenOwnEnquiryEntry(), int(QDialog::Accepted));
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("型号和报价为必填"), QStringLiteral("请问您确定要保存吗?"),
                                             QStringLiteral("记录总数：2 正确的记录数：1 异常记录数：1")}));
        // The own enquiry is stored as QuoteType 2, already finished. The own company is the
        // enquirer, with the user's name as contact, and the boxes' supplier appears as the
        // quoting party.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice q JOIN QuoteBao b ON q.QuotePriceGUID = "
                                          "b.QuotePriceGUID WHERE q.QuoteType = 2 AND q.Finished = 1 AND "
                                          "q.CompanyCode = 'ZELKO' AND q.Linkman = ? AND b.BaoCmpCode = 'GYS-9' AND "
                                          "b.BaoLinkMan = ? AND b.QuotePrice = '12.5'"),
                           {QStringLiteral("业务员"), QStringLiteral("赵六")}),
                 1);
        QCOMPARE(lastLog(QStringLiteral("记录我的询报价记录")), QStringLiteral("记录总数：2 正确的记录数：1 异常记录数：1"));
    }

    // Import: six columns are refused, seven accepted (lines without
    // contact, telephone and remark); "-" is no quantity; a workbook or
    // file that cannot be read says why. The template round-trips.
    void import_data() { TestDb::addBackendColumn(); }
    void import()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        auto *f = Windows::find<TQuotePriceImportForm>();
        f->show();
        // Six columns are fewer than the template's, and that alone refuses the file.
        home->writeFile(QStringLiteral("six.csv"), "a,b,c,d,e,f\r\nLM358,10,TI,SOP8,2024,1.5\r\n");
        // Five data rows. LM358 and OP07 are correct. NE555 with "-", the row without a part
        // number, and TL431 with the quoted "2,000" are the three faulty ones.
        home->writeFile(QStringLiteral("seven.csv"),
                        "型号,数量,品牌,封装,年份,报价,客户编码\r\nLM358,10,TI,SOP8,2024,1.5,KH-7\r\n"
                        "NE555,-,TI,,,,KH-7\r\n,5,TI,,,,KH-7\r\nTL431,\"2,000\",,,,,KH-7\r\nOP07,3,,,,,KH-7\r\n");
        // The second line opens a quote that is never closed, so the file cannot be parsed. The
        // test only checks that the message contains "2".
        home->writeFile(QStringLiteral("broken.csv"), "a,b,c,d,e,f,g\r\n\"open,1,2\r\n");
        f->Filepathedit->setText(home->file(QStringLiteral("six.csv")));
        f->btnImportClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导入文件的数据列小于模板文件列")});
        QCOMPARE(boxes.shown.first().kind, MsgBox::Error);
        boxes.clear();
        f->Filepathedit->setText(home->file(QStringLiteral("broken.csv")));
        f->btnImportClick();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.contains(QLatin1Char('2')), qPrintable(boxes.shown.first().text));
        boxes.clear();
        f->Filepathedit->setText(home->file(QStringLiteral("seven.csv")));
        f->btnImportClick();
        const QString totals = QStringLiteral("记录总数：5 正确的记录数：2 异常记录数：3");
        QCOMPARE(boxes.texts(), QStringList{totals});
        // The import button is enabled again after the run, so a second import can follow.
        QVERIFY(f->btnImport->isEnabled());
        QCOMPARE(lastLog(QStringLiteral("询报价文件方式导入完成")), totals);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE CompanyCode = 'KH-7' AND Linkman = '' "
                                          "AND Phone = '' AND Remark = '' AND QuoteType = 1")),
                 2);
        // Only LM358 had a price, so only it got a quote, and that quote is from the own company.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePrice = '1.5' AND BaoCmpCode = 'ZELKO'")),
                 1);

        // The template, written where the user says (".CSV" added to a name
        // without extension), imports with the rows typed below its titles.
        boxes.clear();
        // The chooser returns a name without an extension. SaveTemplate adds ".CSV", which the
        // line after this checks.
        Windows::setFileChoosers([this](QWidget *, const QString &) { return home->file(QStringLiteral("模板")); }, {});
        f->lblTemplateClick();
        const QString written = home->file(QStringLiteral("模板.CSV"));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("模板已保存到：") + written});
        QCOMPARE(readFile(written), QByteArray("\xEF\xBB\xBF") + QuoteImportTemplateTitle().toUtf8() + "\r\n");
        QCOMPARE(QuoteImportTemplateTitle(), QStringLiteral("*型号,*数量,品牌,封装,年份,报价,客户编码,联系人,电话,备注"));
        // A name ending in ".c" is not taken as a CSV name, so ".CSV" is appended. The next line
        // shows a ".csv" name kept as it is.
        QCOMPARE(TQuotePriceImportForm::SaveTemplate(home->file(QStringLiteral("t.c"))), home->file(QStringLiteral("t.c.CSV")));
        QCOMPARE(TQuotePriceImportForm::SaveTemplate(home->file(QStringLiteral("t.csv"))), home->file(QStringLiteral("t.csv")));
        QFile t(written);
        QVERIFY(t.open(QIODevice::Append));
        // Two rows go under the title. BAV99 fills every column but the price. The second row has
        // a 51-character part number, which is row 3 of the file when the title counts as row 1.
        t.write(QStringLiteral("BAV99,30,NXP,SOT23,2023,,KH-8,李四,138,加急\r\n%1,1\r\n")
                    .arg(QString(51, QLatin1Char('M')))
                    .toUtf8());
        t.close();
        boxes.clear();
        f->Filepathedit->setText(written);
        f->btnImportClick();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.startsWith(QStringLiteral("记录总数：2 正确的记录数：1 异常记录数：1")),
                 qPrintable(boxes.shown.first().text));
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("第 3 行：“型号”不能超过 50 个字符")));
        // With no price, BAV99 is stored unfinished but keeps its contact, telephone and remark.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE CompanyCode = 'KH-8' AND Linkman = ? "
                                          "AND Phone = '138' AND Remark = ? AND Finished = 0"),
                           {QStringLiteral("李四"), QStringLiteral("加急")}),
                 1);
        Windows::setFileChoosers({}, {});
        f->hide();
    }

    // Export: an ordinary user's file holds only the lines he entered or
    // handles, a line with three quotes as three rows and one without quotes
    // as one row, others' contacts empty and others' quoting party "***";
    // the file is proper CSV under the titles of the export.
    void exportOwnLines_data() { TestDb::addBackendColumn(); }
    void exportOwnLines()
    {
        if (!open())
            return;
        BllQuotePrice store;
        // Each line is added with the given account logged in as type 1, so its adder is that
        // account. The comma in the contact, the quotes in the remark and the leading "-" of the
        // code exercise CSV quoting in the export.
        auto add = [&](const QString &model, int user, const QString &name) -> QString {
            TestUser::Scope as(user, name, 1);
            TModelQuotePrice v;
            v.PModel = model;
            v.PQuantity = 2.5;
            v.Linkman = QStringLiteral("联系人,带逗号");
            v.Remark = QStringLiteral("说\"明\"");
            v.CompanyCode = QStringLiteral("-KH");
            if (!store.AddQuotePrice(v))
                qWarning("could not add %s", qPrintable(model));
            return v.QuotePriceGUID;
        };
        const QString mine = add(QStringLiteral("MINE-3"), meId, QStringLiteral("业务员"));
        add(QStringLiteral("MINE-0"), meId, QStringLiteral("业务员"));
        const QString others = add(QStringLiteral("OTHERS"), colleagueId, QStringLiteral("同事"));
        // The first quote on MINE-3 is the user's own; the second and third are the colleague's.
        for (int i = 0; i < 3; ++i)
            QVERIFY(store.AddAgainQuote(mine, QStringLiteral("GYS"), QStringLiteral("供应商%1").arg(i), QString(),
                                        QString::number(i + 1), QString(), i ? QStringLiteral("同事") : QStringLiteral("业务员"),
                                        i ? colleagueId : meId));
        QVERIFY(store.AddAgainQuote(others, QStringLiteral("GYS"), QStringLiteral("X"), QString(), QStringLiteral("9"),
                                    QString(), QStringLiteral("同事"), colleagueId));

        MsgRecorder boxes;
        const QString target = home->file(QStringLiteral("导出"));
        // The export adds ".CSV" to the chosen name, as the read on the line below expects.
        Windows::setFileChoosers([target](QWidget *, const QString &) { return target; }, {});
        auto *f = Windows::find<TQuotePriceOutputForm>();
        f->show();
        f->dtpFrom->setDate(QDate::currentDate());
        f->dtpTo->setDate(QDate::currentDate());
        QCOMPARE(f->Manbox->itemText(0), QStringLiteral("全部"));
        QVERIFY(f->Manbox->findText(QStringLiteral("同事")) > 0);
        f->btnExportClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导出完毕")});
        const QStringList lines = csvLines(target + QStringLiteral(".CSV"));
        QCOMPARE(lines.first(), BllQuotePrice::ExportTitle());
        // Worked count: the title, plus three rows for MINE-3's three quotes, plus one row for the
        // unquoted MINE-0. The colleague's OTHERS line is left out.
        QCOMPARE(lines.size(), 1 + 3 + 1);
        for (const QString &l : lines.mid(1)) {
            QVERIFY2(l.startsWith(QStringLiteral("MINE-")), qPrintable(l));
            // In the file the code "-KH" appears as "'-KH", and the contact with a comma is
            // wrapped in double quotes.
            QVERIFY2(l.contains(QStringLiteral(",2.5,,'-KH,\"联系人,带逗号\",")), qPrintable(l));
        }
        QVERIFY(lines.at(1).contains(QStringLiteral(",GYS,供应商0,,1,,业务员,")));
        // The colleague's quote on the user's own line keeps its price and its quoting user's
        // name, but the party fields are masked.
        QVERIFY(lines.at(2).contains(QStringLiteral(",***,***,***,2,,同事,")));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("MINE-0,,,,2.5,,'-KH,\"联系人,带逗号\",,,,,,,,,")));
        QVERIFY(lines.at(4).contains(QStringLiteral(",未完成,")));
        QVERIFY(lastLog(QStringLiteral("询报价导出完毕")).startsWith(QStringLiteral("状态=全部  操作员=全部")));

        // Only unquoted lines; nothing for a range without lines.
        boxes.clear();
        // Index 2 limits the export to unquoted lines, so only the title and MINE-0 remain.
        f->StatusBox->setCurrentIndex(2);
        f->btnExportClick();
        QCOMPARE(csvLines(target + QStringLiteral(".CSV")).size(), 2);
        f->dtpFrom->setDate(QDate::currentDate().addDays(-9));
        f->dtpTo->setDate(QDate::currentDate().addDays(-1));
        // With no lines in the range the export reports "没有符合条件的数据". The size check above was made
        // on the file written by the earlier export.
        f->btnExportClick();
        QCOMPARE(boxes.texts().last(), QStringLiteral("没有符合条件的数据"));
        Windows::setFileChoosers({}, {});
        f->hide();
    }

    // The composition root: the main window's two buttons, the customer
    // window's and the stock query's "记录客户询价" open the entry window,
    // filled as each says; "询报价导入导出" offers the two windows.
    void wiring()
    {
        // This test is not data-driven, so it uses SQLite directly instead of going through
        // open(). It logs in as account 1 with type 1.
        QVERIFY(AccountFixture::openFresh(QStringLiteral("sqlite")));
        TestUser::login(1, QStringLiteral("admin"), 1);
        MsgRecorder boxes;
        auto main = std::make_unique<TMainForm>();
        // The main window's clock timer is stopped so it cannot fire while dialogs are being
        // scripted.
        main->nowtimer->stop();
        InstallWindows();
        QVERIFY(main->HasOpener(QStringLiteral("btnquotepaste")));
        QVERIFY(main->HasOpener(QStringLiteral("btnquoteimport")));
        g_handlers.clear();
        g_shown = 0;
        bool sawInput = false;
        // The queue was cleared just above, so this handler is the one consumed by the first modal
        // run.
        g_handlers << [&](QDialog &d) {
            sawInput = qobject_cast<TQuotePriceInputFrm *>(&d) != nullptr;
        };
        main->NavClick(QStringLiteral("btnquotepaste"));
        QVERIFY(sawInput);

        QString opened;
        // Choosing row 1 of the two entries opens the export window. The next queued handler then
        // records the object name of the window that opened.
        g_handlers << [](QDialog &d) {
            auto &c = static_cast<TQuoteIOChoiceForm &>(d);
            QCOMPARE(c.lstChoice->count(), 2);
            c.lstChoice->setCurrentRow(1);
            c.accept();
        };
        g_handlers << [&](QDialog &d) { opened = d.objectName(); };
        main->NavClick(QStringLiteral("btnquoteimport"));
        QCOMPARE(opened, QStringLiteral("QuotePriceOutputForm"));

        // The stock query: one row per selected item, the list price for an
        // administrator; the log names the items.
        for (const char *model : {"BAT54", "BAV99"}) {
            TModelsimpleIC ic;
            ic.PModel = QString::fromLatin1(model);
            ic.PProductor = QStringLiteral("NXP");
            ic.PPackage = QStringLiteral("SOT23");
            ic.PProductDate = QStringLiteral("2023");
            ic.PQuantity = 100;
            ic.PPrice = 0.05;
            QVERIFY(BllSimpleIC().AddSimple(false, ic));
        }
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock->HasAction(stock->btnAddQuote));
        // "BA" matches both items added above, so the selection below holds two rows.
        stock->KeyMemo->setPlainText(QStringLiteral("BA"));
        stock->QryBtnClick();
        QCOMPARE(stock->model->rowCount(), 2);
        stock->DBGrid1->selectAll();
        QStringList rows;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            for (int r = 0; r < f.ExcelGrid1->RowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < TQuoteEntryForm::ColumnCount; ++c)
                    cells << f.ExcelGrid1->Cells(c, r);
                rows << cells.join(QLatin1Char('|'));
            }
        };
        QVERIFY(stock->RunAction(stock->btnAddQuote));
        // The rows are sorted so the compare does not depend on the order of the selection. Each
        // row has quantity "0" and, for this type 1 login, the list price in column 6.
        rows.sort();
        QCOMPARE(rows, QStringList({QStringLiteral("BAT54|0|NXP|SOT23|2023||0.05|||"),
                                    QStringLiteral("BAV99|0|NXP|SOT23|2023||0.05|||")}));
        QVERIFY(lastLog(QStringLiteral("执行查询窗口的记录询报价")).contains(QStringLiteral("型号BAT54品牌NXP封装SOT23年份2023;")));

        // Without "1002" no price goes into the grid.
        TestUser::login(1, QStringLiteral("admin"), 0, {}, kSaveRights);
        rows.clear();
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TQuotePriceInputFrm &>(d);
            rows << f.ExcelGrid1->Cells(TQuoteEntryForm::ColPrice, 0);
        };
        // Calls the opener directly with the first row's item, instead of going through the stock
        // window's action.
        OpenEnquiryForStock({stock->model->row(0).ic});
        QCOMPARE(rows, QStringList{QString()});

        // The customer window hands its row's code over.
        TestUser::login(1, QStringLiteral("admin"), 1);
        TModelcustomer c;
        c.CompanyCode = QStringLiteral("KH-W");
        c.CompanyName = QStringLiteral("客户W");
        c.CustomerType = CustomerKind::Customer;
        QVERIFY(BllCustomer().AddCustomer(c));
        auto *customers = Windows::find<TCustomerManageFrm>();
        customers->show();
        customers->BtnFindClick();
        QVERIFY(customers->model->rowCount() > 0);
        customers->DBGridEh1->setCurrentIndex(customers->model->index(0, 0));
        QString code;
        g_handlers << [&](QDialog &d) { code = static_cast<TQuotePriceInputFrm &>(d).edtcode->text(); };
        // The button is clicked on the customer window, so the current row's code is what the
        // entry window receives.
        customers->btnquote->click();
        QCOMPARE(code, QStringLiteral("KH-W"));
        customers->hide();
        main.reset();
    }
};

// main is written by hand rather than with QTEST_MAIN so the environment is set before
// QApplication is created.
int main(int argc, char *argv[])
{
    // The wiring test installs every window, the stock query's browser too:
    // as root it runs only without its sandbox.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestQuoteWindows tc;
    // This records the source path so QFINDTESTDATA can resolve paths relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_quotewindows.moc"
