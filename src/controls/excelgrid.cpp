#include "controls/excelgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace {

int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

Qt::Alignment alignOf(THorzAlign a)
{
    switch (a) {
    case haCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case haRight: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Draws a 32 x 32 cursor image: black shapes with a white outline (or the reverse).
QPixmap drawCursorImage(int id, QPoint &hot)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    QColor fill = Qt::black;
    QColor outline = Qt::white;
    switch (id) {
    case CR_PLUS: {
        // the fat white cross of a cell
        path.setFillRule(Qt::WindingFill);
        path.addRect(12, 4, 7, 23);
        path.addRect(4, 12, 23, 7);
        path = path.simplified();
        fill = Qt::white;
        outline = Qt::black;
        hot = QPoint(15, 15);
        break;
    }
    case CR_CROSS:
        // the thin black cross of the fill handle
        path.setFillRule(Qt::WindingFill);
        path.addRect(14, 5, 3, 21);
        path.addRect(5, 14, 21, 3);
        path = path.simplified();
        hot = QPoint(15, 15);
        break;
    case CR_RIGHT: {
        // a short arrow pointing right (select a row)
        QPolygon poly;
        poly << QPoint(6, 13) << QPoint(17, 13) << QPoint(17, 8) << QPoint(25, 15)
             << QPoint(17, 22) << QPoint(17, 17) << QPoint(6, 17);
        path.addPolygon(poly);
        path.closeSubpath();
        hot = QPoint(25, 15);
        break;
    }
    case CR_DOWN: {
        // a short arrow pointing down (select a column)
        QPolygon poly;
        poly << QPoint(13, 6) << QPoint(13, 17) << QPoint(8, 17) << QPoint(15, 25)
             << QPoint(22, 17) << QPoint(17, 17) << QPoint(17, 6);
        path.addPolygon(poly);
        path.closeSubpath();
        hot = QPoint(15, 25);
        break;
    }
    case CR_LEFTTOP: {
        // an arrow pointing down and right (select all)
        QPolygon poly;
        poly << QPoint(6, 9) << QPoint(9, 6) << QPoint(18, 15) << QPoint(21, 12)
             << QPoint(22, 22) << QPoint(12, 21) << QPoint(15, 18);
        path.addPolygon(poly);
        path.closeSubpath();
        hot = QPoint(22, 22);
        break;
    }
    default:
        hot = QPoint(0, 0);
        break;
    }
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.end();
    return pm;
}

} // namespace

void EnsureGridFontSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList song = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                              QStringLiteral("WenQuanYi Micro Hei")};
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                                QStringLiteral("NSimSun"), QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
        QFont::insertSubstitutions(name, song);
    const QStringList latin = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
    for (const QString &name : {QStringLiteral("Tahoma"), QStringLiteral("MS Sans Serif"),
                                QStringLiteral("Arial"), QStringLiteral("Verdana")})
        QFont::insertSubstitutions(name, latin);
}

QCursor GridCursor(int id)
{
    static QHash<int, QCursor> cache;
    if (id == crGridHSplit)
        return QCursor(Qt::SplitHCursor);
    if (id < CR_PLUS || id > CR_LEFTTOP)
        return QCursor(Qt::ArrowCursor);
    auto it = cache.find(id);
    if (it == cache.end()) {
        QPoint hot;
        const QPixmap pm = drawCursorImage(id, hot);
        it = cache.insert(id, QCursor(pm, hot.x(), hot.y()));
    }
    return *it;
}

// ======================================================================== TExcelTitle

TExcelTitle::TExcelTitle(TExcelGrid *grid)
    : QLineEdit(grid->viewport()), m_grid(grid)
{
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    hide();
    move(-200, -200);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_grid)
            m_grid->EditorTextChanged(t);
    });
}

void TExcelTitle::SetHorzAlign(THorzAlign v)
{
    m_horzAlign = v;
    setAlignment(alignOf(v));
}

void TExcelTitle::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) && m_grid) {
        // A spreadsheet block pastes over the cells, as outside edit mode;
        // a single value goes into the cell, without control characters.
        QString text = QApplication::clipboard()->text();
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))) {
            m_grid->setFocus(Qt::OtherFocusReason);
            m_grid->CloseEditing();
            m_grid->PasteText(text);
            m_grid->InvalidateAll();
        } else {
            text.removeIf([](QChar c) { return !c.isPrint(); });
            insert(text);
            if (m_grid)
                m_grid->EditorTextChanged(this->text());
        }
        e->accept();
        return;
    }
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up
        || key == Qt::Key_Down) {
        if (m_grid) {
            m_grid->setFocus(Qt::OtherFocusReason);
            m_grid->CloseEditing();
            m_grid->InvalidateAll();
        }
        e->accept();
        return;
    }
    const QString t = e->text();
    if (t.size() == 1 && !t[0].isPrint() && key != Qt::Key_Backspace && key != Qt::Key_Delete
        && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && key != Qt::Key_Tab) {
        e->accept();            // no control character enters the cell
        return;
    }
    if (m_grid && key != Qt::Key_Backspace && t.size() == 1 && t[0].unicode() >= 32
        && !(e->modifiers() & Qt::ControlModifier)) {
        bool allowed = true;
        if (m_grid->OnFilterChar)
            m_grid->OnFilterChar(this, EditCol, EditRow, t[0], allowed);
        if (!allowed) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TExcelTitle::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!m_grid || !isVisible())
        return;
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (QApplication::focusWidget() == m_grid)
        return;
    m_grid->CloseEditing();
    m_grid->InvalidateAll();
}

