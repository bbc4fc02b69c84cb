// The entry grid's model, driven without a window: header cells, typing, Enter
// fills, paste, fill drags, events that veto or rewrite, row growth, layout.
#include "controls/excelgridcore.h"
#include "controls/gridtext.h"

#include <QApplication>
#include <QTest>

namespace {

// Test wrapper over TExcelGridCore. The constructor applies the area size before the column and
// row counts. The default area is 400x300, and the pixel positions in hitTest_data and the resize
// tests assume that default.
struct Grid : TExcelGridCore {
    Grid(int cols, int rows, QSize area = QSize(400, 300))
    {
        SetAreaSize(area);
        SetColCount(cols);
        SetRowCount(rows);
    }
    // KeyDown takes the key by reference, because an OnKeyDown handler may clear it. The helper
    // passes a local copy so callers can pass literals. The result is what the tests check: false
    // for every key on an empty grid, and true when a handler has cleared the key.
    bool key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        int kk = k;
        return KeyDown(kk, m);
    }
    // Sends each character through KeyPress one at a time. A "\b" in the string reaches the grid
    // as a backspace character and removes the last typed character.
    void type(const QString &s)
    {
        for (QChar c : s)
            KeyPress(c);
    }
    // the texts of one column, rows 0..RowCount-1, joined by ","
    QString column(int c) const
    {
        QStringList out;
        for (int r = 0; r < RowCount(); ++r)
            out << Cells(c, r);
        return out.join(u',');
    }
    // Same joining as column(), but across one row: a 3-column row holding only "Z" in column 1
    // reads ",Z,".
    QString row(int r) const
    {
        QStringList out;
        for (int c = 0; c < ColCount(); ++c)
            out << Cells(c, r);
        return out.join(u',');
    }
    // Each string is one row and each comma-separated field is one column. For example,
    // {"1,a","2,b"} puts 1 and a in row 0. A short row leaves its remaining columns untouched.
    // SetCells is the program write path, which still writes to read-only columns.
    void fill(const QStringList &rows)
    {
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList f = rows[r].split(u',');
            for (int c = 0; c < f.size(); ++c)
                SetCells(c, r, f[c]);
        }
    }
    // Points at a cell's middle, in client pixels.
    QPoint mid(int c, int r) const { return CellRect(c, r).center(); }
};

// Builds the rectangle from two inclusive corner cells, so area(0,0,2,2) covers 3x3 cells.
// area(-1,-1,-1,-1) is the value FillSource reports when no fill drag is active.
QRect area(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

QString headerText(const TExcelGridCore &g)
{
    QStringList out;
    for (int i = 0; i < g.HeaderCellsCount(); ++i) {
        const THeaderInfo h = g.HeaderCells(i);
        out << QStringLiteral("%1:%2-%3/%4-%5")
                   .arg(h.Str)
                   .arg(h.Rc.left())
                   .arg(h.Rc.right())
                   .arg(h.Rc.top())
                   .arg(h.Rc.bottom());
    }
    return out.join(u';');
}

} // namespace

// Each slot with a _data companion runs once per row that the companion adds, reading that row
// through QFETCH.
class TestGridCore : public QObject
{
    Q_OBJECT
private slots:
    void headerCells_data();
    void headerCells();
    void defaults();
    void cellIndexChecks();
    void emptyGridHasNoCurrentCell_data();
    void emptyGridHasNoCurrentCell();
    void typingReplacesAndBackspace();
    void enterFill_data();
    void enterFill();
    void enterStepsThroughRange();
    void cellAssignmentRewrites();
    void pasteNearBottom_data();
    void pasteNearBottom();
    void pasteBlockOverRange();
    void pasteKeepsLastField_data();
    void pasteKeepsLastField();
    void pasteSpreadsheetQuotedCells();
    void copyAndCutSkipHiddenColumns();
    void clipboardText_data();
    void clipboardText();
    void fillDragRepeatsBlock_data();
    void fillDragRepeatsBlock();
    void fillDragWithMouse();
    void vetoAndRewrite_data();
    void vetoAndRewrite();
    void readOnlyColumnDropsUserChanges();
    void upDownRowRules_data();
    void upDownRowRules();
    void insertDeleteRows();
    void ctrlDeleteKeepsLastRow();
    void navigationSkipsHiddenColumns();
    void shiftArrowsExtendSelection();
    void fitToWidthAfterHidingColumn();
    void autoColWidth();
    void mergeCellsMarkCoveredCells();
    void layoutScrollBarsAndFooter();
    void ensureVisibleScrolls();
    void hitTest_data();
    void hitTest();
    void headerAndGutterClicksSelect();
    void columnResizeByDrag();
    void columnResizeWithFitToWidth();
    void rowCountKeepsStoredTexts();
    void handlersMayReshapeTheGrid();
};

// ------------------------------------------------------------------ header

void TestGridCore::headerCells_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("expected");

    QTest::newRow("A|B beside A|C") << QStringList{"A|B", "A|C"} << 2 << -1 << "A:0-1/0-0;B:0-0/1-1;C:1-1/1-1";
    QTest::newRow("X two lines high") << QStringList{"X"} << 2 << -1 << "X:0-0/0-1";
    // Hidden column 1 gets no header cell and breaks the run, so the two A titles stay separate
    // cells.
    QTest::newRow("hidden column splits A") << QStringList{"A", "Z", "A"} << 1 << 1 << "A:0-0/0-0;A:2-2/0-0";
    // Both lines match, so both merge, and B also spans columns 0-1.
    QTest::newRow("same two lines") << QStringList{"A|B", "A|B"} << 2 << -1 << "A:0-1/0-0;B:0-1/1-1";
    QTest::newRow("three columns share top") << QStringList{"型号|品牌", "型号|封装", "型号|批号"} << 2 << -1
                                              << "型号:0-2/0-0;品牌:0-0/1-1;封装:1-1/1-1;批号:2-2/1-1";
    // An empty title still yields a cell, with empty text, filling both lines.
    QTest::newRow("empty title") << QStringList{""} << 2 << -1 << ":0-0/0-1";
    // Parts beyond HeaderLine are dropped: with 2 lines, C never appears.
    QTest::newRow("extra lines ignored") << QStringList{"A|B|C"} << 2 << -1 << "A:0-0/0-0;B:0-0/1-1";
    QTest::newRow("one line, equal neighbours") << QStringList{"Q", "Q", "R"} << 1 << -1 << "Q:0-1/0-0;R:2-2/0-0";
    QTest::newRow("three lines repeat last") << QStringList{"A|B", "C"} << 3 << -1
                                             << "A:0-0/0-0;B:0-0/1-2;C:1-1/0-2";
}

void TestGridCore::headerCells()
{
    QFETCH(QStringList, titles);
    QFETCH(int, lines);
    QFETCH(int, hidden);
    QFETCH(QString, expected);
    // One column per title and 3 rows; the row count does not affect the header.
    Grid g(int(titles.size()), 3);
    // All header settings are made inside BeginUpdate/EndUpdate, and the header cells are read
    // only after the batch is closed.
    g.BeginUpdate();
    g.SetHeaderLine(lines);
    for (int i = 0; i < titles.size(); ++i)
        g.Columns()->Items(i)->SetTitle(titles[i]);
    if (hidden >= 0)
        g.Columns()->Items(hidden)->SetVisible(false);
    g.EndUpdate();
    QCOMPARE(headerText(g), expected);
    // Header height is lines times the default row height: 2 lines give 36.
    QCOMPARE(g.FixedHeight(), lines * g.DefRowHeight());
}

