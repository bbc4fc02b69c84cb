/*
 * Keeps a developer log for the whole run. TBaseDebug builds a top-level memo window and writes
 * every report through its TDebuglog, which stamps each line and sends it to the memo, to an
 * optional day-log file and to a callback. The DebugWindow functions hold the single TBaseDebug
 * and install it as an application-wide event filter, so Alt+O and Alt+P work in any window. They
 * delete it when the main window is destroyed, which logs the end line and may save the memo.
 * Public log calls run inside guarded, so a failing report becomes a log line rather than an
 * exception.
 */
#include "debugwindow.h"

#include "app/apppaths.h"
#include "app/debuglog.h"
#include "app/dialect.h"
#include "msgbox.h"
#include "app/querypool.h"
#include "app/zelkoerror.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstdarg>
#include <exception>

namespace {

// Shared by the time prefix of each line, date-time values and the end-of-run line.
const char *const kDateTime = "yyyy-MM-dd HH:mm:ss";

QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// A value as the log shows it.
QString varText(const QVariant &v)
{
    // Invalid and null values both log as an empty text.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return boolText(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form, so 0.1 logs as 0.1 and 1e20 keeps its exponent.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QLatin1String(kDateTime));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QStringList:
        return v.toStringList().join(QLatin1Char(','));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString described(const QString &desc, const QString &value)
{
    // Wraps a label and a value into the fixed "描述<…> <值: …>" shape used by counts and data-set
    // headers.
    return QStringLiteral("描述<%1> <值: %2>").arg(desc, value);
}

// The template placeholder of a column type.
QString placeholder(QMetaType::Type t)
{
    // Integer kinds give %d, floating kinds %f, and everything else a quoted '%s'.
    switch (t) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QByteArray:
        return QStringLiteral("%d");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("%f");
    default:
        return QStringLiteral("'%s'");
    }
}

} // namespace

// ---------------------------------------------------------------- TDebuglog

TDebuglog::TDebuglog(QObject *IShower, const QString &IlogFIleDir) : FShower(IShower)
{
    // An empty folder means no file is written; lines still reach the display and the callback.
    if (!IlogFIleDir.isEmpty())
        FLog = std::make_unique<TDebugLogFile>(IlogFIleDir);
}

TDebuglog::~TDebuglog() = default;

void TDebuglog::AddLine(const QString &text)
{
    QString line = text;
    // The time goes in front before the separator is added, so the separator line never carries a
    // timestamp.
    if (FIsAddTime)
        line = QDateTime::currentDateTime().toString(QLatin1String(kDateTime)) + QLatin1Char(' ') + line;
    if (FIsNeedSplt)
        line += QStringLiteral("\r\n") + FSplitChar;
    // FShower is a QPointer, so once the display widget is destroyed the line still goes to the
    // file and the callback.
    if (QObject *shower = FShower.data()) {
        QString shown = line;
        // Widgets get LF only, so the separator appears as a separate row in the memo.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (auto *memo = qobject_cast<QPlainTextEdit *>(shower)) {
            memo->appendPlainText(shown);
            // The check runs after the append. With FClearTager 10000, the line that makes the
            // 10000th block is added and then wiped with the rest, leaving an empty memo.
            if (memo->document()->blockCount() >= FClearTager)
                memo->clear();
        } else if (auto *rich = qobject_cast<QTextEdit *>(shower)) {
            rich->append(shown);
            if (rich->document()->blockCount() >= FClearTager)
                rich->clear();
        } else if (auto *list = qobject_cast<QListWidget *>(shower)) {
            list->addItem(shown);
            if (list->count() >= FClearTager)
                list->clear();
        } else {
            // Only the three display classes above are handled; any other object makes every
            // AddLine throw before the file is written.
            throw ZelkoError(QStringLiteral("默认容器错误:") + QString::fromLatin1(shower->metaObject()->className()));
        }
    }
    if (FLog)
        FLog->AddLog(line);
    if (FAfterShowed)
        FAfterShowed(line);
}