// ======================================================================== TExcelGrid

TExcelGrid::TExcelGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    EnsureGridFontSubstitutes();
    SetSender(this);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // Chinese and other scripts come through the input method: its committed
    // text is typed into the current cell, its composition shows there.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QPalette pal = QApplication::palette();
    m_color = pal.color(QPalette::Base);
    m_headerLightColor = pal.color(QPalette::Light);
    m_font = font();
    m_headerFont = font();
    m_gutterFont = font();
    m_footerFont = font();
    m_editor = new TExcelTitle(this);
    m_caretTimer = new QTimer(this);
    m_caretTimer->setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
    connect(m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        const QRect rc = CaretRect();
        if (!rc.isEmpty())
            viewport()->update(rc.adjusted(-1, -1, 1, 1));
    });
    viewport()->setCursor(GridCursor(CR_PLUS));
    resize(200, 200);
    UpdateAreaSize();
}

TExcelGrid::~TExcelGrid()
{
    if (m_companion)
        m_companion->m_primary = nullptr;
    TExcelTitle *ed = m_editor;
    m_editor = nullptr;
    ed->m_grid = nullptr;
    delete ed;
}

bool TExcelGrid::HasGridFocus() const
{
    return hasFocus() || (m_editor && m_editor->isVisible() && m_editor->hasFocus());
}

void TExcelGrid::UpdateAreaSize()
{
    const QSize area = contentsRect().size();
    const int vw = verticalScrollBar()->sizeHint().width();
    const int hh = horizontalScrollBar()->sizeHint().height();
    SetAreaSize(area, vw, hh);
}

void TExcelGrid::resizeEvent(QResizeEvent *)
{
    UpdateAreaSize();
    if (m_editorOpen)
        PlaceEditor();
}

void TExcelGrid::showEvent(QShowEvent *e)
{
    QAbstractScrollArea::showEvent(e);
    UpdateAreaSize();
}

bool TExcelGrid::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && m_enabled && HasCells()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const int k = ke->key();
        const bool ctrl = ke->modifiers() & Qt::ControlModifier;
        switch (k) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Delete: case Qt::Key_Insert: case Qt::Key_Return: case Qt::Key_Enter:
        case Qt::Key_Backspace:
            e->accept();
            return true;
        case Qt::Key_C: case Qt::Key_V: case Qt::Key_X:
            if (ctrl) {
                e->accept();
                return true;
            }
            break;
        default:
            if (!ctrl && !ke->text().isEmpty() && ke->text()[0].unicode() >= 32) {
                e->accept();
                return true;
            }
            break;
        }
    }
    return QAbstractScrollArea::event(e);
}

// ------------------------------------------------------------------ hooks

void TExcelGrid::DoInvalidateRect(const QRect &rc)
{
    ++m_invalidateCount;
    viewport()->update(rc);
}

void TExcelGrid::DoInvalidateAll()
{
    ++m_invalidateCount;
    viewport()->update();
}

void TExcelGrid::PlaceEditor()
{
    if (!m_editor || m_editCol < 0 || m_editCol >= ColCount())
        return;
    const TColumn *col = Columns()->Items(m_editCol);
    QRect rc = CellRect(m_editCol, m_editRow);
    if (col->HorzAlign() == haRight)
        rc.setWidth(rc.width() + 1);
    const QRect in = rc.adjusted(4, 3, -4, -3);
    const QFontMetrics fm(col->Font());
    const int h = std::min(fm.height() + 2, rc.height() - 2);
    int top;
    switch (col->VertAlign()) {
    case vaTop: top = in.top() - 1; break;
    case vaBottom: top = in.top() + in.height() - h + 1; break;
    default: top = rc.top() + 1 + floorDiv(rc.height() - 1 - h, 2); break;
    }
    m_editor->setGeometry(in.left(), top, std::max(1, in.width()), h);
}