void TestGridCore::defaults()
{
    // A default-constructed core has 5 rows but no columns, which is why Col() reads -1 further
    // down.
    TExcelGridCore g;
    QCOMPARE(g.RowCount(), 5);
    QCOMPARE(g.ColCount(), 0);
    QCOMPARE(g.DefRowHeight(), 18);
    QCOMPARE(g.DefColWidth(), 80);
    QCOMPARE(g.GutterKind(), gkBlank);
    QCOMPARE(g.GutterWidth(), 20);
    QCOMPARE(g.HeaderLine(), 1);
    QVERIFY(g.Flat());
    QVERIFY(g.ShowGrid());
    QVERIFY(g.Enabled());
    QVERIFY(!g.AutoAddRow() && !g.AutoFillDown() && !g.AutoFillRight() && !g.FitToWidth() && !g.AutoColWidth()
            && !g.ReadOnly() && !g.ShowFooter());
    QCOMPARE(g.AlternateColor(), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(g.GridColor(), QColor(0x00, 0x80, 0x00));
    QCOMPARE(g.HeaderColor(), QColor(0xC0, 0xDC, 0xC0));
    QCOMPARE(g.HeaderDarkColor(), QColor(0x00, 0x80, 0x80));
    QCOMPARE(g.SelectionColor(), QColor(0xFF, 0xFF, 0xCA));
    QCOMPARE(g.CurrentCursor(), int(CR_PLUS));
    QCOMPARE(g.FillSource(), area(-1, -1, -1, -1));
    QCOMPARE(g.Col(), -1);

    // Adding the first column gives the grid a current cell at (0,0) and a one-cell selection
    // there.
    TColumn *c = g.Columns()->Add();
    QCOMPARE(c->Title(), QStringLiteral("MyTitle"));
    QCOMPARE(c->Width(), 80);
    QCOMPARE(c->HorzAlign(), haLeft);
    QCOMPARE(c->VertAlign(), vaCenter);
    QVERIFY(c->Visible() && c->CanResize() && !c->ReadOnly());
    // With the title cleared, DisplayName falls back to a name built from the column index.
    c->SetTitle(QString());
    QCOMPARE(c->DisplayName(), QStringLiteral("Column 0"));
    QCOMPARE(g.Col(), 0);
    QCOMPARE(g.SelectArea(), area(0, 0, 0, 0));

    // Insert(0) places the new column before c, which moves c to index 1.
    TColumn *d = g.Columns()->Insert(0);
    QCOMPARE(g.Columns()->IndexOf(d), 0);
    c->SetFooter(QStringLiteral("合计"));
    c->Strings().SetString(2, QStringLiteral("x"));
    // Assign copies the footer and the stored per-row strings from c into d.
    d->Assign(*c);
    QCOMPARE(d->Footer(), QStringLiteral("合计"));
    QCOMPARE(d->Strings().Strings(2), QStringLiteral("x"));
}

void TestGridCore::cellIndexChecks()
{
    Grid g(2, 3);
    // Cells and SetCells throw EGridIndexError for any column or row outside the grid. Negative
    // indices throw too, as the try block shows.
    QVERIFY_THROWS_EXCEPTION(EGridIndexError, g.Cells(2, 0));
    QVERIFY_THROWS_EXCEPTION(EGridIndexError, g.Cells(0, 3));
    QVERIFY_THROWS_EXCEPTION(EGridIndexError, g.SetCells(0, 3, "x"));
    QVERIFY_THROWS_EXCEPTION(EGridIndexError, g.SetObjects(5, 0, 1));
    try {
        g.Cells(-1, 0);
        QFAIL("no exception");
    } catch (const EGridIndexError &e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Cell Index out of bound."));
    }
    // Reading objects out of range returns 0 instead of throwing, unlike SetObjects on the line
    // above.
    QCOMPARE(g.Objects(9, 9), TCellObject(0));
    QCOMPARE(g.Cells(1, 2), QString());
    g.SetCells(1, 2, "z");
    // After writing row 2, the column's string store holds 3 entries, one per row.
    QCOMPARE(g.Columns()->Items(1)->Strings().Count(), 3);
    g.SetObjects(0, 1, 42);
    QCOMPARE(g.Objects(0, 1), TCellObject(42));
}

void TestGridCore::emptyGridHasNoCurrentCell_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("no columns") << 0 << 5;
    QTest::newRow("no rows") << 3 << 0;
    QTest::newRow("neither") << 0 << 0;
}

// The grid starts 3x3 with text, then shrinks to an empty shape. Every key, paste, copy, fill, row
// and mouse path below runs on it, and none may move the current cell off -1 or throw.
void TestGridCore::emptyGridHasNoCurrentCell()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    Grid g(3, 3);
    g.SetCells(1, 1, "keep");
    g.SetColCount(cols);
    g.SetRowCount(rows);
    QCOMPARE(g.Col(), -1);
    QCOMPARE(g.Row(), -1);
    g.SetAutoAddRow(true);
    g.SetAutoFillDown(true);
    // Ctrl+V reads LocalClipboard, so the paste key has real data to try on the empty grid.
    g.LocalClipboard = QStringLiteral("a\tb\nc\td\n");
    // nothing below may index the empty grid
    for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete})
        QVERIFY(!g.key(k));
    // These Ctrl shortcuts may return anything; only the absence of faults and the -1 cell are
    // checked afterwards.
    for (int k : {Qt::Key_V, Qt::Key_C, Qt::Key_X, Qt::Key_Delete, Qt::Key_End})
        g.key(k, Qt::ControlModifier);
    g.key(Qt::Key_Return, Qt::ShiftModifier);
    g.type(QStringLiteral("ab\b"));
    g.PasteText(QStringLiteral("x\ty"));
    g.CopyToClipboard();
    g.CutToClipboard();
    g.SetCells(0, 0, "ignored");
    g.SetCol(1);
    g.SetRow(1);
    g.SetSelectArea(area(0, 0, 1, 1));
    g.FillFromSource(area(0, 0, 0, 0), area(0, 0, 0, 2));
    g.InsertRow(0);
    g.DeleteRow(0);
    g.EnsureVisible(0, 0);
    for (int x : {5, 30, 150})
        for (int y : {5, 30, 150}) {
            g.UpdateCursor(x, y);
            g.MouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
            g.MouseMove(Qt::LeftButton, Qt::NoModifier, x + 40, y + 40);
            g.MouseUp(Qt::LeftButton, Qt::NoModifier, x + 40, y + 40);
        }
    QCOMPARE(g.Col(), -1);
    QCOMPARE(g.Row(), -1);
    // Even with AutoAddRow on, no key or paste may grow the empty grid.
    QCOMPARE(g.RowCount(), rows);
    QVERIFY_THROWS_EXCEPTION(EGridIndexError, g.Cells(0, 0));
    // the stored texts come back with the rows and columns
    g.SetColCount(3);
    g.SetRowCount(3);
    QCOMPARE(g.Col(), 0);
    QCOMPARE(g.Row(), 0);
    // The stored text is checked only where the columns survived the shrink; for zero columns the
    // test makes no claim about it.
    if (cols > 0)
        QCOMPARE(g.Cells(1, 1), QStringLiteral("keep"));
}

// ------------------------------------------------------------------ typing and Enter

void TestGridCore::typingReplacesAndBackspace()
{
    // Typing starts at the current cell (0,0). The first key replaces "old" rather than appending
    // to it.
    Grid g(2, 3);
    g.SetCells(0, 0, "old");
    QList<QChar> filtered;
    // Every typed character is offered to OnFilterChar. Setting allowed to false drops that one,
    // so "1x2" stores "12" while all 3 characters are seen.
    g.OnFilterChar = [&](QObject *, int, int, QChar ch, bool &allowed) {
        filtered << ch;
        allowed = ch != u'x';
    };
    g.type(QStringLiteral("1x2"));
    QCOMPARE(g.Cells(0, 0), QStringLiteral("12"));
    QCOMPARE(filtered.size(), 3);
    g.type(QStringLiteral("\b"));
    QCOMPARE(g.Cells(0, 0), QStringLiteral("1"));
    // The second backspace meets an empty buffer and leaves the cell empty.
    g.type(QStringLiteral("\b\b"));
    QCOMPARE(g.Cells(0, 0), QString());
    // OnKeyPress clearing the key stops it
    g.OnKeyPress = [](QObject *, QChar &k) {
        if (k == u'q')
            k = QChar();
    };
    g.type(QStringLiteral("q7"));
    QCOMPARE(g.Cells(0, 0), QStringLiteral("7"));
    // moving empties the buffer: the next key starts over
    g.key(Qt::Key_Right);
    g.key(Qt::Key_Left);
    g.type(QStringLiteral("9"));
    QCOMPARE(g.Cells(0, 0), QStringLiteral("9"));
    // characters of any script are typed as Latin letters are
    g.KeyPress(QChar(0x4E2D));
    QCOMPARE(g.Cells(0, 0), QStringLiteral("9\u4E2D"));
    // a read-only grid takes no typing
    g.SetReadOnly(true);
    g.key(Qt::Key_Down);
    g.type(QStringLiteral("5"));
    QCOMPARE(g.Cells(0, 1), QString());
}

