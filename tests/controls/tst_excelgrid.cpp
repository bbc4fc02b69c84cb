// The entry grid as a window: keys, typing, the in-place editor, the clipboard,
// mouse drags of the fill handle and of column borders, cursors, painting and the
// companion grid.
#include "controls/excelgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds a rectangle from inclusive corner cells (left, top, right, bottom), so area(0, 0, 1, 1)
// covers columns 0–1 and rows 0–1. QRect(QPoint, QPoint) keeps right and bottom inclusive, which
// is the form the tests compare SelectArea, FillSource and header cell ranges against; area(-1,
// -1, -1, -1) is what FillSource reads when no drag is running.
QRect area(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// A shown grid of the given size with focus; painted once so that the fill
// handle is where the mouse can find it.
struct ShownGrid {
    // The window is the grid's parent, so Qt deletes the grid along with it when the ShownGrid
    // goes out of scope; no test deletes grid itself.
    QWidget window;
    TExcelGrid *grid;
    explicit ShownGrid(int cols = 4, int rows = 8, QSize size = QSize(420, 260))
    {
        grid = new TExcelGrid(&window);
        // The grid fills the window from its origin, so the window size passed in is also the
        // grid's outer size that the hit-test points in the tests are chosen against.
        grid->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        window.show();
        window.activateWindow();
        grid->setFocus();
        // Waiting for exposure before the first paint means FillHandleRect and CellRect are
        // computed on a viewport that has its real size.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        paint();
    }
    void paint()
    {
        // repaint() paints at once rather than queuing; processEvents then runs whatever the paint
        // or earlier setup posted, so later measurements see a settled widget.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    QWidget *vp() const { return grid->viewport(); }
    // CellRect is in viewport coordinates (chineseAndInputMethodTyping maps it through
    // viewport()->mapTo to reach grid coordinates), so the centre it returns is a valid mouse
    // position for events sent to vp().
    QPoint mid(int c, int r) const { return grid->CellRect(c, r).center(); }
    // Joins every row of column c with commas, so empty cells show as empty fields: a six-row
    // column filled from row 1 down reads ",ABC,ABC,ABC,ABC,ABC".
    QString column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r)
            out << grid->Cells(c, r);
        return out.join(u',');
    }
};

// The image is flooded with magenta before PaintTo, so any pixel the grid leaves untouched keeps
// that colour; paintsSelectionAndHeader scans for it to prove the whole viewport was painted.
QImage render(TExcelGrid *g)
{
    QImage img(g->viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    g->PaintTo(p, img.rect());
    return img;
}

} // namespace

// QTest runs the private slots in declaration order, each on a ShownGrid of its own, so no grid
// state carries from one test to the next; only the clipboard is shared.
class TestExcelGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typingIntoCells();
    void controlCharactersNeverEnterCells();
    void chineseAndInputMethodTyping();
    void enterWithStarFillsDown();
    void clipboardRoundTrip();
    void pasteIsOneRepaint();
    void fillHandleDrag();
    void columnResizeByDraggingBorder();
    void inPlaceEditor();
    void editorFilterAndReadOnly();
    void cursorsFollowHitTest_data();
    void cursorsFollowHitTest();
    void cursorImagesDiffer();
    void paintsSelectionAndHeader();
    void paintsOnlyVisibleRows();
    void scrollBarsAndWheel();
    void clientSizeMatchesViewport();
    void eventsCarryTheGrid();
    void companionGrid();
    void chineseFontIsMapped();
    void figuresOfMoneyAndPrices_data();
    void figuresOfMoneyAndPrices();
    void moneyAndPriceColumnsShowTheirDecimals();
};

void TestExcelGrid::initTestCase()
{
    // Emptying the clipboard first means no text from outside the run can reach a paste before a
    // test sets its own.
    QApplication::clipboard()->clear();
}

