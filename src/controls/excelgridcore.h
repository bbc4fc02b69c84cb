#pragma once
// The entry grid without its window: columns and their cells, header cells, merged
// cells, geometry, selection, the current cell, typing, keyboard and mouse logic,
// clipboard text and fills. TExcelGrid (excelgrid.h) adds painting and routes the
// window's input here; tests drive this class directly.
#include "controls/amounttext.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

class QObject;
class QPainter;
class TExcelGridCore;
class TColumns;

enum THorzAlign { haLeft, haCenter, haRight };
enum TVertAlign { vaTop, vaCenter, vaBottom };
enum TGutterKind { gkNone, gkBlank, gkPointer, gkNumber, gkString };
enum TGridHittest { gtNone, gtLeftTop, gtLeft, gtTop, gtCell, gtColSizing, gtSmallBox };

// Cursor numbers of the grid. The five drawn cursors keep their fixed numbers.
enum TGridCursor {
    crGridDefault = 0,
    crGridHSplit = -14,
    CR_PLUS = 101,    // cell
    CR_CROSS = 102,   // fill handle
    CR_RIGHT = 103,   // row gutter: select row
    CR_DOWN = 104,    // header: select column
    CR_LEFTTOP = 105  // top-left corner: select all
};

// The object slot of a cell. MergedCellMark marks a cell covered by a merged cell.
using TCellObject = qintptr;
constexpr TCellObject MergedCellMark = -2;

// Raised for a cell index outside the grid.
class EGridIndexError : public std::out_of_range
{
public:
    EGridIndexError() : std::out_of_range("Cell Index out of bound.") {}
};

// One header cell: its text and its rectangle in column/line units
// (Left..Right columns, Top..Bottom header lines, both ends included).
struct THeaderInfo {
    QString Str;
    QRect Rc;
};

// The cells of one column: entry r is the text of row r; a missing entry reads as
// empty. Object slots are kept only once an object was stored.
class TCellStrings
{
public:
    int Count() const { return int(m_texts.size()); }
    QString Strings(int i) const { return i >= 0 && i < m_texts.size() ? m_texts[i] : QString(); }
    const QString &At(int i) const { return m_texts[i]; }
    void SetString(int i, const QString &s);
    TCellObject Objects(int i) const;
    void SetObject(int i, TCellObject o);
    void PadTo(int count);
    void Insert(int i, const QString &s = QString());
    void Delete(int i);
    void Clear();
    void ClearObjects();
    void ClearObjectsEqual(TCellObject o);
    QStringList ToStringList() const;
    void SetStringList(const QStringList &list);
    const QList<QString> &Texts() const { return m_texts; }
    bool HasObjects() const { return !m_objects.empty(); }

private:
    QList<QString> m_texts;
    std::vector<TCellObject> m_objects; // empty, or as long as m_texts
};

class TColumn
{
public:
    explicit TColumn(TColumns *owner);

    TExcelGridCore *Grid() const;
    TColumns *Collection() const { return m_owner; }
    int Index() const;
    QString DisplayName() const;
    void Assign(const TColumn &other);

    QString Title() const { return m_title; }
    void SetTitle(const QString &v);
    QString Footer() const { return m_footer; }
    void SetFooter(const QString &v);
    int Width() const { return m_width; }
    void SetWidth(int v);
    QFont Font() const { return m_font; }
    void SetFont(const QFont &v);
    // Text colour of the column font (Qt fonts carry no colour).
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor &v);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &v);
    THorzAlign HorzAlign() const { return m_horzAlign; }
    void SetHorzAlign(THorzAlign v);
    TVertAlign VertAlign() const { return m_vertAlign; }
    void SetVertAlign(TVertAlign v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }
    int Tag2() const { return m_tag2; }
    void SetTag2(int v) { m_tag2 = v; }
    bool CanResize() const { return m_canResize; }
    void SetCanResize(bool v) { m_canResize = v; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &v) { m_hint = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    // What the column holds: money and prices are shown with their decimals
    // and right-aligned; the cells keep the text as it was typed.
    TValueKind Kind() const { return m_kind; }
    void SetKind(TValueKind v);
    // The text a cell shows when it is not being typed (its stored text, or
    // a money or price figure with its decimals).
    QString ShownText(int row) const;
    // The footer as shown (a money or price figure with its decimals).
    QString ShownFooter() const;
    // The column's cells. Changes made through the reference are not reported;
    // SetStrings reports a change of the column.
    TCellStrings &Strings() { return m_strings; }
    const TCellStrings &Strings() const { return m_strings; }
    void SetStrings(const QStringList &list);

    // Width set by the layout, without change notification.
    void SetWidthDirect(int v) { m_width = v; }

private:
    friend class TExcelGridCore;
    void Changed(bool allColumns);

    TColumns *m_owner;
    QString m_title = QStringLiteral("MyTitle");
    QString m_footer;
    int m_width = 80;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QColor m_color = Qt::white;
    THorzAlign m_horzAlign = haLeft;
    TVertAlign m_vertAlign = vaCenter;
    bool m_visible = true;
    TCellStrings m_strings;
    int m_tag = 0;
    int m_tag2 = 0;
    bool m_canResize = true;
    QString m_hint;
    bool m_readOnly = false;
    TValueKind m_kind = TValueKind::Plain;
};