void TExcelGrid::DoShowEditor()
{
    if (!m_editor)
        return;
    const int c = m_editCol, r = m_editRow;
    const TColumn *col = Columns()->Items(c);
    m_editor->EditCol = c;
    m_editor->EditRow = r;
    QColor brush = col->Color();
    if (brush == m_color && (r & 1))
        brush = m_alternateColor;
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Base, brush);
    pal.setColor(QPalette::Window, brush);
    pal.setColor(QPalette::Text, col->FontColor());
    m_editor->setPalette(pal);
    m_editor->setFont(col->Font());
    m_editor->SetHorzAlign(col->HorzAlign());
    m_editor->setText(Cells(c, r));
    PlaceEditor();
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    m_editor->end(false);
}

void TExcelGrid::DoFocusEditor()
{
    if (m_editor && m_editor->isVisible())
        m_editor->setFocus(Qt::MouseFocusReason);
}

void TExcelGrid::DoHideEditor()
{
    if (!m_editor)
        return;
    if (m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editor->hide();
    m_editor->move(-200, -200);
}

void TExcelGrid::DoShowCaret()
{
    m_caretShown = true;
    m_caretOn = true;
    m_caretTimer->start();
    const QRect rc = CaretRect();
    if (!rc.isEmpty())
        viewport()->update(rc.adjusted(-1, -1, 1, 1));
}

void TExcelGrid::DoHideCaret()
{
    if (!m_caretShown)
        return;
    const QRect rc = CaretRect();
    m_caretShown = false;
    m_caretTimer->stop();
    if (!rc.isEmpty() && !m_updating)
        viewport()->update(rc.adjusted(-1, -1, 1, 1));
}

void TExcelGrid::DoSetCursor(int id)
{
    viewport()->setCursor(GridCursor(id));
}

void TExcelGrid::DoApplyScrollBars()
{
    m_applyingBars = true;
    const int drh = m_defRowHeight;
    setHorizontalScrollBarPolicy(m_hbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_vbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar *hb = horizontalScrollBar();
    hb->setRange(0, m_maxH);
    hb->setSingleStep(drh);
    hb->setPageStep(5 * drh);
    hb->setValue(m_hoff);
    QScrollBar *vb = verticalScrollBar();
    vb->setRange(0, m_maxV);
    vb->setSingleStep(drh);
    vb->setPageStep(5 * drh);
    vb->setValue(m_voff);
    m_applyingBars = false;
    MirrorToCompanion();
}

void TExcelGrid::DoOffsetChanged(bool horizontal)
{
    m_applyingBars = true;
    if (horizontal)
        horizontalScrollBar()->setValue(m_hoff);
    else
        verticalScrollBar()->setValue(m_voff);
    m_applyingBars = false;
    if (m_editorOpen)
        PlaceEditor();
    if (!horizontal)
        MirrorToCompanion();
}

void TExcelGrid::scrollContentsBy(int, int)
{
    if (m_applyingBars)
        return;
    const int hv = horizontalScrollBar()->value();
    if (hv != m_hoff)
        SetHorzOffset(hv);
    const int vv = verticalScrollBar()->value();
    if (vv != m_voff)
        SetVertOffset(vv);
    if (verticalScrollBar()->value() != m_voff || horizontalScrollBar()->value() != m_hoff) {
        m_applyingBars = true;
        verticalScrollBar()->setValue(m_voff);
        horizontalScrollBar()->setValue(m_hoff);
        m_applyingBars = false;
    }
}

QString TExcelGrid::DoClipboardText()
{
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    if (!md || !md->hasText())
        return QString();
    return md->text();
}

void TExcelGrid::DoSetClipboardText(const QString &t)
{
    QGuiApplication::clipboard()->setText(t);
}

void TExcelGrid::MirrorToCompanion()
{
    if (m_companion && !m_syncing) {
        m_syncing = true;
        m_companion->MirrorVertical(m_maxV, m_voff);
        m_syncing = false;
    }
}

void TExcelGrid::DoColRowChanged()
{
    TExcelGridCore::DoColRowChanged();
    if (!m_preedit.isEmpty()) {
        // A composition does not follow the cursor to another cell.
        m_preedit.clear();
        QGuiApplication::inputMethod()->reset();
    }
    if (m_companion && !m_syncing) {
        m_syncing = true;
        if (m_companion->RowCount() != RowCount())
            m_companion->SetRowCount(RowCount());
        if (m_row >= 0)
            m_companion->SetRow(m_row);
        m_syncing = false;
    }
}

QRect TExcelGrid::CaretRect() const
{
    if (!m_caretShown || m_col < 0 || m_row < 0 || m_col >= ColCount() || m_row >= m_rowCount)
        return QRect();
    const TColumn *col = Columns()->Items(m_col);
    const QRect tr = CellRect(m_col, m_row).adjusted(4, 2, -4, -2);
    const QFontMetrics fm(col->Font());
    const QString text = col->Strings().Strings(m_row) + m_preedit;
    const int tw = fm.horizontalAdvance(text);
    int x;
    switch (col->HorzAlign()) {
    case haCenter: x = tr.left() + floorDiv(tr.width() - tw, 2); break;
    case haRight: x = tr.left() + tr.width() - tw; break;
    default: x = tw > tr.width() ? tr.left() + tr.width() - tw : tr.left(); break;
    }
    const int cx = std::min(x + tw + 1, tr.left() + tr.width());
    return QRect(cx, tr.top() - 1, 1, std::max(1, m_defRowHeight - 2));
}

// ------------------------------------------------------------------ painting

void TExcelGrid::paintEvent(QPaintEvent *e)
{
    ++m_paintCount;
    if (m_updating)
        return;
    QPainter p(viewport());
    PaintTo(p, e->rect());
}

void TExcelGrid::DrawTextIn(QPainter &p, const QRect &rc, const QString &text, THorzAlign ha, TVertAlign va,
                            bool flushRightWhenWide, int *textEnd)
{
    const QFontMetrics fm = p.fontMetrics();
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    int x;
    switch (ha) {
    case haCenter: x = rc.left() + floorDiv(rc.width() - tw, 2); break;
    case haRight: x = rc.left() + rc.width() - tw; break;
    default: x = rc.left(); break;
    }
    if (flushRightWhenWide && tw > rc.width())
        x = rc.left() + rc.width() - tw;
    int y;
    switch (va) {
    case vaTop: y = rc.top(); break;
    case vaBottom: y = rc.top() + rc.height() - th; break;
    default: y = rc.top() + floorDiv(rc.height() - th, 2); break;
    }
    if (textEnd)
        *textEnd = x + tw;
    if (tw > rc.width()) {
        p.save();
        p.setClipRect(rc.adjusted(0, -2, 0, 2), Qt::IntersectClip);
        p.drawText(x, y + fm.ascent(), text);
        p.restore();
    } else {
        p.drawText(x, y + fm.ascent(), text);
    }
}

void TExcelGrid::PaintTo(QPainter &p, const QRect &dirtyIn)
{
    const int cw = m_clientW, ch = m_clientH;
    const QRect dirty = dirtyIn.intersected(QRect(0, 0, std::max(cw, 1), std::max(ch, 1)));
    p.setRenderHint(QPainter::Antialiasing, false);
    if (ColCount() == 0 || FirstVisibleCol() < 0) {
        p.fillRect(dirtyIn, m_color);
        return;
    }
    if (m_rowCount > 0) {
        PaintCells(p, dirty);
        PaintMerges(p, dirty);
    }
    // what lies outside the drawn extent
    if (m_allWidth < cw)
        p.fillRect(QRect(m_allWidth, 0, cw - m_allWidth, ch), m_color);
    if (!m_showFooter && m_allHeight < ch)
        p.fillRect(QRect(0, m_allHeight, cw, ch - m_allHeight), m_color);
    const int lastBottom = m_rowCount * m_defRowHeight + m_fixedHeight - m_voff;
    const int boxBottom = m_cellBox.top() + m_cellBox.height();
    if (lastBottom < boxBottom)
        p.fillRect(QRect(0, std::max(lastBottom, m_fixedHeight), std::min(cw, m_allWidth),
                         boxBottom - std::max(lastBottom, m_fixedHeight)), m_color);
    if (m_enabled && m_rowCount > 0)
        PaintSelection(p);
    PaintGutter(p, dirty);
    PaintHeader(p, dirty);
    if (m_showFooter)
        PaintFooter(p, dirty);
    if (m_caretShown && m_caretOn && HasGridFocus() && !m_editorOpen) {
        const QRect rc = CaretRect();
        if (!rc.isEmpty())
            p.fillRect(rc, Qt::black);
    }
}

void TExcelGrid::PaintCells(QPainter &p, const QRect &dirty)
{
    const QRect box = m_cellBox.intersected(dirty);
    if (box.isEmpty())
        return;
    p.save();
    p.setClipRect(box);
    const int drh = m_defRowHeight;
    const int shiftX = m_fixedWidth - m_hoff;
    const int shiftY = m_fixedHeight - m_voff;
    const int r0 = std::max(0, (box.top() - shiftY) / drh - 1);
    const int r1 = std::min(m_rowCount - 1, (box.bottom() + 1 - shiftY) / drh);
    for (int c = 0; c < ColCount(); ++c) {
        const TColumn *col = Columns()->Items(c);
        if (!col->Visible())
            continue;
        const int x = ColX(c) + shiftX;
        if (x + col->Width() < box.left())
            continue;
        if (x - 1 > box.right())
            break;
        p.setFont(col->Font());
        const TCellStrings &cells = col->Strings();
        const bool marks = cells.HasObjects();
        for (int r = r0; r <= r1; ++r) {
            if (marks && cells.Objects(r) == MergedCellMark)
                continue;
            PaintCell(p, c, r, QRect(x - 1, r * drh - 1 + shiftY, col->Width() + 1, drh + 1));
        }
    }
    p.restore();
}

void TExcelGrid::PaintCell(QPainter &p, int c, int r, const QRect &rc)
{
    const TColumn *col = Columns()->Items(c);
    QColor brush = col->Color();
    if (brush == m_color && (r & 1))
        brush = m_alternateColor;
    const bool current = c == m_col && r == m_row;
    if (m_enabled && !current && m_selectArea.left() >= 0 && m_selectArea.contains(c, r))
        brush = m_selectionColor;
    if (OnDrawCell) {
        bool handled = false;
        p.save();
        p.setPen(m_gridColor);
        p.setBrush(brush);
        OnDrawCell(m_sender, &p, c, r, rc, handled);
        p.restore();
        if (handled)
            return;
    }
    p.fillRect(rc, brush);
    if (m_showGrid) {
        p.setPen(m_gridColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rc.x(), rc.y(), rc.width() - 1, rc.height() - 1);
    }
    const QString &stored = r < col->Strings().Count() ? col->Strings().At(r) : QString();
    const bool composing = current && !m_preedit.isEmpty();
    const bool typing = current && (!m_typing.isEmpty() || composing);
    // A cell being typed shows what is typed; the others their figures.
    const QString text = composing ? stored + m_preedit : typing ? stored : col->ShownText(r);
    if (text.isEmpty())
        return;
    p.setPen(m_enabled ? col->FontColor() : m_gridColor);
    const bool typingHere = typing && col->HorzAlign() == haLeft;
    int textEnd = 0;
    DrawTextIn(p, rc.adjusted(4, 2, -4, -2), text, col->HorzAlign(), col->VertAlign(), typingHere, &textEnd);
    if (composing) {
        // The text being composed is underlined, as input methods show it.
        const int start = std::max(rc.left() + 4, textEnd - p.fontMetrics().horizontalAdvance(m_preedit));
        const int y = rc.bottom() - 3;
        p.drawLine(start, y, std::min(textEnd, rc.right() - 4), y);
    }
}

void TExcelGrid::PaintMerges(QPainter &p, const QRect &dirty)
{
    if (m_merges.isEmpty())
        return;
    const QRect box = m_cellBox.intersected(dirty);
    if (box.isEmpty())
        return;
    p.save();
    p.setClipRect(box);
    for (const TMergeCell *m : std::as_const(m_merges)) {
        if (m->Rc.left() >= ColCount() || m->Rc.top() >= m_rowCount)
            continue;
        const int right = std::min(m->Rc.right(), ColCount() - 1);
        const int bottom = std::min(m->Rc.bottom(), m_rowCount - 1);
        const QRect a = CellRect(m->Rc.left(), m->Rc.top());
        const QRect b = CellRect(right, bottom);
        const QRect rc(a.topLeft(), QPoint(b.left() + b.width() - 1, b.top() + b.height() - 1));
        if (!rc.intersects(box))
            continue;
        p.fillRect(rc, m->Color);
        if (m_showGrid) {
            p.setPen(m_gridColor);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rc.x(), rc.y(), rc.width() - 1, rc.height() - 1);
        }
        p.setFont(m->Font);
        p.setPen(m_enabled ? m->FontColor : m_gridColor);
        DrawTextIn(p, rc.adjusted(4, 2, -4, -2), m->Caption, m->HorzAlign, m->VertAlign, false);
    }
    p.restore();
}

void TExcelGrid::PaintFixedCell(QPainter &p, const QRect &rc, const QString &text, const QFont &font,
                                const QColor &fontColor, const TDrawTextCellEvent &ev)
{
    const QColor pen = m_flat ? m_headerDarkColor : QColor(Qt::black);
    if (ev) {
        bool handled = false;
        p.save();
        p.setPen(pen);
        p.setBrush(m_headerColor);
        p.setFont(font);
        ev(m_sender, &p, rc, text, handled);
        p.restore();
        if (handled)
            return;
    }
    p.fillRect(rc, m_headerColor);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawRect(rc.x(), rc.y(), rc.width() - 1, rc.height() - 1);
    const int l = rc.left(), t = rc.top(), r = rc.right(), b = rc.bottom();
    p.setPen(m_headerLightColor);
    p.drawLine(l + 1, t + 1, l + 1, b - 1);
    p.drawLine(l + 1, t + 1, r - 1, t + 1);
    if (!m_flat) {
        p.setPen(m_headerDarkColor);
        p.drawLine(r - 1, t + 1, r - 1, b - 1);
        p.drawLine(l + 1, b - 1, r - 1, b - 1);
    }
    if (text.isEmpty())
        return;
    p.setFont(font);
    p.setPen(m_enabled ? fontColor : m_headerDarkColor);
    const QRect in(l + 2, t + 2, rc.width() - 5, rc.height() - 5);
    const QFontMetrics fm(font);
    const QStringList lines = text.split(u';');
    const int lh = fm.height();
    int y = in.top() + floorDiv(in.height() - lh * int(lines.size()), 2);
    const bool clip = true;
    if (clip) {
        p.save();
        p.setClipRect(rc.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    }
    for (const QString &line : lines) {
        const int tw = fm.horizontalAdvance(line);
        const int x = in.left() + floorDiv(in.width() - tw, 2);
        p.drawText(x, y + fm.ascent(), line);
        y += lh;
    }
    if (clip)
        p.restore();
}

void TExcelGrid::PaintGutter(QPainter &p, const QRect &dirty)
{
    if (m_gutterKind == gkNone || m_fixedWidth <= 0)
        return;
    const int drh = m_defRowHeight;
    const int bottom = m_showFooter ? m_footerTop : m_clientH;
    const QRect clip = QRect(0, m_fixedHeight, m_fixedWidth, std::max(0, bottom - m_fixedHeight)).intersected(dirty);
    if (!clip.isEmpty() && m_rowCount > 0) {
        p.save();
        p.setClipRect(clip);
        const int shiftY = m_fixedHeight - m_voff;
        const int r0 = std::max(0, (clip.top() - shiftY) / drh - 1);
        const int r1 = std::min(m_rowCount - 1, (clip.bottom() + 1 - shiftY) / drh);
        for (int r = r0; r <= r1; ++r) {
            const QRect rc(-1, r * drh - 1 + shiftY, m_gutterWidth + 1, drh + 1);
            QString text;
            if (m_gutterKind == gkNumber)
                text = QString::number(r + 1);
            else if (m_gutterKind == gkString)
                text = m_gutterStrings.value(r);
            PaintFixedCell(p, rc, text, m_gutterFont, m_gutterFontColor, OnDrawGutter);
            if (m_gutterKind == gkPointer && r == m_row) {
                const int cx = rc.left() + floorDiv(rc.width() - 8, 2);
                const int cy = rc.top() + rc.height() / 2;
                QPolygon tri;
                tri << QPoint(cx, cy - 4) << QPoint(cx + 8, cy) << QPoint(cx, cy + 4);
                p.setPen(m_headerDarkColor);
                p.setBrush(m_headerDarkColor);
                p.drawPolygon(tri);
                p.setPen(m_headerLightColor);
                p.drawLine(cx, cy + 4, cx + 8, cy);
                p.setBrush(Qt::NoBrush);
            }
        }
        p.restore();
    }
}

void TExcelGrid::PaintHeader(QPainter &p, const QRect &dirty)
{
    const QRect clip = QRect(m_fixedWidth, 0, std::max(0, m_clientW - m_fixedWidth), m_fixedHeight).intersected(dirty);
    if (!clip.isEmpty()) {
        p.save();
        p.setClipRect(clip);
        for (const THeaderInfo &h : std::as_const(m_headers)) {
            const QRect rc = HeaderRect(h);
            if (rc.intersects(clip))
                PaintFixedCell(p, rc, h.Str, m_headerFont, m_headerFontColor, OnDrawHeader);
        }
        p.restore();
    }
    if (m_fixedWidth > 0 && QRect(0, 0, m_fixedWidth, m_fixedHeight).intersects(dirty)) {
        p.save();
        p.setClipRect(QRect(0, 0, m_fixedWidth, m_fixedHeight));
        PaintFixedCell(p, QRect(-1, -1, m_fixedWidth + 1, m_fixedHeight + 1), QString(), m_headerFont,
                       m_headerFontColor, OnDrawHeader);
        p.restore();
    }
}

void TExcelGrid::PaintFooter(QPainter &p, const QRect &dirty)
{
    const int drh = m_defRowHeight;
    const int top = m_footerTop;
    if (top >= m_clientH)
        return;
    const int shiftX = m_fixedWidth - m_hoff;
    const QRect clip = QRect(m_fixedWidth, top, std::max(0, m_clientW - m_fixedWidth), drh + 1).intersected(dirty);
    if (!clip.isEmpty()) {
        p.save();
        p.setClipRect(clip);
        for (int c = 0; c < ColCount(); ++c) {
            const TColumn *col = Columns()->Items(c);
            if (!col->Visible())
                continue;
            const QRect rc(ColX(c) - 1 + shiftX, top, col->Width() + 1, drh + 1);
            if (rc.intersects(clip))
                PaintFixedCell(p, rc, col->ShownFooter(), m_footerFont, m_footerFontColor, OnDrawFooter);
        }
        p.restore();
    }
    if (m_fixedWidth > 0) {
        p.save();
        p.setClipRect(QRect(0, top, m_fixedWidth, drh + 1));
        PaintFixedCell(p, QRect(-1, top, m_fixedWidth + 1, drh + 1), QString(), m_footerFont, m_footerFontColor,
                       OnDrawFooter);
        p.restore();
    }
    const int below = top + drh;
    if (below < m_clientH - 1) {
        const int w = std::min(m_allWidth, m_clientW);
        PaintFixedCell(p, QRect(-1, below, w + 1, m_clientH - below + 1), QString(), m_footerFont,
                       m_footerFontColor, TDrawTextCellEvent());
    }
}

void TExcelGrid::PaintSelection(QPainter &p)
{
    if (m_col < 0 || m_selectArea.left() < 0)
        return;
    const QRect a = CellRect(m_selectArea.left(), m_selectArea.top());
    const QRect b = CellRect(m_selectArea.right(), m_selectArea.bottom());
    const int l = a.left(), t = a.top();
    const int r = b.left() + b.width() - 1;
    const int btm = b.top() + b.height() - 1;
    const QColor c = HasGridFocus() ? QColor(Qt::black) : m_gridColor;
    p.save();
    p.setClipRect(QRect(m_fixedWidth - 1, m_fixedHeight - 1, m_clientW, m_cellBox.height() + 2));
    p.fillRect(QRect(l - 1, t - 1, r - l + 3, 3), c);
    p.fillRect(QRect(l - 1, btm - 1, r - l + 3, 3), c);
    p.fillRect(QRect(l - 1, t - 1, 3, btm - t + 3), c);
    p.fillRect(QRect(r - 1, t - 1, 3, btm - t + 3), c);
    const QRect h = UpdateFillHandle();
    if (h.left() >= 0 || h.width() > 0) {
        p.fillRect(h, c);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(h.adjusted(0, 0, -1, -1));
    }
    if (m_fillSource.left() >= 0) {
        const QRect fa = CellRect(m_fillSource.left(), m_fillSource.top());
        const QRect fb = CellRect(m_fillSource.right(), m_fillSource.bottom());
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(QRect(fa.topLeft(), QPoint(fb.left() + fb.width() - 1, fb.top() + fb.height() - 1))
                       .adjusted(1, 1, -2, -2));
    }
    p.restore();
}

// ------------------------------------------------------------------ input

void TExcelGrid::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) {
        e->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int k = key;
    const bool used = KeyDown(k, mods);
    if (k == 0) {
        e->accept();
        return;
    }
    QChar ch;
    if (key == Qt::Key_Backspace)
        ch = QChar(8);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ch = QChar(13);
    else if (key == Qt::Key_Escape)
        ch = QChar(27);
    else if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && e->text().size() == 1 && e->text()[0].isPrint())
        ch = e->text()[0];      // never a control character (Delete sends DEL)
    bool typed = false;
    if (!ch.isNull()) {
        KeyPress(ch);
        typed = ch.unicode() >= 32 || ch.unicode() == 8;
    } else if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && e->text().size() > 1) {
        // A character outside the basic plane, or several from one key.
        TypeText(e->text());
        typed = true;
    }
    if (used || typed)
        e->accept();
    else
        e->ignore();
}

