// The flat button and the container panel: defaults, events raised from the
// caption, the highlight while the mouse is over the button, disabling,
// centring, and the container's transparency and opacity.
#include "controls/velcontainer.h"
#include "controls/xiaovelbutton.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

class TestXiaovelButton : public QObject
{
    Q_OBJECT

    static QColor pixel(QWidget &w, const QPoint &p)
    {
        return w.grab().toImage().pixelColor(p);
    }

private slots:
    void defaults()
    {
        Txiaovelbutton b;
        QCOMPARE(b.size(), QSize(66, 23));
        QCOMPARE(b.Caption(), QStringLiteral("ORBUBUTTON"));
        QCOMPARE(b.bordercolor(), QColor(109, 141, 162));
        QCOMPARE(b.linecolor(), QColor(242, 170, 83));
        QCOMPARE(b.color(), QColor(Qt::white));
        QCOMPARE(b.CaptionLabel()->font().pointSize(), 9);
        QCOMPARE(b.CaptionLabel()->font().family(), QStringLiteral("宋体"));
        QVERIFY(!b.Highlighted());
        // Border drawn in its colour, inside white.
        QCOMPARE(pixel(b, QPoint(0, 10)), QColor(109, 141, 162));
        QCOMPARE(pixel(b, QPoint(5, 3)), QColor(Qt::white));
    }

    // Clicks on the caption are the button's clicks; double clicks too.
    void clicksOnCaption()
    {
        Txiaovelbutton b;
        b.setCaption(QStringLiteral("新增"));
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QSignalSpy click(&b, &Txiaovelbutton::OnClick);
        QSignalSpy dbl(&b, &Txiaovelbutton::ondbclick);
        QSignalSpy down(&b, &Txiaovelbutton::OnMouseDown);
        QSignalSpy up(&b, &Txiaovelbutton::OnMouseUp);
        const QPoint onCaption = b.CaptionLabel()->geometry().center();
        QVERIFY(b.CaptionLabel()->geometry().contains(onCaption));
        QCOMPARE(b.childAt(onCaption), nullptr);    // the caption lets the mouse through
        QTest::mouseClick(&b, Qt::LeftButton, {}, onCaption);
        QCOMPARE(click.count(), 1);
        QCOMPARE(down.count(), 1);
        QCOMPARE(up.count(), 1);
        QTest::mouseDClick(&b, Qt::LeftButton, {}, onCaption);
        QCOMPARE(dbl.count(), 1);
        // A press that ends outside the button is no click.
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 3));
        QCOMPARE(click.count(), 1);
    }

    void highlight()
    {
        Txiaovelbutton b;
        b.setCaption(QStringLiteral("存"));
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QSignalSpy enter(&b, &Txiaovelbutton::onmouseenter);
        QSignalSpy leave(&b, &Txiaovelbutton::onmouseleave);
        QEnterEvent in(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&b, &in);
        QVERIFY(b.Highlighted());
        QCOMPARE(enter.count(), 1);
        QCOMPARE(pixel(b, QPoint(2, 10)), QColor(242, 170, 83));
        QEvent out(QEvent::Leave);
        QCoreApplication::sendEvent(&b, &out);
        QVERIFY(!b.Highlighted());
        QCOMPARE(leave.count(), 1);
        QCOMPARE(pixel(b, QPoint(2, 10)), QColor(Qt::white));
    }

    void disabling()
    {
        Txiaovelbutton b;
        QSignalSpy click(&b, &Txiaovelbutton::OnClick);
        b.setEnabled(false);
        QVERIFY(!b.CaptionLabel()->isEnabled());
        b.click();
        QCOMPARE(click.count(), 0);
        b.setEnabled(true);
        QVERIFY(b.CaptionLabel()->isEnabled());
        b.click();
        QCOMPARE(click.count(), 1);
    }

    // A new caption or a new size centres the caption again.
    void centring_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("short") << QStringLiteral("存") << QSize(66, 23);
        QTest::newRow("long, wide") << QStringLiteral("新增供应商资料") << QSize(140, 30);
        QTest::newRow("narrow") << QStringLiteral("ORBUBUTTON") << QSize(40, 40);
    }
    void centring()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        Txiaovelbutton b;
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setCaption(caption);
        b.resize(size);
        QCOMPARE(b.CaptionLabel()->geometry(), b.rect());
        QCOMPARE(b.CaptionLabel()->alignment(), Qt::AlignCenter);
        QCOMPARE(b.CaptionLabel()->text(), caption);
        // The text's ink is in the middle.
        const QImage img = b.grab().toImage();
        int left = img.width(), right = -1, top = img.height(), bottom = -1;
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                if (img.pixelColor(x, y).lightness() < 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        QVERIFY(right >= 0);
        if (right - left < img.width() - 6)
            QVERIFY(qAbs((left + right) - (img.width() - 1)) <= 3);
        QVERIFY(qAbs((top + bottom) - (img.height() - 1)) <= 3);
    }

    void colours()
    {
        Txiaovelbutton b;
        b.setColor(QColor(10, 20, 30));
        b.setBordercolor(QColor(200, 0, 0));
        b.setFontColor(QColor(0, 0, 255));
        QCOMPARE(pixel(b, QPoint(0, 5)), QColor(200, 0, 0));
        QCOMPARE(pixel(b, QPoint(4, 4)), QColor(10, 20, 30));
        QCOMPARE(b.CaptionLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    // A transparent container shows its parent's painting; an opaque one covers it.
    void containerTransparent()
    {
        QWidget parent;
        parent.resize(100, 60);
        parent.setAutoFillBackground(true);
        QPalette p = parent.palette();
        p.setColor(QPalette::Window, QColor(0, 128, 0));
        parent.setPalette(p);
        Tvelcontainer c(&parent);
        c.setGeometry(10, 10, 60, 30);
        QPalette cp = c.palette();
        cp.setColor(QPalette::Window, QColor(220, 220, 220));
        c.setPalette(cp);
        const QPoint inside(40, 25);
        QCOMPARE(parent.grab().toImage().pixelColor(inside), QColor(220, 220, 220));
        c.setTransparent(true);
        QCOMPARE(parent.grab().toImage().pixelColor(inside), QColor(0, 128, 0));
        c.setCaption(QStringLiteral("标题"));
        QCOMPARE(c.caption(), QStringLiteral("标题"));
    }

    void containerAlpha()
    {
        Tvelcontainer top;
        top.setAlpha(128);
        QCOMPARE(top.alpha(), 128);
        QVERIFY(!top.graphicsEffect());
        QWidget parent;
        Tvelcontainer child(&parent);
        child.setAlpha(300);
        QCOMPARE(child.alpha(), 255);
        QVERIFY(!child.graphicsEffect());
        child.setAlpha(51);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child.graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.2);
        child.setAlpha(255);
        QVERIFY(!child.graphicsEffect());
        QSignalSpy enter(&child, &Tvelcontainer::mouseenter);
        QEnterEvent in(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&child, &in);
        QCOMPARE(enter.count(), 1);
    }
};

QTEST_MAIN(TestXiaovelButton)
#include "tst_xiaovelbutton.moc"
