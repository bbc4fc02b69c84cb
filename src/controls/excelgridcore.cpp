/*
 * Holds the grid's data and behaviour without any painting. TCellStrings stores one column's cell
 * texts and, only once one is set, a parallel list of cell objects. TColumn owns one such store
 * plus its look and reports each change through TColumns to TExcelGridCore::ColumnsChanged.
 * TExcelGridCore keeps the row count, current cell, selection, scroll offsets and cached geometry,
 * and Layout derives client, fixed and body sizes and scroll ranges from the size given to
 * SetAreaSize. Keyboard, mouse, clipboard and fill code changes cells through UserSetCell so the
 * change handlers run, and reaches the host widget only through the virtual Do* hooks. While
 * m_updating is set, repaints are skipped and header or layout work is only flagged, to be done by
 * EndUpdate or the outermost EndBulk.
 */
#include "controls/excelgridcore.h"

#include "controls/gridtext.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// Smallest width a column is given by fitting or by dragging its border.
constexpr int MinColWidth = 5;

// Integer division that rounds toward negative infinity, where C++ truncates toward zero. For
// example floorDiv(-1, 20) is -1 rather than 0, so a point one pixel above the first row maps to
// row -1 before clamping. b must not be zero.
int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Remainder in the range [0, m) for positive m. posMod(-1, 3) is 2, which lets FillFromSource
// repeat a block backwards when the target lies left of or above the source.
int posMod(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

// Builds an inclusive cell-index rectangle from two corners given in any order. indexRect(5, 2, 3,
// 7) covers columns 3..5 and rows 2..7. Because the QPoint corners are inclusive, a single cell
// has width() and height() of 1.
QRect indexRect(int l, int t, int r, int b)
{
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r), std::max(t, b)));
}

// Marks "no selection" and "no fill source". Code elsewhere detects it by testing left() < 0.
const QRect NoArea = QRect(QPoint(-1, -1), QPoint(-1, -1));

} // namespace

// ======================================================================== TCellStrings

void TCellStrings::SetString(int i, const QString &s)
{
    // PadTo(i + 1) makes index i exist, so a write past the current end grows the list instead of
    // failing.
    PadTo(i + 1);
    m_texts[i] = s;
}

TCellObject TCellStrings::Objects(int i) const
{
    // Out-of-range indices read as object 0. So does any index while no object has ever been
    // stored, because m_objects stays empty until then.
    if (i < 0 || size_t(i) >= m_objects.size())
        return 0;
    return m_objects[size_t(i)];
}

void TCellStrings::SetObject(int i, TCellObject o)
{
    PadTo(i + 1);
    // Objects are allocated lazily. While none exists, storing 0 changes nothing. The first
    // nonzero object creates a zero-filled list the size of the texts, so both lists keep equal
    // length from then on.
    if (m_objects.empty()) {
        if (o == 0)
            return;
        m_objects.assign(size_t(m_texts.size()), 0);
    }
    m_objects[size_t(i)] = o;
}

// Only ever grows. The object list is resized alongside only once it exists, and new slots get 0.
void TCellStrings::PadTo(int count)
{
    if (m_texts.size() >= count)
        return;
    m_texts.resize(count);
    if (!m_objects.empty())
        m_objects.resize(size_t(count), 0);
}

// Padding to i first lets an insert at or past the end work. For example, inserting at 5 into
// three texts pads to five entries and then puts s at index 5. A zero object is inserted at the
// same place to keep the lists aligned.
void TCellStrings::Insert(int i, const QString &s)
{
    PadTo(i);
    m_texts.insert(i, s);
    if (!m_objects.empty())
        m_objects.insert(m_objects.begin() + i, 0);
}

void TCellStrings::Delete(int i)
{
    // An out-of-range index is ignored. Otherwise the text and, if present, the object at i are
    // removed together.
    if (i < 0 || i >= m_texts.size())
        return;
    m_texts.removeAt(i);
    if (!m_objects.empty())
        m_objects.erase(m_objects.begin() + i);
}

void TCellStrings::Clear()
{
    m_texts.clear();
    m_objects.clear();
}

void TCellStrings::ClearObjects()
{
    m_objects.clear();
}

// Resets matching objects to 0 but keeps the list's length. ClearMergeCells uses this to drop
// merge marks.
void TCellStrings::ClearObjectsEqual(TCellObject o)
{
    for (TCellObject &v : m_objects)
        if (v == o)
            v = 0;
}

QStringList TCellStrings::ToStringList() const
{
    return QStringList(m_texts.begin(), m_texts.end());
}

// Replaces all texts and drops every object.
void TCellStrings::SetStringList(const QStringList &list)
{
    m_texts = QList<QString>(list.begin(), list.end());
    m_objects.clear();
}

// ======================================================================== TColumn

TColumn::TColumn(TColumns *owner) : m_owner(owner)
{
    // A new column copies the grid's font, default width and background colour as they are now.
    // Without an owner or grid it keeps its declared defaults.
    if (TExcelGridCore *g = owner ? owner->GetOwner() : nullptr) {
        m_font = g->Font();
        m_width = g->DefColWidth();
        m_color = g->Color();
    }
}

TExcelGridCore *TColumn::Grid() const
{
    return m_owner ? m_owner->GetOwner() : nullptr;
}

int TColumn::Index() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

QString TColumn::DisplayName() const
{
    // Without a title the name is built from the column's position, for example "Column 2". A
    // column with no owner would show -1.
    if (!m_title.isEmpty())
        return m_title;
    return QStringLiteral("Column ") + QString::number(Index());
}

// Copies every setting and the cell texts but not the cell objects, since SetStringList clears
// them. It then reports a full change so the header and layout are rebuilt.
void TColumn::Assign(const TColumn &o)
{
    m_title = o.m_title;
    m_footer = o.m_footer;
    m_width = o.m_width;
    m_font = o.m_font;
    m_fontColor = o.m_fontColor;
    m_color = o.m_color;
    m_horzAlign = o.m_horzAlign;
    m_vertAlign = o.m_vertAlign;
    m_visible = o.m_visible;
    m_tag = o.m_tag;
    m_tag2 = o.m_tag2;
    m_hint = o.m_hint;
    m_canResize = o.m_canResize;
    m_readOnly = o.m_readOnly;
    m_kind = o.m_kind;
    m_strings.SetStringList(o.m_strings.ToStringList());
    Changed(true);
}

// allColumns sends nullptr, which makes the grid rebuild geometry and the header. Otherwise only
// this column's strip is repainted.
void TColumn::Changed(bool allColumns)
{
    if (m_owner)
        m_owner->Update(allColumns ? nullptr : this);
}

// Titles are split into header lines and merged by RebuildHeader, so a new title needs the full
// rebuild.
void TColumn::SetTitle(const QString &v)
{
    if (v == m_title)
        return;
    m_title = v;
    Changed(true);
}

void TColumn::SetFooter(const QString &v)
{
    if (v == m_footer)
        return;
    m_footer = v;
    Changed(false);
}

// Negative widths become 0. A width change shifts every later column, hence the full change.
void TColumn::SetWidth(int v)
{
    v = std::max(0, v);
    if (v == m_width)
        return;
    m_width = v;
    Changed(true);
}

// There is no equality check here or in SetFontColor, so every call repaints the column.
void TColumn::SetFont(const QFont &v)
{
    m_font = v;
    Changed(false);
}

void TColumn::SetFontColor(const QColor &v)
{
    m_fontColor = v;
    Changed(false);
}

void TColumn::SetColor(const QColor &v)
{
    if (v == m_color)
        return;
    m_color = v;
    Changed(false);
}

void TColumn::SetHorzAlign(THorzAlign v)
{
    if (v == m_horzAlign)
        return;
    m_horzAlign = v;
    Changed(false);
}

// Kinds for which AmountText::rightAligned holds force right alignment. Switching to another kind
// later does not restore the previous alignment.
void TColumn::SetKind(TValueKind v)
{
    if (v == m_kind)
        return;
    m_kind = v;
    if (AmountText::rightAligned(v))
        m_horzAlign = haRight;
    Changed(false);
}

// The stored text is left as typed. Only the shown form depends on the column's kind, and the same
// applies to the footer below.
QString TColumn::ShownText(int row) const
{
    return AmountText::shown(m_kind, m_strings.Strings(row));
}

QString TColumn::ShownFooter() const
{
    return AmountText::shown(m_kind, m_footer);
}

void TColumn::SetVertAlign(TVertAlign v)
{
    if (v == m_vertAlign)
        return;
    m_vertAlign = v;
    Changed(false);
}

// Recording this column in m_forcedCol keeps the next FitColumns pass from shrinking it. Layout
// resets m_forcedCol to -1 afterwards.
void TColumn::SetVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    if (TExcelGridCore *g = Grid())
        g->m_forcedCol = Index();
    Changed(true);
}

void TColumn::SetStrings(const QStringList &list)
{
    m_strings.SetStringList(list);
    Changed(false);
}

// ======================================================================== TColumns

TColumns::TColumns(TExcelGridCore *grid) : m_grid(grid) {}

// The collection owns its columns and deletes them with itself.
TColumns::~TColumns()
{
    qDeleteAll(m_items);
}

TColumn *TColumns::Add()
{
    auto *c = new TColumn(this);
    m_items.append(c);
    Update(nullptr);
    return c;
}

// An index outside 0..Count() appends the new column at the end.
TColumn *TColumns::Insert(int index)
{
    auto *c = new TColumn(this);
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    m_items.insert(index, c);
    Update(nullptr);
    return c;
}

void TColumns::Delete(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    delete m_items.takeAt(index);
    Update(nullptr);
}

void TColumns::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    Update(nullptr);
}

void TColumns::Update(TColumn *item)
{
    // m_grid is cleared by the grid's destructor before the collection is deleted, so updates
    // during teardown reach no grid.
    if (m_grid)
        m_grid->ColumnsChanged(item);
}

// ======================================================================== TExcelGridCore

TExcelGridCore::TExcelGridCore()
    : m_columns(new TColumns(this))
{
    m_color = QColor(Qt::white);
    m_alternateColor = QColor(0xA6, 0xCA, 0xF0);  // sky blue
    m_gridColor = QColor(0x00, 0x80, 0x00);       // green
    m_headerColor = QColor(0xC0, 0xDC, 0xC0);     // money green
    m_headerLightColor = QColor(Qt::white);
    m_headerDarkColor = QColor(0x00, 0x80, 0x80); // teal
    m_selectionColor = QColor(0xFF, 0xFF, 0xCA);  // pale yellow
    // The selection and fill source start empty. A fill-handle rectangle with left -1 tells
    // GetHitTestInfo that there is no handle.
    m_selectArea = NoArea;
    m_fillHandleRect = QRect(-1, -1, 0, 0);
    m_fillSource = NoArea;
}