void TExcelGrid::inputMethodEvent(QInputMethodEvent *e)
{
    if (!m_enabled || !HasCells() || m_readOnly || m_col < 0 || m_row < 0) {
        e->ignore();
        return;
    }
    const QString preedit = e->preeditString();
    if (!e->commitString().isEmpty()) {
        m_preedit.clear();
        TypeText(e->commitString());
    }
    if (preedit != m_preedit) {
        m_preedit = preedit;
        InvalidateCell(m_col, m_row);
        if (!m_preedit.isEmpty())
            DoShowCaret();
    }
    e->accept();
}

QVariant TExcelGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const bool cell = m_col >= 0 && m_row >= 0 && m_col < ColCount() && m_row < m_rowCount;
    switch (query) {
    case Qt::ImEnabled:
        return m_enabled && !m_readOnly && cell;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        // The candidate list opens below the cell being typed into.
        QRect rc = CaretRect();
        if (rc.isEmpty() && cell)
            rc = CellRect(m_col, m_row);
        return QRectF(viewport()->mapTo(this, rc.topLeft()), rc.size());
    }
    case Qt::ImFont:
        return cell ? Columns()->Items(m_col)->Font() : font();
    case Qt::ImSurroundingText:
        return cell ? Columns()->Items(m_col)->Strings().Strings(m_row) : QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return cell ? Columns()->Items(m_col)->Strings().Strings(m_row).size() : 0;
    case Qt::ImHints:
        return int(Qt::ImhNone);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TExcelGrid::keyReleaseEvent(QKeyEvent *e)
{
    if (OnKeyUp) {
        int k = e->key();
        OnKeyUp(this, k, e->modifiers());
    }
    QAbstractScrollArea::keyReleaseEvent(e);
}

void TExcelGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (m_enabled && HasCells()) {
        if (!HasGridFocus() || !m_editorOpen)
            setFocus(Qt::MouseFocusReason);
        if (e->button() == Qt::LeftButton)
            UpdateCursor(pos.x(), pos.y());
        MouseDown(e->button(), mods, pos.x(), pos.y());
        if (!HasGridFocus())
            setFocus(Qt::MouseFocusReason);
    }
    if (OnMouseDown)
        OnMouseDown(this, e->button(), mods, pos.x(), pos.y());
    e->accept();
}

void TExcelGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    MouseMove(e->buttons(), e->modifiers(), pos.x(), pos.y());
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), pos.x(), pos.y());
    e->accept();
}

void TExcelGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    MouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
    if (e->button() == Qt::LeftButton && viewport()->rect().contains(pos) && OnClick)
        OnClick(this);
    e->accept();
}

void TExcelGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    mousePressEvent(e);
    if (OnDblClick)
        OnDblClick(this);
}

void TExcelGrid::wheelEvent(QWheelEvent *e)
{
    const int dy = e->angleDelta().y();
    if (dy != 0)
        WheelScroll(dy);
    e->accept();
}

void TExcelGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    InvalidateAll();
}

void TExcelGrid::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    if (m_editor && QApplication::focusWidget() == m_editor)
        return;
    if (e->reason() != Qt::PopupFocusReason)
        CloseEditing();
    DoHideCaret();
    if (!m_editorOpen)
        InvalidateAll();
}

