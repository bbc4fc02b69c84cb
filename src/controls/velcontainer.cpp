#include "velcontainer.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QStyleOptionFrame>

Tvelcontainer::Tvelcontainer(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

void Tvelcontainer::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void Tvelcontainer::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void Tvelcontainer::setAlpha(int alpha)
{
    m_alpha = qBound(0, alpha, 255);
    applyAlpha();
}

void Tvelcontainer::applyAlpha()
{
    const qreal opacity = m_alpha / 255.0;
    if (isWindow()) {
        if (m_effect) {
            setGraphicsEffect(nullptr);     // deletes the effect
            m_effect = nullptr;
        }
        setWindowOpacity(opacity);
        return;
    }
    if (m_alpha >= 255) {
        if (m_effect) {
            setGraphicsEffect(nullptr);
            m_effect = nullptr;
        }
        return;
    }
    if (!m_effect) {
        m_effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_effect);
    }
    m_effect->setOpacity(opacity);
}

void Tvelcontainer::paintEvent(QPaintEvent *)
{
    // A child widget that fills nothing lets its parent's painting show through,
    // which is what the transparent panel needs.
    if (m_transparent)
        return;
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Raised;
    opt.frameShape = QFrame::Panel;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
    if (!m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}

void Tvelcontainer::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit mouseenter();
}

void Tvelcontainer::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouseleave();
}