void TestExcelGrid::typingIntoCells()
{
    ShownGrid s;
    TExcelGrid *g = s.grid;
    g->SetCells(0, 0, "old");
    // Typing on a current cell without the editor replaces its content, as a spreadsheet does, so
    // "old" becomes "ab1"; a non-empty CaretRect shows the grid is in typing mode.
    QTest::keyClicks(g, "ab1");
    QCOMPARE(g->Cells(0, 0), QStringLiteral("ab1"));
    QVERIFY(!g->CaretRect().isEmpty());
    QTest::keyClick(g, Qt::Key_Backspace);
    QCOMPARE(g->Cells(0, 0), QStringLiteral("ab"));
    // Moving to another cell ends typing mode, so CaretRect is empty again; coming back with Left
    // and typing "z" therefore replaces "ab" instead of appending to it.
    QTest::keyClick(g, Qt::Key_Right);
    QCOMPARE(g->Col(), 1);
    QVERIFY(g->CaretRect().isEmpty());
    QTest::keyClicks(g, "x");
    QTest::keyClick(g, Qt::Key_Left);
    QTest::keyClicks(g, "z");
    QCOMPARE(g->Cells(0, 0), QStringLiteral("z"));
    QCOMPARE(g->Cells(1, 0), QStringLiteral("x"));
    // Delete clears the selection, but not while typing
    QTest::keyClick(g, Qt::Key_Delete);
    // The cell was still being typed into, so Delete did not clear it and "z" remains.
    QCOMPARE(g->Cells(0, 0), QStringLiteral("z"));
    // Shift+Right widens the selection to columns 0–1 and leaves typing mode, so the following
    // Delete empties both cells.
    QTest::keyClick(g, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(g->Cells(0, 0), QString());
    QCOMPARE(g->Cells(1, 0), QString());
    // OnKeyDown may stop a key
    g->OnKeyDown = [](QObject *, int &k, Qt::KeyboardModifiers) {
        // The key arrives by reference; setting it to 0 cancels it, which is why Row() stays 0
        // after Down.
        if (k == Qt::Key_Down)
            k = 0;
    };
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(g->Row(), 0);
}

// X11 sends Delete with the text "\x7f" and some keys with other control
// characters: Delete and Backspace edit as a spreadsheet does, and no control
// character typed by a key reaches a cell or the in-place editor.
void TestExcelGrid::controlCharactersNeverEnterCells()
{
    ShownGrid s;
    TExcelGrid *g = s.grid;
    // Sends the press and release directly with an explicit text, because QTest::keyClick derives
    // the text from the key itself; this lets the test hand the grid the same key/text pairs an
    // X11 server produces.
    auto press = [](QWidget *w, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &up);
    };
    g->SetCells(0, 0, "name");
    // In grid mode (not typing) Delete with "\x7f" empties the whole cell, and Backspace with "\b"
    // does the same, instead of either text landing in the cell.
    press(g, Qt::Key_Delete, QStringLiteral("\x7f"));
    QCOMPARE(g->Cells(0, 0), QString());
    g->SetCells(0, 0, "name");
    press(g, Qt::Key_Backspace, QStringLiteral("\b"));
    QCOMPARE(g->Cells(0, 0), QString());
    // Each text is a control character, U+0085 among them; sent with Key_unknown, none may change
    // the current cell, which is reset to "keep" and column 1 on every pass.
    for (const QString &text : {QStringLiteral("\x01"), QStringLiteral("\x1b"), QStringLiteral("\x7f"),
                                QString(QChar(0x85))}) {
        g->SetCells(1, 0, "keep");
        g->SetCol(1);
        press(g, Qt::Key_unknown, text);
        QCOMPARE(g->Cells(1, 0), QStringLiteral("keep"));
    }
    // In the in-place editor Delete removes the character after the caret.
    g->SetCells(1, 0, "ab");
    QTest::mouseMove(s.vp(), s.mid(1, 0));
    // The first click makes (1, 0) current and the second opens the in-place editor, the same
    // two-step sequence inPlaceEditor checks.
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 0));
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 0));
    QVERIFY(g->EditorOpen());
    QWidget *editor = g->Editor();
    QTest::keyClick(editor, Qt::Key_Home);
    // After Home the caret sits before "a", so Delete removes "a" and the "\x02" key inserts
    // nothing; Return then stores "b".
    press(editor, Qt::Key_Delete, QStringLiteral("\x7f"));
    press(editor, Qt::Key_unknown, QStringLiteral("\x02"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(g->Cells(1, 0), QStringLiteral("b"));

    // Ctrl+V in edit mode: one value goes into the cell, a block over the cells.
    auto edit = [&](int c, int r) {
        QTest::mouseMove(s.vp(), s.mid(c, r));
        QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(c, r));
        QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(c, r));
        QVERIFY(g->EditorOpen());
        QTest::keyClick(g->Editor(), Qt::Key_End);
    };
    // A single value holding a control character: pasted into the empty cell (0, 1), the "\x01" is
    // dropped and the cell stores "QR".
    QApplication::clipboard()->setText(QStringLiteral("Q\x01R"));
    edit(0, 1);
    QTest::keyClick(g->Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(g->Editor(), Qt::Key_Return);
    QCOMPARE(g->Cells(0, 1), QStringLiteral("QR"));
    // Two tab-separated lines form a block; pasting it in the editor closes the editor and spreads
    // the four values from the edited cell (0, 1) to the right and down.
    QApplication::clipboard()->setText(QStringLiteral("a1\tb1\na2\tb2\n"));
    edit(0, 1);
    QTest::keyClick(g->Editor(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!g->EditorOpen());
    QCOMPARE(g->Cells(0, 1), QStringLiteral("a1"));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("b1"));
    QCOMPARE(g->Cells(0, 2), QStringLiteral("a2"));
    QCOMPARE(g->Cells(1, 2), QStringLiteral("b2"));
    // Cleared so the block above cannot be pasted by a later test.
    QApplication::clipboard()->clear();
}

