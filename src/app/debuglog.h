#pragma once
#include <QString>

// A day-stamped text log: the folder + yyyymmdd + ".log". Creating it empties
// that day's file; each AddLog appends one line. Write errors are swallowed.
class TDebugLogFile
{
public:
    // Raises ZelkoError "错误的路径，日志类对象不能被创建" when the folder does
    // not exist and cannot be made.
    explicit TDebugLogFile(const QString &folder);
    void AddLog(const QString &line);
    QString fileName() const { return m_fileName; }
    bool IsCreateToNew() const { return m_isCreateToNew; }

private:
    QString m_folder;
    QString m_fileName;
    bool m_isCreateToNew = true;
};

// The program's exception log, created on first use in the program folder.
namespace ExceptionLog {
// Appends "Msg:" + message + "Trace:" + trace to the day's log. Never raises.
void Log(const QString &message, const QString &trace = QString());
// Forgets the log of this run (tests use a fresh program folder each time).
void Reset();
}
