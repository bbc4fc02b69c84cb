#include "application.h"

#include "datamodule.h"
#include "debuglog.h"
#include "zelkoerror.h"

#include <exception>

ZelkoApplication::ZelkoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Without TZ every local-time conversion reads the zone file again.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    setApplicationName(QStringLiteral("Zelko"));
    setApplicationDisplayName(QStringLiteral("ZelkoIC管理"));
    setApplicationVersion(QStringLiteral(ZELKO_VERSION_TEXT));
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
