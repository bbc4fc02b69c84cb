// The C exports of the library. Each call builds its own session and frees it
// before returning; every failure becomes a result code and a message, and nothing
// thrown inside leaves the call.
#include "report/velreport.h"

#include "report/designer/designer.h"
#include "report/session/hostapp.h"
#include "report/session/messages.h"
#include "report/session/reportsession.h"

#include <QString>

#include <exception>
#include <functional>
#include <new>

namespace {

using vel::Status;

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

void reportWarnings(const vel::ReportSession &session)
{
    for (const QString &w : session.warnings)
        vel::reportMessage(VELREPORT_WARNING, VELREPORT_OK, w);
}

int guarded(const std::function<Status()> &body)
{
    Status s;
    try {
        s = body();
    } catch (const std::bad_alloc &) {
        s = Status::failure(VELREPORT_ERR_INTERNAL, QStringLiteral("内存不足，报表未能完成"));
    } catch (const std::exception &e) {
        s = Status::failure(VELREPORT_ERR_INTERNAL,
                            QStringLiteral("报表内部错误：%1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        s = Status::failure(VELREPORT_ERR_INTERNAL, QStringLiteral("报表内部错误"));
    }
    try {
        vel::setLastError(s);
        if (!s.ok())
            vel::reportMessage(VELREPORT_ERROR, s.code, s.message);
    } catch (...) {
    }
    return s.code;
}

// Design file, field list and content file into a fresh session.
Status prepare(vel::ReportSession &session, const char16_t *designFile, const char16_t *dbFields,
               const char16_t *contentFile)
{
    if (!designFile)
        return Status::failure(VELREPORT_ERR_ARGUMENT, QStringLiteral("没有指定报表设计文件"));
    Status s = session.LoadDesignFile(text(designFile));
    if (!s.ok())
        return s;
    reportWarnings(session);
    if (dbFields)
        session.LoadDbFields(vel::splitFieldList(text(dbFields)));
    if (contentFile) {
        s = session.LoadContentFile(text(contentFile));
        if (!s.ok())
            return s;
    }
    return Status::success();
}

} // namespace

extern "C" {

VELREPORT_API int VELREPORT_CALL DesignReport(const char16_t *designFile)
{
    return guarded([&]() -> Status {
        Status s = vel::ensureHostApplication(true);
        if (!s.ok())
            return s;
        vel::ReportSession session;
        if (designFile && !text(designFile).trimmed().isEmpty()) {
            // A design file that does not exist yet is created by saving.
            s = session.LoadDesignFile(text(designFile));
            if (!s.ok() && s.code != VELREPORT_ERR_DESIGN_MISSING)
                return s;
            if (!s.ok())
                session.CurrentXmlFile = text(designFile);
            reportWarnings(session);
        }
        return vel::runDesigner(session);
    });
}

VELREPORT_API int VELREPORT_CALL ReportPrint(const char16_t *designFile, const char16_t *dbFields,
                                             const char16_t *contentFile)
{
    return guarded([&]() -> Status {
        Status s = vel::ensureHostApplication(false);
        if (!s.ok())
            return s;
        vel::ReportSession session;
        s = prepare(session, designFile, dbFields, contentFile);
        if (!s.ok())
            return s;
        return session.print();
    });
}

VELREPORT_API int VELREPORT_CALL ReportPreview(const char16_t *designFile, const char16_t *dbFields,
                                               const char16_t *contentFile)
{
    return guarded([&]() -> Status {
        Status s = vel::ensureHostApplication(true);
        if (!s.ok())
            return s;
        vel::ReportSession session;
        s = prepare(session, designFile, dbFields, contentFile);
        if (!s.ok())
            return s;
        return session.Preview();
    });
}

VELREPORT_API int VELREPORT_CALL ReportSetMessageHandler(VelReportMessageHandler handler, void *context)
{
    try {
        vel::setMessageHandler(handler, context);
        return VELREPORT_OK;
    } catch (...) {
        return VELREPORT_ERR_INTERNAL;
    }
}

VELREPORT_API const char *VELREPORT_CALL ReportVersion(void)
{
    return ZELKO_VERSION_TEXT;
}

VELREPORT_API int VELREPORT_CALL ReportLastError(char16_t *buffer, int capacity)
{
    try {
        const QString message = vel::lastError().message;
        if (buffer && capacity > 0) {
            int n = std::min<int>(int(message.size()), capacity - 1);
            if (n > 0 && n < message.size() && message.at(n - 1).isHighSurrogate())
                --n; // never cut a character in half
            const char16_t *src = reinterpret_cast<const char16_t *>(message.utf16());
            for (int i = 0; i < n; ++i)
                buffer[i] = src[i];
            buffer[n] = 0;
        }
        return int(message.size());
    } catch (...) {
        return 0;
    }
}

} // extern "C"
