#include "report/session/reportsession.h"

#include "report/session/hostapp.h"

#include "report/designer/designer.h"
#include "report/io/contentfile.h"
#include "report/io/designfile.h"
#include "report/preview/previewwindow.h"
#include "report/render/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace vel {

// ---------------------------------------------------------------- TReportfrm

TReportfrm::TReportfrm() : RepDesign(Report::defaultReport()) {}

void TReportfrm::Createfields(const QStringList &fields)
{
    ds.close();
    if (!fields.isEmpty())
        ds.define(fields, 180);
}

void TReportfrm::ClearData()
{
    if (ds.isOpen())
        ds.clearRows();
}

// ---------------------------------------------------------------- ReportSession

ReportSession::ReportSession() : m_holder(std::make_unique<TReportfrm>()) {}

ReportSession::~ReportSession() = default;

Status ReportSession::LoadDesignFile(const QString &fname)
{
    QString path = fname;
    if (!path.trimmed().isEmpty() && !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')))
        path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    CurrentXmlFile = path;
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        CurrentXmlFile.clear();
        return Status::failure(VELREPORT_ERR_DESIGN_MISSING,
                               path.trimmed().isEmpty() ? QStringLiteral("没有指定报表设计文件")
                                                        : QStringLiteral("报表设计文件“%1”不存在").arg(path));
    }
    Report report;
    DesignLoadInfo info;
    QString error;
    if (!readDesignFile(path, &report, &info, &error)) {
        CurrentXmlFile.clear();
        return Status::failure(VELREPORT_ERR_DESIGN_INVALID, error);
    }
    auto holder = std::make_unique<TReportfrm>();
    holder->RepDesign = report;
    DbFieldlist = info.dbFields;
    warnings = info.warnings;
    if (!DbFieldlist.isEmpty()) {
        // The design-time data set: the design's fields and one blank row.
        holder->ds.define(DbFieldlist, 100);
        holder->ds.appendRow(QStringList(DbFieldlist.size(), QStringLiteral(" ")));
    }
    m_holder = std::move(holder);
    return Status::success();
}

void ReportSession::LoadDbFields(const QStringList &fields)
{
    m_holder->Createfields(fields);
}

Status ReportSession::LoadContentFile(const QString &fname)
{
    QString error;
    switch (loadContentFile(fname, &m_holder->RepDesign, &m_holder->ds, &error)) {
    case ContentStatus::Ok:
        return Status::success();
    case ContentStatus::DataSetClosed:
        return Status::failure(VELREPORT_ERR_DATASET_CLOSED, error);
    case ContentStatus::Unreadable:
        break;
    }
    return Status::failure(VELREPORT_ERR_CONTENT_INVALID, error);
}

Status ReportSession::Preview(QWidget *parent)
{
    const QString name = CurrentXmlFile.isEmpty() ? QString() : QFileInfo(CurrentXmlFile).completeBaseName();
    auto renderer = std::make_shared<ReportRenderer>(m_holder->RepDesign, m_holder->ds);
    bool designRequested = false;
    {
        TPreviewFrm preview(renderer, parent ? parent : askingWindow());
        preview.setDocumentName(name);
        preview.run();
        designRequested = preview.designRequested();
    }
    if (designRequested)
        return runDesigner(*this, parent);
    return Status::success();
}

Status ReportSession::print(QPrinter *printer)
{
    return printReport(m_holder->RepDesign, m_holder->ds, printer);
}

Status ReportSession::exportPdf(const QString &path)
{
    return exportReportPdf(m_holder->RepDesign, m_holder->ds, path);
}

Status ReportSession::SaveDesignFile(const QString &path)
{
    const QString target = path.isEmpty() ? CurrentXmlFile : path;
    if (target.trimmed().isEmpty())
        return Status::failure(VELREPORT_ERR_ARGUMENT, QStringLiteral("没有指定设计文件名"));
    QString error;
    if (!writeDesignFile(target, m_holder->RepDesign, &error))
        return Status::failure(VELREPORT_ERR_OUTPUT, error);
    CurrentXmlFile = target;
    return Status::success();
}

// ---------------------------------------------------------------- free functions

Status prepareDefaultPrinter(QPrinter *printer)
{
    const HostHooks hooks = hostHooks();
    if (hooks.preparePrinter) {
        if (!hooks.preparePrinter(*printer))
            return Status::failure(VELREPORT_ERR_PRINT_FAILED, QStringLiteral("打印已取消"));
        return Status::success();
    }
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    if (info.isNull())
        return Status::failure(VELREPORT_ERR_NO_PRINTER, QStringLiteral("没有可用的打印机，请先安装打印机"));
    printer->setPrinterName(info.printerName());
    return Status::success();
}

Status previewReport(const Report &report, const DataSet &ds, QWidget *parent, const QString &documentName)
{
    auto renderer = std::make_shared<ReportRenderer>(report, ds);
    TPreviewFrm preview(renderer, parent ? parent : askingWindow());
    preview.setDocumentName(documentName);
    preview.run();
    return Status::success();
}

Status printReport(const Report &report, const DataSet &ds, QPrinter *printer)
{
    const ReportRenderer renderer(report, ds);
    QPrinter own(QPrinter::HighResolution);
    if (!printer) {
        const Status s = prepareDefaultPrinter(&own);
        if (!s.ok())
            return s;
        printer = &own;
    }
    QString error;
    if (!renderer.print(printer, &error))
        return Status::failure(VELREPORT_ERR_PRINT_FAILED, error);
    return Status::success();
}

Status exportReportPdf(const Report &report, const DataSet &ds, const QString &path)
{
    const ReportRenderer renderer(report, ds);
    QString error;
    if (!renderer.exportPdf(path, &error))
        return Status::failure(VELREPORT_ERR_OUTPUT, error);
    return Status::success();
}

} // namespace vel