TExcelGridCore::~TExcelGridCore()
{
    qDeleteAll(m_merges);
    // The back-pointer is cleared first, so any Update issued while the columns are deleted finds
    // no grid.
    m_columns->m_grid = nullptr;
    delete m_columns;
}

// ------------------------------------------------------------------ cells

void TExcelGridCore::CheckIndex(int c, int r) const
{
    // Throws EGridIndexError for any index outside the current columns and rows.
    if (c < 0 || r < 0 || c >= ColCount() || r >= m_rowCount)
        throw EGridIndexError();
}

QString TExcelGridCore::Cells(int c, int r) const
{
    // Throws on a bad index rather than returning an empty string.
    CheckIndex(c, r);
    return m_columns->Items(c)->Strings().Strings(r);
}

void TExcelGridCore::SetCells(int c, int r, const QString &s)
{
    // Writes directly, without OnCellChanging or OnCellChange and without the read-only check.
    // Identical text is skipped so that nothing is repainted.
    if (!HasCells())
        return;
    CheckIndex(c, r);
    TCellStrings &st = m_columns->Items(c)->Strings();
    st.PadTo(r + 1);
    if (st.At(r) == s)
        return;
    st.SetString(r, s);
    if (!m_updating)
        InvalidateCell(c, r);
}

TCellObject TExcelGridCore::Objects(int c, int r) const
{
    // Unlike Cells, a bad index quietly yields 0.
    if (c < 0 || r < 0 || c >= ColCount() || r >= m_rowCount)
        return 0;
    return m_columns->Items(c)->Strings().Objects(r);
}

void TExcelGridCore::SetObjects(int c, int r, TCellObject o)
{
    CheckIndex(c, r);
    m_columns->Items(c)->Strings().SetObject(r, o);
}

// Order of checks: a read-only column refuses, and unchanged text returns false before any handler
// runs. Then OnCellChanging may veto and OnCellChange may rewrite the value. The result is true
// only when something was stored.
bool TExcelGridCore::UserSetCell(int c, int r, const QString &s)
{
    if (!HasCells())
        return false;
    CheckIndex(c, r);
    if (m_columns->Items(c)->ReadOnly())
        return false;
    {
        TCellStrings &st = m_columns->Items(c)->Strings();
        st.PadTo(r + 1);
        if (st.At(r) == s)
            return false;
    }
    bool canChange = true;
    if (OnCellChanging)
        OnCellChanging(m_sender, c, r, canChange);
    if (!canChange)
        return false;
    QString value = s;
    if (OnCellChange)
        OnCellChange(m_sender, c, r, value);
    // A handler may have reshaped the grid meanwhile.
    if (c >= ColCount() || r >= m_rowCount)
        return false;
    // Stores the value as OnCellChange left it, which may differ from s.
    m_columns->Items(c)->Strings().SetString(r, value);
    if (!m_updating)
        InvalidateCell(c, r);
    return true;
}

bool TExcelGridCore::SafeUserSetCell(int c, int r, const QString &s)
{
    // Handlers may delete rows or columns while a bulk edit runs; the rest of the
    // edit then skips what is gone instead of raising out of an input handler.
    if (c < 0 || r < 0 || c >= ColCount() || r >= m_rowCount)
        return false;
    // Out-of-range cells return false here where UserSetCell would throw.
    return UserSetCell(c, r, s);
}

// ------------------------------------------------------------------ shape

void TExcelGridCore::ClampCurrent()
{
    // Without cells, the current cell and the moving corner become -1, which the rest of the code
    // reads as "no current cell".
    if (!HasCells()) {
        m_col = m_row = -1;
        m_moveCol = m_moveRow = -1;
        return;
    }
    m_col = std::clamp(m_col, 0, ColCount() - 1);
    m_row = std::clamp(m_row, 0, m_rowCount - 1);
    m_moveCol = std::clamp(m_moveCol, 0, ColCount() - 1);
    m_moveRow = std::clamp(m_moveRow, 0, m_rowCount - 1);
}

void TExcelGridCore::SelectSingle()
{
    // Collapses the selection and the moving corner onto the current cell. With no current cell
    // the selection becomes NoArea.
    m_moveCol = m_col;
    m_moveRow = m_row;
    m_selectArea = m_col < 0 ? NoArea : indexRect(m_col, m_row, m_col, m_row);
}

void TExcelGridCore::SetColCount(int n)
{
    // The editor is closed first because its column may disappear. Columns are added or removed
    // directly under m_columnsLock so that each new TColumn does not trigger ColumnsChanged. A
    // single ColumnsChanged call follows, and both offsets return to 0.
    n = std::max(0, n);
    if (n == ColCount())
        return;
    CloseEditing();
    ++m_columnsLock;
    while (ColCount() > n)
        delete m_columns->m_items.takeLast();
    while (ColCount() < n)
        m_columns->m_items.append(new TColumn(m_columns));
    --m_columnsLock;
    m_hoff = m_voff = 0;
    ClampCurrent();
    SelectSingle();
    ColumnsChanged(nullptr);
    DoOffsetChanged(true);
    DoOffsetChanged(false);
    DoColRowChanged();
}

void TExcelGridCore::SetRowCount(int n)
{
    n = std::max(0, n);
    // Only the count changes. The column stores are not trimmed, and an open editor is closed only
    // when its row falls outside the new count.
    if (n == m_rowCount)
        return;
    m_rowCount = n;
    if (m_editorOpen && m_editRow >= n)
        CloseEditing();
    ClampCurrent();
    SelectSingle();
    RequestLayout();
    InvalidateAll();
    DoColRowChanged();
}

void TExcelGridCore::SetCol(int c)
{
    if (!HasCells())
        return;
    // The index is clamped into the column range. Clearing m_typing makes the next keystroke start
    // fresh in the new cell, and SetRow does the same.
    c = std::clamp(c, 0, ColCount() - 1);
    if (c == m_col)
        return;
    CloseEditing();
    const QRect old = m_selectArea;
    m_col = c;
    m_typing.clear();
    SelectSingle();
    InvalidateSelection(old, m_selectArea);
    InvalidateAll();
    DoColRowChanged();
}

void TExcelGridCore::SetRow(int r)
{
    if (!HasCells())
        return;
    r = std::clamp(r, 0, m_rowCount - 1);
    if (r == m_row)
        return;
    CloseEditing();
    m_row = r;
    m_typing.clear();
    SelectSingle();
    InvalidateAll();
    DoColRowChanged();
}

void TExcelGridCore::SetSelectArea(const QRect &rc)
{
    if (!HasCells())
        return;
    // The corners are clamped into the grid and normalised, but the current cell is not moved. For
    // example, (-2,3)-(99,1) on a grid of 5 columns and 10 rows becomes columns 0..4 and rows
    // 1..3.
    QRect n = indexRect(std::clamp(rc.left(), 0, ColCount() - 1), std::clamp(rc.top(), 0, m_rowCount - 1),
                        std::clamp(rc.right(), 0, ColCount() - 1), std::clamp(rc.bottom(), 0, m_rowCount - 1));
    if (n == m_selectArea)
        return;
    CloseEditing();
    m_typing.clear();
    SetSelectionInternal(n, false);
}

void TExcelGridCore::SetSelectionInternal(const QRect &rc, bool forceRepaint)
{
    const QRect old = m_selectArea;
    // forceRepaint repaints even an unchanged area. Gutter and header clicks need this because
    // they move the fill handle while the selection may stay the same.
    if (rc == old && !forceRepaint)
        return;
    m_selectArea = rc;
    InvalidateSelection(old, rc);
}

void TExcelGridCore::Clear()
{
    // Every text and object is dropped and the row count is unchanged. Merge marks are then
    // written again so merged areas stay marked.
    for (int c = 0; c < ColCount(); ++c)
        m_columns->Items(c)->Strings().Clear();
    ApplyMergeMarks();
    InvalidateCellArea();
}

int TExcelGridCore::AddRow()
{
    CloseEditing();
    const int n = m_rowCount;
    for (int c = 0; c < ColCount(); ++c) {
        TCellStrings &st = m_columns->Items(c)->Strings();
        // The new row's text and object are written explicitly, because SetRowCount leaves old
        // entries past the count in place and they would otherwise reappear. DoInsertRow runs
        // after the count has grown, and the return value is the new row's index.
        st.PadTo(n + 1);
        st.SetString(n, QString());
        st.SetObject(n, 0);
    }
    SetRowCount(n + 1);
    DoInsertRow(n);
    return n;
}

void TExcelGridCore::InsertRow(int ARow)
{
    // Only positions inside the existing rows are accepted. Appending is done with AddRow.
    if (ARow < 0 || ARow >= m_rowCount)
        return;
    CloseEditing();
    for (int c = 0; c < ColCount(); ++c)
        m_columns->Items(c)->Strings().Insert(ARow);
    SetRowCount(m_rowCount + 1);
    DoInsertRow(ARow);
}

void TExcelGridCore::DeleteRow(int ARow)
{
    CloseEditing();
    if (ARow < 0 || ARow >= m_rowCount)
        return;
    for (int c = 0; c < ColCount(); ++c) {
        TCellStrings &st = m_columns->Items(c)->Strings();
        if (st.Count() > ARow) {
            const int count = st.Count();
            st.Delete(ARow);
            // Each store keeps its length, so the deleted entry is replaced at the end rather than
            // shortening the column.
            st.PadTo(count); // the last entry comes back blank
        }
    }
    // When the current row is the last one, it moves up first so that it stays valid after the
    // shrink.
    if (m_row == m_rowCount - 1 && m_row > 0)
        SetRow(m_row - 1);
    SetRowCount(m_rowCount - 1);
    DoDeleteRow(ARow);
}

// BeginUpdate and EndUpdate do not nest. EndUpdate always clears the flag and rebuilds the header,
// and the rebuild also runs Layout.
void TExcelGridCore::BeginUpdate()
{
    m_updating = true;
    CloseEditing();
}

