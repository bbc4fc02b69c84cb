#pragma once
// TExcelGrid: the program's spreadsheet-like entry grid, painted by hand on a
// QAbstractScrollArea. The cells, columns, selection, keyboard, mouse, clipboard
// and fill logic live in TExcelGridCore; this class paints and routes input.
#include "controls/excelgridcore.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QLineEdit>
#include <QPointer>

class QTimer;
class TExcelGrid;
class TExcelGridSync;

// Maps the Windows font names the windows ask for ("宋体", "Tahoma", ...) to fonts
// installed here. Safe to call more than once.
void EnsureGridFontSubstitutes();

// The five drawn grid cursors by number (CR_PLUS ... CR_LEFTTOP), the split cursor
// for crGridHSplit and the arrow for anything else.
QCursor GridCursor(int id);

// The in-place editor of one cell.
class TExcelTitle : public QLineEdit
{
    Q_OBJECT
public:
    explicit TExcelTitle(TExcelGrid *grid);
    TExcelGrid *Grid() const { return m_grid; }
    THorzAlign HorzAlign() const { return m_horzAlign; }
    void SetHorzAlign(THorzAlign v);
    int EditCol = -1;
    int EditRow = -1;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class TExcelGrid;
    TExcelGrid *m_grid;
    THorzAlign m_horzAlign = haLeft;
};

class TExcelGrid : public QAbstractScrollArea, public TExcelGridCore
{
    Q_OBJECT
public:
    explicit TExcelGrid(QWidget *parent = nullptr);
    ~TExcelGrid() override;

    TExcelTitle *Editor() const { return m_editor; }
    TExcelGridSync *SyncGrid() const { return m_companion; }
    // Paints the visible part of the grid that meets Dirty (client coordinates).
    void PaintTo(QPainter &p, const QRect &dirty);
    // Number of paint passes so far (for measurements).
    int PaintCount() const { return m_paintCount; }
    // Number of repaint requests so far (for measurements).
    int InvalidateCount() const { return m_invalidateCount; }
    // The caret rectangle while typing, else an empty rectangle.
    QRect CaretRect() const;
    bool HasGridFocus() const;
    // What the input method is composing in the current cell (shown there,
    // not yet stored).
    QString PreeditText() const { return m_preedit; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Standard events of the control.
    std::function<void(QObject *Sender)> OnClick;
    std::function<void(QObject *Sender)> OnDblClick;
    std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
    TKeyDownEvent OnKeyUp;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

    // core hooks
    void DoInvalidateRect(const QRect &rc) override;
    void DoInvalidateAll() override;
    void DoShowEditor() override;
    void DoFocusEditor() override;
    void DoHideEditor() override;
    void DoShowCaret() override;
    void DoHideCaret() override;
    void DoSetCursor(int id) override;
    void DoApplyScrollBars() override;
    void DoOffsetChanged(bool horizontal) override;
    QString DoClipboardText() override;
    void DoSetClipboardText(const QString &t) override;
    void DoColRowChanged() override;

    void UpdateAreaSize();
    // Copies this grid's vertical range and position into its companion.
    void MirrorToCompanion();

    QPointer<TExcelGridSync> m_companion;
    bool m_syncing = false;
    bool m_applyingBars = false;

private:
    friend class TExcelTitle;
    friend class TExcelGridSync;
    void PaintCells(QPainter &p, const QRect &dirty);
    void PaintCell(QPainter &p, int c, int r, const QRect &rc);
    void PaintMerges(QPainter &p, const QRect &dirty);
    void PaintFixedCell(QPainter &p, const QRect &rc, const QString &text, const QFont &font,
                        const QColor &fontColor, const TDrawTextCellEvent &ev);
    void PaintGutter(QPainter &p, const QRect &dirty);
    void PaintHeader(QPainter &p, const QRect &dirty);
    void PaintFooter(QPainter &p, const QRect &dirty);
    void PaintSelection(QPainter &p);
    void DrawTextIn(QPainter &p, const QRect &rc, const QString &text, THorzAlign ha, TVertAlign va,
                    bool flushRightWhenWide, int *textEnd = nullptr);
    void PlaceEditor();

    TExcelTitle *m_editor;
    QTimer *m_caretTimer;
    QString m_preedit;
    bool m_caretShown = false;
    bool m_caretOn = true;
    int m_paintCount = 0;
    int m_invalidateCount = 0;
};

// A companion grid that mirrors a primary grid's rows, current row and vertical
// scrolling (for example a narrow grid of fixed columns beside it).
class TExcelGridSync : public TExcelGrid
{
    Q_OBJECT
public:
    explicit TExcelGridSync(QWidget *parent = nullptr);
    ~TExcelGridSync() override;

    TExcelGrid *Grid() const { return m_primary; }
    void SetGrid(TExcelGrid *g);
    // Takes the primary grid's vertical range and position.
    void MirrorVertical(int maxV, int voff);

protected:
    void DoDecideScrollBars(bool &horz, bool &vert) override;
    int DoMaxVertOffset(int computed) override;
    void DoApplyScrollBars() override;
    void DoOffsetChanged(bool horizontal) override;
    void DoColRowChanged() override;
    void DoInsertRow(int ARow) override;
    void DoDeleteRow(int ARow) override;

private:
    friend class TExcelGrid;
    QPointer<TExcelGrid> m_primary;
};