// Chinese reaches a cell without its editor: as a key's text, as an input
// method's committed text, and while composing it shows in the cell.
void TestExcelGrid::chineseAndInputMethodTyping()
{
    ShownGrid s;
    TExcelGrid *g = s.grid;
    // The grid widget itself takes input method events, so composition works without opening the
    // editor.
    QVERIFY(g->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(g->inputMethodQuery(Qt::ImEnabled).toBool());
    auto press = [g](const QString &text) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(g, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(g, &up);
    };
    // Each key's text is appended while typing, so the three presses build one value in (0, 0).
    press(QStringLiteral("中"));
    press(QStringLiteral("é"));
    press(QStringLiteral("\U00020BB7"));          // outside the basic plane: two halves in one key
    QCOMPARE(g->Cells(0, 0), QStringLiteral("中é\U00020BB7"));
    // Backspace removes the whole character outside the basic plane, both of its UTF-16 halves,
    // leaving "中é".
    QTest::keyClick(g, Qt::Key_Backspace);
    QCOMPARE(g->Cells(0, 0), QStringLiteral("中é"));

    // The input method composes "zhong" in cell (1, 0), then commits "中文".
    g->SetCol(1);
    g->SetCells(1, 0, "IC");
    // A preedit of "zhong" with no attributes; the grid keeps it in PreeditText and draws it, but
    // the cell value is untouched until a commit.
    QInputMethodEvent compose(QStringLiteral("zhong"), {});
    QApplication::sendEvent(g, &compose);
    QVERIFY(compose.isAccepted());
    QCOMPARE(g->PreeditText(), QStringLiteral("zhong"));
    QCOMPARE(g->Cells(1, 0), QStringLiteral("IC"));           // composing stores nothing
    // Captured while composing so the cell's pixels can be compared with the image after the
    // commit.
    const QImage composing = render(g);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(g, &commit);
    QCOMPARE(g->PreeditText(), QString());
    QCOMPARE(g->Cells(1, 0), QStringLiteral("中文"));          // typing replaces the cell, as letters do
    const QImage committed = render(g);
    const QRect cell = g->CellRect(1, 0);
    QVERIFY(composing.copy(cell) != committed.copy(cell));     // the composition was drawn in the cell
    // ImCursorRectangle is in the grid's own coordinates, so the viewport-relative cell rectangle
    // is mapped through viewport()->mapTo before the test checks that the input method's cursor
    // lies on the cell.
    const QRect cursor = g->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(cursor.intersects(QRect(g->viewport()->mapTo(g, cell.topLeft()), cell.size())));
    // A numeric column's filter still applies to what the input method commits.
    g->OnFilterChar = [](QObject *, int col, int, QChar ch, bool &allowed) {
        // Only column 2 is filtered; the commit "12个3" is checked one character at a time, so 个 is
        // dropped and "123" is stored.
        allowed = col != 2 || ch.isDigit();
    };
    g->SetCol(2);
    QInputMethodEvent mixed;
    mixed.setCommitString(QStringLiteral("12个3"));
    QApplication::sendEvent(g, &mixed);
    QCOMPARE(g->Cells(2, 0), QStringLiteral("123"));
    // A read-only grid takes nothing from the input method.
    g->SetReadOnly(true);
    g->SetCol(3);
    // With ImEnabled false the platform input method has nothing to attach to, and a commit sent
    // anyway leaves the cell empty.
    QVERIFY(!g->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent refused;
    refused.setCommitString(QStringLiteral("字"));
    QApplication::sendEvent(g, &refused);
    QCOMPARE(g->Cells(3, 0), QString());
}

void TestExcelGrid::enterWithStarFillsDown()
{
    ShownGrid s(3, 6);
    TExcelGrid *g = s.grid;
    // With AutoFillDown, text ending in "*" and confirmed with Return is copied, without the star,
    // from the current row down to the last row.
    g->SetAutoFillDown(true);
    g->SetRow(1);
    // Typed at row 1 of six, so rows 1–5 receive "ABC" and row 0 stays empty.
    QTest::keyClicks(g, "ABC*");
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(s.column(0), QStringLiteral(",ABC,ABC,ABC,ABC,ABC"));
    // with a range selected the fill stops at its bottom
    g->SetCol(1);
    g->SetRow(0);
    // Two Shift+Down make the selection rows 0–2 of column 1, so "Q*" fills only those three rows;
    // Key_Enter from the keypad acts as Return.
    QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClicks(g, "Q*");
    QTest::keyClick(g, Qt::Key_Enter);
    QCOMPARE(s.column(1), QStringLiteral("Q,Q,Q,,,"));
    // plain Enter moves down
    g->SetCol(2);
    g->SetRow(0);
    // Without a trailing star, Return just stores the text and moves the current row from 0 to 1.
    QTest::keyClicks(g, "v");
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->Row(), 1);
}

void TestExcelGrid::clipboardRoundTrip()
{
    ShownGrid s(4, 6);
    TExcelGrid *g = s.grid;
    g->SetCells(0, 0, "LM358");
    g->SetCells(1, 0, "中文");
    g->SetCells(0, 1, "a\tb");
    g->SetCells(1, 1, "");
    g->SetSelectArea(area(0, 0, 1, 1));
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    // Copy puts a tab between cells and CRLF after every row, the last one included; the value
    // holding a tab is quoted, and the empty cell (1, 1) leaves an empty field after the row's
    // tab.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("LM358\t中文\r\n\"a\tb\"\t\r\n"));
    g->SetCol(2);
    g->SetRow(3);
    // Paste anchors the block at the current cell (2, 3), and the quoted field comes back as one
    // cell that keeps its tab.
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->Cells(2, 3), QStringLiteral("LM358"));
    QCOMPARE(g->Cells(3, 3), QStringLiteral("中文"));
    QCOMPARE(g->Cells(2, 4), QStringLiteral("a\tb"));
    // cut empties the copied cells
    g->SetSelectArea(area(2, 3, 3, 3));
    // Cut copies the selected row (2..3, 3) and then empties those cells.
    QTest::keyClick(g, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("LM358\t中文\r\n"));
    QCOMPARE(g->Cells(2, 3), QString());
    // a read-only grid copies but does not paste
    g->SetReadOnly(true);
    g->SetCol(0);
    g->SetRow(5);
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->Cells(0, 5), QString());
    // an empty clipboard changes nothing
    g->SetReadOnly(false);
    QApplication::clipboard()->clear();
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->Cells(0, 5), QString());
}

