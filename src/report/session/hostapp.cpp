#include "report/session/hostapp.h"

#include "ui/chinesedialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThread>

namespace vel {
namespace {

bool haveDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

Status ensureHostApplication(bool needWindows)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QThread::currentThread() != app->thread())
            return Status::failure(VELREPORT_ERR_HOST, QStringLiteral("报表功能必须在程序的主线程中调用"));
        if (!qobject_cast<QGuiApplication *>(app))
            return Status::failure(VELREPORT_ERR_HOST, QStringLiteral("宿主程序没有图形界面，无法打印或预览"));
        if (needWindows && !qobject_cast<QApplication *>(app))
            return Status::failure(VELREPORT_ERR_HOST, QStringLiteral("宿主程序不支持窗口，无法预览"));
        if (needWindows && QGuiApplication::platformName() == QLatin1String("minimal"))
            return Status::failure(VELREPORT_ERR_NO_DISPLAY, QStringLiteral("没有可用的显示器，无法预览"));
        return Status::success();
    }

    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool offscreen = !platformChosen && !haveDisplay();
    if (offscreen && needWindows)
        return Status::failure(VELREPORT_ERR_NO_DISPLAY, QStringLiteral("没有可用的显示器，无法预览"));

    // Arguments live as long as the application.
    static char arg0[] = "VelReport";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char *argvOffscreen[] = {arg0, arg1, arg2, nullptr};
    static char *argvPlain[] = {arg0, nullptr};
    static int argcOffscreen = 3;
    static int argcPlain = 1;
    ChineseUi::prepareEnvironment();
    QApplication *app = offscreen ? new QApplication(argcOffscreen, argvOffscreen)
                                  : new QApplication(argcPlain, argvPlain);
    ChineseUi::installWithDialogs(app);
    return Status::success();
}

QWidget *askingWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace vel
