#include "printlayout.h"

#include "app/apppaths.h"
#include "ui/windows.h"
#include "ui/dialogowner.h"
#include "report/preview/previewwindow.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QFileInfo>
#include <QTimer>

namespace {
TPrintLayout::Previewer &previewer()
{
    static TPrintLayout::Previewer p;
    return p;
}
}

void TPrintLayout::setPreviewer(Previewer p)
{
    previewer() = std::move(p);
}

void TPrintLayout::ClearData()
{
    if (ds.isOpen())
        ds.clearRows();
}

void TPrintLayout::AppendRow(const QStringList &values)
{
    ds.appendRow(values);
}

vel::Element *TPrintLayout::element(const QString &name)
{
    return report.findElement(name);
}

const vel::Element *TPrintLayout::element(const QString &name) const
{
    return report.findElement(name);
}

bool TPrintLayout::setText(const QString &name, const QString &text)
{
    vel::Element *e = element(name);
    if (!e)
        return false;
    if (e->kind == vel::ElementKind::MultiText)
        e->lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    else
        e->text = text;
    return true;
}

QString TPrintLayout::text(const QString &name) const
{
    const vel::Element *e = element(name);
    if (!e)
        return {};
    return e->kind == vel::ElementKind::MultiText ? e->lines.join(QLatin1Char('\n')) : e->text;
}

bool TPrintLayout::Preview(QWidget *parent)
{
    // Over the window that asked for it, never behind it.
    QWidget *owner = DialogOwner(parent);
    if (previewer())
        return previewer()(*this, owner);
    // The preview runs as the program's other modal windows do.
    auto renderer = std::make_shared<const vel::ReportRenderer>(report, ds);
    vel::TPreviewFrm preview(renderer, owner);
    preview.setDocumentName(m_caption);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // The whole page once the window has its size.
    QTimer::singleShot(0, &preview, [&preview] { preview.zoomFit(); });
    Windows::runModal(&preview);
    return true;
}

bool TPrintLayout::ExportPdf(const QString &path, QString *error) const
{
    const vel::Status s = vel::exportReportPdf(report, ds, path);
    if (!s.ok() && error)
        *error = s.message;
    return s.ok();
}

QString TPrintLayout::logoFile()
{
    return AppPaths::file(QStringLiteral("Logo.bmp"));
}

bool TPrintLayout::loadLogo(const QString &imageName, qint64 minBytes)
{
    vel::Element *img = element(imageName);
    const QFileInfo f(logoFile());
    if (!img || !f.isFile() || f.size() <= minBytes)
        return false;
    return img->setPictureFile(f.filePath());
}

void TPrintLayout::defineFields(int n)
{
    QStringList names;
    for (int k = 0; k < n; ++k)
        names << QStringLiteral("field%1").arg(k);
    ds.define(names, 50);
}

void TPrintLayout::bindFields()
{
    for (vel::Band &b : report.bands)
        for (vel::Element &e : b.elements)
            if (e.kind == vel::ElementKind::DynamicText && e.name.startsWith(QStringLiteral("QRDBText"))) {
                bool ok = false;
                const int k = e.name.mid(8).toInt(&ok);
                if (ok && k >= 1 && k <= ds.fields().size())
                    e.field = ds.fields().at(k - 1);
            }
}
