#pragma once
// Txiaovelbutton: a small flat button drawn on a panel. A thin border, an
// orange inner line while the mouse is over it, and a centred caption.
#include <QColor>
#include <QWidget>

class QLabel;

class Txiaovelbutton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QColor bordercolor READ bordercolor WRITE setBordercolor)
    Q_PROPERTY(QColor linecolor READ linecolor WRITE setLinecolor)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit Txiaovelbutton(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &c);
    // Pen of the border; RGB(109, 141, 162) unless set.
    QColor bordercolor() const { return m_borderColor; }
    void setBordercolor(const QColor &c);
    // Pen of the inner line shown while the mouse is over the button; RGB(242, 170, 83) unless set.
    QColor linecolor() const { return m_lineColor; }
    void setLinecolor(const QColor &c);
    QString Caption() const;
    void setCaption(const QString &caption);

    // Whether the inner line is showing (the mouse is over the button).
    bool Highlighted() const { return m_hover; }
    QLabel *CaptionLabel() const { return m_label; }

    // Acts as a click of the mouse (nothing happens while disabled).
    void click();

    static QColor defaultBorderColor() { return QColor(109, 141, 162); }
    static QColor defaultLineColor() { return QColor(242, 170, 83); }

    QSize sizeHint() const override { return QSize(66, 23); }

signals:
    void onmouseenter();
    void onmouseleave();
    void OnMouseDown(Qt::MouseButton button, const QPoint &pos);
    void OnMouseUp(Qt::MouseButton button, const QPoint &pos);
    void OnMouseMove(const QPoint &pos);
    void OnClick();
    void ondbclick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void centreLabel();
    void applyFontColor();

    QLabel *m_label;
    QColor m_color = Qt::white;
    QColor m_fontColor = Qt::black;
    QColor m_borderColor = defaultBorderColor();
    QColor m_lineColor = defaultLineColor();
    bool m_hover = false;
    bool m_pressed = false;
};