void TExcelGrid::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        SetFont(font());
    QAbstractScrollArea::changeEvent(e);
}

// ======================================================================== TExcelGridSync

TExcelGridSync::TExcelGridSync(QWidget *parent) : TExcelGrid(parent)
{
    RequestLayout();
}

TExcelGridSync::~TExcelGridSync()
{
    if (m_primary)
        m_primary->m_companion = nullptr;
}

void TExcelGridSync::SetGrid(TExcelGrid *g)
{
    if (g == m_primary)
        return;
    if (m_primary)
        m_primary->m_companion = nullptr;
    m_primary = g;
    if (!g)
        return;
    if (g->m_companion && g->m_companion != this)
        g->m_companion->m_primary = nullptr;
    g->m_companion = this;
    m_syncing = true;
    g->SetRowCount(RowCount());
    m_syncing = false;
    MirrorVertical(g->MaxVertOffset(), g->VertOffset());
}

void TExcelGridSync::MirrorVertical(int maxV, int voff)
{
    m_maxV = std::max(0, maxV);
    const int v = std::clamp(voff, 0, m_maxV);
    m_applyingBars = true;
    verticalScrollBar()->setRange(0, m_maxV);
    verticalScrollBar()->setValue(v);
    m_applyingBars = false;
    if (v != m_voff) {
        CloseEditing();
        m_voff = v;
        if (m_editorOpen)
            PlaceEditor();
        InvalidateAll();
    }
}

