// Qt's own dialogs speak Chinese: the buttons of message boxes and the
// labels, kinds and dates of file dialogs, on a workstation whose language
// is English.
#include "ui/windows.h"
#include "ui/application.h"

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestChineseDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Loads the program's translations into the application. Every later check depends on this.
    void initTestCase() { QVERIFY(ZelkoApplication::LoadTranslations(qApp)); }

    void messageBoxButtons()
    {
        // Four standard buttons, whose texts come from the loaded Qt translation.
        QMessageBox box(QMessageBox::Question, QStringLiteral("请问"), QStringLiteral("是否保存修改？"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        // Only the first character is compared, so anything the translation adds after it does not
        // matter.
        QCOMPARE(box.button(QMessageBox::Yes)->text().left(1), QStringLiteral("是"));
        QCOMPARE(box.button(QMessageBox::No)->text().left(1), QStringLiteral("否"));
    }

    void fileDialogLabels()
    {
        QFileDialog d(nullptr, QStringLiteral("保存文件"));
        // Without the native dialog, the labels and buttons are Qt widgets that findChildren can
        // reach.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (QLabel *l : d.findChildren<QLabel *>())
            labels << l->text();
        // On failure, the message shows every label joined with '|'.
        QVERIFY2(labels.join(QLatin1Char('|')).contains(QStringLiteral("文件")), qPrintable(labels.join('|')));
        auto *buttons = d.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // The file list of a file dialog: a folder's kind and its date are
    // Chinese, as the rest of the program.
    void fileDialogKindsAndDates()
    {
        // main sets an English environment, so a Chinese default locale must come from the
        // application itself.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFileDialog d(nullptr, QStringLiteral("打开文件"), dir.path());
        d.setOption(QFileDialog::DontUseNativeDialog);
        auto *model = d.findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QString path = dir.filePath(QStringLiteral("sub"));
        // QFileSystemModel fills its rows in the background. QTRY_VERIFY polls until column 2, the
        // kind, has text for the new folder.
        QTRY_VERIFY(!model->data(model->index(path).siblingAtColumn(2)).toString().isEmpty());
        const QModelIndex sub = model->index(path);
        QCOMPARE(model->data(sub.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
        // What the dialog's list shows.
        d.show();
        QAbstractProxyModel *shown = d.proxyModel();
        QVERIFY(shown);
        // Column 3 is read through the dialog's proxy model, so the date is exactly what the list
        // shows.
        const QString date = shown->mapFromSource(sub.siblingAtColumn(3)).data().toString();
        QCOMPARE(date, QLocale(QLocale::Chinese, QLocale::China)
                           .toString(model->lastModified(sub), QLocale::ShortFormat));
        // A Chinese short format carries no AM or PM marker. The date is printed when the check
        // fails.
        QVERIFY2(!date.contains(QLatin1String("AM")) && !date.contains(QLatin1String("PM")), qPrintable(date));
    }

    // The program's file choosers start in the user's documents folder.
    void fileChooserStartsInDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        QString shownIn;
        // A zero timer fires once an event loop runs, which is inside the file chooser's own modal
        // loop. It records the folder of the visible dialog and rejects it so the call returns.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    shownIn = d->directory().absolutePath();
                    d->reject();
                }
        });
        // Forces Qt's own dialog, so it is a QFileDialog among the top-level widgets that the
        // timer can find.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        Windows::chooseSaveFile(nullptr, QStringLiteral("CSV文件 (*.csv)"));
        QCOMPARE(shownIn, QDir(documents).absolutePath());
    }
};

int main(int argc, char *argv[])
{
    // A workstation whose language is English.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    // LANGUAGE is removed so it cannot take precedence over LANG.
    qunsetenv("LANGUAGE");
    // The application is built after the environment is set, so its locale and translations see an
    // English workstation.
    ZelkoApplication app(argc, argv);
    TestChineseDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chinesedialogs.moc"
