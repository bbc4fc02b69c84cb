#pragma once
// Results and messages of the report library, and the hooks through which a host
// (the main program, a test) takes over what would otherwise reach the user:
// messages, printer choice and the preview window.
#include "report/velreport.h"
#include "report/velreport_global.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace vel {

class TPreviewFrm;

struct VELREPORT_API Status {
    int code = VELREPORT_OK;
    QString message;
    bool ok() const { return code == VELREPORT_OK; }
    static Status success() { return Status(); }
    static Status failure(int code, const QString &message) { return Status{code, message}; }
};

struct VELREPORT_API HostHooks {
    // Receives every message instead of the default (standard error, and a message
    // box in an interactive session). level: VelReportLevel.
    std::function<void(int level, int code, const QString &text)> message;
    // Sets up the printer for printing without a dialog (ReportPrint, the preview's
    // "打印" before a printer was chosen); return false to cancel. Without it the
    // default printer is used.
    std::function<bool(QPrinter &printer)> preparePrinter;
    // Called once the preview window is shown (before it runs modally).
    std::function<void(TPreviewFrm &preview)> previewShown;
};

VELREPORT_API void setHostHooks(const HostHooks &hooks);
VELREPORT_API HostHooks hostHooks();

// Reports a message through the C handler, the host hook or the default way.
VELREPORT_API void reportMessage(int level, int code, const QString &text, QWidget *parent = nullptr);
inline void reportStatus(const Status &s, QWidget *parent = nullptr)
{
    if (!s.ok())
        reportMessage(VELREPORT_ERROR, s.code, s.message, parent);
}

// The C handler (ReportSetMessageHandler).
void setMessageHandler(VelReportMessageHandler handler, void *context);
// Last error of the calling thread (ReportLastError).
void setLastError(const Status &s);
Status lastError();

} // namespace vel
