#pragma once
// The report holder and the non-visual half of the designer window: what the C
// exports, the command-line tool and the main program drive. The designer window
// (report/designer) works on the same session.
//
// For layouts built in code (the main program's print windows) the free functions
// at the end preview, print or export a Report with its DataSet directly.
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"
#include "report/session/messages.h"
#include "report/velreport_global.h"

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace vel {

// The report holder: the report (`RepDesign`) and its data set (`ds`).
class VELREPORT_API TReportfrm
{
public:
    TReportfrm();
    Report RepDesign;
    DataSet ds;
    // Closes ds and, for a non-empty list, defines one text field per name (in list
    // order) and opens it without rows.
    void Createfields(const QStringList &fields);
    // Removes every row while ds is open.
    void ClearData();
};

class VELREPORT_API ReportSession
{
public:
    ReportSession();
    ~ReportSession();
    ReportSession(const ReportSession &) = delete;
    ReportSession &operator=(const ReportSession &) = delete;

    TReportfrm &holder() { return *m_holder; }
    Report &report() { return m_holder->RepDesign; }
    DataSet &dataSet() { return m_holder->ds; }

    // Full name of the current design file; empty when there is none.
    QString CurrentXmlFile;
    // Data fields named by DynamicText elements of the loaded design.
    QStringList DbFieldlist;
    // Problems met while loading that did not stop it (pictures, page sizes).
    QStringList warnings;

    // Loads a design file into a new holder. A bare file name (no folder) is taken
    // from the folder of the running program. Without fields from the caller, the
    // data set gets the design's DynamicText fields and one blank row. A missing or
    // unreadable file is an error and keeps the current report.
    Status LoadDesignFile(const QString &fname);
    // Defines the data fields (Createfields of the holder).
    void LoadDbFields(const QStringList &fields);
    // Loads a content file: rows and replacement texts. "数据集处于关闭状态" when no
    // data fields are defined; a missing file leaves the report without rows.
    Status LoadContentFile(const QString &fname);
    // Shows the preview window modally; returns when it is closed.
    Status Preview(QWidget *parent = nullptr);
    // Prints on the given printer, or (null) as the host hook sets up or on the
    // default printer, without a dialog.
    Status print(QPrinter *printer = nullptr);
    Status exportPdf(const QString &path);
    // Writes the design file (default: CurrentXmlFile); "保存成功" is left to the
    // caller's window.
    Status SaveDesignFile(const QString &path = QString());

private:
    std::unique_ptr<TReportfrm> m_holder;
};

// ---- layouts built in code

// Modal preview of a report; returns when the window is closed. `documentName`
// suggests the file name of "另存为PDF".
VELREPORT_API Status previewReport(const Report &report, const DataSet &ds, QWidget *parent = nullptr,
                                   const QString &documentName = QString());
// Prints without a dialog (printer null: host hook or default printer).
VELREPORT_API Status printReport(const Report &report, const DataSet &ds, QPrinter *printer = nullptr);
VELREPORT_API Status exportReportPdf(const Report &report, const DataSet &ds, const QString &path);

// A printer ready for printing without a dialog: set up by the host hook, else the
// default printer. Fails with VELREPORT_ERR_NO_PRINTER when there is none.
Status prepareDefaultPrinter(QPrinter *printer);

} // namespace vel
