// The designer's entry points: the modal designer window on a session, on a
// design file, and the hooks through which tests and hosts answer its questions.
#include "report/designer/designer.h"

#include "report/designer/designform.h"
#include "report/session/hostapp.h"
#include "report/session/reportsession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace vel {
namespace {

QMutex g_mutex;
DesignerHooks g_hooks;

} // namespace

void setDesignerHooks(const DesignerHooks &hooks)
{
    QMutexLocker lock(&g_mutex);
    g_hooks = hooks;
}

DesignerHooks designerHooks()
{
    QMutexLocker lock(&g_mutex);
    return g_hooks;
}

bool designerAvailable()
{
    return true;
}

Status runDesigner(ReportSession &session, QWidget *parent)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return Status::failure(VELREPORT_ERR_HOST, QStringLiteral("宿主程序不支持窗口，无法打开打印设计"));
    TDesignForm form(session, parent);
    form.show();
    if (const auto shown = designerHooks().shown)
        shown(form);
    if (form.isVisible())
        form.exec();
    return Status::success();
}

Status designReportFile(const QString &designFile, QWidget *parent)
{
    Status s = ensureHostApplication(true);
    if (!s.ok())
        return s;
    ReportSession session;
    if (!designFile.trimmed().isEmpty()) {
        s = session.LoadDesignFile(designFile);
        if (!s.ok() && s.code != VELREPORT_ERR_DESIGN_MISSING) {
            // The window does not open, so the user learns why here.
            reportMessage(VELREPORT_ERROR, s.code, s.message, parent);
            return s;
        }
        if (!s.ok()) {
            // A new design: created by "保存设置" under this name.
            QString path = designFile;
            if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
                path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
            session.CurrentXmlFile = QFileInfo(path).absoluteFilePath();
        }
        for (const QString &w : session.warnings)
            reportMessage(VELREPORT_WARNING, VELREPORT_OK, w, parent);
    }
    return runDesigner(session, parent);
}

} // namespace vel