void TestExcelGrid::pasteIsOneRepaint()
{
    // One row at the start with AutoAddRow on, so pasting 300 lines must add 299 rows, each
    // reported through OnInsertRow.
    ShownGrid s(10, 1);
    TExcelGrid *g = s.grid;
    g->SetAutoAddRow(true);
    int inserted = 0;
    g->OnInsertRow = [&](QObject *, int) { ++inserted; };
    QStringList lines;
    for (int r = 0; r < 300; ++r) {
        QStringList f;
        for (int c = 0; c < 10; ++c)
            f << QStringLiteral("r%1c%2").arg(r).arg(c);
        lines << f.join(u'\t');
    }
    // Lines are joined with CRLF and carry no trailing line break, giving exactly 300 rows of 10
    // cells.
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
    // Painting before taking the counts keeps paints left over from setup out of the difference.
    s.paint();
    const int paintsBefore = g->PaintCount();
    const int requestsBefore = g->InvalidateCount();
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    // However many cells the paste writes, it asks for one invalidation and, once events are
    // processed, causes one paint.
    QCOMPARE(g->InvalidateCount() - requestsBefore, 1);
    QCoreApplication::processEvents();
    QCOMPARE(g->PaintCount() - paintsBefore, 1);
    QCOMPARE(g->RowCount(), 300);
    QCOMPARE(inserted, 299);
    QCOMPARE(g->Cells(9, 299), QStringLiteral("r299c9"));
    // 300 rows cannot fit in the 260-pixel grid, so the vertical scroll bar appears.
    QVERIFY(g->VertScrollBarShown());
}

void TestExcelGrid::fillHandleDrag()
{
    ShownGrid s(3, 8);
    TExcelGrid *g = s.grid;
    g->SetCells(0, 0, "1");
    g->SetCells(0, 1, "2");
    g->SetSelectArea(area(0, 0, 0, 1));
    s.paint();
    // Valid only after a paint; ShownGrid::paint runs here again because the selection changed
    // after construction.
    const QPoint handle = g->FillHandleRect().center();
    QTest::mouseMove(s.vp(), handle);
    QCOMPARE(g->CurrentCursor(), int(CR_CROSS));
    // Pressing on the handle records the current selection, rows 0–1 of column 0, as the fill
    // source.
    QTest::mousePress(s.vp(), Qt::LeftButton, Qt::NoModifier, handle);
    QCOMPARE(g->FillSource(), area(0, 0, 0, 1));
    QTest::mouseMove(s.vp(), s.mid(0, 3));
    // Dragging past row 3 to row 4 stretches the selection to rows 0–4 while the source stays
    // recorded.
    QTest::mouseMove(s.vp(), s.mid(0, 4));
    QCOMPARE(g->SelectArea(), area(0, 0, 0, 4));
    s.paint(); // the dotted source frame is drawn while dragging
    QTest::mouseRelease(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(0, 4));
    // Release repeats the source pattern "1","2" down the new rows: row 2 gets "1", row 3 "2", row
    // 4 "1"; rows 5–7 stay empty.
    QCOMPARE(s.column(0), QStringLiteral("1,2,1,2,1,,,"));
    // After release the source is reset and the pointer, now over a cell, shows the ordinary
    // CR_PLUS cursor.
    QCOMPARE(g->FillSource(), area(-1, -1, -1, -1));
    QCOMPARE(g->CurrentCursor(), int(CR_PLUS));
}

void TestExcelGrid::columnResizeByDraggingBorder()
{
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    for (int c = 0; c < 3; ++c)
        g->Columns()->Items(c)->SetTitle(QString::number(c));
    QCOMPARE(g->HeaderCellsCount(), 3);
    // FixedWidth is added to ColX(1) to reach viewport coordinates, and 1 is taken off to land on
    // the last pixel of column 0; with a 30-pixel gutter and column 1 starting at 64, the border
    // is x = 93.
    const int border = g->FixedWidth() + g->ColX(1) - 1;
    QTest::mouseMove(s.vp(), QPoint(border, 8));
    QCOMPARE(g->CurrentCursor(), int(crGridHSplit));
    QCOMPARE(s.vp()->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(s.vp(), Qt::LeftButton, Qt::NoModifier, QPoint(border, 8));
    QTest::mouseMove(s.vp(), QPoint(border + 40, 8));
    QTest::mouseRelease(s.vp(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 40, 8));
    // The new width is the release point minus the gutter, ColX(1) − 1 + 40; with the numbers
    // above that is 64 − 1 + 40 = 103.
    QCOMPARE(g->Columns()->Items(0)->Width(), border + 40 - g->FixedWidth());
    // Column 1 starts exactly where column 0 ends, so column 0 starts at 0 and no spacing lies
    // between columns.
    QCOMPARE(g->ColX(1), g->Columns()->Items(0)->Width());
    // the header cells follow the new width
    QCOMPARE(g->HeaderRect(g->HeaderCells(1)).left(), g->FixedWidth() + g->ColX(1) - 1);
}

void TestExcelGrid::inPlaceEditor()
{
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    g->SetCells(1, 1, "abc");
    QList<QString> changes;
    // The handler receives the new text by reference and records each change; it also checks that
    // the sender is the grid, not the editor.
    g->OnCellChange = [&](QObject *sender, int, int, QString &str) {
        QCOMPARE(sender, static_cast<QObject *>(g));
        changes << str;
    };
    QTest::mouseMove(s.vp(), s.mid(1, 1));
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 1));
    QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(1, 1));
    QVERIFY(!g->EditorOpen());
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 1));
    QVERIFY(g->EditorOpen());
    QVERIFY(g->Editor()->isVisible());
    QCOMPARE(g->Editor()->text(), QStringLiteral("abc"));
    QVERIFY(g->CellRect(1, 1).contains(g->Editor()->geometry().center()));
    // QTRY_VERIFY retries because focus reaches the newly shown editor through the event loop, not
    // at once.
    QTRY_VERIFY(g->Editor()->hasFocus());
    QTest::keyClicks(g->Editor(), "d");
    // The cell follows the editor on every keystroke, so "abcd" is stored before Return is
    // pressed.
    QCOMPARE(g->Cells(1, 1), QStringLiteral("abcd"));
    // characters above 255 come in through the editor
    g->Editor()->insert(QStringLiteral("中"));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("abcd中"));
    QTest::keyClick(g->Editor(), Qt::Key_Return);
    QVERIFY(!g->EditorOpen());
    QVERIFY(!g->Editor()->isVisible());
    QVERIFY(g->hasFocus());
    QCOMPARE(g->Row(), 1); // the key went no further
    // Exactly two changes: "abcd" from the key and "abcd中" from insert(); closing with Return adds
    // none.
    QCOMPARE(changes, (QList<QString>{"abcd", "abcd中"}));
    // Escape closes without undoing; Down closes too
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 1));
    QVERIFY(g->EditorOpen());
    QTest::keyClick(g->Editor(), Qt::Key_Backspace);
    QTest::keyClick(g->Editor(), Qt::Key_Escape);
    QVERIFY(!g->EditorOpen());
    // Backspace had already written "abcd" to the cell, and Escape keeps that value rather than
    // restoring "abcd中".
    QCOMPARE(g->Cells(1, 1), QStringLiteral("abcd"));
    // scrolling or moving closes it as well
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 1));
    QVERIFY(g->EditorOpen());
    // Moving the current row closes the open editor.
    g->SetRow(2);
    QVERIFY(!g->EditorOpen());
}

