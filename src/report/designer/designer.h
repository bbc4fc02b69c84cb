#pragma once
// The report designer window ("打印设计") works on a ReportSession: it shows the
// session's report, edits it and saves it with SaveDesignFile.
//
// Entry points: runDesigner() on a session the caller has prepared (the C export
// DesignReport, the preview's "自定义"), designReportFile() on a design file (the
// main program's template design, the velreport-design tool).
#include "report/session/messages.h"
#include "report/velreport_global.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace vel {

class ReportSession;
class TDesignForm;

// True when this build has the designer window.
VELREPORT_API bool designerAvailable();
// Shows the designer modally for the session's report; returns when it closes.
VELREPORT_API Status runDesigner(ReportSession &session, QWidget *parent = nullptr);
// Opens a design file in the designer and returns when the designer closes. A file
// that does not exist yet starts from the default report and is created by
// "保存设置"; a file that cannot be read is an error, reported as a message
// (an error box when interactive), and the designer does not open.
VELREPORT_API Status designReportFile(const QString &designFile, QWidget *parent = nullptr);

// What the designer would otherwise ask the user directly: questions, messages,
// file names and modal boxes. Tests answer through these; a host may route them.
struct VELREPORT_API DesignerHooks {
    // A question; buttons are QMessageBox::StandardButtons, the result one of them.
    std::function<int(const QString &caption, const QString &text, int buttons)> ask;
    // A message to the user (level: VelReportLevel), for example "保存成功".
    std::function<void(int level, const QString &text)> message;
    // A file name (empty when cancelled); save: a file to write, else one to open.
    std::function<QString(bool save, const QString &caption, const QString &filter)> chooseFile;
    // Runs a modal box of the designer (the about box, the text editor; the
    // question boxes when ask is not set).
    std::function<void(QDialog &dialog)> runModal;
    // Called once the designer window is shown by runDesigner (before it runs modally).
    std::function<void(TDesignForm &form)> shown;
};

VELREPORT_API void setDesignerHooks(const DesignerHooks &hooks);
VELREPORT_API DesignerHooks designerHooks();

} // namespace vel