void TestGridCore::enterFill_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QRect>("range");
    QTest::addColumn<QString>("expectCol1");
    QTest::addColumn<QString>("expectRow1");

    // A one-cell selection on the current cell (1,1) means "no range".
    const QRect none = area(1, 1, 1, 1);
    // A trailing '*' with AutoFillDown copies the text, without the marker, from the current row
    // to the last row: rows 1..5 of column 1.
    QTest::newRow("down, single cell") << true << "ABC*" << none << ",ABC,ABC,ABC,ABC,ABC" << ",ABC,";
    // With a selected range, the fill stops at the range bottom, row 3, leaving rows 4 and 5
    // empty.
    QTest::newRow("down, range stops at bottom") << true << "ABC*" << area(1, 1, 2, 3) << ",ABC,ABC,ABC,," << ",ABC,";
    // A trailing '>' with AutoFillRight fills row 1 from the current column to the last column,
    // columns 1 and 2.
    QTest::newRow("right, single cell") << false << "Z>" << none << ",Z,,,," << ",Z,Z";
    // The range ends at column 1, so only the current cell gets Z.
    QTest::newRow("right, range stops at edge") << false << "Z>" << area(0, 1, 1, 2) << ",Z,,,," << ",Z,";
    // Without a marker, Enter stores the text and moves down a row.
    QTest::newRow("no marker moves down") << true << "ABC" << none << ",ABC,,,," << ",ABC,";
}

void TestGridCore::enterFill()
{
    QFETCH(bool, down);
    QFETCH(QString, typed);
    QFETCH(QRect, range);
    QFETCH(QString, expectCol1);
    QFETCH(QString, expectRow1);
    Grid g(3, 6);
    // Exactly one fill direction is on per row, so '*' and '>' are never both active.
    g.SetAutoFillDown(down);
    g.SetAutoFillRight(!down);
    int changes = 0;
    g.OnCellChange = [&](QObject *, int, int, QString &) { ++changes; };
    g.SetCol(1);
    g.SetRow(1);
    g.SetSelectArea(range);
    g.type(typed);
    // Typing may already have fired OnCellChange; the snapshot isolates whatever Enter itself
    // adds.
    const int typedChanges = changes;
    g.key(Qt::Key_Return);
    QCOMPARE(g.column(1), expectCol1);
    QCOMPARE(g.row(1), expectRow1);
    // fills are program writes: no events
    QCOMPARE(changes, typedChanges);
    // With a fill marker the cursor stays on row 1; plain Enter moves it to row 2.
    if (!typed.endsWith(u'*') && !typed.endsWith(u'>'))
        QCOMPARE(g.Row(), 2);
    else
        QCOMPARE(g.Row(), 1);
    QCOMPARE(g.TypingBuffer(), QString());
}

void TestGridCore::enterStepsThroughRange()
{
    // Column 2 is hidden inside a selection of columns 0..3 and rows 0..1, starting at (0,0).
    Grid g(4, 4);
    g.Columns()->Items(2)->SetVisible(false);
    g.SetSelectArea(area(0, 0, 3, 1));
    QStringList visited;
    // Enter goes down the current column of the range, then to the top of the next visible column,
    // and wraps from (3,1) back to (0,0). The hidden column 2 is skipped: 0,1 1,0 1,1 3,0 3,1 0,0
    // 0,1.
    for (int i = 0; i < 7; ++i) {
        g.key(Qt::Key_Return);
        visited << QStringLiteral("%1,%2").arg(g.Col()).arg(g.Row());
    }
    QCOMPARE(visited.join(u' '), QStringLiteral("0,1 1,0 1,1 3,0 3,1 0,0 0,1"));
    // Walking through the range leaves the selection as it was.
    QCOMPARE(g.SelectArea(), area(0, 0, 3, 1));
    QStringList back;
    // Shift+Enter walks the same order backwards: from (0,1) to (0,0), then wraps to (3,1) and
    // (3,0).
    for (int i = 0; i < 3; ++i) {
        g.key(Qt::Key_Return, Qt::ShiftModifier);
        back << QStringLiteral("%1,%2").arg(g.Col()).arg(g.Row());
    }
    QCOMPARE(back.join(u' '), QStringLiteral("0,0 3,1 3,0"));
    // single cell: Shift+Enter goes up, not below 0
    g.SetSelectArea(area(3, 0, 3, 0));
    g.key(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(g.Row(), 0);
}

void TestGridCore::cellAssignmentRewrites()
{
    // Enter with nothing typed still runs OnCellAssignment on the current cell. Its by-reference
    // rewrite is stored as a user change that fires OnCellChange, and Key_Enter moves down just as
    // Return does.
    Grid g(2, 3);
    g.SetCells(0, 0, "lm358");
    QList<QPoint> seen;
    g.OnCellAssignment = [&](QObject *, int c, int r, QString &s) {
        seen << QPoint(c, r);
        s = s.toUpper();
    };
    bool changed = false;
    g.OnCellChange = [&](QObject *, int, int, QString &) { changed = true; };
    g.key(Qt::Key_Enter);
    QCOMPARE(seen, QList<QPoint>{QPoint(0, 0)});
    QCOMPARE(g.Cells(0, 0), QStringLiteral("LM358"));
    QVERIFY(changed); // stored as a user change
    QCOMPARE(g.Row(), 1);
}

// ------------------------------------------------------------------ paste

void TestGridCore::pasteNearBottom_data()
{
    QTest::addColumn<bool>("autoAdd");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("expectRows");
    QTest::addColumn<QList<int>>("expectInserted");
    QTest::addColumn<QString>("expectCol0");
    // Three lines pasted at row 3 of 5 rows: rows 3 and 4 exist, so one row is added at index 5,
    // giving 6 rows and column 0 reading ",,,1,3,5".
    QTest::newRow("one row added") << true << 3 << 6 << QList<int>{5} << ",,,1,3,5";
    // Starting at row 4 needs rows 5 and 6, so the grid grows to 7.
    QTest::newRow("two rows added") << true << 4 << 7 << QList<int>{5, 6} << ",,,,1,3,5";
    // Without AutoAddRow, lines past the last row are dropped; only "1" lands, at row 4.
    QTest::newRow("no auto add drops") << false << 4 << 5 << QList<int>{} << ",,,,1";
}

void TestGridCore::pasteNearBottom()
{
    QFETCH(bool, autoAdd);
    QFETCH(int, startRow);
    QFETCH(int, expectRows);
    QFETCH(QList<int>, expectInserted);
    QFETCH(QString, expectCol0);
    Grid g(3, 5);
    g.SetAutoAddRow(autoAdd);
    QList<int> inserted;
    g.OnInsertRow = [&](QObject *, int r) { inserted << r; };
    g.SetRow(startRow);
    // The final "\r\n" ends the third line and does not create a fourth, empty line.
    g.PasteText(QStringLiteral("1\t2\r\n3\t4\r\n5\t6\r\n"));
    // Each row the paste adds fires OnInsertRow with its index.
    QCOMPARE(inserted, expectInserted);
    QCOMPARE(g.RowCount(), expectRows);
    // Each line has 2 fields, so column 2 of the start row stays empty.
    QCOMPARE(g.row(startRow), QStringLiteral("1,2,"));
    QCOMPARE(g.column(0), expectCol0);
}

void TestGridCore::pasteBlockOverRange()
{
    Grid g(3, 3);
    // A one-line, two-field text over a 3x3 selection is tiled: fields repeat across columns
    // a,b,a, and the line repeats on every row.
    g.SetSelectArea(area(0, 0, 2, 2));
    g.PasteText(QStringLiteral("a\tb"));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(g.row(r), QStringLiteral("a,b,a"));
    // two lines repeat downwards
    Grid h(2, 4);
    // Two one-field lines over 2x4 cells repeat down as 1,2,1,2, and the single field repeats
    // across both columns.
    h.SetSelectArea(area(0, 0, 1, 3));
    h.PasteText(QStringLiteral("1\n2\n"));
    QCOMPARE(h.column(0), QStringLiteral("1,2,1,2"));
    QCOMPARE(h.column(1), QStringLiteral("1,2,1,2")); // fields start again after the last
}

void TestGridCore::pasteKeepsLastField_data()
{
    QTest::addColumn<int>("hiddenCol");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectRow0");
    QTest::newRow("full width at column 0") << -1 << 0 << "a\tb\tc" << "a,b,c";
    // Hidden column 1 takes no field, so a and b land in columns 0 and 2, and c has no column
    // left.
    QTest::newRow("hidden column skipped") << 1 << 0 << "a\tb\tc" << "a,,b";
    // Starting at column 1, a and b fill columns 1 and 2, and c is dropped.
    QTest::newRow("beyond the last column dropped") << -1 << 1 << "a\tb\tc" << ",a,b";
    // A one-field line writes only the start column and leaves the rest blank.
    QTest::newRow("short line") << -1 << 0 << "a" << "a,,";
}

void TestGridCore::pasteKeepsLastField()
{
    QFETCH(int, hiddenCol);
    QFETCH(int, startCol);
    QFETCH(QString, text);
    QFETCH(QString, expectRow0);
    Grid g(3, 2);
    if (hiddenCol >= 0)
        g.Columns()->Items(hiddenCol)->SetVisible(false);
    g.SetCol(startCol);
    g.LocalClipboard = text;
    // Ctrl+V pastes LocalClipboard at the current cell: column startCol, row 0.
    g.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g.row(0), expectRow0);
}

