// Every window of the program at 1366x768: the main window and its docked
// windows fit the screen, and no label, check box or button shows its text
// cut off.
#include "ui/baseform.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "controls/gridfooter.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/stockqryform.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

const QSize kScreen(1366, 768);

// Text of a label as drawn on one line (rich text and pictures are left out).
bool plainLabel(const QLabel *l)
{
    return !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull() && !Qt::mightBeRichText(l->text());
}

// The controls below w whose text is wider than the room they have.
QStringList cutTexts(QWidget *w)
{
    QStringList out;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(w) || c->width() <= 0)
            continue;
        const QFontMetrics fm = c->fontMetrics();
        if (auto *footer = qobject_cast<TGridFooter *>(c)) {
            for (int col = 0; col < footer->grid()->model()->columnCount(); ++col)
                if (!footer->grid()->isColumnHidden(col)
                    && fm.horizontalAdvance(footer->text(col)) + 6 > footer->grid()->columnWidth(col))
                    out << QStringLiteral("%1/footer %2 \"%3\"").arg(w->objectName()).arg(col).arg(footer->text(col));
            continue;
        }
        QString text;
        int room = 0;
        if (auto *l = qobject_cast<QLabel *>(c); l && plainLabel(l)) {
            text = l->text();
            room = l->contentsRect().width() - 2 * l->margin() - (l->indent() > 0 ? l->indent() : 0);
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (fm.horizontalAdvance(line) > room)
                    out << QStringLiteral("%1/%2 \"%3\" %4>%5")
                               .arg(w->objectName(), c->objectName(), line)
                               .arg(fm.horizontalAdvance(line))
                               .arg(room);
            continue;
        }
        if (auto *b = qobject_cast<QAbstractButton *>(c); b && !b->text().isEmpty() && b->icon().isNull()) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            QStyle::ContentsType type = QStyle::CT_PushButton;
            if (qobject_cast<QCheckBox *>(b))
                type = QStyle::CT_CheckBox;
            else if (qobject_cast<QRadioButton *>(b))
                type = QStyle::CT_RadioButton;
            else if (!qobject_cast<QPushButton *>(b))
                continue;
            QString plain = b->text();
            plain.remove(QLatin1Char('&'));
            QSize need(fm.horizontalAdvance(plain), fm.height());
            if (type != QStyle::CT_PushButton) {
                // Indicator and spacing before the text.
                need.rwidth() += b->style()->pixelMetric(type == QStyle::CT_CheckBox ? QStyle::PM_IndicatorWidth
                                                                                     : QStyle::PM_ExclusiveIndicatorWidth,
                                                         &opt, b)
                                 + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, b);
            } else {
                need.rwidth() += 4;
            }
            if (need.width() > b->width())
                out << QStringLiteral("%1/%2 \"%3\" %4>%5")
                           .arg(w->objectName(), c->objectName(), plain)
                           .arg(need.width())
                           .arg(b->width());
        }
    }
    return out;
}

}

class TestLayoutFit : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    std::unique_ptr<TMainForm> m_main;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        // Windows that browse the trading sites stay on this machine.
        m_home->writeFile(QStringLiteral("setting.ini"),
                          "[web]\nicnet=http://127.0.0.1:9\nhqew=http://127.0.0.1:9\ndzsc=http://127.0.0.1:9\n"
                          "icnetupload=http://127.0.0.1:9\nhqewupload=http://127.0.0.1:9\n"
                          "dzscupload=http://127.0.0.1:9\n");
        TestUser::login(1, QStringLiteral("admin"), 1);
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        InstallWindows();
        Windows::setModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        m_main.reset();
        delete m_home;
    }

    // The main window with every docked window opened fits 1366x768.
    void mainWindowFits()
    {
        // Every button that docks a window (modal ones are answered at once;
        // "更换操作员" would ask for a login).
        m_main->loginRunner = [](TLoginForm &) { return int(QDialog::Rejected); };
        for (const QString &name : TMainForm::NavButtonNames())
            if (m_main->HasOpener(name) && name != QLatin1String("btnrelogin"))
                m_main->NavClick(name);
        const QSize min = m_main->minimumSizeHint().expandedTo(m_main->minimumSize());
        QVERIFY2(min.width() <= kScreen.width() && min.height() <= kScreen.height() - 40,
                 qPrintable(QStringLiteral("%1x%2").arg(min.width()).arg(min.height())));
    }

    // Each docked window and each dialog at the size it gets on a 1366x768
    // screen shows every text whole.
    void noTextCutOff()
    {
        QStringList cut;
        m_main->resize(kScreen.width(), kScreen.height() - 40);
        m_main->show();
        // The stock query window's web panel with its check boxes, as after a page was shown.
        if (auto *stock = Windows::find<TStockQryForm>()) {
            stock->btnShowWebClick();
            // Footers with nine-digit figures.
            for (TGridFooter *footer : stock->findChildren<TGridFooter *>())
                for (int col = 0; col < footer->grid()->model()->columnCount(); ++col)
                    if (!footer->text(col).isEmpty())
                        footer->setText(col, QStringLiteral("123456789.5"));
        }
        for (int i = 0; i < m_main->Formpage->count(); ++i) {
            m_main->Formpage->setCurrentIndex(i);
            QApplication::processEvents();
            cut << cutTexts(m_main->Formpage->widget(i));
        }
        cut << cutTexts(m_main.get());
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *f = qobject_cast<Tbaseform *>(w);
            if (!f || f == m_main.get() || f->objectName().isEmpty())
                continue;
            const QSize size = f->sizeHint().expandedTo(f->size()).boundedTo(kScreen - QSize(0, 40));
            f->resize(size);
            f->show();
            QApplication::processEvents();
            cut << cutTexts(f);
            f->hide();
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestLayoutFit)
#include "tst_layoutfit.moc"