void TestExcelGrid::editorFilterAndReadOnly()
{
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    QList<QObject *> senders;
    g->OnFilterChar = [&](QObject *sender, int, int, QChar ch, bool &allowed) {
        senders << sender;
        allowed = ch.isDigit();
    };
    // Typing on the grid asks the filter once per character with the grid as sender; "a" is
    // refused, giving "12".
    QTest::keyClicks(g, "1a2");
    QCOMPARE(g->Cells(0, 0), QStringLiteral("12"));
    QCOMPARE(senders.value(0), static_cast<QObject *>(g));
    QTest::keyClick(g, Qt::Key_Escape);
    // Escape ends typing mode, and since (0, 0) is current one click opens the editor.
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(0, 0));
    QVERIFY(g->EditorOpen());
    senders.clear();
    // Through the editor "x" is refused and "3" accepted, making "123"; the unfiltered Backspace
    // brings it back to "12", and the filter's sender is now the editor.
    QTest::keyClicks(g->Editor(), "x3");
    QTest::keyClick(g->Editor(), Qt::Key_Backspace); // never filtered
    QCOMPARE(g->Cells(0, 0), QStringLiteral("12"));
    QCOMPARE(senders.value(0), static_cast<QObject *>(g->Editor()));
    QTest::keyClick(g->Editor(), Qt::Key_Return);
    // read-only grid and column: no editor
    g->Columns()->Items(0)->SetReadOnly(true);
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(0, 0));
    QVERIFY(!g->EditorOpen());
    g->Columns()->Items(0)->SetReadOnly(false);
    g->SetReadOnly(true);
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(0, 0));
    QVERIFY(!g->EditorOpen());
    // the grid's own Enabled flag stops keys and mouse
    g->SetReadOnly(false);
    // With the grid disabled, the Down key and the click on (2, 2) leave the current cell at (0,
    // 0), and hovering no longer changes the cursor from crGridDefault.
    g->SetEnabled(false);
    QTest::keyClick(g, Qt::Key_Down);
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(2, 2));
    QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(0, 0));
    QTest::mouseMove(s.vp(), s.mid(1, 1));
    QCOMPARE(g->CurrentCursor(), int(crGridDefault));
}

void TestExcelGrid::cursorsFollowHitTest_data()
{
    QTest::addColumn<QPoint>("pt");
    QTest::addColumn<int>("cursor");
    // Points are viewport pixels: (5, 5) is the top-left corner, x 5 lies in the row gutter, y 8
    // in the header row, (60, 30) in a cell, and (400, 200) beyond the three columns and four
    // rows.
    QTest::newRow("corner") << QPoint(5, 5) << int(CR_LEFTTOP);
    QTest::newRow("gutter") << QPoint(5, 30) << int(CR_RIGHT);
    QTest::newRow("header") << QPoint(60, 8) << int(CR_DOWN);
    QTest::newRow("cell") << QPoint(60, 30) << int(CR_PLUS);
    QTest::newRow("outside") << QPoint(400, 200) << int(crGridDefault);
}

void TestExcelGrid::cursorsFollowHitTest()
{
    QFETCH(QPoint, pt);
    QFETCH(int, cursor);
    ShownGrid s(3, 4);
    QTest::mouseMove(s.vp(), pt);
    QCOMPARE(s.grid->CurrentCursor(), cursor);
    // GridCursor turns a cursor id into a QCursor; bitmap cursors all share the BitmapCursor
    // shape, so their pixmaps are compared to tell them apart.
    const QCursor want = GridCursor(cursor);
    const QCursor got = s.vp()->cursor();
    QCOMPARE(got.shape(), want.shape());
    if (want.shape() == Qt::BitmapCursor)
        QCOMPARE(got.pixmap().toImage(), want.pixmap().toImage());
}

void TestExcelGrid::cursorImagesDiffer()
{
    QList<QImage> images;
    // Every one of the five ids must give a bitmap cursor whose image differs from each earlier
    // one, ten pairwise comparisons in all.
    for (int id : {CR_PLUS, CR_CROSS, CR_RIGHT, CR_DOWN, CR_LEFTTOP}) {
        const QCursor c = GridCursor(id);
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        const QImage img = c.pixmap().toImage();
        QVERIFY(!img.isNull());
        for (const QImage &other : std::as_const(images))
            QVERIFY(img != other);
        images << img;
        // the hot spot lies on the drawn shape (or touches it)
        bool onShape = false;
        // Looks at the 3×3 pixels around the hot spot and passes if any of them is not fully
        // transparent.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                onShape = onShape || qAlpha(img.pixel(c.hotSpot() + QPoint(dx, dy))) > 0;
        QVERIFY2(onShape, qPrintable(QString::number(id)));
    }
}

