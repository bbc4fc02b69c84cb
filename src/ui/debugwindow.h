#pragma once
// The developer's debug window ("Pim的Debug模块"): a memo that lives for the whole
// run, shown and hidden with Alt+O in any window of the program; Alt+P switches
// saving the memo to the folder "DebugLog" when the program ends. TBaseDebug logs
// values, string lists, rectangles, memory buffers, data sets and timings, and
// writes INSERT/UPDATE templates of a table for the developer to read (nothing it
// writes is ever run). TDebuglog is the line writer beneath it.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QGroupBox;
class QPlainTextEdit;
class QSlider;
class QWidget;
class TBaseDbMrg;
class TDebugLogFile;
class TPoolQuery;

enum SShowKind { Sshowkind_None, Sshowkind_FieldHead, Sshowkind_Number, Sshowkind_All, Sshowkind_CurrNo };
enum SCreateSqlKind { SSk_insert, SSk_update };

// Writes lines to a display (a QPlainTextEdit or QTextEdit memo, or a QListWidget)
// and, with a folder, to that folder's day log.
class TDebuglog
{
public:
    // No file when the folder is empty; a folder that cannot be made raises
    // ZelkoError (as the day log does).
    explicit TDebuglog(QObject *IShower, const QString &IlogFIleDir = QString());
    ~TDebuglog();
    TDebuglog(const TDebuglog &) = delete;
    TDebuglog &operator=(const TDebuglog &) = delete;

    // Adds one line: time prefix, separator line, display (cleared once it holds
    // FClearTager lines), file, FAfterShowed. Another kind of display raises
    // ZelkoError "默认容器错误:" + its class name.
    void AddLine(const QString &line);
    QObject *shower() const { return FShower; }

    quint16 FClearTager = 3000;
    bool FIsAddTime = true;
    bool FIsNeedSplt = true;
    QString FSplitChar = QString(63, QLatin1Char('='));
    std::function<void(const QString &ILogCon)> FAfterShowed;

private:
    QPointer<QObject> FShower;
    std::unique_ptr<TDebugLogFile> FLog;
};

class TBaseDebug : public QObject
{
    Q_OBJECT
public:
    // Makes the (hidden) window and logs the start lines.
    TBaseDebug();
    // Logs the end line and saves the memo when WantAutoSaveLog is set.
    ~TBaseDebug() override;

    // ---- log calls; none raises to its caller (an error becomes a log line)
    QVariant AddLogShower(const QVariant &Ivar);
    QVariant AddLogShower(const QString &IDesc, const QVariant &Ivar);
    const QStringList &AddLogShower(const QStringList &IStrings);
    QRect AddLogShower(const QRect &IRect);
    // printf-style text (%s takes UTF-8).
    void AddLogFormat(const char *format, ...);
    // Data set reports: a pooled query (its own cursor) or a model (current row given).
    TPoolQuery *AddLogShower(TPoolQuery *IDateset, SShowKind IshowKind, int IshowNumber = 0);
    QAbstractItemModel *AddLogShower(QAbstractItemModel *IModel, SShowKind IshowKind, int IshowNumber = 0,
                                     int currentRow = 0);
    // "内存数据<n>:" + "$XX" per byte; returns the dump.
    QString AddLogShower(const void *IBuff, int ILen);
    // The value in a box captioned "Debug".
    QVariant ShowVar(const QVariant &Ivar);

    void StartLogTime();
    // Milliseconds since StartLogTime.
    qint64 EndLogTIme();

    // "Insert into ..." or "Update ... Set ..." for the table's columns, with "%d",
    // "%f" or "'%s'" per column; identifiers quoted. The columns are read from the
    // database catalog. An unknown table logs "生成语句函数读取数据库时异常,语句生成失败"
    // and gives an empty text.
    QString GetSqlWithTableName(TBaseDbMrg *IQuery, const QString &ItabName, SCreateSqlKind Issk);

    void ShowDebugform();
    // Saves the memo to DebugLog/<yyyyMMddHHmmss><IfileName> in the program folder;
    // raises ZelkoError "保存Debug日志失败".
    void SaveLog(const QString &IfileName);

    bool WantAutoSaveLog = false;

    // Alt+O and Alt+P.
    void toggleWindow();
    void toggleAutoSave();
    // The window the focus goes back to after Alt+O.
    void setMainWindow(QWidget *w) { m_main = w; }

    QWidget *window() const { return FBugShowForm; }
    QPlainTextEdit *memo() const { return FShower; }
    QSlider *trackBar() const { return FtrackBar; }
    TDebuglog *loger() const { return FLoger.get(); }
    QStringList lines() const;

protected:
    // Alt+O / Alt+P in every window of the program, modal ones included.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void log(const QString &line);
    void guarded(const std::function<void()> &body);
    void reportDataSet(const QString &name, bool open, int count, int current, int size,
                       const QStringList &fields, SShowKind kind, int number,
                       const std::function<QStringList(int row)> &rowValues);

    QWidget *FBugShowForm = nullptr;
    QPlainTextEdit *FShower = nullptr;
    QGroupBox *FGroupBox = nullptr;
    QSlider *FtrackBar = nullptr;
    std::unique_ptr<TDebuglog> FLoger;
    QElapsedTimer FTimer;
    QPointer<QWidget> m_main;
};

namespace DebugWindow {
// The program's debug object; null until InstallShortcuts made it.
TBaseDebug *instance();
// Makes the debug object (start lines), catches Alt+O / Alt+P in every window and
// ends the debug object (end line, saving) when the main window goes.
void InstallShortcuts(QWidget *mainWindow);
// Ends the debug object now.
void Shutdown();
} // namespace DebugWindow