// ---------------------------------------------------------------- TBaseDebug

TBaseDebug::TBaseDebug()
{
    setObjectName(QStringLiteral("BaseDebug"));
    // Parentless top-level window that stays above others; this object owns it and deletes it in
    // the destructor.
    FBugShowForm = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    FBugShowForm->setObjectName(QStringLiteral("BugShowForm"));
    FBugShowForm->setWindowTitle(QStringLiteral("Pim的Debug模块"));
    FBugShowForm->resize(430, 300);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        // 215 and 150 are half of the 430×300 size, so the window's centre sits on the screen's
        // centre.
        FBugShowForm->move(g.center() - QPoint(215, 150));
    }
    auto *layout = new QVBoxLayout(FBugShowForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FShower = new QPlainTextEdit(FBugShowForm);
    FShower->setObjectName(QStringLiteral("mmoShower"));
    FShower->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FShower->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(FShower, 1);
    FGroupBox = new QGroupBox(QStringLiteral("透明度"), FBugShowForm);
    FGroupBox->setObjectName(QStringLiteral("gbAlpha"));
    FGroupBox->setFixedHeight(40);
    auto *gl = new QVBoxLayout(FGroupBox);
    gl->setContentsMargins(6, 0, 6, 2);
    FtrackBar = new QSlider(Qt::Horizontal, FGroupBox);
    FtrackBar->setObjectName(QStringLiteral("tbAlpha"));
    // 50 is the lowest opacity step (50/255, about 0.2), so the window never becomes fully
    // invisible; 255 gives opacity 1.0.
    FtrackBar->setRange(50, 255);
    FtrackBar->setValue(200);
    FtrackBar->setTickPosition(QSlider::NoTicks);
    gl->addWidget(FtrackBar);
    layout->addWidget(FGroupBox);
    // The window starts opaque; moving the bar sets its transparency.
    connect(FtrackBar, &QSlider::valueChanged, FBugShowForm,
            [this](int v) { FBugShowForm->setWindowOpacity(v / 255.0); });

    FLoger = std::make_unique<TDebuglog>(FShower);
    FLoger->FIsNeedSplt = false;
    // Raised from the default 3000, so the memo empties only after 10000 lines.
    FLoger->FClearTager = 10000;

    log(QStringLiteral("程序启动..."));
    log(QStringLiteral("程序标题(%1)").arg(QGuiApplication::applicationDisplayName()));
    log(QStringLiteral("程序名(%1)").arg(QCoreApplication::applicationFilePath()));
}

TBaseDebug::~TBaseDebug()
{
    // The filter goes first, so no key event reaches this object while it is being torn down.
    if (qApp)
        qApp->removeEventFilter(this);
    log(QStringLiteral("程序结束时间(%1)").arg(QDateTime::currentDateTime().toString(QLatin1String(kDateTime))));
    if (WantAutoSaveLog) {
        // Errors are swallowed because they would otherwise leave a destructor.
        try {
            SaveLog(QStringLiteral("LogFile.log"));
        } catch (...) {
        }
    }
    // The logger goes before the window that owns the memo it writes to.
    FLoger.reset();
    delete FBugShowForm;
}

void TBaseDebug::log(const QString &line)
{
    // Used for internal lines; any AddLine failure is dropped instead of reaching the caller.
    try {
        FLoger->AddLine(line);
    } catch (...) {
    }
}

