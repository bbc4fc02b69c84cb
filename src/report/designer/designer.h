#pragma once
// The report designer window ("打印设计") works on a ReportSession: it shows the
// session's report, edits it and saves it with SaveDesignFile. This is the seam the
// designer plugs into; builds without it report "designer not available".
#include "report/session/messages.h"
#include "report/velreport_global.h"

class QWidget;

namespace vel {

class ReportSession;

// True when this build has the designer window.
VELREPORT_API bool designerAvailable();
// Shows the designer modally for the session's report; returns when it closes.
VELREPORT_API Status runDesigner(ReportSession &session, QWidget *parent = nullptr);

} // namespace vel