void TExcelGridCore::EndUpdate()
{
    m_updating = false;
    RebuildHeader();
    InvalidateAll();
}

// Nestable counterpart of BeginUpdate. It returns the previous flag so that EndBulk can restore
// it, and only the outermost EndBulk does the deferred work.
bool TExcelGridCore::BeginBulk()
{
    const bool was = m_updating;
    m_updating = true;
    return was;
}

void TExcelGridCore::EndBulk(bool wasUpdating)
{
    m_updating = wasUpdating;
    if (m_updating)
        return;
    // RebuildHeader already runs Layout, which is why the layout is redone only when the header
    // was clean.
    if (m_headerDirty)
        RebuildHeader();
    else if (m_layoutDirty)
        Layout();
    InvalidateCellArea();
}

// ------------------------------------------------------------------ clipboard

QString TExcelGridCore::CopyText() const
{
    // Returns an empty string when there is no selection. Only visible columns inside the
    // selection are copied, and each selected row becomes one list passed to GridText::Join.
    if (!HasCells() || m_selectArea.left() < 0)
        return QString();
    const QList<int> cols = VisibleColsIn(m_selectArea.left(), m_selectArea.right());
    QList<QStringList> rows;
    for (int r = m_selectArea.top(); r <= m_selectArea.bottom(); ++r) {
        QStringList line;
        for (int c : cols)
            line << m_columns->Items(c)->Strings().Strings(r);
        rows << line;
    }
    return GridText::Join(rows);
}

void TExcelGridCore::CopyToClipboard()
{
    if (!HasCells())
        return;
    DoSetClipboardText(CopyText());
}

void TExcelGridCore::CutToClipboard()
{
    if (!HasCells() || m_readOnly)
        return;
    CloseEditing();
    // The text is copied before the cells are cleared. Clearing goes through SafeUserSetCell, so
    // read-only columns and vetoed cells keep their text, and rows or columns that handlers remove
    // midway are skipped.
    DoSetClipboardText(CopyText());
    const QRect area = m_selectArea;
    const QList<int> cols = VisibleColsIn(area.left(), area.right());
    const bool was = BeginBulk();
    for (int r = area.top(); r <= area.bottom() && r < m_rowCount; ++r)
        for (int c : cols)
            if (c < ColCount())
                SafeUserSetCell(c, r, QString());
    EndBulk(was);
}

void TExcelGridCore::PasteFromClipboard()
{
    if (!HasCells() || m_readOnly)
        return;
    PasteText(DoClipboardText());
}

void TExcelGridCore::PasteText(const QString &text)
{
    if (text.isEmpty() || !HasCells() || m_readOnly)
        return;
    CloseEditing();
    const QList<QStringList> lines = GridText::Parse(text);
    if (lines.isEmpty())
        return;
    // n is the field count of the widest line. It is used to make the pasted block rectangular.
    int n = 0;
    for (const QStringList &l : lines)
        n = std::max(n, int(l.size()));
    const QRect area = m_selectArea;
    const bool was = BeginBulk();
    // With a single selected cell, the block is anchored at the current cell and fills visible
    // columns to the right, stopping at the last column. Short lines are padded with empty strings
    // up to n, so lines [a,b] and [c] store a,b and then c,"".
    if (area.width() == 1 && area.height() == 1) {
        const int startCol = m_col, startRow = m_row;
        for (int i = 0; i < lines.size(); ++i) {
            const int r = startRow + i;
            if (r >= m_rowCount) {
                if (!m_autoAddRow)
                    break;
                // Rows are added only with m_autoAddRow. The loop stops when AddRow fails to raise
                // the count, so a handler that removes rows cannot make it spin forever.
                while (r >= m_rowCount) {
                    const int before = m_rowCount;
                    AddRow();
                    if (m_rowCount <= before)
                        break;
                }
                if (r >= m_rowCount)
                    break;
            }
            const QStringList &fields = lines[i];
            int f = 0;
            for (int c = startCol; c >= 0 && c < ColCount() && f < n; ++c) {
                if (!m_columns->Items(c)->Visible())
                    continue;
                SafeUserSetCell(c, r, f < fields.size() ? fields[f] : QString());
                ++f;
            }
        }
    } else if (n > 0) {
        const QList<int> cols = VisibleColsIn(area.left(), area.right());
        for (int r = area.top(); r <= area.bottom() && r < m_rowCount; ++r) {
            const QStringList &fields = lines[(r - area.top()) % lines.size()];
            int f = 0;
            for (int c : cols) {
                if (c >= ColCount())
                    break;
                const int k = f % n;
                SafeUserSetCell(c, r, k < fields.size() ? fields[k] : QString());
                ++f;
            }
        }
    }
    // The typing buffer is cleared so that the next keystroke replaces the cell instead of
    // appending to the old typing.
    m_typing.clear();
    EndBulk(was);
}

// ------------------------------------------------------------------ fills

void TExcelGridCore::FillFromSource(const QRect &source, const QRect &target)
{
    // Copies the source block over the target, tiled in both directions and aligned so that the
    // source's own cells map onto themselves. The target usually contains the source, and
    // unchanged source cells cost nothing because UserSetCell skips identical text.
    if (!HasCells() || source.left() < 0 || target.left() < 0)
        return;
    const QList<int> cols = VisibleColsIn(target.left(), target.right());
    if (cols.isEmpty())
        return;
    const QList<int> srcCols = VisibleColsIn(source.left(), source.right());
    const int w = std::max(1, int(srcCols.size()));
    const int h = std::max(1, source.height());
    // q is the position of the source's left column within the target's visible columns. If that
    // column is not there, the source's first visible column is used instead, and 0 is the last
    // fallback.
    int q = int(cols.indexOf(source.left()));
    if (q < 0)
        q = srcCols.isEmpty() ? 0 : std::max(0, int(cols.indexOf(srcCols.first())));
    // The source block is read first: handlers may rewrite cells while we write.
    QList<QStringList> block;
    for (int i = 0; i < w; ++i) {
        const int pos = q + i;
        QStringList colTexts;
        for (int j = 0; j < h; ++j) {
            // Positions beyond the target's column list read as empty text.
            const int c = pos < cols.size() ? cols[pos] : -1;
            const int r = source.top() + j;
            colTexts << (c >= 0 && r < m_rowCount ? m_columns->Items(c)->Strings().Strings(r) : QString());
        }
        block << colTexts;
    }
    const bool was = BeginBulk();
    for (int p = 0; p < cols.size(); ++p) {
        // For example, with a source of rows 3..4 (h = 2) and a target of rows 3..8, rows 5 and 7
        // get row 3's text and rows 6 and 8 get row 4's.
        const int srcIndex = posMod(p - q, w);
        for (int r = target.top(); r <= target.bottom() && r < m_rowCount; ++r) {
            const int srcRow = posMod(r - source.top(), h);
            if (cols[p] < ColCount())
                SafeUserSetCell(cols[p], r, block[srcIndex][srcRow]);
        }
    }
    m_typing.clear();
    EndBulk(was);
}

// ------------------------------------------------------------------ merges

TMergeCell *TExcelGridCore::MergeCells(int X1, int Y1, int X2, int Y2, const QString &ACaption)
{
    // The merge takes the grid's font and colour and centres its caption. The grid keeps the merge
    // in m_merges and deletes it in ClearMergeCells or its destructor.
    auto *m = new TMergeCell;
    m->Rc = indexRect(X1, Y1, X2, Y2);
    m->Font = m_font;
    m->Color = m_color;
    m->Caption = ACaption;
    m->HorzAlign = haCenter;
    m->VertAlign = vaCenter;
    m_merges.append(m);
    // Layout writes the merge marks, which blanks the covered cells. Under m_updating this is only
    // flagged.
    if (!m_updating) {
        Layout();
        InvalidateAll();
    } else {
        m_layoutDirty = true;
    }
    return m;
}

void TExcelGridCore::ClearMergeCells()
{
    // The marks are removed from the cell objects, but texts blanked by earlier marking are not
    // restored.
    for (int c = 0; c < ColCount(); ++c)
        m_columns->Items(c)->Strings().ClearObjectsEqual(MergedCellMark);
    qDeleteAll(m_merges);
    m_merges.clear();
    if (!m_updating)
        InvalidateAll();
}

// Blanks every cell a merge covers and tags it with MergedCellMark, clipped to the grid. It uses
// SetCells, so no change handlers run, and Layout calls it on every pass.
void TExcelGridCore::ApplyMergeMarks()
{
    for (const TMergeCell *m : std::as_const(m_merges)) {
        for (int c = std::max(0, m->Rc.left()); c <= m->Rc.right() && c < ColCount(); ++c) {
            for (int r = std::max(0, m->Rc.top()); r <= m->Rc.bottom() && r < m_rowCount; ++r) {
                SetCells(c, r, QString());
                m_columns->Items(c)->Strings().SetObject(r, MergedCellMark);
            }
        }
    }
}

// ------------------------------------------------------------------ settings