void TestGridCore::pasteSpreadsheetQuotedCells()
{
    Grid g(3, 2);
    g.SetAutoAddRow(true);
    // A quoted field may hold tabs, line breaks and doubled quotes, which read as one quote. The
    // text still forms just two lines, so AutoAddRow adds no row.
    g.PasteText(QStringLiteral("\"x\ty\"\tz\r\n\"line1\nline2\"\t\"say \"\"hi\"\"\"\r\n"));
    QCOMPARE(g.RowCount(), 2);
    QCOMPARE(g.Cells(0, 0), QStringLiteral("x\ty"));
    QCOMPARE(g.Cells(1, 0), QStringLiteral("z"));
    QCOMPARE(g.Cells(0, 1), QStringLiteral("line1\nline2"));
    QCOMPARE(g.Cells(1, 1), QStringLiteral("say \"hi\""));
    // copying quotes only what must be quoted, and reads back the same
    g.SetSelectArea(area(0, 0, 1, 1));
    // The selection covers columns 0..1 of both rows. Fields holding a tab or a line break are
    // quoted, while 'say "hi"' does not start with a quote and is written bare.
    const QString copied = g.CopyText();
    QCOMPARE(copied, QStringLiteral("\"x\ty\"\tz\r\n\"line1\nline2\"\tsay \"hi\"\r\n"));
    // Pasting the copied text into a 2x2 grid must reproduce the first two columns of g.
    Grid h(2, 2);
    h.PasteText(copied);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(h.row(r), g.row(r).section(u',', 0, 1));
}

void TestGridCore::copyAndCutSkipHiddenColumns()
{
    Grid g(3, 3);
    g.fill({"a,b,c", "d,e,f", "g,h,i"});
    // Column 1 is hidden inside a selection of columns 0..2 and rows 0..1.
    g.Columns()->Items(1)->SetVisible(false);
    g.SetSelectArea(area(0, 0, 2, 1));
    // Ctrl+C writes the visible cells only: tab between fields, and "\r\n" after every line
    // including the last.
    g.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(g.LocalClipboard, QStringLiteral("a\tc\r\nd\tf\r\n"));
    // Ctrl+X copies the same text, then clears only the visible selected cells, so b and e in the
    // hidden column survive.
    g.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(g.LocalClipboard, QStringLiteral("a\tc\r\nd\tf\r\n"));
    QCOMPARE(g.row(0), QStringLiteral(",b,"));
    QCOMPARE(g.row(1), QStringLiteral(",e,"));
    QCOMPARE(g.row(2), QStringLiteral("g,h,i"));
    // Delete clears the visible cells of the selection only
    g.SetSelectArea(area(0, 2, 2, 2));
    g.key(Qt::Key_Delete);
    QCOMPARE(g.row(2), QStringLiteral(",h,"));
}

void TestGridCore::clipboardText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows"); // rows by "|", fields by ","
    QTest::newRow("plain") << "a\tb\r\nc\td\r\n" << "a,b|c,d";
    QTest::newRow("unix breaks, no final break") << "a\tb\nc" << "a,b|c";
    // A lone "\r" also ends a line.
    QTest::newRow("old mac breaks") << "a\rb\r" << "a|b";
    // An empty line between two others becomes a row with one empty field.
    QTest::newRow("empty middle line") << "a\n\nb\n" << "a||b";
    // A tab at the end of a line yields a trailing empty field.
    QTest::newRow("trailing tab") << "a\t\n" << "a,";
    QTest::newRow("quoted tab") << "\"a\tb\"\tc" << "a\tb,c";
    // Inside quotes, a "\r\n" is kept as field text instead of ending the line.
    QTest::newRow("quoted break") << "\"a\r\nb\"\n" << "a\r\nb";
    QTest::newRow("doubled quotes") << "\"5\"\" pipe\"" << "5\" pipe";
    // A quote that does not open the field is literal text.
    QTest::newRow("quote inside plain text") << "\"A\" grade\tx" << "\"A\" grade,x";
    // A quote never closed is kept literally, and the tab after it still splits the fields.
    QTest::newRow("unclosed quote is literal") << "\"abc\tx" << "\"abc,x";
}

void TestGridCore::clipboardText()
{
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QStringList got;
    // Parse returns one QStringList of fields per line.
    for (const QStringList &r : GridText::Parse(text))
        got << r.join(u',');
    QCOMPARE(got.join(u'|'), rows);
    // what Join writes, Parse reads back
    const QList<QStringList> parsed = GridText::Parse(text);
    // Round trip: whatever Join writes for a parsed table, Parse reads back as the same table.
    QCOMPARE(GridText::Parse(GridText::Join(parsed)), parsed);
}

// ------------------------------------------------------------------ fills

void TestGridCore::fillDragRepeatsBlock_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QRect>("source");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QStringList>("expected"); // columns, rows joined by ","
    // Source rows 0-1 of column 0 hold 1 and 2. The target runs to row 4, giving 1,2,1,2,1, and
    // column 1 is outside the target and keeps a,b.
    QTest::newRow("1x2 block down over 5 rows")
        << QStringList{"1,a", "2,b"} << area(0, 0, 0, 1) << area(0, 0, 0, 4)
        << QStringList{"1,2,1,2,1", "a,b,,,", ",,,,"};
    // The 2x2 block is tiled over columns 0..2 and rows 0..3, so column 2 repeats column 0 and row
    // 4 stays empty.
    QTest::newRow("2x2 block right and down")
        << QStringList{"1,a", "2,b"} << area(0, 0, 1, 1) << area(0, 0, 2, 3)
        << QStringList{"1,2,1,2,", "a,b,a,b,", "1,2,1,2,"};
    // The source (8,9) sits at rows 3-4, and the target reaches above it. The fill runs upward
    // from the source, so row 2 gets 9, row 1 gets 8 and row 0 gets 9.
    QTest::newRow("source at the bottom fills upwards")
        << QStringList{",", ",", ",", "8", "9"} << area(0, 3, 0, 4) << area(0, 0, 0, 4)
        << QStringList{"9,8,9,8,9", ",,,,", ",,,,"};
    // A one-column source on the right repeats leftward, giving columns 0 and 1 the same x,y.
    QTest::newRow("source on the right fills leftwards")
        << QStringList{",,x", ",,y"} << area(2, 0, 2, 1) << area(0, 0, 2, 1)
        << QStringList{"x,y,,,", "x,y,,,", "x,y,,,"};
}

void TestGridCore::fillDragRepeatsBlock()
{
    QFETCH(QStringList, initial);
    QFETCH(QRect, source);
    QFETCH(QRect, target);
    QFETCH(QStringList, expected);
    Grid g(3, 5);
    g.fill(initial);
    g.FillFromSource(source, target);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(g.column(c), expected[c]);
}

