// The stock query window on every backend the tests can reach: search lines
// and modes, literal part numbers, the zero-stock option, the six-line box,
// client-side filters and footer, price columns by data privilege in the grid
// and in the export, delete, the detail panel, tidy-up with a failure half
// way, the search history window and the kept settings.
#include "app/datamodule.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "app/settings.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "shell/mainform.h"
#include "app/utils.h"
#include "stock/bllsimpleic.h"
#include "stock/bllstockqry.h"
#include "controls/gridfooter.h"
#include "stock/icqryhistoryform.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Builds one stock row with fixed package, date code "2024", location, supplier code "S01", cost
// 12.34 and price 56.78. Later checks look for exactly these figures: the export cells in
// priceColumns, and the values the tidy-up copies into a blank row. The replacement model stays
// empty unless it is given.
TModelsimpleIC item(const QString &model, double quantity, const QString &brand = QStringLiteral("TI"),
                    const QString &replace = QString())
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = brand;
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.StoreLocation = QStringLiteral("A1");
    v.CompanyCode = QStringLiteral("S01");
    v.PQuantity = quantity;
    v.PCostPrice = 12.34;
    v.PPrice = 56.78;
    v.ReplaceModel = replace;
    // Both user ids are read from the global CurrentUserID at the moment the row is built, not at
    // the moment it is saved.
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

// Every raw SQL statement in these tests goes through this one connection manager.
TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

// Reads the first column of the first row as an integer. It returns -1 when the query yields no
// row, so a missing result never looks like a real zero count. The dataset is closed once the
// value has been read.
int count(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const int n = q->recordCount() ? q->value(0, 0).toInt() : -1;
    q->close();
    return n;
}

// Every login uses user id 7. detailPanel depends on this id to tell the user's own enquiries from
// another user's. Type 1 is used wherever the tests expect all columns and rows. Type 0 is used
// with an explicit rights list wherever data privileges are under test.
void login(int type, const QStringList &rights = {})
{
    TestUser::login(7, QStringLiteral("测试员"), type, rights, UserRightList);
}

// Each visible proxy row is mapped back to its source row, so the result honours client-side
// filters. The list is sorted so that comparisons do not depend on grid order.
QStringList shownModels(const TStockQryForm &f)
{
    QStringList out;
    for (int r = 0; r < f.proxy->rowCount(); ++r)
        out << f.model->row(f.proxy->sourceRow(r)).ic.PModel;
    out.sort();
    return out;
}

// Exactly one radio button ends up checked, the one matching the mode. QryBtnClick then reads the
// memo and the buttons the same way a user's click would.
void search(TStockQryForm &f, const QString &keys, TStockCriteria::Match match = TStockCriteria::Match::Prefix)
{
    f.KeyMemo->setPlainText(keys);
    f.rbKeyword->setChecked(match == TStockCriteria::Match::Prefix);
    f.rbExact->setChecked(match == TStockCriteria::Match::Exact);
    f.rbContains->setChecked(match == TStockCriteria::Match::Contains);
    f.QryBtnClick();
}

} // namespace

// m_home is replaced on every open(), so each data row writes its files under a fresh home.
class TestStockQryForm : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    // QFETCH needs a "backend" column, so only tests whose _data function adds that column may
    // call this. On failure, qFail records the error and false tells the caller to return at once.
    // On success the user is left logged in as type 1.
    bool open()
    {
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        login(1);
        return ok;
    }

    // The row is passed by value, so the helper's copy is what gets saved.
    bool add(TModelsimpleIC v)
    {
        return BllSimpleIC().AddSimple(false, v);
    }

