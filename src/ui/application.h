#pragma once
#include <QApplication>

// The program's application object. Every exception that escapes an event
// handler or slot ends here: it is appended to the day's exception log and
// nothing is shown. It also installs the message boxes and the desktop's
// address handler that the layers beneath the windows reach the user through.
class ZelkoApplication : public QApplication
{
public:
    ZelkoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Records an uncaught exception (reconnects first when the database connection was lost).
    static void HandleException(const QString &message);
    // Installs Qt's Chinese translations (zh_CN) and makes Chinese the
    // default locale; false when the translations are not installed.
    static bool LoadTranslations(QCoreApplication *app);
};
