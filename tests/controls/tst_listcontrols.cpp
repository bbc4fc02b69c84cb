// The list controls: the rows of a query with money and prices shown with
// their decimals, and the footer of sums under a table view.
#include "app/datamodule.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/gridfooter.h"
#include "controls/querytablemodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

// Test cases for the list model and the grid footer; home is created once before every test and
// deleted after all of them have run.
class TestListControls : public QObject
{
    Q_OBJECT

    TempHome *home = nullptr;

private slots:
    void initTestCase() { home = new TempHome; }
    void cleanupTestCase()
    {
        // The test database is closed before the home object is deleted.
        TestDb::close();
        delete home;
    }

    // TestDb::addBackendColumn fills the "backend" column fetched below, so this test runs once
    // for each row it adds.
    void moneyAndPriceColumnsShowTheirDecimals_data() { TestDb::addBackendColumn(); }
    void moneyAndPriceColumnsShowTheirDecimals()
    {
        QFETCH(QString, backend);
        // When the backend cannot be opened, the test returns without checking anything and is not
        // counted as failed.
        if (!TestDb::openFresh(backend))
            return;
        TPoolQuery *q = DataModule1->DBOperate->OpenDataset(
            QStringLiteral("SELECT CAST(0.6 AS DECIMAL(18,4)) AS a, CAST(14.625 AS DECIMAL(18,4)) AS b, "
                           "CAST(14.625 AS DECIMAL(18,4)) AS p, CAST(12 AS DECIMAL(18,4)) AS q, "
                           "CAST(8.5 AS DECIMAL(18,4)) AS n, 'x' AS t"));
        TQueryTableModel m;
        m.setColumns({{QStringLiteral("a"), QStringLiteral("金额")},
                      {QStringLiteral("b"), QStringLiteral("含税金额")},
                      {QStringLiteral("p"), QStringLiteral("单价")},
                      {QStringLiteral("q"), QStringLiteral("进价")},
                      {QStringLiteral("n"), QStringLiteral("数量")},
                      {QStringLiteral("t"), QStringLiteral("备注")}});
        // The rows are taken into the model before the query is closed, and every check below
        // reads the model after that close.
        m.setRows(*q);
        q->close();
        m.setKind(QStringLiteral("A"), TValueKind::Money);   // field names match in any case
        m.setKind(QStringLiteral("b"), TValueKind::Money);
        m.setKind(QStringLiteral("p"), TValueKind::Price);
        m.setKind(QStringLiteral("q"), TValueKind::Price);
        // A Money kind on a text column leaves the text as it is: "x" is still shown as "x".
        m.setKind(QStringLiteral("t"), TValueKind::Money);
        QStringList shown;
        for (int c = 0; c < m.columnCount(); ++c)
            shown << m.index(0, c).data().toString();
        // Worked through: a Money column shows two decimals, so 0.6 gives "0.60" and 14.625 gives
        // "14.63"; a Price column keeps 14.625 whole and pads 12 to "12.00"; n has no kind and
        // shows "8.5".
        QCOMPARE(shown, (QStringList{"0.60", "14.63", "14.625", "12.00", "8.5", "x"}));
        QCOMPARE(m.cellText(0, 1), QStringLiteral("14.63"));
        const auto align = [&](int c) {
            // Only the horizontal bits of the alignment role are compared; the vertical part is
            // masked away.
            return Qt::Alignment(m.index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(0), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(align(2), Qt::Alignment(Qt::AlignRight));
        // A column with no kind carries no horizontal alignment at all, not an explicit left.
        QCOMPARE(align(4), Qt::Alignment());
        // What is stored stays as it is.
        QCOMPARE(Store::readAmount(m.value(0, QStringLiteral("b"))), 14.625);
    }

    void footerSumsShowAtTheGridsEdge()
    {
        // Three columns of 150 pixels in a view 230 wide: the second column
        // is cut by the right edge, and its sum is drawn in its visible part.
        QWidget w;
        auto *grid = new QTableView(&w);
        QStandardItemModel model(2, 3);
        grid->setModel(&model);
        grid->verticalHeader()->hide();
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        for (int c = 0; c < 3; ++c)
            grid->setColumnWidth(c, 150);
        auto *footer = new TGridFooter(grid, &w);
        auto *l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        l->addWidget(footer);
        w.resize(230, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        footer->setMoney(1, 1234.5);
        QCOMPARE(footer->text(1), QStringLiteral("1234.50"));
        const QImage img = footer->grab().toImage();
        // The viewport's origin is mapped into footer coordinates, so the view's frame offset is
        // included in x0.
        const int x0 = footer->mapFromGlobal(grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
        const int right = x0 + grid->viewport()->width();
        int inked = 0;
        // The scan runs from the start of the second column (x0 + 150) to the viewport's right
        // edge, or to the image edge if that comes first, skipping the top two pixel rows; a pixel
        // with grey below 128 counts as ink.
        for (int x = x0 + 150; x < std::min(right, img.width()); ++x)
            for (int y = 2; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128)
                    ++inked;
        // Worked through: with 230 pixels available, the second column is visible only in its
        // first 80 or so pixels, and the sum must put more than 20 dark pixels there.
        QVERIFY2(inked > 20, "the sum of the column at the right edge is not shown");
        // Nothing is drawn beyond the grid's viewport.
        for (int x = right; x < img.width(); ++x)
            for (int y = 2; y < img.height(); ++y)
                QVERIFY(qGray(img.pixel(x, y)) >= 128);
    }
};

QTEST_MAIN(TestListControls)
#include "tst_listcontrols.moc"
