#include "application.h"

#include "datamodule.h"
#include "debuglog.h"
#include "zelkoerror.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

ZelkoApplication::ZelkoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Without TZ every local-time conversion reads the zone file again.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    setApplicationName(QStringLiteral("Zelko"));
    setApplicationVersion(QStringLiteral(ZELKO_VERSION_TEXT));
    // No display name: Qt would append it to every window title.
    LoadTranslations(this);
}

bool ZelkoApplication::LoadTranslations(QCoreApplication *app)
{
    // The program speaks Chinese, and so do Qt's own dialogs and buttons
    // (message boxes, file dialogs, printer dialogs), whatever the
    // workstation's language.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(app);
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QStringLiteral("/usr/share/qt6/translations")};
    for (const QString &folder : folders)
        if (translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            app->installTranslator(translator);
            return true;
        }
    delete translator;
    return false;
}

bool ZelkoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ZelkoError &e) {
        HandleException(e.message());
    } catch (const std::exception &e) {
        HandleException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        HandleException(QStringLiteral("unknown exception"));
    }
    return false;
}

void ZelkoApplication::HandleException(const QString &message)
{
    try {
        if (DataModule1 && !DataModule1->IsConnected())
            DataModule1->Reconnect();
    } catch (...) {
    }
    ExceptionLog::Log(message);
}