void TestGridCore::fillDragWithMouse()
{
    Grid g(3, 6);
    g.fill({"1", "2"});
    g.SetSelectArea(area(0, 0, 0, 1));
    // The fill handle's rectangle is normally computed during painting; calling UpdateFillHandle
    // here gives the test a point to press.
    const QRect handle = g.UpdateFillHandle(); // done by painting
    QVERIFY(handle.width() > 0);
    const QPoint hp = handle.center();
    // The handle's centre hits as gtSmallBox, and hovering there sets the cross cursor.
    QCOMPARE(g.GetHitTestInfo(hp.x(), hp.y()), gtSmallBox);
    g.UpdateCursor(hp.x(), hp.y());
    QCOMPARE(g.CurrentCursor(), int(CR_CROSS));
    // Pressing the handle records the current selection as FillSource.
    g.MouseDown(Qt::LeftButton, Qt::NoModifier, hp.x(), hp.y());
    QCOMPARE(g.FillSource(), area(0, 0, 0, 1));
    const QPoint to = g.mid(0, 4);
    // Dragging to row 4 stretches the selection to the target.
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    QCOMPARE(g.SelectArea(), area(0, 0, 0, 4));
    // Releasing repeats the source down to row 4, leaves row 5 empty, and resets FillSource to
    // "none".
    g.MouseUp(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    QCOMPARE(g.column(0), QStringLiteral("1,2,1,2,1,"));
    QCOMPARE(g.FillSource(), area(-1, -1, -1, -1));
    // read-only: the drag only ends
    g.SetReadOnly(true);
    g.SetSelectArea(area(0, 0, 0, 0));
    const QPoint hp2 = g.UpdateFillHandle().center();
    g.UpdateCursor(hp2.x(), hp2.y());
    g.MouseDown(Qt::LeftButton, Qt::NoModifier, hp2.x(), hp2.y());
    const QPoint to2 = g.mid(0, 5);
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, to2.x(), to2.y());
    g.MouseUp(Qt::LeftButton, Qt::NoModifier, to2.x(), to2.y());
    QCOMPARE(g.Cells(0, 5), QString());
    QCOMPARE(g.FillSource(), area(-1, -1, -1, -1));
}

// ------------------------------------------------------------------ events

void TestGridCore::vetoAndRewrite_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typing") << "typing";
    QTest::newRow("paste") << "paste";
    QTest::newRow("delete") << "delete";
    QTest::newRow("cut") << "cut";
    QTest::newRow("fill drag") << "fill";
    QTest::newRow("editor") << "editor";
}

void TestGridCore::vetoAndRewrite()
{
    QFETCH(QString, how);
    // Performs one user edit aimed at cell (0,1) by the route named in the data row, starting with
    // (0,1) as the current cell.
    auto act = [&](Grid &g, const QString &value) {
        g.SetCol(0);
        g.SetRow(1);
        if (how == "typing") {
            g.type(value);
        } else if (how == "paste") {
            g.PasteText(value);
        } else if (how == "delete") {
            g.key(Qt::Key_Delete);
        } else if (how == "cut") {
            g.CutToClipboard();
        } else if (how == "fill") {
            // The SetCells on row 0 only prepares the source. The fill into row 1 is the edit
            // under test, and these checks show it passes through OnCellChanging and OnCellChange.
            g.SetCells(0, 0, value);
            g.FillFromSource(area(0, 0, 0, 0), area(0, 0, 0, 1));
        } else if (how == "editor") {
            // The press lands on the current cell (0,1), which opens the editor. EditorTextChanged
            // then feeds the text in as a user change.
            g.UpdateCursor(g.mid(0, 1).x(), g.mid(0, 1).y());
            g.MouseDown(Qt::LeftButton, Qt::NoModifier, g.mid(0, 1).x(), g.mid(0, 1).y());
            g.MouseUp(Qt::LeftButton, Qt::NoModifier, g.mid(0, 1).x(), g.mid(0, 1).y());
            QVERIFY(g.EditorOpen());
            g.EditorTextChanged(value);
        }
    };
    // Delete and cut hand an empty string to OnCellChange, so its rewrite yields "-" instead of an
    // uppercased value.
    const bool clears = how == "delete" || how == "cut";
    {
        Grid g(2, 3);
        g.SetCells(0, 1, "old");
        QList<QPoint> asked;
        // Every route must ask OnCellChanging about (0,1), and can = false keeps "old".
        g.OnCellChanging = [&](QObject *, int c, int r, bool &can) {
            asked << QPoint(c, r);
            can = false;
        };
        act(g, QStringLiteral("new"));
        QCOMPARE(g.Cells(0, 1), QStringLiteral("old"));
        QVERIFY(asked.contains(QPoint(0, 1)));
    }
    {
        Grid g(2, 3);
        g.SetCells(0, 1, "old");
        // OnCellChange gets the new text by reference, and its rewrite is what gets stored.
        g.OnCellChange = [&](QObject *, int, int, QString &s) { s = s.isEmpty() ? QStringLiteral("-") : s.toUpper(); };
        act(g, QStringLiteral("abc"));
        QCOMPARE(g.Cells(0, 1), clears ? QStringLiteral("-") : QStringLiteral("ABC"));
    }
}

void TestGridCore::readOnlyColumnDropsUserChanges()
{
    Grid g(2, 2);
    // Column 0 is read-only: typing there is dropped, and paste skips its field without shifting
    // the next, so b still lands in column 1.
    g.Columns()->Items(0)->SetReadOnly(true);
    g.type(QStringLiteral("x"));
    QCOMPARE(g.Cells(0, 0), QString());
    g.PasteText(QStringLiteral("a\tb"));
    QCOMPARE(g.row(0), QStringLiteral(",b"));
    // Program writes through SetCells ignore the column's read-only flag.
    g.SetCells(0, 0, "program");
    QCOMPARE(g.Cells(0, 0), QStringLiteral("program"));
    // no editor on a read-only column
    const QPoint p = g.mid(0, 0);
    g.UpdateCursor(p.x(), p.y());
    g.MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
    QVERIFY(!g.EditorOpen());
}

// ------------------------------------------------------------------ rows

void TestGridCore::upDownRowRules_data()
{
    QTest::addColumn<bool>("autoAdd");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectRows");
    QTest::addColumn<int>("expectRow");
    QTest::addColumn<QList<int>>("expectDeleted");

    // Down on the last row with AutoAddRow adds one row (3 to 4) and moves onto it.
    QTest::newRow("down at last adds") << true << false << 3 << 2 << "" << int(Qt::Key_Down) << 4 << 3 << QList<int>{};
    QTest::newRow("down at last, no auto add") << false << false << 3 << 2 << "" << int(Qt::Key_Down) << 3 << 2
                                               << QList<int>{};
    // A read-only grid never grows, even with AutoAddRow.
    QTest::newRow("down at last, read-only") << true << true << 3 << 2 << "" << int(Qt::Key_Down) << 3 << 2
                                             << QList<int>{};
    QTest::newRow("down inside") << true << false << 3 << 0 << "" << int(Qt::Key_Down) << 3 << 1 << QList<int>{};
    // Up from an empty last row with AutoAddRow removes that row and fires OnDeleteRow(2).
    QTest::newRow("up from empty last removes") << true << false << 3 << 2 << "" << int(Qt::Key_Up) << 2 << 1
                                                << QList<int>{2};
    // Text in any cell of the last row, column 2 here, keeps the row.
    QTest::newRow("up from filled last keeps") << true << false << 3 << 2 << "x" << int(Qt::Key_Up) << 3 << 1
                                               << QList<int>{};
    // With one row, Up neither moves nor deletes.
    QTest::newRow("up never removes first row") << true << false << 1 << 0 << "" << int(Qt::Key_Up) << 1 << 0
                                                << QList<int>{};
    QTest::newRow("up, no auto add") << false << false << 3 << 2 << "" << int(Qt::Key_Up) << 3 << 1 << QList<int>{};
    QTest::newRow("up, read-only") << true << true << 3 << 2 << "" << int(Qt::Key_Up) << 3 << 1 << QList<int>{};
    QTest::newRow("up inside") << true << false << 3 << 1 << "" << int(Qt::Key_Up) << 3 << 0 << QList<int>{};
}

