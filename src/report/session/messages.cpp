#include "report/session/messages.h"

#include "report/session/hostapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>

namespace vel {
namespace {

QMutex g_mutex;
HostHooks g_hooks;
VelReportMessageHandler g_handler = nullptr;
void *g_context = nullptr;
thread_local Status t_lastError;

bool interactive()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")
        && qEnvironmentVariableIsEmpty("VELREPORT_NO_MESSAGE_BOXES");
}

} // namespace

void setHostHooks(const HostHooks &hooks)
{
    QMutexLocker lock(&g_mutex);
    g_hooks = hooks;
}

HostHooks hostHooks()
{
    QMutexLocker lock(&g_mutex);
    return g_hooks;
}

void setMessageHandler(VelReportMessageHandler handler, void *context)
{
    QMutexLocker lock(&g_mutex);
    g_handler = handler;
    g_context = context;
}

void setLastError(const Status &s)
{
    t_lastError = s;
}

Status lastError()
{
    return t_lastError;
}

void reportMessage(int level, int code, const QString &text, QWidget *parent)
{
    VelReportMessageHandler handler;
    void *context;
    std::function<void(int, int, const QString &)> hook;
    {
        QMutexLocker lock(&g_mutex);
        handler = g_handler;
        context = g_context;
        hook = g_hooks.message;
    }
    if (handler) {
        handler(level, code, reinterpret_cast<const char16_t *>(text.utf16()), context);
        return;
    }
    if (hook) {
        hook(level, code, text);
        return;
    }
    std::fprintf(stderr, "VelReport: %s\n", text.toLocal8Bit().constData());
    if (level >= VELREPORT_WARNING && interactive()) {
        if (!parent)
            parent = askingWindow();
        if (level == VELREPORT_ERROR)
            QMessageBox::critical(parent, QStringLiteral("错误"), text);
        else
            QMessageBox::warning(parent, QStringLiteral("警告"), text);
    }
}

} // namespace vel
