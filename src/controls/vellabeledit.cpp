/*
 * Keeps a transparent caption label beside an edit. The label is a sibling under the edit's
 * parent, so both share one coordinate system. PlaceLabel works out the label's spot from the
 * edit's geometry, the chosen side, the spacing and the edit's horizontal alignment. The edit's
 * move, resize, show, hide and change events rerun that placement, or pass visibility, enabled
 * state and layout direction on to the label. An event filter on the label reruns placement when
 * the label's font changes.
 */
#include "controls/vellabeledit.h"

#include <QEvent>

namespace {
int floorHalf(int v)
{
    // Halves with rounding toward minus infinity rather than toward zero: 5 gives 2 and -3 gives
    // -2. A caption taller than the edit is therefore still centred consistently.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
} // namespace

TBlabel::TBlabel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

TVelLabelEdit::TVelLabelEdit(QWidget *parent) : TMyedit(parent)
{
    // Parented to the edit's parent rather than to the edit, so it can sit outside the edit's
    // rectangle. With no parent yet, it stays hidden until a ParentChange event arrives.
    m_label = new TBlabel(parentWidget());
    m_label->setBuddy(this);
    m_label->installEventFilter(this);
    m_label->setVisible(parentWidget() && isVisibleTo(parentWidget()));
    PlaceLabel();
}

// If the parent has already destroyed the caption, the QPointer is null and the delete does
// nothing.
TVelLabelEdit::~TVelLabelEdit()
{
    // The caption belongs to our parent; it goes with us.
    delete m_label.data();
}

void TVelLabelEdit::SetLabelPosition(TLabelPosition v)
{
    m_position = v;
    PlaceLabel();
}

void TVelLabelEdit::SetLabelSpacing(int v)
{
    m_spacing = v;
    PlaceLabel();
}

void TVelLabelEdit::PlaceLabel()
{
    if (!m_label)
        return;
    m_label->adjustSize();
    const int w = m_label->width(), h = m_label->height();
    const QRect g = geometry();
    const int L = g.x(), T = g.y(), W = g.width(), H = g.height(), s = m_spacing;
    int x = L, y = T;
    Qt::Alignment ha = alignment() & Qt::AlignHorizontal_Mask;
    if (layoutDirection() == Qt::RightToLeft) {
        if (ha & (Qt::AlignLeft | Qt::AlignLeading))
            ha = Qt::AlignRight;
        else if (ha & (Qt::AlignRight | Qt::AlignTrailing))
            ha = Qt::AlignLeft;
    }
    auto horizontal = [&]() {
        if (ha & (Qt::AlignRight | Qt::AlignTrailing))
            return L + W - w;
        if (ha & Qt::AlignHCenter)
            return L + floorHalf(W - w);
        return L;
    };
    switch (m_position) {
    case lpAbove:
        // Example: the edit's top is at y 50, the caption is 16 high and the spacing is 3. The
        // caption's top goes to 31, which leaves 3 pixels between the caption and the edit.
        y = T - h - s;
        x = horizontal();
        break;
    case lpBelow:
        y = T + H + s;
        x = horizontal();
        break;
    case lpLeft:
        x = L - w - s;
        y = T + floorHalf(H - h);
        break;
    case lpRight:
        x = L + W + s;
        y = T + floorHalf(H - h);
        break;
    }
    m_label->move(x, y);
}

void TVelLabelEdit::moveEvent(QMoveEvent *e)
{
    TMyedit::moveEvent(e);
    PlaceLabel();
}

void TVelLabelEdit::resizeEvent(QResizeEvent *e)
{
    TMyedit::resizeEvent(e);
    PlaceLabel();
}

void TVelLabelEdit::showEvent(QShowEvent *e)
{
    TMyedit::showEvent(e);
    if (m_label) {
        m_label->show();
        PlaceLabel();
    }
}

void TVelLabelEdit::hideEvent(QHideEvent *e)
{
    TMyedit::hideEvent(e);
    if (m_label)
        m_label->hide();
}

void TVelLabelEdit::changeEvent(QEvent *e)
{
    TMyedit::changeEvent(e);
    if (!m_label)
        return;
    switch (e->type()) {
    case QEvent::ParentChange:
        m_label->setParent(parentWidget());
        m_label->setVisible(parentWidget() && isVisibleTo(parentWidget()));
        PlaceLabel();
        break;
    case QEvent::EnabledChange:
        m_label->setEnabled(isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        m_label->setLayoutDirection(layoutDirection());
        PlaceLabel();
        break;
    case QEvent::FontChange:
        PlaceLabel();
        break;
    default:
        break;
    }
}

bool TVelLabelEdit::eventFilter(QObject *o, QEvent *e)
{
    // a new caption text changes the caption's size
    if (o == m_label && e->type() == QEvent::FontChange)
        PlaceLabel();
    return TMyedit::eventFilter(o, e);
}
