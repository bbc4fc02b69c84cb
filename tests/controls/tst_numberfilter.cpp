// The number filter of the entry grids: what a numeric column takes from
// the keyboard, typed over the cell (the grid's typing buffer) or into the
// in-place editor at its caret or over its selection.
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"

#include <QLineEdit>
#include <QTest>

class TestNumberFilter : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    TExcelGrid *m_grid = nullptr;

    // Types the keys into an empty cell of the column and ends the editing.
    QString typed(int col, const QString &keys)
    {
        m_grid->Clear();
        m_grid->SetRow(0);
        m_grid->SetCol(col);
        m_grid->setFocus();
        QTest::keyClicks(m_grid, keys);
        m_grid->CloseEditing();
        return m_grid->Cells(col, 0);
    }

private slots:
    void init()
    {
        m_window = new QWidget;
        m_grid = new TExcelGrid(m_window);
        m_grid->setGeometry(0, 0, 400, 200);
        m_window->resize(400, 200);
        m_grid->SetColCount(3);
        m_grid->SetRowCount(2);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    // The usual rule in a numeric column; other columns take everything.
    void typing_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("cell");
        QTest::newRow("decimal") << 1 << "12.5" << "12.5";
        QTest::newRow("negative") << 1 << "-3" << "-3";
        QTest::newRow("letters refused") << 1 << "1a2x" << "12";
        QTest::newRow("second point refused") << 1 << "1.2.3" << "1.23";
        QTest::newRow("point into an empty cell refused") << 1 << ".5" << "5";
        QTest::newRow("text column") << 0 << "a.b-" << "a.b-";
    }
    void typing()
    {
        QFETCH(int, col);
        QFETCH(QString, keys);
        QFETCH(QString, cell);
        NumberFilter::Install(m_grid, QList<int>{1, 2});
        QCOMPARE(typed(col, keys), cell);
    }

    // In the editor the key goes in at the caret, or over the selection.
    void editor()
    {
        NumberFilter::Install(m_grid, QList<int>{1});
        m_grid->SetCells(1, 0, QStringLiteral("1.5"));
        m_grid->SetRow(0);
        m_grid->SetCol(1);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, m_grid->CellRect(1, 0).center());
        QVERIFY(m_grid->EditorOpen());
        QLineEdit *e = m_grid->Editor();
        e->setCursorPosition(1);
        QCOMPARE(NumberFilter::TextAfter(m_grid, e, QLatin1Char('.')), QStringLiteral("1..5"));
        QTest::keyClick(e, '.');
        QCOMPARE(e->text(), QStringLiteral("1.5"));
        QTest::keyClick(e, '2');
        QCOMPARE(e->text(), QStringLiteral("12.5"));
        // A selection is replaced: "." over all of it would leave "." alone.
        e->selectAll();
        QTest::keyClick(e, '.');
        QCOMPARE(e->text(), QStringLiteral("12.5"));
        QTest::keyClick(e, '7');
        QCOMPARE(e->text(), QStringLiteral("7"));
    }

    // A window's own rule replaces the usual one and sees the key.
    void ownRule()
    {
        NumberFilter::Install(m_grid, [](int col) { return col == 2; },
                              [](const QString &after, QChar ch) {
                                  return ch != QLatin1Char('-') && NumberFilter::AllowedLoose(after);
                              });
        QCOMPARE(typed(2, QStringLiteral("-.5")), QStringLiteral(".5"));
        QCOMPARE(typed(1, QStringLiteral("-x")), QStringLiteral("-x"));
    }
};

QTEST_MAIN(TestNumberFilter)
#include "tst_numberfilter.moc"
