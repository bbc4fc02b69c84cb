#include "debuglog.h"

#include "apppaths.h"
#include "zelkoerror.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <memory>

TDebugLogFile::TDebugLogFile(const QString &folder)
    : m_folder(folder)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw ZelkoError(QStringLiteral("错误的路径，日志类对象不能被创建"));
    m_fileName = dir.filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    QFile f(m_fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

void TDebugLogFile::AddLog(const QString &line)
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << line << '\n';
}

namespace ExceptionLog {
namespace {
std::unique_ptr<TDebugLogFile> &theLog()
{
    static std::unique_ptr<TDebugLogFile> log;
    return log;
}
}

void Log(const QString &message, const QString &trace)
{
    try {
        if (!theLog())
            theLog() = std::make_unique<TDebugLogFile>(AppPaths::home());
        theLog()->AddLog(QStringLiteral("Msg:") + message + QStringLiteral("Trace:") + trace);
    } catch (...) {
    }
}

void Reset()
{
    theLog().reset();
}
}