void TBaseDebug::guarded(const std::function<void()> &body)
{
    // ZelkoError gives its message, standard exceptions their what() text read as local 8-bit, and
    // anything else a fixed line; each goes through log, which cannot throw.
    try {
        body();
    } catch (const ZelkoError &e) {
        log(e.message());
    } catch (const std::exception &e) {
        log(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        log(QStringLiteral("未知异常"));
    }
}

QStringList TBaseDebug::lines() const
{
    const QString text = FShower->toPlainText();
    // The memo stores LF line ends. An empty memo yields no lines rather than one empty string.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QVariant TBaseDebug::AddLogShower(const QVariant &Ivar)
{
    // The value is returned unchanged, so the call can wrap an expression inline.
    guarded([&] { FLoger->AddLine(varText(Ivar)); });
    return Ivar;
}

QVariant TBaseDebug::AddLogShower(const QString &IDesc, const QVariant &Ivar)
{
    guarded([&] { FLoger->AddLine(described(IDesc, varText(Ivar))); });
    return Ivar;
}

const QStringList &TBaseDebug::AddLogShower(const QStringList &IStrings)
{
    guarded([&] {
        // The item count is written both before and after the items, which marks where a long list
        // starts and ends.
        FLoger->AddLine(described(QStringLiteral(">>>开始显示Strings Items数量"), QString::number(IStrings.size())));
        for (const QString &s : IStrings)
            FLoger->AddLine(s);
        FLoger->AddLine(described(QStringLiteral("显示Strings结束<<< Items数量"), QString::number(IStrings.size())));
    });
    return IStrings;
}

QRect TBaseDebug::AddLogShower(const QRect &IRect)
{
    // Right and bottom as the edges after the last pixel (left + width).
    guarded([&] {
        // Example: x 10, y 20, width 30, height 40 logs right 40 and bottom 60.
        FLoger->AddLine(QStringLiteral("rect : left<%1> top<%2> right<%3> bottom<%4>")
                            .arg(IRect.x())
                            .arg(IRect.y())
                            .arg(IRect.x() + IRect.width())
                            .arg(IRect.y() + IRect.height()));
    });
    return IRect;
}

void TBaseDebug::AddLogFormat(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Formatting happens outside guarded; only writing the line is protected.
    const QString text = QString::vasprintf(format, ap);
    va_end(ap);
    guarded([&] { FLoger->AddLine(text); });
}

void TBaseDebug::reportDataSet(const QString &name, bool open, int count, int current, int size,
                               const QStringList &fields, SShowKind kind, int number,
                               const std::function<QStringList(int)> &rowValues)
{
    // Each value is preceded by " | ", so a row reads " | a | b".
    auto joined = [](const QStringList &values) {
        QString line;
        for (const QString &v : values)
            line += QStringLiteral(" | ") + v;
        return line;
    };
    FLoger->AddLine(QStringLiteral(">>>开始显示DataSet"));
    FLoger->AddLine(QStringLiteral("数据集%1打开与否:%2").arg(name, boolText(open)));
    FLoger->AddLine(described(QStringLiteral("总记录数"), QString::number(count)));
    FLoger->AddLine(described(QStringLiteral("当前记录数"), QString::number(current)));
    FLoger->AddLine(described(QStringLiteral("记录大小"), QString::number(size)));
    // Sshowkind_FieldHead, or any kind other than None, prints the header line; only CurrNo, All
    // and Number print rows.
    if (kind != Sshowkind_None) {
        FLoger->AddLine(QStringLiteral("开始显示数据集记录>>>"));
        FLoger->AddLine(joined(fields));
        if (kind == Sshowkind_CurrNo) {
            // current is 1-based here; 0 (no current row) or a value past count prints no row.
            if (current >= 1 && current <= count)
                FLoger->AddLine(joined(rowValues(current - 1)));
        } else if (kind == Sshowkind_All || kind == Sshowkind_Number) {
            // Example with count 5: All prints 5 rows, Number 3 prints 3, Number 9 prints 5, and a
            // negative number prints none.
            const int last = kind == Sshowkind_All ? count : std::min(count, std::max(0, number));
            for (int r = 0; r < last; ++r)
                FLoger->AddLine(joined(rowValues(r)));
        }
    }
    FLoger->AddLine(QStringLiteral("显示DataSet完毕<<<"));
}

TPoolQuery *TBaseDebug::AddLogShower(TPoolQuery *IDateset, SShowKind IshowKind, int IshowNumber)
{
    guarded([&] {
        // Thrown inside guarded, so a null data set is reported as a log line and null is
        // returned.
        if (!IDateset)
            throw ZelkoError(QStringLiteral("数据集为空"));
        QStringList fields;
        for (int i = 0; i < IDateset->fieldCount(); ++i)
            fields << IDateset->fieldName(i);
        // The cursor position is 0-based, so 1 is added to match reportDataSet's 1-based current
        // record.
        reportDataSet(IDateset->name(), IDateset->isOpen(), IDateset->recordCount(), IDateset->position() + 1,
                      IDateset->fieldCount(), fields, IshowKind, IshowNumber, [&](int row) {
                          QStringList values;
                          for (int i = 0; i < IDateset->fieldCount(); ++i)
                              values << varText(IDateset->value(row, i));
                          return values;
                      });
    });
    return IDateset;
}

QAbstractItemModel *TBaseDebug::AddLogShower(QAbstractItemModel *IModel, SShowKind IshowKind, int IshowNumber,
                                             int currentRow)
{
    guarded([&] {
        if (!IModel)
            throw ZelkoError(QStringLiteral("数据集为空"));
        QStringList fields;
        for (int c = 0; c < IModel->columnCount(); ++c)
            fields << IModel->headerData(c, Qt::Horizontal).toString();
        // A model has no open state, so it is always reported as open; its object name stands in
        // for the data-set name.
        reportDataSet(IModel->objectName(), true, IModel->rowCount(), currentRow + 1, IModel->columnCount(), fields,
                      IshowKind, IshowNumber, [&](int row) {
                          QStringList values;
                          for (int c = 0; c < IModel->columnCount(); ++c)
                              values << varText(IModel->data(IModel->index(row, c)));
                          return values;
                      });
    });
    return IModel;
}

QString TBaseDebug::AddLogShower(const void *IBuff, int ILen)
{
    QString dump;
    const auto *bytes = static_cast<const unsigned char *>(IBuff);
    // A null buffer or a negative length gives a zero-length dump.
    const int n = bytes ? std::max(0, ILen) : 0;
    // Each byte takes three characters, a "$" and two hex digits.
    dump.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        dump += QStringLiteral("$%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    guarded([&] { FLoger->AddLine(QStringLiteral("内存数据<%1>:").arg(n) + dump); });
    return dump;
}

QVariant TBaseDebug::ShowVar(const QVariant &Ivar)
{
    MsgBox::show(MsgBox::Plain, QStringLiteral("Debug"), varText(Ivar));
    return Ivar;
}

void TBaseDebug::StartLogTime()
{
    FTimer.start();
}

qint64 TBaseDebug::EndLogTIme()
{
    // 0 when StartLogTime was never called.
    return FTimer.isValid() ? FTimer.elapsed() : 0;
}

QString TBaseDebug::GetSqlWithTableName(TBaseDbMrg *IQuery, const QString &ItabName, SCreateSqlKind Issk)
{
    QString result;
    guarded([&] {
        if (!IQuery)
            throw ZelkoError(QStringLiteral("没有数据库连接"));
        // The columns from the catalog: no statement is built from the name.
        const QSqlDatabase db = IQuery->GetConn();
        // A blank name skips the catalog lookup and takes the empty-record path below.
        const QSqlRecord rec = ItabName.trimmed().isEmpty() ? QSqlRecord() : db.record(ItabName);
        if (rec.isEmpty()) {
            // The driver's error text is preferred; without one, the message names the table.
            const QString why = db.lastError().isValid() && !db.lastError().text().trimmed().isEmpty()
                                  ? db.lastError().text()
                                  : QStringLiteral("表“%1”不存在或没有列").arg(ItabName);
            FLoger->AddLine(described(QStringLiteral("生成语句函数读取数据库时异常,语句生成失败"), why));
            return;
        }
        const bool brackets = IQuery->dialect().type() == DbType::MSSql;
        // MSSql takes brackets with "]" doubled; other databases take double quotes with '"'
        // doubled.
        auto quote = [brackets](QString name) {
            if (brackets)
                return QLatin1Char('[') + name.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
            return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        };
        QStringList names, holders, pairs;
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            const QString name = quote(f.name());
            const QString ph = placeholder(QMetaType::Type(f.metaType().id()));
            names << name;
            holders << ph;
            pairs << name + QLatin1Char('=') + ph;
        }
        // Example on a non-MSSql database, table t with columns id int and name text: Insert into
        // "t"("id","name") Values(%d,'%s'); the update form is Update "t" Set "id"=%d,"name"='%s'.
        if (Issk == SSk_insert)
            result = QStringLiteral("Insert into ") + quote(ItabName) + QLatin1Char('(') + names.join(QLatin1Char(','))
                   + QStringLiteral(") Values(") + holders.join(QLatin1Char(',')) + QLatin1Char(')');
        else
            result = QStringLiteral("Update ") + quote(ItabName) + QStringLiteral(" Set ") + pairs.join(QLatin1Char(','));
    });
    // Stays empty when the table had no columns or an exception was logged.
    return result;
}

void TBaseDebug::ShowDebugform()
{
    FBugShowForm->show();
    // Lets the window paint at once, even when called in the middle of long work.
    QCoreApplication::processEvents();
}

void TBaseDebug::SaveLog(const QString &IfileName)
{
    QDir dir(AppPaths::home());
    // The folder is created if needed and then entered; either failure stops the save.
    if (!dir.mkpath(QStringLiteral("DebugLog")) || !dir.cd(QStringLiteral("DebugLog")))
        throw ZelkoError(QStringLiteral("保存Debug日志失败"));
    const QString name =
        dir.filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + IfileName);
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ZelkoError(QStringLiteral("保存Debug日志失败"));
    QString text = FShower->toPlainText();
    // The file gets CRLF line ends and a final CRLF when there is any text.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    if (f.write(text.toUtf8()) < 0 || !f.flush())
        throw ZelkoError(QStringLiteral("保存Debug日志失败"));
}

void TBaseDebug::toggleWindow()
{
    FBugShowForm->setVisible(!FBugShowForm->isVisible());
    // Focus returns to the main window after the toggle, so the debug window never keeps it.
    if (m_main && m_main->isVisible())
        m_main->activateWindow();
}

void TBaseDebug::toggleAutoSave()
{
    WantAutoSaveLog = !WantAutoSaveLog;
    log(QStringLiteral("当前自动保存的状态改为： ") + boolText(WantAutoSaveLog));
}

bool TBaseDebug::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // Alt alone, keypad aside: Alt+Shift+O or Ctrl+Alt+O are not matched.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    if (k->key() != Qt::Key_O && k->key() != Qt::Key_P)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Ours in every window: no button mnemonic or shortcut takes these keys.
        event->accept();
        return true;
    }
    // Holding the keys down toggles only once; repeats are still eaten.
    if (!k->isAutoRepeat()) {
        if (k->key() == Qt::Key_O)
            toggleWindow();
        else
            toggleAutoSave();
    }
    return true;
}

// ---------------------------------------------------------------- DebugWindow

namespace DebugWindow {
namespace {
// The single debug object; set by InstallShortcuts and cleared by Shutdown.
TBaseDebug *g_debug = nullptr;
}

TBaseDebug *instance()
{
    return g_debug;
}

void InstallShortcuts(QWidget *mainWindow)
{
    // Later calls keep the existing object, so the start lines are logged once; only the main
    // window and the filter are set again.
    if (!g_debug)
        g_debug = new TBaseDebug;
    g_debug->setMainWindow(mainWindow);
    qApp->removeEventFilter(g_debug);
    qApp->installEventFilter(g_debug);
    if (mainWindow)
        QObject::connect(mainWindow, &QObject::destroyed, g_debug, [] { Shutdown(); });
}

void Shutdown()
{
    TBaseDebug *d = g_debug;
    // Cleared before the delete, so instance() already returns null while the destructor logs and
    // saves.
    g_debug = nullptr;
    delete d;
}

} // namespace DebugWindow