void TestGridCore::upDownRowRules()
{
    QFETCH(bool, autoAdd);
    QFETCH(bool, readOnly);
    QFETCH(int, rows);
    QFETCH(int, startRow);
    QFETCH(QString, lastText);
    QFETCH(int, key);
    QFETCH(int, expectRows);
    QFETCH(int, expectRow);
    QFETCH(QList<int>, expectDeleted);
    Grid g(3, rows);
    g.SetAutoAddRow(autoAdd);
    g.SetReadOnly(readOnly);
    // lastText goes into column 2 only; an empty string leaves the last row blank.
    g.SetCells(2, rows - 1, lastText);
    QList<int> deleted, inserted;
    g.OnDeleteRow = [&](QObject *, int r) { deleted << r; };
    g.OnInsertRow = [&](QObject *, int r) { inserted << r; };
    g.SetRow(startRow);
    g.key(key);
    QCOMPARE(g.RowCount(), expectRows);
    QCOMPARE(g.Row(), expectRow);
    QCOMPARE(deleted, expectDeleted);
    QVERIFY(inserted.isEmpty()); // growing by Down fires no OnInsertRow
}

void TestGridCore::insertDeleteRows()
{
    Grid g(2, 4);
    g.fill({"a,1", "b,2", "c,3", "d,4"});
    // The object at (0,2) is checked alongside the text to show both shift together.
    g.SetObjects(0, 2, 7);
    QList<int> ins, del;
    g.OnInsertRow = [&](QObject *, int r) { ins << r; };
    g.OnDeleteRow = [&](QObject *, int r) { del << r; };
    // InsertRow(1) pushes texts and objects down one row, so the object moves to row 3.
    g.InsertRow(1);
    QCOMPARE(g.column(0), QStringLiteral("a,,b,c,d"));
    QCOMPARE(g.Objects(0, 3), TCellObject(7));
    g.InsertRow(5); // outside: ignored
    g.InsertRow(-1);
    // DeleteRow(0) pulls everything up, and the object returns to row 2.
    g.DeleteRow(0);
    QCOMPARE(g.column(0), QStringLiteral(",b,c,d"));
    QCOMPARE(g.Objects(0, 2), TCellObject(7));
    QCOMPARE(g.Columns()->Items(0)->Strings().Count(), 5); // last entry blanked, not removed
    QCOMPARE(g.Columns()->Items(0)->Strings().Strings(4), QString());
    g.DeleteRow(9);
    // The grid has 4 rows at this point: 4, plus the insert, minus the delete. AddRow appends row
    // 4, returns its index and fires OnInsertRow, which gives ins {1,4}.
    const int added = g.AddRow();
    QCOMPARE(added, 4);
    QCOMPARE(g.Cells(0, 4), QString());
    QCOMPARE(ins, (QList<int>{1, 4}));
    QCOMPARE(del, QList<int>{0});
    // deleting the last row while on it moves the current row up
    g.SetRow(4);
    g.DeleteRow(4);
    QCOMPARE(g.Row(), 3);
    // Insert key inserts at the current row
    g.SetRow(1);
    // The Insert key inserts a blank row at the current row, pushing b down to row 2.
    g.key(Qt::Key_Insert);
    QCOMPARE(g.Cells(0, 1), QString());
    QCOMPARE(g.Cells(0, 2), QStringLiteral("b"));
}

void TestGridCore::ctrlDeleteKeepsLastRow()
{
    Grid g(1, 2);
    g.fill({"a", "b"});
    QList<int> del;
    g.OnDeleteRow = [&](QObject *, int r) { del << r; };
    // Ctrl+Delete removes the current row 0, and b moves up.
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(g.RowCount(), 1);
    QCOMPARE(g.Cells(0, 0), QStringLiteral("b"));
    // On the only remaining row, Ctrl+Delete does nothing and fires no OnDeleteRow.
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(g.RowCount(), 1);
    QCOMPARE(del, QList<int>{0});
}

void TestGridCore::navigationSkipsHiddenColumns()
{
    // Only columns 1 and 3 stay visible, so every move below lands on one of them.
    Grid g(5, 10);
    g.Columns()->Items(0)->SetVisible(false);
    g.Columns()->Items(2)->SetVisible(false);
    g.Columns()->Items(4)->SetVisible(false);
    QList<QPoint> changes;
    g.OnColRowChanged = [&](QObject *, int c, int r) { changes << QPoint(c, r); };
    g.key(Qt::Key_Home);
    QCOMPARE(g.Col(), 1);
    g.key(Qt::Key_Right);
    QCOMPARE(g.Col(), 3);
    // Right on the last visible column stays put.
    g.key(Qt::Key_Right);
    QCOMPARE(g.Col(), 3);
    g.key(Qt::Key_Left);
    QCOMPARE(g.Col(), 1);
    // Ctrl+End goes to the last visible column and the last row, and Ctrl+Home to the first of
    // each.
    g.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(QPoint(g.Col(), g.Row()), QPoint(3, 9));
    g.key(Qt::Key_PageUp);
    QCOMPARE(g.Row(), 0);
    g.key(Qt::Key_PageDown);
    QCOMPARE(g.Row(), 9);
    g.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(QPoint(g.Col(), g.Row()), QPoint(1, 0));
    QCOMPARE(changes.size(), 8);
    QCOMPARE(changes.last(), QPoint(1, 0));
    // OnKeyDown clearing the key cancels the grid's own handling
    g.OnKeyDown = [](QObject *, int &k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_Down)
            k = 0;
    };
    QVERIFY(g.key(Qt::Key_Down));
    QCOMPARE(g.Row(), 0);
}

