#pragma once
// Tvelcontainer: a panel that can show what lies behind it (transparent) and
// can be drawn with an opacity of its own (alpha).
#include <QWidget>

class QGraphicsOpacityEffect;

class Tvelcontainer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(int alpha READ alpha WRITE setAlpha)
public:
    explicit Tvelcontainer(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Transparent: the panel paints nothing of its own, so its parent and
    // the parent's other controls behind it show through; otherwise it paints
    // as a plain raised panel.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // Opacity 0 (invisible) to 255 (opaque). A top-level panel gets it as its
    // window opacity, a panel inside a window paints itself and its controls
    // with it.
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha);

signals:
    void mouseenter();
    void mouseleave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyAlpha();

    QString m_caption;
    bool m_transparent = false;
    int m_alpha = 255;
    QGraphicsOpacityEffect *m_effect = nullptr;
};