void TExcelGridSync::DoDecideScrollBars(bool &horz, bool &vert)
{
    horz = true;
    vert = false;
}

int TExcelGridSync::DoMaxVertOffset(int computed)
{
    return m_primary ? m_primary->MaxVertOffset() : computed;
}

void TExcelGridSync::DoApplyScrollBars()
{
    TExcelGrid::DoApplyScrollBars();
    horizontalScrollBar()->setEnabled(false);
}

void TExcelGridSync::DoOffsetChanged(bool horizontal)
{
    TExcelGrid::DoOffsetChanged(horizontal);
    if (!horizontal && m_primary && !m_syncing) {
        m_syncing = true;
        m_primary->SetVertOffset(m_voff);
        m_syncing = false;
        // the primary may have rounded the position to a whole row
        MirrorVertical(m_primary->MaxVertOffset(), m_primary->VertOffset());
    }
}

void TExcelGridSync::DoColRowChanged()
{
    TExcelGridCore::DoColRowChanged();
    if (m_primary && !m_syncing && !m_primary->m_syncing && m_row >= 0) {
        m_syncing = true;
        m_primary->SetRow(m_row);
        m_syncing = false;
    }
}

void TExcelGridSync::DoInsertRow(int ARow)
{
    TExcelGridCore::DoInsertRow(ARow);
    if (m_primary && !m_syncing && !m_primary->m_syncing) {
        m_syncing = true;
        if (ARow == m_primary->RowCount())
            m_primary->AddRow();
        else
            m_primary->InsertRow(ARow);
        m_syncing = false;
    }
}

void TExcelGridSync::DoDeleteRow(int ARow)
{
    TExcelGridCore::DoDeleteRow(ARow);
    if (m_primary && !m_syncing && !m_primary->m_syncing) {
        m_syncing = true;
        m_primary->DeleteRow(ARow);
        m_syncing = false;
    }
}