void TestGridCore::shiftArrowsExtendSelection()
{
    Grid g(4, 6);
    g.SetCol(1);
    g.SetRow(1);
    // Shift+arrows grow the selection from the anchor at the current cell (1,1), while the current
    // cell itself stays.
    g.key(Qt::Key_Right, Qt::ShiftModifier);
    g.key(Qt::Key_Down, Qt::ShiftModifier);
    g.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(g.SelectArea(), area(1, 1, 2, 3));
    QCOMPARE(QPoint(g.Col(), g.Row()), QPoint(1, 1));
    // Moving back past the anchor flips the rectangle. Left twice from the right edge 2 reaches
    // column 0, and Up three times from row 3 reaches row 0, giving (0,0)-(1,1).
    g.key(Qt::Key_Left, Qt::ShiftModifier);
    g.key(Qt::Key_Left, Qt::ShiftModifier);
    g.key(Qt::Key_Up, Qt::ShiftModifier);
    g.key(Qt::Key_Up, Qt::ShiftModifier);
    g.key(Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(g.SelectArea(), area(0, 0, 1, 1));
    // A plain arrow moves the current cell and collapses the selection onto it.
    g.key(Qt::Key_Down);
    QCOMPARE(g.SelectArea(), area(1, 2, 1, 2));
}

// ------------------------------------------------------------------ layout

void TestGridCore::fitToWidthAfterHidingColumn()
{
    // Column 3 cannot be resized, so it keeps 80 while the other visible columns share the rest of
    // the available width.
    Grid g(4, 3, QSize(400, 300));
    g.Columns()->Items(3)->SetCanResize(false);
    g.SetFitToWidth(true);
    // The available width is the area width less the fixed part on the left: 400 - FixedWidth().
    const int avail = 400 - g.FixedWidth();
    auto sum = [&] {
        int s = 0;
        for (int c = 0; c < g.ColCount(); ++c)
            if (g.Columns()->Items(c)->Visible())
                s += g.Columns()->Items(c)->Width();
        return s;
    };
    QCOMPARE(sum(), avail);
    QCOMPARE(g.Columns()->Items(3)->Width(), 80);
    const int before0 = g.Columns()->Items(0)->Width();
    // After hiding column 1, the resizable columns 0 and 2 absorb its share. Rounding keeps them
    // at most 1 pixel apart.
    g.Columns()->Items(1)->SetVisible(false);
    QCOMPARE(sum(), avail);
    QCOMPARE(g.BodyWidth(), avail);
    QVERIFY(g.Columns()->Items(0)->Width() > before0);
    QCOMPARE(g.Columns()->Items(3)->Width(), 80);
    QVERIFY(std::abs(g.Columns()->Items(0)->Width() - g.Columns()->Items(2)->Width()) <= 1);
    QVERIFY(!g.HorzScrollBarShown());
    // showing it again: the others make room, the shown column keeps its width
    const int w1 = g.Columns()->Items(1)->Width();
    g.Columns()->Items(1)->SetVisible(true);
    QCOMPARE(sum(), avail);
    QCOMPARE(g.Columns()->Items(1)->Width(), w1);
    // a wider area spreads again
    g.SetAreaSize(QSize(600, 300));
    QCOMPARE(sum(), 600 - g.FixedWidth());
}

void TestGridCore::autoColWidth()
{
    Grid g(2, 3);
    // Sixty W's in row 2 make column 0 wider than 200 once AutoColWidth is on; the empty column 1
    // keeps the default 80.
    g.SetCells(0, 2, QString(60, u'W'));
    g.SetAutoColWidth(true);
    QVERIFY(g.Columns()->Items(0)->Width() > 200);
    QCOMPARE(g.Columns()->Items(1)->Width(), 80);
    // no border sizing with automatic widths
    const int x = g.FixedWidth() + g.ColX(1) - g.HorzOffset();
    QVERIFY(g.GetHitTestInfo(x, 30) != gtColSizing);
}

void TestGridCore::mergeCellsMarkCoveredCells()
{
    Grid g(4, 4);
    g.fill({"a,b,c,d", "e,f,g,h"});
    // The corners are given in any order and normalised to (1,0)-(2,1), centred horizontally.
    // Covered cells then read as empty text, and their objects hold MergedCellMark.
    TMergeCell *m = g.MergeCells(2, 1, 1, 0, QStringLiteral("合并"));
    QCOMPARE(m->Rc, area(1, 0, 2, 1));
    QCOMPARE(m->HorzAlign, haCenter);
    QCOMPARE(g.Cells(1, 0), QString());
    QCOMPARE(g.Cells(2, 1), QString());
    QCOMPARE(g.Objects(1, 1), MergedCellMark);
    QCOMPARE(g.Cells(0, 0), QStringLiteral("a"));
    // a merge reaching outside the grid is laid out without faults
    g.MergeCells(3, 3, 9, 9, QStringLiteral("x"));
    QCOMPARE(g.Objects(3, 3), MergedCellMark);
    g.SetObjects(0, 3, 5);
    // ClearMergeCells resets the merge marks to 0 but leaves other objects, such as the 5 at
    // (0,3).
    g.ClearMergeCells();
    QCOMPARE(g.MergeCount(), 0);
    QCOMPARE(g.Objects(1, 1), TCellObject(0));
    QCOMPARE(g.Objects(0, 3), TCellObject(5)); // the window's own objects stay
}

void TestGridCore::layoutScrollBarsAndFooter()
{
    Grid g(3, 100, QSize(300, 200));
    // Scroll bar sizes are 15 each. The 100 rows are 1800 pixels tall, more than 200, so the
    // vertical bar appears. The client width becomes 285, which still fits 3x80 + 20 = 260.
    g.SetAreaSize(QSize(300, 200), 15, 15);
    QVERIFY(g.VertScrollBarShown());
    QVERIFY(!g.HorzScrollBarShown()); // 240 + 20 fits in 285
    QCOMPARE(g.ClientWidth(), 285);
    QCOMPARE(g.BodyHeight(), 1800);
    // The vertical limit is a whole number of rows, and at least body plus one header row minus
    // the area height.
    QCOMPARE(g.MaxVertOffset() % 18, 0);
    QVERIFY(g.MaxVertOffset() >= 1800 + 18 - 200);
    // Column 0 at 200 gives 360 + 20 = 380 > 285, so the horizontal bar appears and the client
    // height drops to 185. The limit is then 380 - 285 = 95.
    g.Columns()->Items(0)->SetWidth(200);
    QVERIFY(g.HorzScrollBarShown());
    QCOMPARE(g.ClientHeight(), 185);
    QCOMPARE(g.MaxHorzOffset(), 360 + 20 - 285);
    // With many rows the footer sits on the last whole row line: (185/18 - 1)*18 - 1 = 9*18 - 1 =
    // 161, just below the cell box.
    g.SetShowFooter(true);
    QCOMPARE(g.FooterTop(), (185 / 18 - 1) * 18 - 1);
    QCOMPARE(g.CellBox().bottom() + 1, g.FooterTop());
    // few rows: the footer follows the last row
    g.SetRowCount(3);
    QVERIFY(!g.VertScrollBarShown());
    QCOMPARE(g.FooterTop(), (1 + 3) * 18 - 1);
    QCOMPARE(g.VertOffset(), 0);
    // offsets: vertical ones are whole rows
    g.SetRowCount(100);
    // SetVertOffset rounds down to whole rows: 40 becomes 36.
    g.SetVertOffset(40);
    QCOMPARE(g.VertOffset(), 36);
    // A negative wheel delta scrolls down by its size unrounded: 36 + 10 = 46.
    g.WheelScroll(-10);
    QCOMPARE(g.VertOffset(), 46); // the wheel does not round
    // Offsets are clamped to MaxVertOffset.
    g.SetVertOffset(999999);
    QCOMPARE(g.VertOffset(), g.MaxVertOffset());
    // no visible column: nothing to lay out
    for (int c = 0; c < 3; ++c)
        g.Columns()->Items(c)->SetVisible(false);
    QCOMPARE(g.BodyWidth(), 0);
    QVERIFY(!g.VertScrollBarShown());
}

void TestGridCore::ensureVisibleScrolls()
{
    Grid g(10, 100, QSize(400, 200));
    g.SetAreaSize(QSize(400, 200), 15, 15);
    // client height 185: rows visible below the one header row: (185-18)/18 = 9
    g.EnsureVisible(0, 50);
    // k is the offset, in rows, at which a target row becomes the last visible one. With client
    // height 185: (185-18)/18 = 9, so k = 8, and row 50 needs an offset of (50-8)*18 = 756.
    const int k = (g.ClientHeight() - g.FixedHeight()) / 18 - 2 + 1;
    QCOMPARE(g.VertOffset(), (50 - k) * 18);
    // A row above the view scrolls to the top: row 3 gives 54.
    g.EnsureVisible(0, 3);
    QCOMPARE(g.VertOffset(), 3 * 18);
    // Column 9 lies beyond the 400-pixel area and is scrolled horizontally until its right edge
    // fits the client width.
    g.EnsureVisible(9, 3);
    const QRect rc = g.CellRect(9, 3);
    QVERIFY(rc.left() + rc.width() <= g.ClientWidth() + 1);
    g.EnsureVisible(0, 3);
    QCOMPARE(g.HorzOffset(), 0);
    // keys scroll the current cell into view
    g.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g.VertOffset(), std::min(g.MaxVertOffset(), (99 - k) * 18));
    // An index of -1 must be accepted without fault.
    g.EnsureVisible(-1, -1);
}

void TestGridCore::hitTest_data()
{
    QTest::addColumn<QPoint>("pt");
    QTest::addColumn<int>("expect");
    QTest::addColumn<int>("cursor");
    // gutter 20, header 18, columns 80 wide: borders at x = 100, 180, 260
    QTest::newRow("corner") << QPoint(5, 5) << int(gtLeftTop) << int(CR_LEFTTOP);
    QTest::newRow("gutter") << QPoint(5, 40) << int(gtLeft) << int(CR_RIGHT);
    QTest::newRow("header") << QPoint(50, 5) << int(gtTop) << int(CR_DOWN);
    QTest::newRow("cell") << QPoint(50, 40) << int(gtCell) << int(CR_PLUS);
    // x = 100 is exactly column 0's right border (20 + 80).
    QTest::newRow("border in header") << QPoint(100, 5) << int(gtColSizing) << int(crGridHSplit);
    // One pixel right of border 180 still counts as sizing.
    QTest::newRow("border in a cell row") << QPoint(181, 60) << int(gtColSizing) << int(crGridHSplit);
    // Past the last column (x > 260) nothing is hit.
    QTest::newRow("right of the columns") << QPoint(300, 40) << int(gtNone) << int(crGridDefault);
    // The rows end at y = 18 + 5*18 = 108, so y = 150 lies below them.
    QTest::newRow("below the rows") << QPoint(50, 150) << int(gtNone) << int(crGridDefault);
    QTest::newRow("gutter below the rows") << QPoint(5, 150) << int(gtNone) << int(crGridDefault);
}

