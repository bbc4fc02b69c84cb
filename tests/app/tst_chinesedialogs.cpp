// Qt's own dialogs speak Chinese: the buttons of message boxes and the
// labels of file dialogs.
#include "accounts/windows.h"
#include "app/application.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

class TestChineseDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(ZelkoApplication::LoadTranslations(qApp)); }

    void messageBoxButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("请问"), QStringLiteral("是否保存修改？"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(box.button(QMessageBox::Yes)->text().left(1), QStringLiteral("是"));
        QCOMPARE(box.button(QMessageBox::No)->text().left(1), QStringLiteral("否"));
    }

    void fileDialogLabels()
    {
        QFileDialog d(nullptr, QStringLiteral("保存文件"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (QLabel *l : d.findChildren<QLabel *>())
            labels << l->text();
        QVERIFY2(labels.join(QLatin1Char('|')).contains(QStringLiteral("文件")), qPrintable(labels.join('|')));
        auto *buttons = d.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // The program's file choosers start in the user's documents folder.
    void fileChooserStartsInDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        QString shownIn;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    shownIn = d->directory().absolutePath();
                    d->reject();
                }
        });
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        Windows::chooseSaveFile(nullptr, QStringLiteral("CSV文件 (*.csv)"));
        QCOMPARE(shownIn, QDir(documents).absolutePath());
    }
};

QTEST_MAIN(TestChineseDialogs)
#include "tst_chinesedialogs.moc"
