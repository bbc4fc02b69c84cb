#include "application.h"

#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/utils.h"
#include "app/zelkoerror.h"
#include "ui/chinesedialogs.h"
#include "ui/msgbox.h"

#include <QDesktopServices>
#include <QUrl>

#include <exception>

namespace {

// Runs before the QApplication base is made.
int &chineseBeforeStart(int &argc)
{
    ChineseUi::prepareEnvironment();
    return argc;
}

} // namespace

ZelkoApplication::ZelkoApplication(int &argc, char **argv)
    : QApplication(chineseBeforeStart(argc), argv)
{
    // Without TZ every local-time conversion reads the zone file again.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    setApplicationName(QStringLiteral("Zelko"));
    setApplicationVersion(QStringLiteral(ZELKO_VERSION_TEXT));
    // No display name: Qt would append it to every window title.
    LoadTranslations(this);
    // What the layers beneath the windows say or ask reaches the user in a
    // message box; web addresses and files open with the desktop's handler.
    MsgBox::installPresenter();
    SetDesktopUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

bool ZelkoApplication::LoadTranslations(QCoreApplication *app)
{
    // The program speaks Chinese, and so do Qt's own dialogs and buttons
    // (message boxes, file dialogs, printer dialogs), whatever the
    // workstation's language.
    return ChineseUi::installWithDialogs(app);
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