class TColumns
{
public:
    explicit TColumns(TExcelGridCore *grid);
    ~TColumns();
    TColumns(const TColumns &) = delete;
    TColumns &operator=(const TColumns &) = delete;

    TExcelGridCore *GetOwner() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    TColumn *Items(int i) const { return m_items.at(i); }
    TColumn *operator[](int i) const { return m_items.at(i); }
    int IndexOf(const TColumn *c) const { return int(m_items.indexOf(const_cast<TColumn *>(c))); }
    // Appends a column.
    TColumn *Add();
    // Creates a column and moves it to Index (negative: last).
    TColumn *Insert(int index);
    void Delete(int index);
    void Clear();
    // Change notification: nullptr = the whole collection, else one column.
    void Update(TColumn *item);

private:
    friend class TExcelGridCore;
    TExcelGridCore *m_grid;
    QList<TColumn *> m_items;
};

// A block of cells drawn as one. Rc holds cell indices, both ends included.
class TMergeCell
{
public:
    QString Caption;
    QRect Rc;
    QColor Color;
    QFont Font;
    QColor FontColor = Qt::black;
    THorzAlign HorzAlign = haCenter;
    TVertAlign VertAlign = vaCenter;
};

// Events. Sender is the grid widget (or the in-place editor for OnFilterChar typed
// there); a bare TExcelGridCore passes nullptr unless SetSender was called.
using TDrawCellEvent = std::function<void(QObject *Sender, QPainter *ACanvas, int X, int Y,
                                          const QRect &Rc, bool &Handled)>;
using TDrawTextCellEvent = std::function<void(QObject *Sender, QPainter *ACanvas, const QRect &Rc,
                                              const QString &Str, bool &Handled)>;
using TFilterCharEvent = std::function<void(QObject *Sender, int Col, int Row, QChar Chr, bool &Allowed)>;
using THeaderClickEvent = std::function<void(QObject *Sender, int Col, Qt::MouseButton Button,
                                             Qt::KeyboardModifiers Shift)>;
using TGutterClickEvent = std::function<void(QObject *Sender, int Row, Qt::MouseButton Button,
                                             Qt::KeyboardModifiers Shift)>;
using TCellChangingEvent = std::function<void(QObject *Sender, int Col, int Row, bool &CanChange)>;
using TCellChangeEvent = std::function<void(QObject *Sender, int Col, int Row, QString &Str)>;
using TColRowChangedEvent = std::function<void(QObject *Sender, int Col, int Row)>;
using TRowEvent = std::function<void(QObject *Sender, int ARow)>;
using TKeyDownEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

class TExcelGridCore
{
public:
    TExcelGridCore();
    virtual ~TExcelGridCore();
    TExcelGridCore(const TExcelGridCore &) = delete;
    TExcelGridCore &operator=(const TExcelGridCore &) = delete;

    // ---- cells
    QString Cells(int c, int r) const;
    void SetCells(int c, int r, const QString &s);
    TCellObject Objects(int c, int r) const;
    void SetObjects(int c, int r, TCellObject o);
    // A change made by the user: column ReadOnly, OnCellChanging and OnCellChange
    // apply. Returns true when the cell was changed.
    bool UserSetCell(int c, int r, const QString &s);
    // The same, doing nothing for a cell outside the grid (used by bulk edits).
    bool SafeUserSetCell(int c, int r, const QString &s);