void TestExcelGrid::paintsSelectionAndHeader()
{
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    // Two header lines: titles split at "|", and the shared top part "价格" of columns 0 and 1
    // becomes one joined header cell, Rc = area(0, 0, 1, 0).
    g->SetHeaderLine(2);
    g->Columns()->Items(0)->SetTitle("价格|单价");
    g->Columns()->Items(1)->SetTitle("价格|金额");
    g->SetRow(1);
    g->SetSelectArea(area(0, 1, 1, 2));
    const QImage img = render(g);
    // header colour in the middle of the joined header cell
    const QRect top = g->HeaderRect(g->HeaderCells(0));
    QCOMPARE(g->HeaderCells(0).Rc, area(0, 0, 1, 0));
    QCOMPARE(QColor(img.pixel(top.left() + 3, top.center().y())), g->HeaderColor());
    // a selected cell that is not the current one takes the selection colour
    const QRect sel = g->CellRect(1, 2);
    // Cell (1, 2) lies in the selection rows 1–2 but is not current, so it takes the selection
    // colour.
    QCOMPARE(QColor(img.pixel(sel.left() + 3, sel.top() + 3)), g->SelectionColor());
    // the current cell keeps its own colour (row 1 is an odd row)
    const QRect cur = g->CellRect(0, 1);
    QCOMPARE(QColor(img.pixel(cur.left() + 3, cur.top() + 4)), g->AlternateColor());
    // the frame runs over the selection's border lines, black while focused
    const QRect far = g->CellRect(1, 2);
    // The last pixel column and the last pixel row of (1, 2), the selection's bottom-right cell,
    // carry the black frame.
    QCOMPARE(QColor(img.pixel(far.left() + far.width() - 1, far.top() + 3)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(far.left() + 5, far.top() + far.height() - 1)), QColor(Qt::black));
    // the fill handle at the bottom right
    const QRect h = g->FillHandleRect();
    QCOMPARE(QColor(img.pixel(h.center())), QColor(Qt::black));
    // nothing was left unpainted
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            QVERIFY2(QColor(img.pixel(x, y)) != QColor(Qt::magenta), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TestExcelGrid::paintsOnlyVisibleRows()
{
    ShownGrid s(2, 10000);
    TExcelGrid *g = s.grid;
    QSet<int> drawn;
    g->OnDrawCell = [&](QObject *, QPainter *, int, int r, const QRect &, bool &) { drawn << r; };
    // An offset of 5000 default rows puts row 5000 at the top of the cell area.
    g->SetVertOffset(5000 * g->DefRowHeight());
    render(g);
    // Rows that fit in the cell box plus 2 for partly shown rows; the drawn set may hold at most
    // one more, so painting depends on the viewport's height and not on the 10000 rows.
    const int visible = g->CellBox().height() / g->DefRowHeight() + 2;
    QVERIFY(!drawn.isEmpty());
    QVERIFY(drawn.size() <= visible + 1);
    QVERIFY(drawn.contains(5000));
    QVERIFY(!drawn.contains(0));
    // the handler can take a cell over
    g->OnDrawCell = [&](QObject *, QPainter *p, int c, int r, const QRect &rc, bool &handled) {
        if (c == 0 && r == 5001) {
            p->fillRect(rc, Qt::red);
            handled = true;
        }
    };
    const QImage img = render(g);
    QCOMPARE(QColor(img.pixel(g->CellRect(0, 5001).center())), QColor(Qt::red));
}

void TestExcelGrid::scrollBarsAndWheel()
{
    ShownGrid s(6, 200, QSize(300, 200));
    TExcelGrid *g = s.grid;
    QVERIFY(g->verticalScrollBar()->isVisible());
    QVERIFY(g->horizontalScrollBar()->isVisible());
    // The scroll bar works in the same pixel offsets as the grid, so its maximum equals
    // MaxVertOffset.
    QCOMPARE(g->verticalScrollBar()->maximum(), g->MaxVertOffset());
    // A single step adds one row height; the page step that follows brings the offset to six row
    // heights.
    g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(g->VertOffset(), g->DefRowHeight());
    g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(g->VertOffset(), 6 * g->DefRowHeight());
    // 100 is not a whole-row offset, so both the grid's offset and the bar's value settle on 90.
    g->verticalScrollBar()->setValue(100); // a thumb drag ends on whole rows
    QCOMPARE(g->VertOffset(), 90);
    QCOMPARE(g->verticalScrollBar()->value(), 90);
    // One wheel notch toward the user (angle delta −120) moves the offset from 90 to 210, 120
    // pixels further down.
    QWheelEvent wheel(QPointF(50, 50), s.vp()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.vp(), &wheel);
    QCOMPARE(g->VertOffset(), 210);
    // keys scroll the current cell into view
    QTest::keyClick(g, Qt::Key_PageDown);
    QCOMPARE(g->Row(), 199);
    QCOMPARE(g->VertOffset(), g->MaxVertOffset());
    QTest::keyClick(g, Qt::Key_End);
    QCOMPARE(g->HorzOffset(), g->MaxHorzOffset());
    QCOMPARE(g->horizontalScrollBar()->value(), g->HorzOffset());
}

void TestExcelGrid::clientSizeMatchesViewport()
{
    ShownGrid s(6, 200, QSize(300, 200));
    QCOMPARE(s.grid->ClientWidth(), s.vp()->width());
    QCOMPARE(s.grid->ClientHeight(), s.vp()->height());
    s.grid->SetRowCount(2);
    // The event loop must run after SetRowCount(2) so the vertical bar can hide and the viewport
    // can grow before the sizes are compared again.
    QCoreApplication::processEvents();
    QVERIFY(!s.grid->verticalScrollBar()->isVisible());
    QCOMPARE(s.grid->ClientWidth(), s.vp()->width());
    QCOMPARE(s.grid->ClientHeight(), s.vp()->height());
}

void TestExcelGrid::eventsCarryTheGrid()
{
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    QList<QObject *> senders;
    QList<QPoint> colRow;
    g->OnColRowChanged = [&](QObject *o, int c, int r) {
        senders << o;
        colRow << QPoint(c, r);
    };
    int header = -1, gutter = -1;
    g->OnHeaderClick = [&](QObject *o, int c, Qt::MouseButton b, Qt::KeyboardModifiers) {
        senders << o;
        QCOMPARE(b, Qt::LeftButton);
        header = c;
    };
    g->OnGutterClick = [&](QObject *o, int r, Qt::MouseButton, Qt::KeyboardModifiers) {
        senders << o;
        gutter = r;
    };
    int clicks = 0;
    g->OnClick = [&](QObject *) { ++clicks; };
    // The x of column 2's centre at y 8 is a point in the header row, the same height the cursor
    // table uses.
    const int hx = s.mid(2, 0).x();
    QTest::mouseMove(s.vp(), QPoint(hx, 8));
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, QPoint(hx, 8));
    // The header click selects the whole of column 2, rows 0 to 3.
    QCOMPARE(header, 2);
    QCOMPARE(g->SelectArea(), area(2, 0, 2, 3));
    QTest::mouseMove(s.vp(), QPoint(5, s.mid(0, 3).y()));
    // A gutter click at x 5 selects row 3 across all three columns.
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, QPoint(5, s.mid(0, 3).y()));
    QCOMPARE(gutter, 3);
    QCOMPARE(g->SelectArea(), area(0, 3, 2, 3));
    QCOMPARE(clicks, 2);
    // Each click fires OnClick and moves the current cell once, first to (2, 0) and then to (0,
    // 3), always with the grid as sender.
    QCOMPARE(colRow, (QList<QPoint>{QPoint(2, 0), QPoint(0, 3)}));
    for (QObject *o : std::as_const(senders))
        QCOMPARE(o, static_cast<QObject *>(g));
}

