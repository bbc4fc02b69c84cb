// The shortage windows on every backend the tests can reach: the list with
// its filters (bound, prefix and exact), prices by data privilege and the
// kept layout; deleting; the add window with its customer look-up, storing
// all rows or none; and "补货入库" filling a purchase order.
#include "ui/windows.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "controls/excelgrid.h"
#include "controls/gridlayoutfile.h"
#include "controls/querytablemodel.h"
#include "purchase/orderaddstockform.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/blliclack.h"
#include "stock/lackforms.h"
#include "stock/stockqryform.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QTest>

namespace {

// Builds one shortage record with fixed product fields, a cost of 1.5 and a list price of 2.5; the
// price tests below check these exact values. AddUserid 7 matches the id that open() logs in with.
TModelICLack lack(const QString &model, double quantity, const QString &user, int type = 0,
                  const QString &code = QStringLiteral("C01"))
{
    TModelICLack v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.PQuantity = quantity;
    v.PCostPrice = 1.5;
    v.Pprice = 2.5;
    v.Packaging = QStringLiteral("盘装");
    v.Remark = QStringLiteral("急");
    v.CompanyCode = code;
    v.CompanyName = QStringLiteral("客户一");
    v.AddUserid = 7;
    v.AddUsername = user;
    v.LackType = type;
    return v;
}

// Runs a single-value query and returns its first cell as an int, or -1 when no row comes back, so
// a missing result can never pass an equality check against a real count.
int count(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = DataModule1->DBOperate->OpenDataset(sql, params);
    const int n = q->recordCount() ? q->value(0, 0).toInt() : -1;
    q->close();
    return n;
}

// Reads "pmodel" from each model row in display order, so list comparisons check order as well as
// content.
QStringList listed(const TStock_lackForm &f)
{
    QStringList out;
    for (int r = 0; r < f.model->rowCount(); ++r)
        out << f.model->value(r, QStringLiteral("pmodel")).toString();
    return out;
}

// findText gives -1 for a name the combo lacks; qMax turns that into index 0, which the list test
// shows is the "全部" entry, so an unknown user queries all users.
void query(TStock_lackForm &f, int field, const QString &text, const QString &user = QStringLiteral("全部"))
{
    f.cbbField->setCurrentIndex(field);
    f.edtKey->setText(text);
    f.cbbUser->setCurrentIndex(qMax(0, f.cbbUser->findText(user)));
    f.btnQueryClick();
}

} // namespace