void TestGridCore::hitTest()
{
    QFETCH(QPoint, pt);
    QFETCH(int, expect);
    QFETCH(int, cursor);
    Grid g(3, 5);
    // Column 2 cannot be resized, which is what the check on border 260 below relies on.
    g.Columns()->Items(2)->SetCanResize(false);
    QCOMPARE(int(g.GetHitTestInfo(pt.x(), pt.y())), expect);
    g.UpdateCursor(pt.x(), pt.y());
    QCOMPARE(g.CurrentCursor(), cursor);
    // the last column cannot be resized: its border is no sizing place
    QVERIFY(g.GetHitTestInfo(260, 40) != gtColSizing);
    // A disabled grid shows the default cursor everywhere.
    g.SetEnabled(false);
    g.UpdateCursor(pt.x(), pt.y());
    QCOMPARE(g.CurrentCursor(), int(crGridDefault));
}

void TestGridCore::headerAndGutterClicksSelect()
{
    Grid g(3, 5);
    QList<int> headerClicks, gutterClicks;
    g.OnHeaderClick = [&](QObject *, int c, Qt::MouseButton, Qt::KeyboardModifiers) { headerClicks << c; };
    g.OnGutterClick = [&](QObject *, int r, Qt::MouseButton, Qt::KeyboardModifiers) { gutterClicks << r; };
    auto press = [&](QPoint p) {
        g.UpdateCursor(p.x(), p.y());
        g.MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
    };
    auto release = [&](QPoint p) { g.MouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y()); };
    // Pressing column 1's header makes (1,0) current and selects the whole column over all 5 rows.
    // Dragging to x = 220 extends the selection into column 2.
    press(QPoint(140, 5)); // header of column 1
    QCOMPARE(g.SelectArea(), area(1, 0, 1, 4));
    QCOMPARE(QPoint(g.Col(), g.Row()), QPoint(1, 0));
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 220, 5);
    QCOMPARE(g.SelectArea(), area(1, 0, 2, 4));
    release(QPoint(220, 5));
    // OnHeaderClick has fired once, with column 1, by the time the button is released.
    QCOMPARE(headerClicks, QList<int>{1});
    QCOMPARE(g.UpdateFillHandle().top(), g.CellRect(1, 0).top() + 2); // handle at the top right

    // Pressing the gutter selects the whole row across all columns, and dragging down extends it
    // by rows.
    press(QPoint(5, g.mid(0, 2).y())); // gutter of row 2
    QCOMPARE(g.SelectArea(), area(0, 2, 2, 2));
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 5, g.mid(0, 3).y());
    QCOMPARE(g.SelectArea(), area(0, 2, 2, 3));
    release(QPoint(5, g.mid(0, 3).y()));
    QCOMPARE(gutterClicks, QList<int>{2});

    // The corner selects every cell.
    press(QPoint(5, 5)); // corner
    QCOMPARE(g.SelectArea(), area(0, 0, 2, 4));
    release(QPoint(5, 5));

    // a drag over cells selects the rectangle; a click on the current cell opens the editor
    press(g.mid(0, 1));
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, g.mid(2, 3).x(), g.mid(2, 3).y());
    QCOMPARE(g.SelectArea(), area(0, 1, 2, 3));
    release(g.mid(2, 3));
    QVERIFY(!g.EditorOpen());
    press(g.mid(0, 1));
    QVERIFY(g.EditorOpen());
    QCOMPARE(QPoint(g.EditorCol(), g.EditorRow()), QPoint(0, 1));
    release(g.mid(0, 1));
    g.key(Qt::Key_Down);
    QVERIFY(!g.EditorOpen());
}

void TestGridCore::columnResizeByDrag()
{
    Grid g(3, 5);
    // Hovering the border at x = 100 picks column 0 for sizing and sets the split cursor.
    g.UpdateCursor(100, 30); // right border of column 0
    QCOMPARE(g.CurrentCursor(), int(crGridHSplit));
    QCOMPARE(g.SizingCol(), 0);
    g.MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 30);
    // Dragging 50 pixels right gives 80 + 50 = 130.
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 150, 30);
    QCOMPARE(g.Columns()->Items(0)->Width(), 130);
    // Dragging left of the column's start would go negative, so the width stops at 5.
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 10, 30);
    QCOMPARE(g.Columns()->Items(0)->Width(), 5);
    g.MouseUp(Qt::LeftButton, Qt::NoModifier, 10, 30);
    QCOMPARE(g.ColX(1), 5);
}

void TestGridCore::columnResizeWithFitToWidth()
{
    Grid g(3, 5, QSize(260, 200)); // avail 240: 80 each
    g.SetFitToWidth(true);
    QCOMPARE(g.Columns()->Items(0)->Width(), 80);
    g.UpdateCursor(100, 30);
    g.MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 30);
    // Under FitToWidth, widening column 0 by 30 takes it from column 1 (80 to 50) and leaves
    // column 2 at 80.
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 130, 30);
    QCOMPARE(g.Columns()->Items(0)->Width(), 110);
    QCOMPARE(g.Columns()->Items(1)->Width(), 50);
    QCOMPARE(g.Columns()->Items(2)->Width(), 80);
    // A drag of +150 would push column 1 below 5, so column 1 stops at 5 and column 0 only gains
    // 75 (155). The total stays 155 + 5 + 80 = 240.
    g.MouseMove(Qt::LeftButton, Qt::NoModifier, 250, 30);
    QCOMPARE(g.Columns()->Items(0)->Width(), 155);
    QCOMPARE(g.Columns()->Items(1)->Width(), 5);
    g.MouseUp(Qt::LeftButton, Qt::NoModifier, 250, 30);
    QCOMPARE(g.BodyWidth(), 240);
}

void TestGridCore::rowCountKeepsStoredTexts()
{
    Grid g(1, 5);
    g.SetCells(0, 4, "tail");
    QList<QPoint> changes;
    g.OnColRowChanged = [&](QObject *, int c, int r) { changes << QPoint(c, r); };
    // Shrinking to 2 rows while on row 4 clamps the current row to 1, and the selection follows.
    g.SetRow(4);
    g.SetRowCount(2);
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.SelectArea(), area(0, 1, 0, 1));
    // Growing back reveals "tail" again: texts beyond the row count are kept, not discarded.
    g.SetRowCount(5);
    QCOMPARE(g.Cells(0, 4), QStringLiteral("tail"));
    QCOMPARE(changes.size(), 3);
    // Clear empties every text but keeps the row count.
    g.Clear();
    QCOMPARE(g.Cells(0, 4), QString());
    QCOMPARE(g.RowCount(), 5);
}

void TestGridCore::handlersMayReshapeTheGrid()
{
    // A window's handlers may add, delete or fill rows in the middle of a bulk
    // edit; the edit goes on with what is left and never raises.
    Grid g(3, 4);
    g.SetAutoAddRow(true);
    // During the paste, new rows are filled by OnInsertRow, and a "cut" value truncates RowCount
    // to its own row. Only the first line and a lower bound on rows are checked.
    g.OnInsertRow = [&](QObject *, int r) { g.SetCells(2, r, QStringLiteral("new")); };
    g.OnCellChange = [&](QObject *, int, int r, QString &s) {
        if (s == QStringLiteral("cut"))
            g.SetRowCount(r);
    };
    g.SetRow(2);
    g.PasteText(QStringLiteral("a\tb\nc\tcut\ne\tf\ng\th\n"));
    QCOMPARE(g.Cells(0, 2), QStringLiteral("a"));
    QVERIFY(g.RowCount() >= 3);
    g.SetRowCount(6);
    g.SetSelectArea(area(0, 0, 1, 5));
    // Each change of the Delete over a 2x6 selection shrinks the grid to one column mid-loop.
    g.OnCellChange = [&](QObject *, int, int, QString &) { g.SetColCount(1); };
    g.key(Qt::Key_Delete);
    g.SetColCount(3);
    g.SetCells(0, 0, "1");
    // The first fill write shrinks the grid to one row, and the fill must stop without raising.
    g.OnCellChange = [&](QObject *, int, int, QString &) { g.SetRowCount(1); };
    g.FillFromSource(area(0, 0, 0, 0), area(0, 0, 2, 5));
    QCOMPARE(g.RowCount(), 1);
    // The assignment handler empties the grid before Enter stores the value, so no current row
    // remains.
    g.OnCellAssignment = [&](QObject *, int, int, QString &s) {
        g.SetRowCount(0);
        s = QStringLiteral("x");
    };
    g.key(Qt::Key_Return);
    QCOMPARE(g.Row(), -1);
}

// Expands to a main that creates the application object and runs each private slot, once per data
// row where a _data slot exists.
QTEST_MAIN(TestGridCore)
#include "tst_gridcore.moc"