void TExcelGridCore::SetDefRowHeight(int v)
{
    // The row height must be at least 1 because positions are divided by it when rows are
    // computed.
    v = std::max(1, v);
    if (v == m_defRowHeight)
        return;
    m_defRowHeight = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetDefColWidth(int v)
{
    // Only new columns and the automatic widths in Layout read this value. Nothing is repainted
    // here.
    m_defColWidth = std::max(0, v);
    if (m_autoColWidth)
        RequestLayout();
}

void TExcelGridCore::SetFlat(bool v)
{
    m_flat = v;
    InvalidateAll();
}

void TExcelGridCore::SetHeaderLine(int v)
{
    // There is at least one header line. The header is rebuilt because titles are split per line.
    v = std::max(1, v);
    if (v == m_headerLine)
        return;
    m_headerLine = v;
    RebuildHeader();
    InvalidateAll();
}

// These setters have no equality check, so each call repaints the whole grid.
void TExcelGridCore::SetColor(const QColor &v) { m_color = v; InvalidateAll(); }
void TExcelGridCore::SetAlternateColor(const QColor &v) { m_alternateColor = v; InvalidateAll(); }
void TExcelGridCore::SetGridColor(const QColor &v) { m_gridColor = v; InvalidateAll(); }
void TExcelGridCore::SetShowGrid(bool v) { m_showGrid = v; InvalidateAll(); }
void TExcelGridCore::SetHeaderColor(const QColor &v) { m_headerColor = v; InvalidateAll(); }
void TExcelGridCore::SetHeaderLightColor(const QColor &v) { m_headerLightColor = v; InvalidateAll(); }
void TExcelGridCore::SetHeaderDarkColor(const QColor &v) { m_headerDarkColor = v; InvalidateAll(); }
void TExcelGridCore::SetSelectionColor(const QColor &v) { m_selectionColor = v; InvalidateAll(); }
void TExcelGridCore::SetHeaderFont(const QFont &f) { m_headerFont = f; InvalidateAll(); }
void TExcelGridCore::SetHeaderFontColor(const QColor &c) { m_headerFontColor = c; InvalidateAll(); }
void TExcelGridCore::SetGutterFont(const QFont &f) { m_gutterFont = f; InvalidateAll(); }
void TExcelGridCore::SetGutterFontColor(const QColor &c) { m_gutterFontColor = c; InvalidateAll(); }
void TExcelGridCore::SetFooterFont(const QFont &f) { m_footerFont = f; InvalidateAll(); }
void TExcelGridCore::SetFooterFontColor(const QColor &c) { m_footerFontColor = c; InvalidateAll(); }

void TExcelGridCore::SetFont(const QFont &f)
{
    // Each column's font is overwritten directly, without sending the per-column change
    // notification.
    m_font = f;
    for (int c = 0; c < ColCount(); ++c)
        m_columns->Items(c)->m_font = f;
    if (m_autoColWidth)
        RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetGutterKind(TGutterKind v)
{
    if (v == m_gutterKind)
        return;
    m_gutterKind = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetGutterWidth(int v)
{
    v = std::max(0, v);
    if (v == m_gutterWidth)
        return;
    m_gutterWidth = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetGutterStrings(const QStringList &v)
{
    m_gutterStrings = v;
    InvalidateAll();
}

void TExcelGridCore::SetFitToWidth(bool v)
{
    if (v == m_fitToWidth)
        return;
    m_fitToWidth = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetAutoColWidth(bool v)
{
    if (v == m_autoColWidth)
        return;
    m_autoColWidth = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetReadOnly(bool v)
{
    // Nothing is repainted. Turning read-only on closes an open editor.
    m_readOnly = v;
    if (v)
        CloseEditing();
}

void TExcelGridCore::SetShowFooter(bool v)
{
    if (v == m_showFooter)
        return;
    m_showFooter = v;
    RequestLayout();
    InvalidateAll();
}

void TExcelGridCore::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    // Disabling closes the editor and puts back the default cursor.
    if (!v) {
        CloseEditing();
        SetCursorId(crGridDefault);
    }
    InvalidateAll();
}

// ------------------------------------------------------------------ notifications

void TExcelGridCore::Invalidate(const QRect &rc)
{
    // Each repaint request below is dropped while m_updating is set. Batch callers repaint once at
    // the end.
    if (!m_updating)
        DoInvalidateRect(rc);
}

void TExcelGridCore::InvalidateAll()
{
    if (!m_updating)
        DoInvalidateAll();
}

void TExcelGridCore::InvalidateCell(int c, int r)
{
    if (m_updating)
        return;
    // The rectangle grows by one pixel on each side to cover the grid lines shared with
    // neighbouring cells.
    Invalidate(CellRect(c, r).adjusted(-1, -1, 1, 1));
}

void TExcelGridCore::InvalidateColumn(int c)
{
    if (m_updating || c < 0 || c >= ColCount())
        return;
    const QRect rc = CellRect(c, 0);
    // The strip is three pixels wider on each side and spans the full client height, so the header
    // and footer of the column are repainted too.
    Invalidate(QRect(rc.left() - 3, 0, rc.width() + 6, m_clientH));
}

void TExcelGridCore::InvalidateSelection(const QRect &a, const QRect &b)
{
    if (m_updating)
        return;
    // Repaints the union of both selections' pixel areas, padded three pixels for the border and
    // for the fill handle that reaches three pixels past it. Empty selections are skipped.
    QRect u;
    for (const QRect &s : {a, b}) {
        if (s.left() < 0 || s.top() < 0)
            continue;
        const QRect p = CellRect(s.left(), s.top()).united(CellRect(s.right(), s.bottom()));
        u = u.united(p);
    }
    if (!u.isNull())
        Invalidate(u.adjusted(-3, -3, 3, 3));
    // With gkPointer the gutter marks the current row, so the whole gutter is repainted too.
    if (m_gutterKind == gkPointer)
        Invalidate(QRect(0, 0, m_fixedWidth + 1, m_clientH));
}

void TExcelGridCore::InvalidateCellArea()
{
    InvalidateAll();
}

void TExcelGridCore::RequestLayout()
{
    if (m_updating)
        m_layoutDirty = true;
    else
        Layout();
}

// A single column only repaints its strip. A structural change drops the x cache, forgets a sizing
// column that no longer exists, closes an editor whose column is gone and clamps the current cell.
// It resets the selection when that selection no longer fits. Nothing happens while m_columnsLock
// is held.
void TExcelGridCore::ColumnsChanged(TColumn *item)
{
    if (m_columnsLock)
        return;
    if (item) {
        InvalidateColumn(item->Index());
        return;
    }
    m_colXValid = false;
    if (m_sizingCol >= ColCount())
        m_sizingCol = -1;
    if (m_editorOpen && m_editCol >= ColCount())
        CloseEditing();
    const bool hadCurrent = m_col >= 0;
    ClampCurrent();
    if (!HasCells())
        m_selectArea = NoArea;
    else if (!hadCurrent || m_selectArea.left() < 0 || m_selectArea.right() >= ColCount())
        SelectSingle();
    // Under m_updating both the header and the layout are left for EndUpdate or EndBulk.
    if (m_updating) {
        m_headerDirty = true;
        m_layoutDirty = true;
        return;
    }
    RebuildHeader();
    InvalidateAll();
}

void TExcelGridCore::DoColRowChanged()
{
    if (OnColRowChanged)
        OnColRowChanged(m_sender, m_col, m_row);
}

void TExcelGridCore::DoInsertRow(int ARow)
{
    if (OnInsertRow)
        OnInsertRow(m_sender, ARow);
}

void TExcelGridCore::DoDeleteRow(int ARow)
{
    if (OnDeleteRow)
        OnDeleteRow(m_sender, ARow);
}

// Hook for text measurement, used by automatic and fitted widths. The default measures with
// QFontMetrics.
int TExcelGridCore::DoTextWidth(const QFont &f, const QString &s) const
{
    return QFontMetrics(f).horizontalAdvance(s);
}

// ------------------------------------------------------------------ columns and geometry

void TExcelGridCore::FitColumnToContent(int column, int maxWidth)
{
    // Widens only, never narrows, and never beyond maxWidth. Hidden, zero-width and non-resizable
    // columns are left alone.
    if (column < 0 || column >= ColCount())
        return;
    TColumn *col = Columns()->Items(column);
    if (!col->Visible() || col->Width() <= 0 || !col->CanResize())
        return;
    // The cell's text stands 4 pixels in from either side, plus its grid line.
    constexpr int padding = 10;
    // Texts too short to be wider than the column are not measured.
    const int widest = std::max(1, QFontMetrics(col->Font()).maxWidth());
    int need = 0;
    for (int r = 0; r < col->Strings().Count(); ++r) {
        const QString &s = col->Strings().At(r);
        // Cheap pre-check: a text is measured only if its length plus 4, times the widest glyph
        // plus padding, could exceed the width needed so far. For example, with widest 10 and
        // width 100, a 4-character text gives 90 and is skipped, while a 6-character text gives
        // 110 and is measured.
        if (s.isEmpty() || (s.size() + 4) * widest + padding <= std::max(need, col->Width()))
            continue;
        // The shown text is measured, so formatting by the column's kind counts toward the width.
        need = std::max(need, DoTextWidth(col->Font(), col->ShownText(r)) + padding);
    }
    // When maxWidth is below the current width, the column is left unchanged.
    need = std::min(need, maxWidth);
    if (need > col->Width())
        col->SetWidth(need);
}

bool TExcelGridCore::IsVisibleCol(int c) const
{
    return c >= 0 && c < ColCount() && m_columns->Items(c)->Visible();
}

// The visible-column helpers return -1 when no such column exists.
int TExcelGridCore::FirstVisibleCol() const
{
    for (int c = 0; c < ColCount(); ++c)
        if (IsVisibleCol(c))
            return c;
    return -1;
}

int TExcelGridCore::LastVisibleCol() const
{
    for (int c = ColCount() - 1; c >= 0; --c)
        if (IsVisibleCol(c))
            return c;
    return -1;
}

int TExcelGridCore::PrevVisibleCol(int c) const
{
    for (int i = c - 1; i >= 0; --i)
        if (IsVisibleCol(i))
            return i;
    return -1;
}

int TExcelGridCore::NextVisibleCol(int c) const
{
    for (int i = c + 1; i < ColCount(); ++i)
        if (IsVisibleCol(i))
            return i;
    return -1;
}

QList<int> TExcelGridCore::VisibleColsIn(int left, int right) const
{
    QList<int> out;
    // Bounds are inclusive and clipped to the grid. Hidden columns are left out.
    for (int c = std::max(0, left); c <= right && c < ColCount(); ++c)
        if (m_columns->Items(c)->Visible())
            out << c;
    return out;
}

// Caches prefix sums of visible widths. m_colX[c] is column c's left edge in body coordinates, a
// hidden column shares its x with the next column, and the extra last entry is the total width.
// For example, widths 50, hidden 30 and 40 give 0, 50, 50, 90. The cache is rebuilt when flagged
// invalid or when the column count changed.
void TExcelGridCore::EnsureColX() const
{
    if (m_colXValid && int(m_colX.size()) == ColCount() + 1)
        return;
    m_colX.assign(size_t(ColCount() + 1), 0);
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        m_colX[size_t(c)] = x;
        const TColumn *col = m_columns->Items(c);
        if (col->Visible())
            x += col->Width();
    }
    m_colX[size_t(ColCount())] = x;
    m_colXValid = true;
}

int TExcelGridCore::ColX(int c) const
{
    EnsureColX();
    // Clamping lets ColX(ColCount()) return the total width, which callers use as a right edge.
    c = std::clamp(c, 0, ColCount());
    return m_colX[size_t(c)];
}

// Returns client coordinates. The rectangle starts one pixel left of and above the cell and is one
// pixel larger, so it includes the shared grid lines. For example, with fixedWidth 20, fixedHeight
// 40, row height 20 and no scrolling, cell (0,1) starts at (19,59) and is 21 pixels tall. A hidden
// column yields a width of 1.
QRect TExcelGridCore::CellRect(int c, int r) const
{
    const int x = ColX(c);
    const int w = (c >= 0 && c < ColCount() && m_columns->Items(c)->Visible()) ? m_columns->Items(c)->Width() : 0;
    const int left = x - 1 + m_fixedWidth - m_hoff;
    const int top = r * m_defRowHeight - 1 + m_fixedHeight - m_voff;
    return QRect(left, top, w + 1, m_defRowHeight + 1);
}

QRect TExcelGridCore::HeaderRect(const THeaderInfo &h) const
{
    // Header cells scroll horizontally with the body but not vertically. Their rows are header
    // lines rather than body rows.
    const int left = ColX(h.Rc.left()) - 1 + m_fixedWidth - m_hoff;
    const int right = ColX(h.Rc.right() + 1) + m_fixedWidth - m_hoff;
    const int top = h.Rc.top() * m_defRowHeight - 1;
    const int bottom = (h.Rc.bottom() + 1) * m_defRowHeight;
    return QRect(left, top, right - left, bottom - top);
}

void TExcelGridCore::RecomputeBodyWidth()
{
    int w = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (m_columns->Items(c)->Visible())
            w += m_columns->Items(c)->Width();
    m_bodyWidth = w;
    m_colXValid = false;
}

// Adds or removes one pixel per column in round-robin passes until the visible columns sum to
// avail. Growing has no limit. Shrinking stops at MinColWidth and never shrinks m_forcedCol, and a
// pass that changes nothing ends the loop. For example, resizable widths 100 and 60 with avail 163
// become 102 and 61.
void TExcelGridCore::FitColumns(int avail)
{
    RecomputeBodyWidth();
    const int n = ColCount();
    while (m_bodyWidth != avail) {
        bool changed = false;
        for (int c = 0; c < n && m_bodyWidth != avail; ++c) {
            TColumn *col = m_columns->Items(c);
            if (!col->Visible() || !col->CanResize())
                continue;
            if (m_bodyWidth < avail) {
                col->SetWidthDirect(col->Width() + 1);
                ++m_bodyWidth;
                changed = true;
            } else if (c != m_forcedCol && col->Width() > MinColWidth) {
                col->SetWidthDirect(col->Width() - 1);
                --m_bodyWidth;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    m_colXValid = false;
}

void TExcelGridCore::SetAreaSize(const QSize &size, int vbarWidth, int hbarHeight)
{
    // The viewport size and the scroll-bar thicknesses come from the host widget.
    m_areaSize = size;
    m_vbarWidth = vbarWidth;
    m_hbarHeight = hbarHeight;
    RequestLayout();
}

void TExcelGridCore::Layout()
{
    // A call made while Layout is running only asks for another round. The outer loop repeats up
    // to four times.
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    int rounds = 0;
    do {
        m_layoutAgain = false;
        m_layoutDirty = false;
        ApplyMergeMarks();
        m_colXValid = false;
        const int drh = m_defRowHeight;
        // With no visible column, all geometry is zero, but the hook still decides the scroll
        // bars. continue jumps to the loop's round check.
        if (FirstVisibleCol() < 0) {
            m_fixedWidth = m_fixedHeight = m_bodyWidth = m_bodyHeight = 0;
            m_hbar = m_vbar = false;
            DoDecideScrollBars(m_hbar, m_vbar);
            m_clientW = m_areaSize.width() - (m_vbar ? m_vbarWidth : 0);
            m_clientH = m_areaSize.height() - (m_hbar ? m_hbarHeight : 0);
            m_maxH = m_maxV = 0;
            m_hoff = m_voff = 0;
            m_allWidth = m_allHeight = 0;
            m_footerTop = 0;
            m_cellBox = QRect(0, 0, m_clientW, m_clientH);
            m_forcedCol = -1;
            DoApplyScrollBars();
            continue;
        }
        // Each column gets the largest of the default width, its widest raw text plus 7 and 20.
        // The texts are measured in the grid font, not the column's font.
        if (m_autoColWidth) {
            for (int c = 0; c < ColCount(); ++c) {
                TColumn *col = m_columns->Items(c);
                int widest = 0;
                for (const QString &s : col->Strings().Texts())
                    if (!s.isEmpty())
                        widest = std::max(widest, DoTextWidth(m_font, s));
                col->SetWidthDirect(std::max(m_defColWidth, std::max(widest + 7, 20)));
            }
        }
        m_fixedWidth = m_gutterKind == gkNone ? 0 : m_gutterWidth;
        m_fixedHeight = m_headerLine * drh;
        m_bodyHeight = m_rowCount * drh;
        const int footerH = m_showFooter ? drh : 0;
        bool h = m_hbar, v = m_vbar;
        int availW = 0, availH = 0;
        // Showing one scroll bar shrinks the client, which can make the other bar necessary, so
        // the decision is retried up to four times until it settles. For example, in an area 300
        // wide with a 290-wide body and a 17-pixel bar, a vertical overflow adds the vertical bar,
        // the client becomes 283 wide, and the next round adds the horizontal bar.
        for (int i = 0; i < 4; ++i) {
            m_clientW = m_areaSize.width() - (v ? m_vbarWidth : 0);
            m_clientH = m_areaSize.height() - (h ? m_hbarHeight : 0);
            availW = m_clientW - m_fixedWidth;
            availH = m_clientH - m_fixedHeight - footerH;
            if (m_fitToWidth)
                FitColumns(availW);
            else
                RecomputeBodyWidth();
            bool nh = availW < m_bodyWidth;
            bool nv = availH < m_bodyHeight;
            DoDecideScrollBars(nh, nv);
            if (nh == h && nv == v)
                break;
            h = nh;
            v = nv;
        }
        m_clientW = m_areaSize.width() - (v ? m_vbarWidth : 0);
        m_clientH = m_areaSize.height() - (h ? m_hbarHeight : 0);
        m_forcedCol = -1;
        if (m_bodyWidth < availW)
            m_hoff = 0;
        if (m_bodyHeight < availH)
            m_voff = 0;
        m_hbar = h;
        m_vbar = v;
        // The vertical range is rounded up to whole rows so that the last row can be reached with
        // row-aligned offsets. For example, an overflow of 45 with rows 20 high becomes 60. The
        // hook may then change the range.
        m_maxH = std::max(0, m_bodyWidth + m_fixedWidth - m_clientW);
        int maxV = std::max(0, m_bodyHeight + m_fixedHeight + footerH - m_clientH);
        maxV = (maxV + drh - 1) / drh * drh;
        m_maxV = DoMaxVertOffset(maxV);
        if (m_showFooter) {
            // With a vertical bar, the footer takes the last whole-row slot of the client. For
            // example, a client 205 high with rows 20 high gives a footer top of 179. Without the
            // bar, the footer sits directly below the last row.
            if (m_vbar)
                m_footerTop = (m_clientH / drh - 1) * drh - 1;
            else
                m_footerTop = (m_headerLine + m_rowCount) * drh - 1;
        } else {
            m_footerTop = 0;
        }
        m_hoff = std::clamp(m_hoff, 0, m_maxH);
        m_voff = std::clamp(m_voff, 0, m_maxV);
        // m_allWidth and m_allHeight are the painted extents, capped at the client size.
        // EnsureVisible compares them with the client to see whether everything fits.
        m_allWidth = std::min(m_clientW, m_bodyWidth + m_fixedWidth);
        m_allHeight = std::min(m_clientH, m_bodyHeight + m_fixedHeight + footerH);
        const int boxBottom = m_showFooter ? m_footerTop : m_clientH;
        // m_cellBox is the scrolling body area between the gutter, the header and the footer (or
        // the client bottom), in client coordinates.
        m_cellBox = QRect(m_fixedWidth, m_fixedHeight, std::max(0, m_clientW - m_fixedWidth),
                          std::max(0, boxBottom - m_fixedHeight));
        m_colXValid = false;
        DoApplyScrollBars();
    } while (m_layoutAgain && ++rounds < 4);
    m_inLayout = false;
}

void TExcelGridCore::RebuildHeader()
{
    m_headerDirty = false;
    m_headers.clear();
    const int lines = m_headerLine;
    // Header cell of the previous column on each line; -1 stands for "none", so
    // that cells never join across a hidden column or at the start.
    QList<int> prev(lines, -1);
    QList<int> mine(lines, -1);
    for (int c = 0; c < ColCount(); ++c) {
        const TColumn *col = m_columns->Items(c);
        if (!col->Visible()) {
            prev.fill(-1);
            continue;
        }
        // Title parts separated by '|' give one text per header line, and missing lines repeat the
        // last part. Empty titles still give one part.
        QStringList parts = col->Title().split(u'|');
        if (parts.isEmpty())
            parts << QString();
        while (parts.size() < lines)
            parts << parts.last();
        for (int i = 0; i < lines; ++i) {
            const QString &t = parts[i];
            // Equal text first joins the cell above in the same column, extending that cell down,
            // and otherwise joins the previous column's cell on the same line, extending it right.
            // With two lines, "Amount|Debit" and "Amount|Credit" share one "Amount" cell over both
            // columns. A single-part title such as "Date" fills both lines of its column.
            if (i > 0 && mine[i - 1] >= 0 && m_headers[mine[i - 1]].Str == t) {
                QRect &rc = m_headers[mine[i - 1]].Rc;
                rc.setBottom(std::min(std::max(rc.bottom(), i), lines - 1));
                mine[i] = mine[i - 1];
            } else if (prev[i] >= 0 && m_headers[prev[i]].Str == t) {
                QRect &rc = m_headers[prev[i]].Rc;
                rc.setRight(rc.right() + 1);
                mine[i] = prev[i];
            } else {
                m_headers.append(THeaderInfo{t, QRect(QPoint(c, i), QPoint(c, i))});
                mine[i] = int(m_headers.size()) - 1;
                prev[i] = mine[i];
            }
        }
    }
    // The layout depends on the header and runs now, or is flagged while updating.
    if (m_updating) {
        m_layoutDirty = true;
        return;
    }
    Layout();
}

void TExcelGridCore::CellFromPoint(int x, int y, int &c, int &r) const
{
    // Always yields a cell, which drags that leave the grid rely on. The column is the last
    // visible one whose left edge lies strictly left of the point, so a point exactly on a border
    // belongs to the left column. The row is floored and then clamped into range.
    c = FirstVisibleCol();
    const int cx = x + m_hoff - m_fixedWidth;
    for (int i = 0; i < ColCount(); ++i)
        if (IsVisibleCol(i) && ColX(i) < cx)
            c = i;
    if (c < 0)
        c = 0;
    r = floorDiv(y + m_voff - m_fixedHeight, m_defRowHeight);
    r = std::clamp(r, 0, std::max(0, m_rowCount - 1));
}

int TExcelGridCore::GetColFromX(int X) const
{
    // Exact hit test: returns -1 over the gutter, past the last column or over a hidden column.
    // Each column spans [x, x + width).
    if (X < m_fixedWidth)
        return -1;
    const int cx = X - m_fixedWidth + m_hoff;
    for (int c = 0; c < ColCount(); ++c) {
        if (!IsVisibleCol(c))
            continue;
        const int x = ColX(c);
        if (cx >= x && cx < x + m_columns->Items(c)->Width())
            return c;
    }
    return -1;
}

int TExcelGridCore::GetRowFromY(int Y) const
{
    // Returns -1 in the header or below the last row.
    if (Y < m_fixedHeight)
        return -1;
    const int r = (Y - m_fixedHeight + m_voff) / m_defRowHeight;
    return r < m_rowCount ? r : -1;
}

TGridHittest TExcelGridCore::GetHitTestInfo(int X, int Y)
{
    // As a side effect this records in m_sizingCol a visible column whose right edge lies within
    // one pixel of X, even if that column cannot be resized. MouseDown later uses it. Nothing is
    // recorded with automatic widths.
    bool sizing = false;
    if (!m_autoColWidth) {
        m_sizingCol = -1;
        const int cx = X + m_hoff - m_fixedWidth;
        for (int c = 0; c < ColCount(); ++c) {
            if (!IsVisibleCol(c))
                continue;
            if (std::abs(ColX(c + 1) - cx) < 2) {
                m_sizingCol = c;
                sizing = m_columns->Items(c)->CanResize();
                break;
            }
        }
    }
    // The fill handle wins over a column border, and a border wins over the cell areas.
    if (m_fillHandleRect.left() >= 0 && m_fillHandleRect.contains(X, Y))
        return gtSmallBox;
    if (sizing)
        return gtColSizing;
    const int bottomLimit = m_showFooter ? m_footerTop : m_clientH;
    // The body's vertical range stops at the footer top, so the footer counts as none of the
    // areas.
    const bool inBodyY = Y >= m_fixedHeight && Y - m_fixedHeight + m_voff < m_bodyHeight && Y < bottomLimit;
    const bool inBodyX = X >= m_fixedWidth && X - m_fixedWidth + m_hoff < m_bodyWidth;
    if (X < m_fixedWidth && Y < m_fixedHeight)
        return gtLeftTop;
    if (X < m_fixedWidth && inBodyY)
        return gtLeft;
    if (Y < m_fixedHeight && inBodyX)
        return gtTop;
    if (inBodyX && inBodyY)
        return gtCell;
    return gtNone;
}

int TExcelGridCore::CursorFor(TGridHittest h) const
{
    // The cursor id chosen here decides what MouseDown does: the gutter selects rows, the header
    // selects columns, the corner selects everything and the fill handle starts a fill.
    switch (h) {
    case gtNone: return crGridDefault;
    case gtLeftTop: return CR_LEFTTOP;
    case gtLeft: return CR_RIGHT;
    case gtTop: return CR_DOWN;
    case gtCell: return CR_PLUS;
    case gtColSizing: return crGridHSplit;
    case gtSmallBox: return CR_CROSS;
    }
    return crGridDefault;
}

void TExcelGridCore::SetCursorId(int id)
{
    // The hook runs only on a change. m_cursor also tells MouseDown which action to start.
    if (id == m_cursor)
        return;
    m_cursor = id;
    DoSetCursor(id);
}

void TExcelGridCore::UpdateCursor(int x, int y)
{
    if (!m_enabled || !HasCells()) {
        SetCursorId(crGridDefault);
        return;
    }
    SetCursorId(CursorFor(GetHitTestInfo(x, y)));
}

QRect TExcelGridCore::UpdateFillHandle()
{
    // With no current cell or selection, the handle is hidden.
    if (m_col < 0 || m_selectArea.left() < 0) {
        m_fillHandleRect = QRect(-1, -1, 0, 0);
        m_fillHandlePos = 0;
        return m_fillHandleRect;
    }
    const QRect a = CellRect(m_selectArea.left(), m_selectArea.top());
    const QRect b = CellRect(m_selectArea.right(), m_selectArea.bottom());
    // right and bottom are the selection's outer grid lines, which CellRect places one pixel
    // before the next cell.
    const int left = a.left(), top = a.top();
    const int right = b.left() + b.width() - 1;   // the right border line
    const int bottom = b.top() + b.height() - 1;  // the bottom border line
    QRect rc;
    // The handle is a 7×7 square on the border. By default it sits on the bottom-right corner, so
    // a corner at (119,79) gives (116,76)-(122,82). Position 1, set by header clicks, puts it near
    // the top of the right border, and 2, set by gutter clicks, near the left of the bottom
    // border.
    switch (m_fillHandlePos) {
    case 1:
        rc = QRect(QPoint(right - 3, top + 2), QPoint(right + 3, top + 8));
        break;
    case 2:
        rc = QRect(QPoint(left + 2, bottom - 3), QPoint(left + 8, bottom + 3));
        break;
    default:
        rc = QRect(QPoint(right - 3, bottom - 3), QPoint(right + 3, bottom + 3));
        break;
    }
    m_fillHandleRect = rc;
    // The alternative position lasts only for this one call.
    m_fillHandlePos = 0;
    return rc;
}

// ------------------------------------------------------------------ scrolling

void TExcelGridCore::SetHorzOffset(int v)
{
    // Repaints everything right of the gutter, including the header and footer, which scroll with
    // the body.
    v = std::clamp(v, 0, m_maxH);
    if (v == m_hoff)
        return;
    CloseEditing();
    m_hoff = v;
    DoOffsetChanged(true);
    Invalidate(QRect(m_fixedWidth, 0, std::max(0, m_clientW - m_fixedWidth), m_clientH));
}

void TExcelGridCore::SetVertOffset(int v)
{
    v = std::clamp(v, 0, m_maxV);
    // Rounds down to a whole row, so 47 with rows 20 high becomes 40. Everything below the header
    // is repainted.
    v = v / m_defRowHeight * m_defRowHeight;
    if (v == m_voff)
        return;
    CloseEditing();
    m_voff = v;
    DoOffsetChanged(false);
    Invalidate(QRect(0, m_fixedHeight, m_clientW, std::max(0, m_clientH - m_fixedHeight)));
}

// Used by the mouse wheel, so the offset may land between rows. The whole grid is repainted.
void TExcelGridCore::SetVertOffsetUnrounded(int v)
{
    v = std::clamp(v, 0, m_maxV);
    if (v == m_voff)
        return;
    CloseEditing();
    m_voff = v;
    DoOffsetChanged(false);
    InvalidateAll();
}

void TExcelGridCore::SetOffsetsRaw(int h, int v)
{
    // Only clamps and stores. There is no notification, no editor closing and no repaint.
    m_hoff = std::clamp(h, 0, m_maxH);
    m_voff = std::clamp(v, 0, m_maxV);
}

void TExcelGridCore::WheelScroll(int delta)
{
    // A positive delta scrolls toward the top.
    SetVertOffsetUnrounded(m_voff - delta);
}

void TExcelGridCore::EnsureVisible(int X, int Y)
{
    if (X < 0 || Y < 0 || X >= ColCount() || Y >= m_rowCount)
        return;
    // Nothing scrolls when the whole grid already fits in both directions.
    if (m_allWidth < m_clientW && m_allHeight < m_clientH)
        return;
    const int drh = m_defRowHeight;
    int newV = m_voff;
    const int first = m_voff / drh;
    // k is how many rows beyond the first stay fully shown, and the footer costs one row. For
    // example, a client 245 high with a 20-pixel header and 20-pixel rows gives k = 9, so row
    // first+12 scrolls to offset (row-9)*20.
    int k = (m_clientH - m_fixedHeight) / drh - 2 + (m_showFooter ? 0 : 1);
    k = std::max(0, k);
    if (Y < first)
        newV = Y * drh;
    else if (Y > first + k)
        newV = (Y - k) * drh;
    int newH = m_hoff;
    const int left = ColX(X) + m_fixedWidth - m_hoff;
    const int width = IsVisibleCol(X) ? m_columns->Items(X)->Width() : 0;
    const int right = left + width;
    // The column is brought in so that its left edge meets the gutter or its right edge sits
    // inside the client.
    if (left < m_fixedWidth)
        newH = std::max(0, m_hoff - (m_fixedWidth - left));
    else if (right > m_clientW)
        newH = std::min(m_maxH, m_hoff + (right - m_clientW) + 1);
    newV = std::clamp(newV, 0, m_maxV);
    newH = std::clamp(newH, 0, m_maxH);
    const bool hc = newH != m_hoff, vc = newV != m_voff;
    // When both offsets change, they are applied together with one full repaint. The vertical
    // offset is rounded to whole rows as SetVertOffset does.
    if (hc && vc) {
        CloseEditing();
        m_hoff = newH;
        m_voff = newV / drh * drh;
        DoOffsetChanged(true);
        DoOffsetChanged(false);
        InvalidateAll();
    } else if (hc) {
        SetHorzOffset(newH);
    } else if (vc) {
        SetVertOffset(newV);
    }
}

// ------------------------------------------------------------------ editing

void TExcelGridCore::CloseEditing()
{
    // The caret is always hidden. The editor hook runs only when the editor is open.
    DoHideCaret();
    if (m_editorOpen) {
        m_editorOpen = false;
        DoHideEditor();
    }
}

void TExcelGridCore::OpenEditor()
{
    // Nothing opens on a read-only grid or column, or without a current cell. The edit position is
    // stored so that later text goes to that cell.
    if (m_readOnly || m_col < 0 || m_columns->Items(m_col)->ReadOnly())
        return;
    DoHideCaret();
    m_editCol = m_col;
    m_editRow = m_row;
    m_editorOpen = true;
    DoShowEditor();
}

void TExcelGridCore::EditorTextChanged(const QString &text)
{
    // Each editor change is stored at once through the change handlers. It is ignored when the
    // editor is closed or its cell no longer exists.
    if (!m_editorOpen || m_editCol < 0 || m_editCol >= ColCount() || m_editRow < 0 || m_editRow >= m_rowCount)
        return;
    SafeUserSetCell(m_editCol, m_editRow, text);
}

// Clamps the target, collapses the selection onto it, scrolls it into view and repaints the old
// and new selections. DoColRowChanged runs even when the cell did not change.
void TExcelGridCore::MoveTo(int c, int r)
{
    CloseEditing();
    m_typing.clear();
    const QRect old = m_selectArea;
    m_col = c;
    m_row = r;
    ClampCurrent();
    SelectSingle();
    EnsureVisible(m_col, m_row);
    InvalidateSelection(old, m_selectArea);
    DoColRowChanged();
}

// Moves the current cell inside the selection without changing the selection. Forward goes down a
// column, then to the top of the next visible column in the area, and after the last cell wraps to
// the first. For example, in columns 1..2 and rows 0..1, (1,1) goes to (2,0) and (2,1) goes to
// (1,0). Backward mirrors this.
void TExcelGridCore::StepInRange(bool forward)
{
    const QRect a = m_selectArea;
    int c = m_col, r = m_row;
    const QList<int> cols = VisibleColsIn(a.left(), a.right());
    const int firstCol = cols.isEmpty() ? a.left() : cols.first();
    const int lastCol = cols.isEmpty() ? a.right() : cols.last();
    if (forward) {
        if (c >= lastCol && r >= a.bottom()) {
            c = firstCol;
            r = a.top();
        } else if (r >= a.bottom()) {
            const int n = NextVisibleCol(c);
            c = (n >= 0 && n <= a.right()) ? n : firstCol;
            r = a.top();
        } else {
            r = std::max(r + 1, a.top());
        }
    } else {
        if (c <= firstCol && r <= a.top()) {
            c = lastCol;
            r = a.bottom();
        } else if (r <= a.top()) {
            const int p = PrevVisibleCol(c);
            c = (p >= a.left()) ? p : lastCol;
            r = a.bottom();
        } else {
            r = std::min(r - 1, a.bottom());
        }
    }
    CloseEditing();
    m_typing.clear();
    m_col = c;
    m_row = r;
    EnsureVisible(c, r);
    // Repaints the whole area, because the current-cell mark moved within it.
    InvalidateSelection(a, a);
    DoColRowChanged();
}

void TExcelGridCore::EnterKey()
{
    {
        // OnCellAssignment may rewrite the current text, and the rewrite is stored through the
        // change handlers. A handler that empties the grid ends the key.
        QString s = Cells(m_col, m_row);
        const QString orig = s;
        if (OnCellAssignment) {
            OnCellAssignment(m_sender, m_col, m_row, s);
            if (!HasCells())
                return;
            if (s != orig)
                SafeUserSetCell(m_col, m_row, s);
        }
    }
    const QString t = Cells(m_col, m_row);
    // A trailing '*' fills downward and '>' fills rightward with the text minus its marker, and
    // '*' wins when both apply. A single cell fills to the last row or column, a larger selection
    // to its edge. For example, "5*" in row 3 of 10 puts "5" in rows 3 to 9. SetCells bypasses
    // handlers and read-only columns.
    const bool down = !m_readOnly && m_autoFillDown && t.endsWith(u'*');
    const bool right = !m_readOnly && !down && m_autoFillRight && t.endsWith(u'>');
    const bool single = m_selectArea.width() == 1 && m_selectArea.height() == 1;
    if (down || right) {
        const QString value = t.left(t.size() - 1);
        CloseEditing();
        m_typing.clear();
        const bool was = BeginBulk();
        if (down) {
            const int last = single ? m_rowCount - 1 : std::min(m_selectArea.bottom(), m_rowCount - 1);
            for (int r = m_row; r <= last; ++r)
                SetCells(m_col, r, value);
        } else {
            const int last = single ? ColCount() - 1 : std::min(m_selectArea.right(), ColCount() - 1);
            for (int c = m_col; c <= last; ++c)
                SetCells(c, m_row, value);
        }
        EndBulk(was);
        return;
    }
    // Otherwise Enter moves down one row, staying on the last row, or steps within a larger
    // selection.
    if (single)
        MoveTo(m_col, std::min(m_row + 1, m_rowCount - 1));
    else
        StepInRange(true);
}

void TExcelGridCore::DeleteKey()
{
    // Ignored while typed text is pending. Otherwise every visible cell of the selection is
    // cleared through the change handlers.
    if (!m_typing.isEmpty() || m_readOnly)
        return;
    const QRect area = m_selectArea;
    const QList<int> cols = VisibleColsIn(area.left(), area.right());
    const bool was = BeginBulk();
    for (int r = area.top(); r <= area.bottom() && r < m_rowCount; ++r)
        for (int c : cols)
            if (c < ColCount())
                SafeUserSetCell(c, r, QString());
    EndBulk(was);
}

bool TExcelGridCore::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // OnKeyDown runs first, and setting key to 0 consumes it. The return value says whether the
    // grid handled the key, and Ctrl+A, Z and Y are passed on unhandled.
    if (OnKeyDown) {
        OnKeyDown(m_sender, key, shift);
        if (key == 0)
            return true;
    }
    if (!m_enabled || !HasCells())
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool sh = shift & Qt::ShiftModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const int lastRow = m_rowCount - 1;

    if (ctrl && key == Qt::Key_End) {
        MoveTo(std::max(0, LastVisibleCol()), lastRow);
        return true;
    }
    if (ctrl && key == Qt::Key_Home) {
        MoveTo(std::max(0, FirstVisibleCol()), 0);
        return true;
    }
    if (ctrl && key == Qt::Key_Delete) {
        // Deletes the current row, but never the only remaining one.
        if (!m_readOnly && m_rowCount >= 2) {
            DeleteRow(m_row);
            MoveTo(m_col, m_row);
        }
        return true;
    }
    if (ctrl && key == Qt::Key_C) {
        CopyToClipboard();
        return true;
    }
    if (ctrl && key == Qt::Key_V) {
        if (!m_readOnly)
            PasteFromClipboard();
        return true;
    }
    if (ctrl && key == Qt::Key_X) {
        if (!m_readOnly)
            CutToClipboard();
        return true;
    }
    if (ctrl && (key == Qt::Key_A || key == Qt::Key_Z || key == Qt::Key_Y))
        return false;
    if (sh && enter) {
        if (m_selectArea.width() == 1 && m_selectArea.height() == 1)
            MoveTo(m_col, std::max(0, m_row - 1));
        else
            StepInRange(false);
        return true;
    }
    // The current cell stays as the anchor while the moving corner steps by one visible column or
    // row. The selection spans both.
    if (sh && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        int mc = m_moveCol < 0 ? m_col : m_moveCol;
        int mr = m_moveRow < 0 ? m_row : m_moveRow;
        if (key == Qt::Key_Left) {
            const int p = PrevVisibleCol(mc);
            if (p >= 0)
                mc = p;
        } else if (key == Qt::Key_Right) {
            const int n = NextVisibleCol(mc);
            if (n >= 0)
                mc = n;
        } else if (key == Qt::Key_Up) {
            mr = std::max(0, mr - 1);
        } else {
            mr = std::min(lastRow, mr + 1);
        }
        m_moveCol = mc;
        m_moveRow = mr;
        CloseEditing();
        m_typing.clear();
        SetSelectionInternal(indexRect(m_col, m_row, mc, mr), false);
        EnsureVisible(mc, mr);
        return true;
    }
    if (enter) {
        EnterKey();
        return true;
    }
    switch (key) {
    // PageUp and PageDown jump to the first and last row rather than by a page.
    case Qt::Key_PageUp:
        MoveTo(m_col, 0);
        return true;
    case Qt::Key_PageDown:
        MoveTo(m_col, lastRow);
        return true;
    case Qt::Key_Home:
        MoveTo(std::max(0, FirstVisibleCol()), m_row);
        return true;
    case Qt::Key_End:
        MoveTo(std::max(0, LastVisibleCol()), m_row);
        return true;
    case Qt::Key_Left: {
        const int p = PrevVisibleCol(m_col);
        MoveTo(p >= 0 ? p : m_col, m_row);
        return true;
    }
    case Qt::Key_Right: {
        const int n = NextVisibleCol(m_col);
        MoveTo(n >= 0 ? n : m_col, m_row);
        return true;
    }
    case Qt::Key_Up:
        // With automatic rows, Up from the last row drops it when every column's text there is
        // empty, hidden columns included, and reports the removed index. m_row >= 1 keeps at least
        // one row.
        if (m_autoAddRow && !m_readOnly && m_row == lastRow && m_row >= 1) {
            bool empty = true;
            for (int c = 0; c < ColCount() && empty; ++c)
                empty = m_columns->Items(c)->Strings().Strings(lastRow).isEmpty();
            if (empty) {
                SetRowCount(m_rowCount - 1);
                DoDeleteRow(m_rowCount);
                if (!HasCells())
                    return true;
                MoveTo(m_col, m_rowCount - 1);
            } else {
                MoveTo(m_col, m_row - 1);
            }
        } else {
            MoveTo(m_col, std::max(0, m_row - 1));
        }
        return true;
    case Qt::Key_Down:
        if (m_autoAddRow && !m_readOnly && m_row == lastRow) {
            // The row is added through SetRowCount rather than AddRow, so no DoInsertRow follows
            // here.
            SetRowCount(m_rowCount + 1);
            MoveTo(m_col, m_rowCount - 1);
        } else {
            MoveTo(m_col, std::min(lastRow, m_row + 1));
        }
        return true;
    case Qt::Key_Insert:
        if (!m_readOnly) {
            InsertRow(std::max(m_row, 0));
            MoveTo(m_col, m_row);
        }
        return true;
    case Qt::Key_Delete:
        DeleteKey();
        return true;
    default:
        break;
    }
    return false;
}

void TExcelGridCore::KeyPress(QChar ch)
{
    // OnKeyPress may replace the character, and a null character consumes it.
    if (OnKeyPress) {
        OnKeyPress(m_sender, ch);
        if (ch.isNull())
            return;
    }
    if (!m_enabled || !HasCells() || m_readOnly)
        return;
    // Code 8 removes the last typed character, or both halves of a pair, and stores the rest. With
    // nothing typed this stores an empty text, which clears the cell.
    if (ch.unicode() == 8) {
        // A character outside the basic plane goes as a whole.
        const qsizetype n = m_typing.size();
        m_typing.chop(n >= 2 && m_typing.at(n - 1).isLowSurrogate() && m_typing.at(n - 2).isHighSurrogate() ? 2 : 1);
        StoreTyping();
        return;
    }
    TypeText(QString(ch));
}

void TExcelGridCore::TypeText(const QString &text)
{
    if (!m_enabled || !HasCells() || m_readOnly)
        return;
    QString accepted;
    // Characters are checked one at a time. Unprintable ones other than space are dropped, and
    // OnFilterChar may reject the rest. For a pair, the handler receives only its first half, ch.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character outside the basic plane arrives as a pair of halves.
        const bool pair = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(ch, text.at(i + 1)) : ch.unicode();
        const qsizetype width = pair ? 2 : 1;
        if (!QChar::isPrint(code) && code != U' ') {
            i += width - 1;
            continue;               // controls and lone halves never enter a cell
        }
        bool allowed = true;
        if (OnFilterChar)
            OnFilterChar(m_sender, m_col, m_row, ch, allowed);
        // A filter handler may have emptied the grid.
        if (!HasCells())
            return;
        if (allowed)
            accepted += text.mid(i, width);
        i += width - 1;
    }
    if (accepted.isEmpty())
        return;
    // Typed text builds up in m_typing and replaces the whole cell each time. For example, typing
    // 1 and then 2 into a cell holding 99 stores "1" and then "12".
    m_typing += accepted;
    StoreTyping();
}

void TExcelGridCore::StoreTyping()
{
    // Typing writes into the cell directly, so the in-place editor is closed and the caret is
    // shown afterwards.
    CloseEditing();
    SafeUserSetCell(m_col, m_row, m_typing);
    if (!HasCells())
        return;
    EnsureVisible(m_col, m_row);
    InvalidateCell(m_col, m_row);
    DoShowCaret();
}

// ------------------------------------------------------------------ mouse

void TExcelGridCore::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Only the left button acts. The action follows m_cursor as set by the last hover, and it is
    // kept in m_pressCursor so that dragging continues the same action.
    if (!m_enabled || !HasCells() || button != Qt::LeftButton)
        return;
    m_leftDown = true;
    m_pressCursor = m_cursor;
    switch (m_cursor) {
    case CR_PLUS: {
        m_typing.clear();
        int c, r;
        CellFromPoint(x, y, c, r);
        // A click on the current cell opens the editor, or refocuses it if already open. A click
        // elsewhere moves the current cell and collapses the selection.
        if (c == m_col && r == m_row) {
            EnsureVisible(c, r);
            if (!m_editorOpen)
                OpenEditor();
            else
                DoFocusEditor();
        } else {
            CloseEditing();
            EnsureVisible(c, r);
            const QRect old = m_selectArea;
            m_col = c;
            m_row = r;
            SelectSingle();
            InvalidateSelection(old, m_selectArea);
        }
        DoColRowChanged();
        break;
    }
    case CR_CROSS:
        CloseEditing();
        // Starts a fill drag with the current selection as its source. Nothing is written until
        // release.
        m_fillSource = m_selectArea;
        InvalidateAll();
        break;
    case CR_RIGHT: {
        int c, r;
        CellFromPoint(x, y, c, r);
        CloseEditing();
        m_typing.clear();
        // A gutter click selects the whole row with column 0 as anchor and moves the fill handle
        // to the bottom border's left end.
        m_row = r;
        m_col = 0;
        m_lastHover = r;
        EnsureVisible(m_col, m_row);
        m_moveCol = ColCount() - 1;
        m_moveRow = r;
        m_fillHandlePos = 2;
        SetSelectionInternal(indexRect(0, r, ColCount() - 1, r), true);
        InvalidateAll();
        DoColRowChanged();
        if (OnGutterClick)
            OnGutterClick(m_sender, m_row, button, shift);
        break;
    }
    case CR_DOWN: {
        int c, r;
        CellFromPoint(x, y, c, r);
        CloseEditing();
        m_typing.clear();
        // A header click selects the whole column from row 0 and moves the fill handle to the top
        // of the right border.
        m_col = c;
        m_row = 0;
        m_lastHover = c;
        m_moveCol = c;
        m_moveRow = m_rowCount - 1;
        m_fillHandlePos = 1;
        SetSelectionInternal(indexRect(c, 0, c, m_rowCount - 1), true);
        InvalidateAll();
        DoColRowChanged();
        if (OnHeaderClick)
            OnHeaderClick(m_sender, m_col, button, shift);
        break;
    }
    case CR_LEFTTOP:
        CloseEditing();
        m_typing.clear();
        // The top-left corner selects every cell.
        m_col = 0;
        m_row = 0;
        EnsureVisible(0, 0);
        m_moveCol = ColCount() - 1;
        m_moveRow = m_rowCount - 1;
        SetSelectionInternal(indexRect(0, 0, ColCount() - 1, m_rowCount - 1), true);
        InvalidateAll();
        DoColRowChanged();
        break;
    case crGridHSplit:
        CloseEditing();
        // m_sizingX is the column's left edge in body coordinates, which Resize subtracts from the
        // pointer position.
        m_sizingX = m_sizingCol >= 0 ? ColX(m_sizingCol) : -1;
        break;
    default:
        // Any other cursor starts no drag.
        m_leftDown = false;
        break;
    }
}

void TExcelGridCore::Resize(int x)
{
    const int c = m_sizingCol;
    if (c < 0 || c >= ColCount() || m_sizingX < 0)
        return;
    TColumn *col = m_columns->Items(c);
    // The new width is the pointer position in body coordinates minus the column's left edge, and
    // never less than MinColWidth. For example, with a 30-pixel gutter, no scrolling, a left edge
    // of 100 and pointer x 180, the width is 50.
    const int nw = std::max(MinColWidth, x + m_hoff - m_sizingX - m_fixedWidth);
    if (!m_fitToWidth) {
        if (nw != col->Width())
            col->SetWidth(nw);
        return;
    }
    // With fit-to-width, the column trades width with its next visible neighbour so the total
    // stays fixed. Nothing happens without a neighbour or when the pair has 10 pixels or fewer.
    const int nb = NextVisibleCol(c);
    if (nb < 0)
        return;
    TColumn *next = m_columns->Items(nb);
    RecomputeBodyWidth();
    const int room = m_clientW - m_fixedWidth - (m_bodyWidth - col->Width() - next->Width());
    if (room <= 10)
        return;
    int a = nw, b = room - nw;
    // The neighbour keeps at least MinColWidth. For example, room 120 and nw 117 give 115 and 5.
    if (b < MinColWidth) {
        a = room - MinColWidth;
        b = MinColWidth;
    }
    if (a == col->Width() && b == next->Width())
        return;
    col->SetWidthDirect(a);
    next->SetWidthDirect(b);
    m_colXValid = false;
    RebuildHeader();
    Invalidate(QRect(m_fixedWidth, 0, std::max(0, m_clientW - m_fixedWidth), m_clientH));
}

void TExcelGridCore::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y)
{
    if (!m_enabled) {
        SetCursorId(crGridDefault);
        return;
    }
    if (!HasCells())
        return;
    // While the left button is held after a press, the pressed action continues. Otherwise only
    // the hover cursor is updated.
    if (m_leftDown && (buttons & Qt::LeftButton)) {
        switch (m_pressCursor) {
        case CR_PLUS: {
            int c, r;
            CellFromPoint(x, y, c, r);
            if (c == m_moveCol && r == m_moveRow)
                break;
            // Dragging extends the selection from the current cell to the pointer cell, scrolling
            // as needed.
            m_moveCol = c;
            m_moveRow = r;
            const QRect n = indexRect(m_col, m_row, c, r);
            if (n != m_selectArea) {
                CloseEditing();
                m_typing.clear();
                SetSelectionInternal(n, false);
            }
            EnsureVisible(c, r);
            break;
        }
        case CR_CROSS: {
            if (m_fillSource.left() < 0)
                break;
            int c, r;
            CellFromPoint(x, y, c, r);
            // The selection grows to the union of the source and the pointer cell. It is applied
            // on release.
            const QRect n = m_fillSource.united(indexRect(c, r, c, r));
            if (n != m_selectArea)
                SetSelectionInternal(n, false);
            EnsureVisible(c, r);
            break;
        }
        case CR_RIGHT: {
            int c, r;
            CellFromPoint(x, y, c, r);
            // m_lastHover skips rework while the pointer stays on the same row, and the header
            // case does the same for columns.
            if (r == m_lastHover)
                break;
            m_lastHover = r;
            m_moveRow = r;
            m_fillHandlePos = 2;
            SetSelectionInternal(indexRect(0, m_row, ColCount() - 1, r), true);
            EnsureVisible(m_col, r);
            break;
        }
        case CR_DOWN: {
            int c, r;
            CellFromPoint(x, y, c, r);
            if (c == m_lastHover)
                break;
            m_lastHover = c;
            m_moveCol = c;
            m_fillHandlePos = 1;
            SetSelectionInternal(indexRect(m_col, 0, c, m_rowCount - 1), true);
            EnsureVisible(c, m_row);
            break;
        }
        case crGridHSplit:
            Resize(x);
            break;
        default:
            break;
        }
        return;
    }
    UpdateCursor(x, y);
}

void TExcelGridCore::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    // Only the left button ends a drag started by this grid.
    if (button != Qt::LeftButton || !m_leftDown)
        return;
    m_leftDown = false;
    // The fill source is cleared before filling. It is applied to the final selection unless the
    // grid is read-only.
    if (m_pressCursor == CR_CROSS && m_fillSource.left() >= 0) {
        const QRect source = m_fillSource;
        m_fillSource = NoArea;
        if (!m_readOnly) {
            FillFromSource(source, m_selectArea);
            m_typing.clear();
        }
        InvalidateCellArea();
    }
    // Sizing and hover state are reset, and the cursor is recomputed for the release point.
    m_sizingX = -1;
    m_lastHover = -1;
    UpdateCursor(x, y);
}