// m_main outlives each data row, so the main form and its installed windows are built once and
// shared by every backend.
class TestLack : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_main;

    // Each data row gets a fresh home and a freshly opened database for the fetched backend. On
    // failure the test is failed and false is returned so the caller stops early. The login runs
    // even then.
    bool open()
    {
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        TestUser::login(7, QStringLiteral("张三"), 1);
        return ok;
    }

    // QVERIFY inside a helper returns only from the helper. The failure is still recorded, but the
    // calling test carries on.
    void addLack(TModelICLack v)
    {
        QVERIFY(BllICLack().Add(v));
    }

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }
    // The modal runner and web-view factory are cleared first, then the main form is destroyed
    // while the database is still open.
    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        TStockQryForm::SetWebViewFactory({});
        m_main.reset();
        TestDb::close();
    }

    // Product filters (prefix for part number, brand and package, exact for
    // the date code, taken literally), the user, the dates; an ordinary user
    // sees no list price; the layout goes to "Lackqry".
    void list_data() { TestDb::addBackendColumn(); }
    // Five records are stored: three share the "LM" stem, one holds the LIKE wildcards % and a
    // quote, and one is dated 2009.
    void list()
    {
        if (!open())
            return;
        addLack(lack(QStringLiteral("LM358"), 5, QStringLiteral("张三")));
        addLack(lack(QStringLiteral("LM317"), 5, QStringLiteral("李四")));
        addLack(lack(QStringLiteral("XLM358"), 5, QStringLiteral("张三")));
        // This model checks that "%" and "'" in the search key match literally. "L%" must find
        // only this row, not every model starting with L.
        addLack(lack(QStringLiteral("L%'x"), 5, QStringLiteral("张三")));
        TModelICLack old = lack(QStringLiteral("LM7805"), 5, QStringLiteral("张三"));
        old.CreateTime = QDateTime(QDate(2009, 1, 1), QTime(10, 0));
        old.PProductDate = QStringLiteral("2009");
        addLack(old);

        MsgRecorder boxes;
        TStock_lackForm f;
        f.show();
        QCOMPARE(f.dtpTo->date(), QDate::currentDate());
        QCOMPARE(f.cbbUser->itemText(0), QStringLiteral("全部"));
        // The lowercase "lm" matches LM358 and LM317 as a prefix. XLM358 does not start with it,
        // and LM7805 lies before the default date range.
        query(f, 0, QStringLiteral("lm"));
        QCOMPARE(listed(f), QStringList({QStringLiteral("LM358"), QStringLiteral("LM317")}));
        query(f, 0, QStringLiteral("L%"));
        QCOMPARE(listed(f), QStringList{QStringLiteral("L%'x")});
        // The date code is an exact match: "202" finds nothing, while "2024" finds the four
        // current records. The 2009 record carries "2009" and falls outside the range anyway.
        query(f, 3, QStringLiteral("202"));
        QVERIFY(listed(f).isEmpty());
        query(f, 3, QStringLiteral("2024"));
        QCOMPARE(listed(f).size(), 4);
        // The second user's name is added to the combo so query() can select it rather than
        // falling back to "全部".
        f.cbbUser->addItem(QStringLiteral("李四"));
        query(f, 0, QString(), QStringLiteral("李四"));
        QCOMPARE(listed(f), QStringList{QStringLiteral("LM317")});
        // The old record is found only when the range reaches it.
        f.dtpFrom->setDate(QDate(2008, 12, 31));
        query(f, 0, QStringLiteral("LM78"));
        QCOMPARE(listed(f), QStringList{QStringLiteral("LM7805")});
        f.dtpFrom->setDate(QDate(2010, 4, 26));
        query(f, 0, QStringLiteral("LM78"));
        QVERIFY(listed(f).isEmpty());
        // Every query so far should have left a log entry under this name. The check asks only for
        // at least six.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                      {QStringLiteral("缺货管理缺货查询")})
                >= 6);

        // The column is located by field name, and indexOf's size type is narrowed to int for the
        // view call.
        const int price = int(f.model->fieldNames().indexOf(QStringLiteral("pprice")));
        QVERIFY(!f.DBGrid1->isColumnHidden(price));
        query(f, 0, QStringLiteral("LM358"));
        QCOMPARE(f.model->value(0, QStringLiteral("pprice")).toDouble(), 2.5);
        // Hiding the form writes its grid layout under the "Lackqry" group of the layout file.
        f.hide();
        QVERIFY(QSettings(GridLayoutFile::path(), QSettings::IniFormat).childGroups().contains(QStringLiteral("Lackqry")));

        // An ordinary user without "1002": no list price, shown or read.
        TestUser::login(8, QStringLiteral("李四"), 0, {QStringLiteral("1001")},
                        {QStringLiteral("Stock_lackFormbtndelete")});
        // The same form is shown again after the new login, and the next query reflects the new
        // user's rights. "pprice" comes back as 0 instead of 2.5, while the cost of 1.5 is still
        // read because the user holds "1001".
        f.show();
        query(f, 0, QStringLiteral("LM358"));
        QCOMPARE(listed(f), QStringList{QStringLiteral("LM358")});
        QVERIFY(f.DBGrid1->isColumnHidden(price));
        QCOMPARE(f.model->value(0, QStringLiteral("pprice")).toDouble(), 0.0);
        QCOMPARE(f.model->value(0, QStringLiteral("Pcostprice")).toDouble(), 1.5);
        QVERIFY(f.btndelete->isEnabled());
        // The granted list names only the delete button, so delete is enabled and add is not.
        QVERIFY(!f.btnadd->isEnabled());
        f.hide();
    }

    void remove_data() { TestDb::addBackendColumn(); }
    void remove()
    {
        if (!open())
            return;
        addLack(lack(QStringLiteral("A1"), 5, QStringLiteral("张三")));
        addLack(lack(QStringLiteral("A2"), 5, QStringLiteral("张三")));
        addLack(lack(QStringLiteral("A3"), 5, QStringLiteral("张三")));
        MsgRecorder boxes;
        TStock_lackForm f;
        f.show();
        query(f, 0, QStringLiteral("A"));
        QCOMPARE(listed(f).size(), 3);
        // Rows 0 and 2 (A1 and A3) end up selected together, so one delete covers two records.
        f.DBGrid1->selectRow(0);
        f.DBGrid1->selectionModel()->select(f.model->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Only one answer is queued. The first confirmation is refused and nothing is deleted; the
        // second runs past the queue, and the result shows it went ahead.
        boxes.answers = {false};
        f.btndeleteClick();
        QCOMPARE(listed(f).size(), 3);
        f.btndeleteClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("您确定要删除吗？"));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("请问"));
        QCOMPARE(listed(f), QStringList{QStringLiteral("A2")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 1);
        // Two rows were removed but exactly one log entry is expected: one per accepted delete,
        // and none for the refused one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                       {QStringLiteral("删除缺货记录")}),
                 1);
        f.hide();
    }

    // The customer comes from the look-up; every qualifying row is stored,
    // all or none.
    void addWindow_data() { TestDb::addBackendColumn(); }
    void addWindow()
    {
        if (!open())
            return;
        // The look-up returns a filled customer only for "C01". Any other code yields an empty
        // one, which the form treats as not a real customer.
        TStock_LackAddForm::SetCustomerLookup([](const QString &code) {
            TModelcustomer c;
            if (code == QLatin1String("C01")) {
                c.CompanyCode = code;
                c.CompanyName = QStringLiteral("客户一");
                c.LinkMan = QStringLiteral("王五");
                c.Phone = QStringLiteral("0755-1");
                c.Fax = QStringLiteral("0755-2");
                c.Address = QStringLiteral("深圳");
            }
            return c;
        });
        TStock_LackAddForm::SetCustomerChooser([](QWidget *) { return QStringLiteral("C01"); });
        MsgRecorder boxes;
        TStock_LackAddForm f;
        f.show();
        QCOMPARE(f.ExcelGrid1->RowCount(), 10);
        // "C99" is unknown to the look-up, so submitting is refused before any row is checked.
        f.edtcode->setText(QStringLiteral("C99"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColModel, 0, QStringLiteral("LM358"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColQuantity, 0, QStringLiteral("100"));
        f.btnsubmitClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("客户必须为您的真实客户"));
        f.btnChooseClick();
        QCOMPARE(f.edtcode->text(), QStringLiteral("C01"));
        QCOMPARE(f.edtName->text(), QStringLiteral("客户一"));
        QCOMPARE(f.edtLinkman->text(), QStringLiteral("王五"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColExpect, 0, QStringLiteral("1.2"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColLevel, 0, QStringLiteral("高"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColModel, 1, QStringLiteral("NE555"));
        // Row 1 has an unreadable quantity. The message names "第2行", i.e. one-based, and nothing
        // is stored, not even the valid row 0.
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColQuantity, 1, QStringLiteral("x"));
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColModel, 2, QStringLiteral("TL431"));   // no quantity: left out
        f.btnsubmitClick();
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("第2行")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);
        // With row 1 fixed, rows 0 and 1 are stored. TL431 has no quantity and is skipped, giving
        // a count of 2.
        f.ExcelGrid1->SetCells(TStock_LackAddForm::ColQuantity, 1, QStringLiteral("5"));
        f.btnsubmitClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("保存成功"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 2);
        // Row 0 must carry the looked-up company name, the expected price and level typed into the
        // grid, type 0, and the logged-in user as adder.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack WHERE LackType = 0 AND CompanyName = ? "
                                      "AND ExpectPrice = 1.2 AND LackLevel = ? AND AddUsername = ?"),
                       {QStringLiteral("客户一"), QStringLiteral("高"), QStringLiteral("张三")}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                       {QStringLiteral("添加缺货记录完成")}),
                 1);
        // The level list sits over the cell it edits.
        f.show();
        // After the accepted submit the grid comes back empty on reshow.
        QVERIFY(f.ExcelGrid1->Cells(0, 0).isEmpty());
        f.ShowLevelList(0);
        QVERIFY(f.cbbLevel->isVisible());
        f.cbbLevel->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, so the signal is raised by hand to make the
        // form copy the chosen item, index 3, into row 0's level cell.
        emit f.cbbLevel->activated(3);
        QCOMPARE(f.ExcelGrid1->Cells(TStock_LackAddForm::ColLevel, 0), QStringLiteral("低"));
        f.hide();
        // The static hooks are cleared so later tests and backends do not inherit them.
        TStock_LackAddForm::SetCustomerLookup({});
        TStock_LackAddForm::SetCustomerChooser({});
    }

    // A record of −5 is proposed as 5; the supplier is the code of a record
    // opened by a sale, never a customer's; cost only with "1001".
    void restockLines()
    {
        // No database is used here. The first record has quantity -5, type 1 and supplier "S01";
        // the second is type 0 with customer "C01".
        TModelICLackList records{lack(QStringLiteral("A"), -5, QStringLiteral("x"), 1, QStringLiteral("S01")),
                                 lack(QStringLiteral("B"), 3, QStringLiteral("x"), 0, QStringLiteral("C01"))};
        // Holding "1002" without "1001" gives the list price 2.5 but a cost of 0.
        TestUser::login(7, QStringLiteral("张三"), 0, {QStringLiteral("1002")});
        QString code;
        const TModelInstockOrderDetailList lines = LackRestockLines(records, &code);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].PQuantity, 5.0);
        QCOMPARE(lines[0].PCostPrice, 0.0);
        QCOMPARE(lines[0].PPrice, 2.5);
        // The record's remark becomes the line's memo.
        QCOMPARE(lines[1].PMemo, QStringLiteral("急"));
        QCOMPARE(code, QStringLiteral("S01"));
        // With only the type 0 record the code is cleared, even though it held "S01" from the
        // previous call.
        LackRestockLines({records[1]}, &code);
        QVERIFY(code.isEmpty());
        TestUser::login(7, QStringLiteral("张三"), 0, {QStringLiteral("1001")});
        QCOMPARE(LackRestockLines(records, &code)[0].PCostPrice, 1.5);
    }

    // "补货入库" of two records opens the purchase window with two lines.
    void restockOpensPurchase_data() { TestDb::addBackendColumn(); }
    void restockOpensPurchase()
    {
        if (!open())
            return;
        addLack(lack(QStringLiteral("R1"), -5, QStringLiteral("张三"), 1, QStringLiteral("S01")));
        addLack(lack(QStringLiteral("R2"), 7, QStringLiteral("张三")));
        MsgRecorder boxes;
        // The main form is built once and kept in m_main, so later backends reuse it; its clock
        // timer is stopped and the windows are installed only on that first pass.
        if (!m_main) {
            m_main = std::make_unique<TMainForm>();
            m_main->nowtimer->stop();
            InstallWindows();
        }
        auto *f = Windows::find<TStock_lackForm>();
        QVERIFY(f);
        f->show();
        query(*f, 0, QStringLiteral("R"));
        QCOMPARE(listed(*f).size(), 2);
        f->DBGrid1->selectAll();
        QStringList models;
        QString code;
        // The runner stands in for running the purchase dialog modally. It collects column 0 and
        // column 3 of each filled row plus the supplier code, then returns Rejected so no order is
        // saved.
        Windows::setModalRunner([&](QDialog &d) {
            if (auto *p = qobject_cast<TOrder_addStockForm *>(&d)) {
                for (int r = 0; r < p->ExcelGrid1->RowCount(); ++r)
                    if (!p->ExcelGrid1->Cells(0, r).isEmpty())
                        models << p->ExcelGrid1->Cells(0, r) + QLatin1Char('/') + p->ExcelGrid1->Cells(3, r);
                code = p->EdtCode->text();
            }
            return int(QDialog::Rejected);
        });
        // RunAction on btnmodify is what triggers "补货入库" for the selected rows.
        QVERIFY(f->RunAction(f->btnmodify));
        // The runner is cleared before the checks, so a failing QCOMPARE cannot leave it installed
        // for later tests.
        Windows::setModalRunner({});
        // R1's quantity of -5 appears as 5, and the supplier comes from R1, the type 1 record.
        QCOMPARE(models, QStringList({QStringLiteral("R1/5"), QStringLiteral("R2/7")}));
        QCOMPARE(code, QStringLiteral("S01"));
        // Exactly one log entry is expected, even though the purchase dialog was rejected.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                       {QStringLiteral("执行缺货管理里的补货入库")}),
                 1);
        f->hide();
    }
};

// Creates the application and runs each private slot; slots with a _data function run once per
// backend row.
QTEST_MAIN(TestLack)
#include "tst_lack.moc"