private slots:
    // The suite-wide home serves the tests that never call open(), such as keyBox and
    // exportLayouts. cleanupTestCase closes whichever database the last data row opened.
    void initTestCase() { m_home = std::make_unique<TempHome>(); }
    void cleanupTestCase() { TestDb::close(); }

    // ---- search lines, modes and options

    void twoLinesAndBlankThird_data() { TestDb::addBackendColumn(); }
    // The whitespace-only third line is dropped from the criteria. With Prefix, LM358 and LM358A
    // match the first key and NE555P matches the second. XLM358 and NE556 match neither. The
    // search writes one history row per key, which gives 2, and one operation-log entry for the
    // whole query.
    void twoLinesAndBlankThird()
    {
        if (!open())
            return;
        for (const char *m : {"LM358A", "LM358", "NE555P", "XLM358", "NE556"})
            QVERIFY(add(item(QString::fromLatin1(m), 5)));
        MsgRecorder boxes;
        TStockQryForm f;
        search(f, QStringLiteral("LM358\nNE555\n   "));
        const TStockCriteria c = f.BuildCriteria();
        QCOMPARE(c.models, QStringList({QStringLiteral("LM358"), QStringLiteral("NE555")}));
        QCOMPARE(c.match, TStockCriteria::Match::Prefix);
        QCOMPARE(shownModels(f), QStringList({QStringLiteral("LM358"), QStringLiteral("LM358A"), QStringLiteral("NE555P")}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ICHistory")), 2);
        QCOMPARE(BllSimpleIC().GetQryhistory().size(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                       {QStringLiteral("执行查询窗口的查询")}),
                 1);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Every key reaches ABC123 only through its replacement model "XYZ789". The exact row uses
    // lower case, so an exact match must ignore case. "XYZ7" is a prefix of it and "Z78" lies
    // inside it.
    void replacementInEveryMode_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("key");
        for (const QString &b : TestDb::backends()) {
            QTest::addRow("%s/exact", qPrintable(b)) << b << int(TStockCriteria::Match::Exact) << QStringLiteral("xyz789");
            QTest::addRow("%s/prefix", qPrintable(b)) << b << int(TStockCriteria::Match::Prefix) << QStringLiteral("XYZ7");
            QTest::addRow("%s/contains", qPrintable(b)) << b << int(TStockCriteria::Match::Contains) << QStringLiteral("Z78");
        }
    }
    // Only ABC123 may appear in every mode. DEF456 has no replacement and never matches.
    void replacementInEveryMode()
    {
        QFETCH(int, match);
        QFETCH(QString, key);
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("ABC123"), 5, QStringLiteral("TI"), QStringLiteral("XYZ789"))));
        QVERIFY(add(item(QStringLiteral("DEF456"), 5)));
        TStockQryForm f;
        search(f, key, TStockCriteria::Match(match));
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("ABC123")});
    }

    // "%", "_" and quotes typed by the user are plain characters in every mode.
    void literalPartNumber_data()
    {
        // Each of the three Match values is cast from 0, 1 and 2, giving one row per mode on each
        // backend.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("match");
        for (const QString &b : TestDb::backends())
            for (int m : {0, 1, 2})
                QTest::addRow("%s/%d", qPrintable(b), m) << b << m;
    }
    // Each decoy catches one way of mishandling the key. If "%" acted as a wildcard, "a'bc",
    // "a'bXc" and "a'b_" would match. If the quote were dropped, "ab%" would match. Only the
    // literal "a'b%" may be shown, no error box may appear, and the history must store the key
    // unchanged.
    void literalPartNumber()
    {
        QFETCH(int, match);
        if (!open())
            return;
        for (const char *m : {"a'b%", "a'bc", "a'bXc", "a'b_", "ab%"})
            QVERIFY(add(item(QString::fromLatin1(m), 5)));
        MsgRecorder boxes;
        TStockQryForm f;
        search(f, QStringLiteral("a'b%"), TStockCriteria::Match(match));
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("a'b%")});
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(BllSimpleIC().GetQryhistory(), QStringList{QStringLiteral("a'b%")});
    }

    void zeroStock_data() { TestDb::addBackendColumn(); }
    // Three rows sit at positive, zero and negative quantities. With the option on by default,
    // zero and negative rows are left out, leaving only Q1. Turning it off shows all three.
    void zeroStock()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("Q1"), 5)));
        QVERIFY(add(item(QStringLiteral("Q2"), 0)));
        QVERIFY(add(item(QStringLiteral("Q3"), -3)));
        TStockQryForm f;
        QVERIFY(f.chkNoZero->isChecked());
        search(f, QStringLiteral("Q"));
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("Q1")});
        f.chkNoZero->setChecked(false);
        search(f, QStringLiteral("Q"));
        QCOMPARE(shownModels(f).size(), 3);
        // Rows below zero (or below their warning quantity) are red.
        for (int r = 0; r < f.model->rowCount(); ++r) {
            // Only Q3 at -3 may carry a background. Q1 at 5 and Q2 at 0 must have none, so zero
            // stock is not drawn as a shortage here.
            const QVariant bg = f.model->index(r, 0).data(Qt::BackgroundRole);
            QCOMPARE(bg.isValid(), f.model->row(r).ic.PQuantity < 0);
        }
    }

    void updateDateRange_data() { TestDb::addBackendColumn(); }
    void updateDateRange()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("D1"), 5)));
        QVERIFY(add(item(QStringLiteral("D2"), 5)));
        // D2 is moved 40 days back, at noon so no day boundary comes into play. The form's default
        // update-date range is then expected to include D1, which was just added, and to exclude
        // D2. Once the date option is off, both rows return.
        pool()->ExecAnSql(QStringLiteral("UPDATE ic SET UpdateTime = ? WHERE PModel = ?"),
                          {QDateTime(QDate::currentDate().addDays(-40), QTime(12, 0)), QStringLiteral("D2")});
        TStockQryForm f;
        f.chkUpdateDate->setChecked(true);
        search(f, QStringLiteral("D"));
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("D1")});
        f.chkUpdateDate->setChecked(false);
        search(f, QStringLiteral("D"));
        QCOMPARE(shownModels(f).size(), 2);
    }

    // ---- the part-number box (no database)

    void keyBox()
    {
        // No database is opened. The form is shown and the memo focused so that key clicks arrive
        // as they would from a user.
        MsgRecorder boxes;
        TStockQryForm f;
        f.show();
        f.KeyMemo->setFocus();
        // Enter on a blank box asks for a keyword and searches nothing.
        QTest::keyClick(f.KeyMemo, Qt::Key_Return);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请输入查询关键字")});
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("提示"));
        // Ctrl+Enter makes new lines; a seventh line drops the first.
        for (int i = 1; i <= 7; ++i) {
            if (i > 1)
                QTest::keyClick(f.KeyMemo, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(f.KeyMemo, QStringLiteral("P%1").arg(i));
        }
        QCOMPARE(f.KeyMemo->toPlainText(), QStringLiteral("P2\nP3\nP4\nP5\nP6\nP7"));
        f.KeyMemo->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        QCOMPARE(f.KeyMemo->toPlainText(), QStringLiteral("3\n4\n5\n6\n7\n8"));
        // The number box takes only keystrokes that keep a number.
        QTest::keyClicks(f.edtNum, QStringLiteral("1a2.5x"));
        QCOMPARE(f.edtNum->text(), QStringLiteral("12.5"));
    }

    // ---- filters, sorting and footer

    void filtersAndFooter_data() { TestDb::addBackendColumn(); }
    // The three rows total 10 + 2.5 + 7 = 19.5. The footer puts a label in the model column, the
    // row count in the brand column, a second label in the package column and the quantity total
    // in the quantity column.
    void filtersAndFooter()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("F1"), 10, QStringLiteral("TI"))));
        QVERIFY(add(item(QStringLiteral("F2"), 2.5, QStringLiteral("ti%"))));
        QVERIFY(add(item(QStringLiteral("F3"), 7, QStringLiteral("ST"))));
        TStockQryForm f;
        search(f, QStringLiteral("F"));
        QCOMPARE(f.FooterText(TStockQryModel::ColPModel), QStringLiteral("库存条数"));
        QCOMPARE(f.FooterText(TStockQryModel::ColPProductor), QStringLiteral("3"));
        QCOMPARE(f.FooterText(TStockQryModel::ColPPackage), QStringLiteral("库存总数"));
        QCOMPARE(f.FooterText(TStockQryModel::ColPQuantity), QStringLiteral("19.5"));

        // The brand filter is a case-insensitive starts-with match. "t" takes TI and "ti%", but
        // not ST, even though ST contains a t. Typed as "ti%", the text matches only F2, so "%" is
        // literal. The quantity total then follows the filter and drops to 2.5.
        f.cbbFilterField->setCurrentIndex(0);   // 品牌
        f.edtFilter->setText(QStringLiteral("t"));
        QCOMPARE(shownModels(f), QStringList({QStringLiteral("F1"), QStringLiteral("F2")}));
        f.edtFilter->setText(QStringLiteral("ti%"));   // literal
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("F2")});
        QCOMPARE(f.FooterText(TStockQryModel::ColPQuantity), QStringLiteral("2.5"));
        f.edtFilter->clear();
        QCOMPARE(shownModels(f).size(), 3);

        // The number filter replaces the text filter.
        f.edtFilter->setText(QStringLiteral("S"));
        f.cbbNumField->setCurrentIndex(2);      // 数量
        f.cbbCompare->setCurrentIndex(0);
        f.edtNum->setText(QStringLiteral("7"));
        QCOMPARE(shownModels(f), QStringList({QStringLiteral("F1"), QStringLiteral("F3")}));
        f.cbbCompare->setCurrentIndex(1);       // <=
        QCOMPARE(shownModels(f), QStringList({QStringLiteral("F2"), QStringLiteral("F3")}));
        QCOMPARE(f.FooterText(TStockQryModel::ColPProductor), QStringLiteral("2"));
        // With the number box cleared, all three rows return, so the leftover "S" no longer
        // filters either.
        f.edtNum->clear();
        QCOMPARE(shownModels(f).size(), 3);

        // Title click sorting by value, not by text.
        f.DBGrid1->sortByColumn(TStockQryModel::ColPQuantity, Qt::DescendingOrder);
        QCOMPARE(f.model->row(f.proxy->sourceRow(0)).ic.PModel, QStringLiteral("F1"));
        QCOMPARE(f.model->row(f.proxy->sourceRow(2)).ic.PModel, QStringLiteral("F2"));
    }

    // ---- data privileges in the grid and the export

    void priceColumns_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("list");
        for (const QString &b : TestDb::backends()) {
            QTest::addRow("%s/none", qPrintable(b)) << b << QStringList() << false << false;
            QTest::addRow("%s/1001", qPrintable(b)) << b << QStringList{QStringLiteral("1001")} << true << false;
            QTest::addRow("%s/both", qPrintable(b))
                << b << QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2002")} << true
                << true;
        }
    }
    // The row is added as type 1, and only then does the user log in as type 0 with the row's
    // rights. In the test data, 1001 shows the cost column and 2002 shows the supplier code
    // column. The "both" row adds 1002 and expects the list price too. The description column
    // stays hidden in every case. Without the list-price right the model cell itself is empty, not
    // merely hidden.
    void priceColumns()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, cost);
        QFETCH(bool, list);
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("P1"), 5)));
        login(0, rights);
        MsgRecorder boxes;
        TStockQryForm f;
        search(f, QStringLiteral("P1"));
        QCOMPARE(f.proxy->rowCount(), 1);
        QCOMPARE(f.DBGrid1->isColumnHidden(TStockQryModel::ColPCostPrice), !cost);
        QCOMPARE(f.DBGrid1->isColumnHidden(TStockQryModel::ColPPrice), !list);
        QCOMPARE(f.DBGrid1->isColumnHidden(TStockQryModel::ColCompanyCode), !rights.contains(QStringLiteral("2002")));
        QCOMPARE(f.DBGrid1->isColumnHidden(TStockQryModel::ColDescription), true);
        QCOMPARE(f.model->index(0, TStockQryModel::ColPPrice).data().toString().isEmpty(), !list);

        // Each pass sends the export to the same extension-less path and reads back the ".CSV"
        // file beside it. The callback fixes the layout for the pass, and each pass must show just
        // one box. The cell scan confirms that a hidden price also leaves no trace in some other
        // column.
        const QString file = m_home->file(QStringLiteral("out"));
        for (int layout : {int(TStockQryForm::LayoutZelko), int(TStockQryForm::LayoutHqew)}) {
            Windows::setFileChoosers([&](QWidget *, const QString &) { return file; }, {});
            f.chooseExportLayout = [layout](QWidget *) { return layout; };
            boxes.clear();
            f.btnExportClick();
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导出完毕")});
            TImportTable t;
            QVERIFY(ImportCSV(file + QStringLiteral(".CSV"), t));
            QCOMPARE(t.rowCount(), 1);
            QCOMPARE(t.hasColumn(QStringLiteral("成本价")), cost);
            QCOMPARE(t.hasColumn(QStringLiteral("销售价")), list);
            QVERIFY(!t.hasColumn(QString::fromUtf8(layout == TStockQryForm::LayoutZelko ? "描述" : "交易说明")));
            QStringList cells;
            for (int c = 0; c < t.columnCount(); ++c)
                cells << t.text(0, c);
            QCOMPARE(cells.contains(QStringLiteral("12.34")), cost);
            QCOMPARE(cells.contains(QStringLiteral("56.78")), list);
            QCOMPARE(t.text(0, QStringLiteral("型号")), QStringLiteral("P1"));
        }
        // The log keeps the criteria and the row count, not the exported text.
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT NewData FROM OperationLog WHERE OperateName = ?"),
                                            {QStringLiteral("执行查询窗口的导出库存")});
        QCOMPARE(q->recordCount(), 2);
        QVERIFY(q->value(0, 0).toString().contains(QStringLiteral("行数：1")));
        QVERIFY(!q->value(0, 0).toString().contains(QStringLiteral("56.78")));
        q->close();
    }

    // No database is opened. Rows go straight into the model, and type 1 keeps every price column
    // in the headers. The ShengMing layout must match the ICNet layout line for line.
    void exportLayouts()
    {
        login(1);
        TStockQryForm f;
        TStockQryRow r;
        r.ic = item(QStringLiteral("X,1"), 3);
        r.ic.Description = QStringLiteral("desc");
        f.model->setRows({r});
        QCOMPARE(f.ExportLines(TStockQryForm::LayoutZelko).first().join(QLatin1Char(',')),
                 QStringLiteral("型号,生产厂商,封装,数量,批号,包装,成本价,销售价,仓库位置,Mark,备注,描述,编码"));
        QCOMPARE(f.ExportLines(TStockQryForm::LayoutICNet).first().join(QLatin1Char(',')),
                 QStringLiteral("型号,数量,厂家,封装,批号,备注说明"));
        QCOMPARE(f.ExportLines(TStockQryForm::LayoutShengMing), f.ExportLines(TStockQryForm::LayoutICNet));
        QCOMPARE(f.ExportLines(TStockQryForm::LayoutHqew).first().join(QLatin1Char(',')),
                 QStringLiteral("型号,生产厂商,批号,封装,数量,销售价,交易说明,仓库位置,供应商及电话,成本价,备注"));
        // The comma in "X,1" stays inside a single cell here. The ICNet data line takes model,
        // quantity, brand, package and date code, then an empty memo cell; the description "desc"
        // has no place in this layout.
        QCOMPARE(f.ExportLines(TStockQryForm::LayoutICNet).at(1),
                 QStringList({QStringLiteral("X,1"), QStringLiteral("3"), QStringLiteral("TI"),
                              QStringLiteral("SOP8"), QStringLiteral("2024"), QString()}));
        // ".CSV" is appended unless the name already ends in ".csv" in any case. A name such as
        // "a.c" still gains the suffix.
        QCOMPARE(ListExport::FileName(QStringLiteral("/t/a")), QStringLiteral("/t/a.CSV"));
        QCOMPARE(ListExport::FileName(QStringLiteral("/t/a.c")), QStringLiteral("/t/a.c.CSV"));
        QCOMPARE(ListExport::FileName(QStringLiteral("/t/a.csv")), QStringLiteral("/t/a.csv"));
    }

    // A cost of 12 is shown as "12.00" because two decimals is the minimum. A price of 14.625
    // keeps its three decimals. The export writes "12" and "14.625", exactly as the model holds
    // them.
    void pricesShownWithTheirDecimals()
    {
        // The grid shows prices with two to four decimals, right-aligned; the
        // export keeps the figures as stored.
        login(1);
        TStockQryForm f;
        TStockQryRow r;
        r.ic = item(QStringLiteral("P1"), 3);
        r.ic.PCostPrice = 12;
        r.ic.PPrice = 14.625;
        f.model->setRows({r});
        const QModelIndex cost = f.model->index(0, TStockQryModel::ColPCostPrice);
        const QModelIndex price = f.model->index(0, TStockQryModel::ColPPrice);
        QCOMPARE(cost.data().toString(), QStringLiteral("12.00"));
        QCOMPARE(price.data().toString(), QStringLiteral("14.625"));
        QCOMPARE(Qt::Alignment(price.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignRight));
        const QStringList line = f.ExportLines(TStockQryForm::LayoutZelko).at(1);
        QVERIFY(line.contains(QStringLiteral("12")));
        QVERIFY(line.contains(QStringLiteral("14.625")));
    }

    // ---- delete

    void deleteRows_data() { TestDb::addBackendColumn(); }
    // After an ascending sort the proxy rows are R1, R2 and R3. Rows 0 and 2 are selected, so R1
    // and R3 are the two records named in the question.
    void deleteRows()
    {
        if (!open())
            return;
        for (const char *m : {"R1", "R2", "R3"})
            QVERIFY(add(item(QString::fromLatin1(m), 5)));
        MsgRecorder boxes;
        TStockQryForm f;
        search(f, QStringLiteral("R"));
        f.DBGrid1->sortByColumn(TStockQryModel::ColPModel, Qt::AscendingOrder);
        f.DBGrid1->selectRow(0);
        f.DBGrid1->selectionModel()->select(f.proxy->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first click is declined and all three rows stay. After the second click R1 and R3
        // are gone from both the grid and the table.
        boxes.answers = {false};
        f.btnDeleteClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("确定要删除当前选择的2条记录吗？")});
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("请问"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 3);
        f.btnDeleteClick();
        QCOMPARE(shownModels(f), QStringList{QStringLiteral("R2")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 1);
        // The deleted row's old data is logged starting with its model, brand, year and package.
        // The LIKE pattern ends in "%" so the check ignores whatever follows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ? AND OldData LIKE ?"),
                       {QStringLiteral("删除库存"), QStringLiteral("型号R1品牌TI年份2024封装SOP8%")}),
                 1);
        // Nothing selected: nothing asked.
        f.DBGrid1->clearSelection();
        boxes.clear();
        f.btnDeleteClick();
        QVERIFY(boxes.shown.isEmpty());
    }

    // ---- detail panel

    void detailPanel_data() { TestDb::addBackendColumn(); }
    // The enquiries name "dp1" in lower case, and the sales line carries the date code 1999
    // against the stock's 2024. Both still count towards DP1, so matching needs neither the same
    // case nor the same date code. DP2 has no related records.
    void detailPanel()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("DP1"), 5)));
        QVERIFY(add(item(QStringLiteral("DP2"), 5)));
        const QDateTime now = QDateTime::currentDateTime();
        // Two enquiries of DP1: one by this user (id 7) with a quote, one by another user.
        for (int user : {7, 8}) {
            const QString g = NewGuid();
            QVERIFY(pool()->ExecAnSql(
                        QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PPackage, "
                                       "PProductDate, PQuantity, CompanyCode, AddUserID, AddUserName, CreateTime) "
                                       "VALUES (?, 'dp1', 'TI', 'SOP8', '2024', 100, 'C01', ?, ?, ?)"),
                        {g, user, QStringLiteral("U%1").arg(user), now})
                    == 1);
            QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoCmpCode, QuotePrice, "
                                                     "AddTime, AddUserID, AddUserName) VALUES (?, 'SUP9', '1.5', ?, ?, ?)"),
                                      {g, now, user, QStringLiteral("U%1").arg(user)})
                    == 1);
        }
        const QString so = NewGuid();
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, "
                                                 "CompanyName, CreateTime, AddUserID, AddUserName) "
                                                 "VALUES (?, 'CK1', 'C01', '客户', ?, 7, 'U7')"),
                                  {so, now})
                == 1);
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, "
                                                 "PProductor, PPackage, PProductDate, PQuantity, PPrice, SalesOrderGUID) "
                                                 "VALUES (?, 'DP1', 'TI', 'SOP8', '1999', 3, 9.5, ?)"),
                                  {NewGuid(), so})
                == 1);

        // Logged in as type 0 with no rights, only the enquiry whose user id is 7 is listed. The
        // sales price and the quote supplier columns are hidden, and the sales price cell is left
        // blank as well. ExpandRow takes a source row, so the row index is taken from the proxy
        // after sorting.
        login(0);
        MsgRecorder boxes;
        TStockQryForm f;
        search(f, QStringLiteral("DP"));
        f.DBGrid1->sortByColumn(TStockQryModel::ColPModel, Qt::AscendingOrder);
        QVERIFY(f.proxy->index(0, 0).data(TStockQryModel::ExpandableRole).toBool());
        QVERIFY(!f.proxy->index(1, 0).data(TStockQryModel::ExpandableRole).toBool());
        const int dp1 = f.proxy->sourceRow(0);
        QVERIFY(f.ExpandRow(dp1));
        QVERIFY(f.DetailExpanded());
        QCOMPARE(f.saleModel->rowCount(), 1);
        QCOMPARE(f.quoteModel->rowCount(), 1);                   // only the user's own enquiry
        QCOMPARE(f.quoteModel->item(0, 14)->text(), QStringLiteral("U7"));
        QVERIFY(f.saleGrid->isColumnHidden(6));                 // sales price without "1005"
        QVERIFY(f.quoteGrid->isColumnHidden(10));               // quote supplier without "4001"
        QCOMPARE(f.saleModel->item(0, 6)->text(), QString());
        QCOMPARE(f.detailPanel->maximumHeight(), 200);
        QVERIFY(!f.ExpandRow(f.proxy->sourceRow(1)));           // nothing to show
        QVERIFY(boxes.shown.isEmpty());

        // Expanding again after logging in as type 1 shows both enquiries and the 9.5 sales price,
        // so rights are read again on every expansion.
        login(1);
        QVERIFY(f.ExpandRow(dp1));
        QCOMPARE(f.quoteModel->rowCount(), 2);
        QVERIFY(!f.saleGrid->isColumnHidden(6));
        QCOMPARE(f.saleModel->item(0, 6)->text(), QStringLiteral("9.5"));
        f.CollapseDetail();
        QVERIFY(!f.DetailExpanded());
    }

    // ---- tidy-up

    void tidyUp_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("failAt");
        for (const QString &b : TestDb::backends()) {
            QTest::addRow("%s/ok", qPrintable(b)) << b << -1;
            QTest::addRow("%s/fail-first", qPrintable(b)) << b << 0;
            QTest::addRow("%s/fail-late", qPrintable(b)) << b << 4;
        }
    }
    // failAt -1 lets every statement succeed. 0 and 4 make the first or the fifth statement fail.
    void tidyUp()
    {
        QFETCH(int, failAt);
        if (!open())
            return;
        TModelsimpleIC ti = item(QStringLiteral("LM358"), 10, QStringLiteral("TI"));
        ti.WarnQuantity = 9;
        ti.PMemo = QStringLiteral("TI的备注");
        QVERIFY(add(ti));
        TModelsimpleIC st = item(QStringLiteral("LM358"), 5, QStringLiteral("ST"));
        st.WarnQuantity = 7;
        st.PProductDate = QStringLiteral("2023");
        QVERIFY(add(st));
        // The row that stays lacks what a row just made by a split may lack.
        TModelsimpleIC nxp = item(QStringLiteral("lm358 "), 2, QStringLiteral("NXP"));
        nxp.PCostPrice = nxp.PPrice = 0;
        nxp.PProductDate.clear();
        nxp.CompanyCode.clear();
        QVERIFY(add(nxp));
        QVERIFY(add(item(QStringLiteral("NE555"), 1)));
        const QString stGuid = pool()->GetSomeThing(QStringLiteral("ic"), QStringLiteral("ICGUID"),
                                                    QStringLiteral("PProductor"), QStringLiteral("ST")).toString();
        const QString nxpGuid = pool()->GetSomeThing(QStringLiteral("ic"), QStringLiteral("ICGUID"),
                                                     QStringLiteral("PProductor"), QStringLiteral("NXP")).toString();
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO IClack (LackGuid, PModel, PQuantity, ICGUID) "
                                                 "VALUES (?, 'LM358', 4, ?)"),
                                  {NewGuid(), stGuid})
                == 1);

        MsgRecorder boxes;
        TStockQryForm f;
        // The default options group by model only, as the logged text "整理条件：型号，" in the log check
        // shows.
        f.chooseTidyOptions = [](QWidget *, TStockTidyOptions &o) {
            o = TStockTidyOptions();
            return true;
        };
        // The callback reports failure only for the statement numbered failAt.
        f.tidyFault = [failAt](int statement) { return statement != failAt; };
        // One question with the counts first; "no" changes nothing.
        const QString question = QStringLiteral("将合并1组相同的库存（lm358），共2条记录并入各组的第一条；"
                                                "第一条空白的价格、预警数量、批号、编码等取自被合并的记录。\n"
                                                "确定要整理合并吗？");
        boxes.answers = {false};
        f.btnCleanMergeClick();
        QCOMPARE(boxes.texts(), QStringList{question});
        QCOMPARE(boxes.shown.first().kind, MsgBox::Ask);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 4);
        boxes.clear();
        boxes.answers = {true};
        // The button must be enabled again afterwards, and the tidy-up is logged once whether it
        // succeeds or fails.
        f.btnCleanMergeClick();
        QVERIFY(f.btnCleanMerge->isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ? AND NewData = ?"),
                       {QStringLiteral("整理合并"), QStringLiteral("整理条件：型号，")}),
                 1);
        // After a failure every row keeps its quantity and the shortage still points at ST, so the
        // whole merge is undone.
        if (failAt >= 0) {
            QCOMPARE(boxes.texts(), QStringList({question, QStringLiteral("整理合并失败，库存未改变")}));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 4);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PQuantity = 10 AND PProductor = 'TI'")), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PQuantity = 5 AND PProductor = 'ST'")), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack WHERE ICGUID = ?"), {stGuid}), 1);
            return;
        }
        QCOMPARE(boxes.texts(),
                 QStringList({question, QStringLiteral("整理合并完成：1组库存（lm358）合并了2条记录")}));
        // Ordered by part number and brand, NXP's row comes first and takes the others.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 2);
        // NXP's row absorbs 2 + 10 + 5 = 17. Its blanks are filled in merge order, ST before TI.
        // That gives warning quantity 7 and date code 2023 from ST, prices and supplier code S01
        // from ST, and the memo from TI because ST has none. A price of zero counts as blank. The
        // shortage row follows to NXP.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE ICGUID = ? AND PQuantity = 17"), {nxpGuid}), 1);
        // It keeps its own values and takes each blank one from the first merged row that has it.
        TStockCriteria kept;
        kept.guids = {nxpGuid};
        const TModelsimpleIC m = BllSimpleIC().GetList(kept).value(0);
        QCOMPARE(m.PProductor, QStringLiteral("NXP"));
        QCOMPARE(m.PCostPrice, 12.34);
        QCOMPARE(m.PPrice, 56.78);
        QCOMPARE(m.WarnQuantity, 7.0);
        QCOMPARE(m.PProductDate, QStringLiteral("2023"));
        QCOMPARE(m.CompanyCode, QStringLiteral("S01"));
        QCOMPARE(m.PMemo, QStringLiteral("TI的备注"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PModel = 'NE555' AND PQuantity = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack WHERE ICGUID = ?"), {nxpGuid}), 1);
    }

    void tidyUpOptions_data() { TestDb::addBackendColumn(); }
    // With brand added to the options, the two TI rows merge into one holding 1 + 2 = 3, while ST
    // keeps its 4 on its own. TidyUp reports 1 merged group.
    void tidyUpOptions()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("OP1"), 1, QStringLiteral("TI"))));
        QVERIFY(add(item(QStringLiteral("OP1"), 2, QStringLiteral("TI"))));
        QVERIFY(add(item(QStringLiteral("OP1"), 4, QStringLiteral("ST"))));
        TStockTidyOptions o;
        o.productor = true;
        QCOMPARE(o.describe(), QStringLiteral("整理条件：型号，品牌，"));
        QCOMPARE(BllStockQry().TidyUp(o), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PProductor = 'TI' AND PQuantity = 3")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PProductor = 'ST' AND PQuantity = 4")), 1);
    }

    // ---- supplier details

    void supplierDetails()
    {
        // Type 0 without 2002 gets a warning box. With 2002 but no details callback registered,
        // nothing happens at all.
        MsgRecorder boxes;
        TStockQryForm f;
        QStringList opened;
        login(0);
        f.ShowSupplier(QStringLiteral("S01"));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("您没有查看供应商资料的权限")});
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("警告"));
        login(0, {QStringLiteral("2002")});
        boxes.clear();
        f.ShowSupplier(QStringLiteral("S01"));   // no customer window yet: nothing happens
        QVERIFY(boxes.shown.isEmpty());
        // The callback is registered on the class, not on this form. The code is trimmed before it
        // is passed on, and a blank code opens nothing. The callback is cleared and type 1
        // restored so that neither carries into later tests.
        TStockQryForm::SetSupplierDetails([&](QWidget *, const QString &code) { opened << code; });
        QVERIFY(TStockQryForm::HasSupplierDetails());
        f.ShowSupplier(QStringLiteral(" S01 "));
        f.ShowSupplier(QStringLiteral("  "));
        QCOMPARE(opened, QStringList{QStringLiteral("S01")});
        TStockQryForm::SetSupplierDetails({});
        login(1);
    }

    // ---- buttons of later windows, web panel settings, grid layouts

    void pendingButtonsAndSettings()
    {
        // A local home keeps this test's settings files apart. The first form lives in an inner
        // scope, so its settings are written when it is destroyed, before the second form reads
        // them.
        TempHome home;
        login(1);
        {
            TStockQryForm f;
            f.show();
            // Each of these ten buttons starts disabled with the same tooltip. SetAction enables a
            // button and connects it to the given action.
            for (QPushButton *b : {f.btnSellOrder, f.btnInStock, f.btnAddQuote, f.btnEdit, f.btnWarn, f.btnSplit,
                                   f.btnMerge, f.btnStockFlow, f.btnUpload, f.btnUploadSet}) {
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
                QCOMPARE(b->toolTip(), QStringLiteral("此功能尚未开放"));
            }
            QVERIFY(f.btnDelete->isEnabled());
            int ran = 0;
            f.SetAction(f.btnEdit, [&] { ++ran; });
            QVERIFY(f.btnEdit->isEnabled());
            f.btnEdit->click();
            QCOMPARE(ran, 1);

            // Collapsed until a page is shown there.
            QCOMPARE(f.WebPanelHeight(), 0);
            f.WebLoadFinished();
            QCOMPARE(f.WebPanelHeight(), 180);
            f.chkHideWeb->click();
            f.chkQryWeb->click();
            QCOMPARE(TSettingIni().value(QStringLiteral("HideWeb")), QStringLiteral("1"));
            QCOMPARE(TSettingIni().value(QStringLiteral("QryWeb")), QStringLiteral("1"));
            f.DBGrid1->setColumnWidth(TStockQryModel::ColPMemo, 222);
            f.DBGrid1->horizontalHeader()->moveSection(TStockQryModel::ColUserName, 0);
        }
        QVERIFY(QFile::exists(home.file(QStringLiteral("gridfile.ini"))));
        // The new form restores both checkboxes, the column width and the moved header. With
        // hiding on, the panel stays at most 1 high until btnShowWebClick opens it to 180.
        TStockQryForm g;
        QVERIFY(g.chkHideWeb->isChecked());
        QVERIFY(g.chkQryWeb->isChecked());
        QVERIFY(g.WebPanelHeight() <= 1);
        g.btnShowWebClick();
        QCOMPARE(g.WebPanelHeight(), 180);
        QCOMPARE(g.DBGrid1->columnWidth(TStockQryModel::ColPMemo), 222);
        QCOMPARE(g.DBGrid1->horizontalHeader()->logicalIndex(0), int(TStockQryModel::ColUserName));
    }

    // ---- wiring into the main window

    void mainWindowSearch_data() { TestDb::addBackendColumn(); }
    // InstallStockQuery registers the "btnstockqry" opener on the main window. With the MyStock
    // type chosen, the main search key is trimmed into the memo and searched there. Lower-case
    // "mw" still finds MW1.
    void mainWindowSearch()
    {
        if (!open())
            return;
        QVERIFY(add(item(QStringLiteral("MW1"), 5)));
        MsgRecorder boxes;
        TMainForm main;
        TStockQryForm *f = InstallStockQuery();
        QVERIFY(f);
        QVERIFY(main.HasOpener(QStringLiteral("btnstockqry")));
        main.cbbIcType->setCurrentIndex(TMainForm::MyStock);
        main.edtkey->setText(QStringLiteral(" mw "));
        main.BtnfindClick();
        QCOMPARE(f->KeyMemo->toPlainText(), QStringLiteral("mw"));
        QCOMPARE(shownModels(*f), QStringList{QStringLiteral("MW1")});
        QVERIFY(boxes.shown.isEmpty());
    }

    // ---- search history window

    void historyWindow_data() { TestDb::addBackendColumn(); }
    void historyWindow()
    {
        if (!open())
            return;
        // Three keys are stored 20 days ago, 3 days ago and at 23:59:30 today. The default start
        // is 14 days back, so K1 is excluded. K3 shows that the end date covers the whole of its
        // day. Rows are listed oldest first.
        const QDate today = QDate::currentDate();
        auto addKey = [&](const QString &key, const QDateTime &t, const QString &user) {
            QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO ICHistory (ICQryHistoryGUID, QryKeyWord, Createtime, "
                                                     "AddUserID, AddUserName) VALUES (?, ?, ?, 1, ?)"),
                                      {NewGuid(), key, t, user})
                    == 1);
        };
        addKey(QStringLiteral("K1"), QDateTime(today.addDays(-20), QTime(10, 0)), QStringLiteral("甲"));
        addKey(QStringLiteral("K2"), QDateTime(today.addDays(-3), QTime(10, 0)), QStringLiteral("乙"));
        addKey(QStringLiteral("K3"), QDateTime(today, QTime(23, 59, 30)), QStringLiteral("甲"));
        TFrmICQryHistory f;
        QCOMPARE(f.windowTitle(), QStringLiteral("库存查询历史记录"));
        QCOMPARE(f.dtpFrom->date(), today.addDays(-14));
        f.btnQryClick();
        QCOMPARE(f.model->rowCount(), 2);
        QCOMPARE(f.model->item(0, 1)->text(), QStringLiteral("K2"));
        QCOMPARE(f.model->item(1, 1)->text(), QStringLiteral("K3"));   // the last minute of the day too
        // K1 is by the same user but falls outside the range, so K3 alone remains.
        f.cbbUser->addItem(QStringLiteral("甲"));
        f.SetUser(QStringLiteral("甲"));
        f.btnQryClick();
        QCOMPARE(f.model->rowCount(), 1);
        QCOMPARE(f.model->item(0, 2)->text(), QStringLiteral("甲"));
    }
};

// QTEST_MAIN supplies main(). Because the test class declares Q_OBJECT inside this .cpp file, its
// moc output has to be included at the end.
QTEST_MAIN(TestStockQryForm)
#include "tst_stockqryform.moc"