void TestExcelGrid::companionGrid()
{
    QWidget w;
    w.resize(500, 220);
    auto *main = new TExcelGrid(&w);
    main->setGeometry(100, 0, 400, 220);
    auto *side = new TExcelGridSync(&w);
    side->setGeometry(0, 0, 100, 220);
    main->SetColCount(4);
    side->SetColCount(1);
    side->SetRowCount(40);
    // SetGrid links both ways and hands the companion's 40 rows to the primary, whose row count
    // was never set.
    side->SetGrid(main);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(main->SyncGrid(), side);
    QCOMPARE(side->Grid(), main);
    QCOMPARE(main->RowCount(), 40);
    // The companion shows a horizontal bar it never lets the user move, and no vertical bar of its
    // own.
    QVERIFY(side->horizontalScrollBar()->isVisible());
    QVERIFY(!side->horizontalScrollBar()->isEnabled());
    QVERIFY(!side->verticalScrollBar()->isVisible());
    // the primary's scrolling and current row show in the companion
    main->SetVertOffset(5 * main->DefRowHeight());
    QCOMPARE(side->VertOffset(), main->VertOffset());
    QCOMPARE(side->MaxVertOffset(), main->MaxVertOffset());
    main->SetRow(7);
    QCOMPARE(side->Row(), 7);
    // the companion's rows and scrolling go to the primary
    side->SetRow(3);
    QCOMPARE(main->Row(), 3);
    side->AddRow();
    QCOMPARE(main->RowCount(), 41);
    QCOMPARE(side->RowCount(), 41);
    main->SetCells(0, 10, "ten");
    // Inserting a row through the companion inserts into the primary, moving "ten" from row 10 to
    // 11; deleting row 2 moves it back.
    side->InsertRow(2);
    QCOMPARE(main->RowCount(), 42);
    QCOMPARE(main->Cells(0, 11), QStringLiteral("ten"));
    side->DeleteRow(2);
    QCOMPARE(main->RowCount(), 41);
    QCOMPARE(main->Cells(0, 10), QStringLiteral("ten"));
    side->SetVertOffset(2 * side->DefRowHeight());
    QCOMPARE(main->VertOffset(), 2 * main->DefRowHeight());
    // rows the primary adds are mirrored
    main->AddRow();
    QCOMPARE(side->RowCount(), 42);
    // either may go first
    delete side;
    QCOMPARE(main->SyncGrid(), nullptr);
    main->SetRow(1);
    main->SetVertOffset(0);
}

void TestExcelGrid::chineseFontIsMapped()
{
    // The family "宋体" must resolve to an installed CJK font, recognised here by "CJK" or
    // "WenQuanYi" in its name.
    EnsureGridFontSubstitutes();
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    const QFontInfo info(f);
    QVERIFY2(info.family().contains(QStringLiteral("CJK"), Qt::CaseInsensitive)
                 || info.family().contains(QStringLiteral("WenQuanYi"), Qt::CaseInsensitive),
             qPrintable(info.family()));
    const QFontMetrics fm(f);
    QVERIFY(fm.inFont(QChar(0x4EF7))); // 价
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestExcelGrid)
#include "tst_excelgrid.moc"

