/*
 * Draws a flat, filled button with a one-pixel border. While the button is hovered and enabled, it
 * also draws a thicker inner line. A QLabel covering the whole area shows the centred caption. The
 * label ignores the mouse, so presses, moves and releases reach the button, which turns them into
 * its mouse signals. OnClick is emitted only for a left press released inside the button's
 * rectangle, or through click().
 */
#include "xiaovelbutton.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

Txiaovelbutton::Txiaovelbutton(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this))
{
    resize(66, 23);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The caption is part of the button: what happens on it is the button's.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    m_label->setFont(f);
    m_label->setText(QStringLiteral("ORBUBUTTON"));
    applyFontColor();
    centreLabel();
}

void Txiaovelbutton::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void Txiaovelbutton::setFontColor(const QColor &c)
{
    m_fontColor = c;
    applyFontColor();
}

void Txiaovelbutton::setBordercolor(const QColor &c)
{
    m_borderColor = c;
    update();
}

void Txiaovelbutton::setLinecolor(const QColor &c)
{
    m_lineColor = c;
    update();
}

QString Txiaovelbutton::Caption() const
{
    return m_label->text();
}

void Txiaovelbutton::setCaption(const QString &caption)
{
    m_label->setText(caption);
    centreLabel();
}

void Txiaovelbutton::click()
{
    if (isEnabled())
        emit OnClick();
}

void Txiaovelbutton::applyFontColor()
{
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, m_fontColor);
    m_label->setPalette(p);
}

void Txiaovelbutton::centreLabel()
{
    // The caption covers the button and draws its text in the middle, so a
    // caption wider than the button is cut at the border, not beyond it.
    m_label->setGeometry(rect());
}

void Txiaovelbutton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A disabled button is filled slightly darker than its colour; darker(105) divides the
    // brightness by 1.05.
    p.fillRect(rect(), isEnabled() ? m_color : m_color.darker(105));
    p.setPen(QPen(m_borderColor, 1));
    p.setBrush(Qt::NoBrush);
    // The rectangle shrinks by one pixel on the right and bottom so the 1-pixel border lands
    // inside the widget. For 66x23 it runs from 0,0 to 65,22.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_hover && isEnabled()) {
        // 2-pixel line inset one pixel on every side.
        p.setPen(QPen(m_lineColor, 2));
        p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

void Txiaovelbutton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centreLabel();
}

void Txiaovelbutton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
    emit onmouseenter();
}

void Txiaovelbutton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    // Leaving forgets a pending press. A release after the pointer has once left never counts as a
    // click, even if the pointer comes back inside.
    m_pressed = false;
    update();
    emit onmouseleave();
}

void Txiaovelbutton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    emit OnMouseDown(event->button(), event->position().toPoint());
}

void Txiaovelbutton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    emit OnMouseUp(event->button(), event->position().toPoint());
    if (click)
        emit OnClick();
}

void Txiaovelbutton::mouseMoveEvent(QMouseEvent *event)
{
    emit OnMouseMove(event->position().toPoint());
}

// Unlike the QWidget default, this override does not call mousePressEvent, so the second press of
// a double click is not recorded. Its release then emits no OnClick, and a double click yields one
// OnClick and one ondbclick.
void Txiaovelbutton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit ondbclick();
}

void Txiaovelbutton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            m_hover = false;
        update();
    }
}