    int ColCount() const { return m_columns->Count(); }
    void SetColCount(int n);
    // Widens a visible column so that its widest cell is shown whole (up to
    // maxWidth); never narrows it, so a width the user chose stays.
    void FitColumnToContent(int column, int maxWidth = 320);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int n);
    TColumns *Columns() const { return m_columns; }

    int Col() const { return m_col; }
    void SetCol(int c);
    int Row() const { return m_row; }
    void SetRow(int r);
    QRect SelectArea() const { return m_selectArea; }
    void SetSelectArea(const QRect &rc);
    int HorzOffset() const { return m_hoff; }
    void SetHorzOffset(int v);
    int VertOffset() const { return m_voff; }
    void SetVertOffset(int v);

    void Clear();
    int AddRow();
    void InsertRow(int ARow);
    void DeleteRow(int ARow);
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updating; }

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The clipboard text of the selection, and the same work on a given text.
    QString CopyText() const;
    void PasteText(const QString &text);

    void EnsureVisible(int X, int Y);
    int GetColFromX(int X) const;
    int GetRowFromY(int Y) const;
    TGridHittest GetHitTestInfo(int X, int Y);
    int HeaderCellsCount() const { return int(m_headers.size()); }
    THeaderInfo HeaderCells(int i) const { return m_headers.value(i); }
    TMergeCell *MergeCells(int X1, int Y1, int X2, int Y2, const QString &ACaption);
    void ClearMergeCells();
    int MergeCount() const { return int(m_merges.size()); }
    TMergeCell *Merge(int i) const { return m_merges.at(i); }

    // Fills Target by repeating the block Source (the fill-handle drag), as user changes.
    void FillFromSource(const QRect &source, const QRect &target);

    // ---- settings
    bool AutoAddRow() const { return m_autoAddRow; }
    void SetAutoAddRow(bool v) { m_autoAddRow = v; }
    bool AutoFillDown() const { return m_autoFillDown; }
    void SetAutoFillDown(bool v) { m_autoFillDown = v; }
    bool AutoFillRight() const { return m_autoFillRight; }
    void SetAutoFillRight(bool v) { m_autoFillRight = v; }
    int DefRowHeight() const { return m_defRowHeight; }
    void SetDefRowHeight(int v);
    int DefColWidth() const { return m_defColWidth; }
    void SetDefColWidth(int v);
    bool Flat() const { return m_flat; }
    void SetFlat(bool v);
    int HeaderLine() const { return m_headerLine; }
    void SetHeaderLine(int v);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &v);
    QColor AlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(const QColor &v);
    QColor GridColor() const { return m_gridColor; }
    void SetGridColor(const QColor &v);
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool v);
    QColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(const QColor &v);
    QColor HeaderLightColor() const { return m_headerLightColor; }
    void SetHeaderLightColor(const QColor &v);
    QColor HeaderDarkColor() const { return m_headerDarkColor; }
    void SetHeaderDarkColor(const QColor &v);
    QColor SelectionColor() const { return m_selectionColor; }
    void SetSelectionColor(const QColor &v);
    QFont Font() const { return m_font; }
    // Sets the grid font and copies it into every column's font.
    void SetFont(const QFont &f);
    QFont HeaderFont() const { return m_headerFont; }
    void SetHeaderFont(const QFont &f);
    QColor HeaderFontColor() const { return m_headerFontColor; }
    void SetHeaderFontColor(const QColor &c);
    QFont GutterFont() const { return m_gutterFont; }
    void SetGutterFont(const QFont &f);
    QColor GutterFontColor() const { return m_gutterFontColor; }
    void SetGutterFontColor(const QColor &c);
    QFont FooterFont() const { return m_footerFont; }
    void SetFooterFont(const QFont &f);
    QColor FooterFontColor() const { return m_footerFontColor; }
    void SetFooterFontColor(const QColor &c);
    TGutterKind GutterKind() const { return m_gutterKind; }
    void SetGutterKind(TGutterKind v);
    int GutterWidth() const { return m_gutterWidth; }
    void SetGutterWidth(int v);
    QStringList GutterStrings() const { return m_gutterStrings; }
    void SetGutterStrings(const QStringList &v);
    bool FitToWidth() const { return m_fitToWidth; }
    void SetFitToWidth(bool v);
    bool AutoColWidth() const { return m_autoColWidth; }
    void SetAutoColWidth(bool v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    bool ShowFooter() const { return m_showFooter; }
    void SetShowFooter(bool v);
    // The grid's own enabled flag (separate from the window's enabled state).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);

    // ---- geometry (after the layout step)
    int FixedWidth() const { return m_fixedWidth; }
    int FixedHeight() const { return m_fixedHeight; }
    int BodyWidth() const { return m_bodyWidth; }
    int BodyHeight() const { return m_bodyHeight; }
    int AllWidth() const { return m_allWidth; }
    int AllHeight() const { return m_allHeight; }
    int FooterTop() const { return m_footerTop; }
    QRect CellBox() const { return m_cellBox; }
    int MaxHorzOffset() const { return m_maxH; }
    int MaxVertOffset() const { return m_maxV; }
    bool HorzScrollBarShown() const { return m_hbar; }
    bool VertScrollBarShown() const { return m_vbar; }
    int ClientWidth() const { return m_clientW; }
    int ClientHeight() const { return m_clientH; }
    // Size inside the border, scroll bars included, and the thickness of the bars.
    void SetAreaSize(const QSize &size, int vbarWidth = 0, int hbarHeight = 0);
    void Layout();
    void RebuildHeader();

    // Content x of column c (sum of the visible widths before it).
    int ColX(int c) const;
    // Cell rectangle in client pixels (left/top on the shared border line,
    // right/bottom one past the cell's own border line).
    QRect CellRect(int c, int r) const;
    QRect HeaderRect(const THeaderInfo &h) const;
    // Cell under a client point for mouse selection (always inside the grid).
    void CellFromPoint(int x, int y, int &c, int &r) const;
    bool IsVisibleCol(int c) const;
    int FirstVisibleCol() const;
    int LastVisibleCol() const;
    int PrevVisibleCol(int c) const; // -1 when none
    int NextVisibleCol(int c) const; // -1 when none

    // ---- editing state
    QString TypingBuffer() const { return m_typing; }
    bool EditorOpen() const { return m_editorOpen; }
    int EditorCol() const { return m_editCol; }
    int EditorRow() const { return m_editRow; }
    void CloseEditing();
    QRect FillSource() const { return m_fillSource; }
    QRect FillHandleRect() const { return m_fillHandleRect; }
    // Computes the fill-handle square for the current selection and position and
    // remembers it for hit testing; the position then returns to bottom-right.
    QRect UpdateFillHandle();
    int FillHandlePos() const { return m_fillHandlePos; }
    int CurrentCursor() const { return m_cursor; }
    int SizingCol() const { return m_sizingCol; }
    bool HasCells() const { return ColCount() > 0 && m_rowCount > 0; }
    // Stores the in-place editor's text into its cell (user change).
    void EditorTextChanged(const QString &text);

    // ---- input (what the widget routes here)
    // Key-down: fires OnKeyDown (which may clear Key to 0 and so cancel the grid's
    // own handling), then the grid's own handling. True when the key was used.
    bool KeyDown(int &key, Qt::KeyboardModifiers shift);
    // Key press of a character: fires OnKeyPress, then typing.
    void KeyPress(QChar ch);
    // Text typed into the current cell without its editor (a key's text of
    // any script, an input method's committed text): each character passes
    // OnFilterChar and is added to what is being typed; controls are dropped.
    void TypeText(const QString &text);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // Sets the cursor from the hit test at a client point.
    void UpdateCursor(int x, int y);
    void WheelScroll(int delta);

    // Sender passed to every event.
    void SetSender(QObject *s) { m_sender = s; }
    QObject *Sender() const { return m_sender; }

    // ---- events
    TDrawCellEvent OnDrawCell;
    TDrawTextCellEvent OnDrawHeader;
    TDrawTextCellEvent OnDrawGutter;
    TDrawTextCellEvent OnDrawFooter;
    TFilterCharEvent OnFilterChar;
    THeaderClickEvent OnHeaderClick;
    TGutterClickEvent OnGutterClick;
    TCellChangeEvent OnCellChange;
    TCellChangingEvent OnCellChanging;
    TColRowChangedEvent OnColRowChanged;
    TRowEvent OnInsertRow;
    TRowEvent OnDeleteRow;
    TCellChangeEvent OnCellAssignment;
    TKeyDownEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // Clipboard text of a bare core (the widget uses the system clipboard).
    QString LocalClipboard;

protected:
    // Puts what is being typed into the current cell and shows it.
    void StoreTyping();

    // Hooks for the widget. A bare core does nothing in them.
    virtual void DoInvalidateRect(const QRect &) {}
    virtual void DoInvalidateAll() {}
    virtual void DoShowEditor() {}
    virtual void DoFocusEditor() {}
    virtual void DoHideEditor() {}
    virtual void DoShowCaret() {}
    virtual void DoHideCaret() {}
    virtual void DoSetCursor(int) {}
    virtual void DoApplyScrollBars() {}
    virtual void DoOffsetChanged(bool horizontal) { (void)horizontal; }
    virtual void DoDecideScrollBars(bool &horz, bool &vert) { (void)horz; (void)vert; }
    virtual int DoMaxVertOffset(int computed) { return computed; }
    virtual QString DoClipboardText() { return LocalClipboard; }
    virtual void DoSetClipboardText(const QString &t) { LocalClipboard = t; }
    virtual void DoColRowChanged();
    virtual void DoInsertRow(int ARow);
    virtual void DoDeleteRow(int ARow);
    virtual int DoTextWidth(const QFont &f, const QString &s) const;

    void Invalidate(const QRect &rc);
    void InvalidateAll();
    void InvalidateCell(int c, int r);
    void InvalidateColumn(int c);
    void InvalidateSelection(const QRect &a, const QRect &b);
    void InvalidateCellArea();
    void RequestLayout();
    void ColumnsChanged(TColumn *item);
    void ColumnWidthsChanged() { m_colXValid = false; }
    // Internal bulk edit: painting suspended, one repaint at the end.
    bool BeginBulk();
    void EndBulk(bool wasUpdating);
    void SetOffsetsRaw(int h, int v);
    void SetVertOffsetUnrounded(int v);

    friend class TColumn;
    friend class TColumns;

    QObject *m_sender = nullptr;
    TColumns *m_columns;

    // geometry
    int m_forcedCol = -1;
    int m_fixedWidth = 0, m_fixedHeight = 0, m_bodyWidth = 0, m_bodyHeight = 0;
    int m_allWidth = 0, m_allHeight = 0, m_footerTop = 0;
    QRect m_cellBox;
    int m_hoff = 0, m_voff = 0, m_maxH = 0, m_maxV = 0;
    bool m_hbar = false, m_vbar = false;
    QSize m_areaSize{200, 200};
    int m_vbarWidth = 0, m_hbarHeight = 0;
    int m_clientW = 200, m_clientH = 200;

    // settings
    bool m_autoAddRow = false;
    int m_rowCount = 5;
    int m_defRowHeight = 18;
    int m_defColWidth = 80;
    bool m_flat = true;
    int m_headerLine = 1;
    QList<THeaderInfo> m_headers;
    bool m_updating = false;
    QColor m_color;
    QColor m_alternateColor;
    QColor m_gridColor;
    bool m_showGrid = true;
    QColor m_headerColor, m_headerLightColor, m_headerDarkColor, m_selectionColor;
    QFont m_font, m_headerFont, m_gutterFont, m_footerFont;
    QColor m_headerFontColor = Qt::black, m_gutterFontColor = Qt::black, m_footerFontColor = Qt::black;
    TGutterKind m_gutterKind = gkBlank;
    int m_gutterWidth = 20;
    bool m_fitToWidth = false, m_autoColWidth = false, m_readOnly = false;

    // editing state
    int m_col = -1, m_row = -1;
    int m_moveCol = -1, m_moveRow = -1;
    QRect m_selectArea;
    QRect m_fillHandleRect;
    QRect m_fillSource;
    int m_fillHandlePos = 0;
    QString m_typing;
    bool m_editorOpen = false;
    int m_editCol = -1, m_editRow = -1;
    int m_sizingCol = -1, m_sizingX = -1;
    int m_lastHover = -1;
    QList<TMergeCell *> m_merges;
    QStringList m_gutterStrings;
    bool m_showFooter = false;
    bool m_enabled = true;
    bool m_autoFillRight = false, m_autoFillDown = false;
    int m_cursor = CR_PLUS;
    bool m_leftDown = false;
    int m_pressCursor = crGridDefault;

    bool m_layoutDirty = false;
    bool m_headerDirty = false;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    int m_columnsLock = 0;
    mutable std::vector<int> m_colX;
    mutable bool m_colXValid = false;

private:
    void CheckIndex(int c, int r) const;
    void ClampCurrent();
    void SelectSingle();
    void SetSelectionInternal(const QRect &rc, bool forceRepaint);
    void MoveTo(int c, int r);
    void StepInRange(bool forward);
    void EnterKey();
    void DeleteKey();
    void ApplyMergeMarks();
    void FitColumns(int avail);
    void RecomputeBodyWidth();
    void EnsureColX() const;
    void Resize(int x);
    void OpenEditor();
    QList<int> VisibleColsIn(int left, int right) const;
    int CursorFor(TGridHittest h) const;
    void SetCursorId(int id);
};