void TestExcelGrid::figuresOfMoneyAndPrices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Kinds travel as int because the data column is declared as int.
    const int money = int(TValueKind::Money), price = int(TValueKind::Price), plain = int(TValueKind::Plain);
    QTest::newRow("money 0.6") << money << "0.6" << "0.60";
    QTest::newRow("money 12") << money << "12" << "12.00";
    // Money rounds to two decimals, halves away from zero: 14.625 gives 14.63, 0.125 gives 0.13
    // and −0.125 gives −0.13.
    QTest::newRow("money half a cent up") << money << "14.625" << "14.63";
    QTest::newRow("money 0.125 away from zero") << money << "0.125" << "0.13";
    QTest::newRow("money -0.125 away from zero") << money << "-0.125" << "-0.13";
    // −0.001 rounds to zero and shows "0.00" with no minus sign.
    QTest::newRow("money below a cent") << money << "-0.001" << "0.00";
    // Blank and text that is not a number come back unchanged.
    QTest::newRow("money blank") << money << "" << "";
    QTest::newRow("money no number") << money << "面议" << "面议";
    // Price shows at least two decimals and at most four: 12 becomes 12.00, 14.625 stays, 1.23456
    // becomes 1.2346.
    QTest::newRow("price 12") << price << "12" << "12.00";
    QTest::newRow("price 8.5") << price << "8.5" << "8.50";
    QTest::newRow("price 14.625") << price << "14.625" << "14.625";
    QTest::newRow("price four decimals") << price << "1.23456" << "1.2346";
    QTest::newRow("price 0.00005 away from zero") << price << "0.00005" << "0.0001";
    QTest::newRow("plain as typed") << plain << "8.5" << "8.5";
}

void TestExcelGrid::figuresOfMoneyAndPrices()
{
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(AmountText::shown(TValueKind(kind), stored), shown);
    // Numeric rows are also checked with a double in a QVariant; blank and "面议" are skipped
    // because they have no numeric form.
    if (!stored.isEmpty() && stored != QStringLiteral("面议"))
        QCOMPARE(AmountText::shown(TValueKind(kind), QVariant(stored.toDouble())), shown);
}

void TestExcelGrid::moneyAndPriceColumnsShowTheirDecimals()
{
    // A money column shows 12 as 12.00 and right-aligned, exactly as a plain
    // right-aligned column holding "12.00" would; the cell keeps "12".
    ShownGrid s(3, 4);
    TExcelGrid *g = s.grid;
    g->Columns()->Items(1)->SetKind(TValueKind::Money);
    g->Columns()->Items(2)->SetKind(TValueKind::Price);
    // Making a column Money also right-aligns it.
    QCOMPARE(g->Columns()->Items(1)->HorzAlign(), haRight);
    g->SetCells(1, 2, QStringLiteral("12"));
    g->SetCells(2, 2, QStringLiteral("14.625"));
    g->Columns()->Items(1)->SetFooter(QStringLiteral("8.5"));
    g->SetShowFooter(true);
    // Both grids put the current cell at (0, 0), so the cells and footer that are compared carry
    // no selection or focus frame.
    g->SetCol(0);
    g->SetRow(0);
    QCOMPARE(g->Cells(1, 2), QStringLiteral("12"));
    QCOMPARE(g->Columns()->Items(1)->ShownText(2), QStringLiteral("12.00"));
    QCOMPARE(g->Columns()->Items(2)->ShownText(2), QStringLiteral("14.625"));
    QCOMPARE(g->Columns()->Items(1)->ShownFooter(), QStringLiteral("8.50"));

    ShownGrid plain(3, 4);
    plain.grid->Columns()->Items(1)->SetHorzAlign(haRight);
    plain.grid->Columns()->Items(2)->SetHorzAlign(haRight);
    plain.grid->SetCells(1, 2, QStringLiteral("12.00"));
    plain.grid->SetCells(2, 2, QStringLiteral("14.625"));
    plain.grid->Columns()->Items(1)->SetFooter(QStringLiteral("8.50"));
    plain.grid->SetShowFooter(true);
    plain.grid->SetCol(0);
    plain.grid->SetRow(0);
    // Pixels of cell (1, 2) and of the footer strip must match a plain right-aligned grid holding
    // the already formatted text.
    const QImage shown = render(g), wanted = render(plain.grid);
    QCOMPARE(shown.copy(g->CellRect(1, 2)), wanted.copy(plain.grid->CellRect(1, 2)));
    // The footer strip spans the viewport width from FooterTop, one default row high.
    const QRect footer(0, g->FooterTop(), g->viewport()->width(), g->DefRowHeight());
    QCOMPARE(shown.copy(footer), wanted.copy(footer));

    // The editor holds what was typed, and typing over the cell keeps it.
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 2));
    QTest::mouseClick(s.vp(), Qt::LeftButton, Qt::NoModifier, s.mid(1, 2));
    QVERIFY(g->EditorOpen());
    // The editor shows the stored "12", not the formatted "12.00".
    QCOMPARE(g->Editor()->text(), QStringLiteral("12"));
    QTest::keyClick(g->Editor(), Qt::Key_Escape);
    // After Escape, typing on the grid replaces the cell with "7.5" exactly as typed, with no
    // formatting applied to the stored value.
    QTest::keyClicks(g, "7.5");
    QCOMPARE(g->Cells(1, 2), QStringLiteral("7.5"));
}
