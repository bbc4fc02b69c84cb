#pragma once
// The exports run in hosts with or without a Qt application. Without one, the
// library creates its own QApplication on first use and keeps it for the life of
// the process (a host that is not a Qt program never sees it).
#include "report/session/messages.h"

class QWidget;

namespace vel {

// Makes sure a GUI application runs on the calling thread; with needWindows, one
// that can show widgets on a display. Never aborts the process: without a display,
// printing uses the off-screen platform and windows are refused.
Status ensureHostApplication(bool needWindows);

// The host's window that a preview or message opens over when the caller names
// none: the active modal window, else the active window (null without one).
QWidget *askingWindow();

} // namespace vel
