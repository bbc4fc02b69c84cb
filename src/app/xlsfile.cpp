#include "app/xlsfile.h"

#include "app/fileio.h"

#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace xls {

namespace {

constexpr qint64 kProgressStep = 2000;

// One cell as FreeXL gives it: its type and either a number or UTF-8 text.
struct RawCell
{
    quint8 type = FREEXL_CELL_NULL;
    double number = 0;
    QByteArray text;
};
using RawRow = QList<RawCell>;

QDataStream &operator<<(QDataStream &s, const RawCell &c)
{
    s << c.type;
    if (c.type == FREEXL_CELL_INT || c.type == FREEXL_CELL_DOUBLE)
        s << c.number;
    else if (c.type != FREEXL_CELL_NULL)
        s << c.text;
    return s;
}

QDataStream &operator>>(QDataStream &s, RawCell &c)
{
    s >> c.type;
    if (c.type == FREEXL_CELL_INT || c.type == FREEXL_CELL_DOUBLE)
        s >> c.number;
    else if (c.type != FREEXL_CELL_NULL)
        s >> c.text;
    return s;
}

// Closes the FreeXL handle on every path (FreeXL wants it closed even after a
// failed open).
class Handle
{
public:
    ~Handle() { if (h) freexl_close(h); }
    const void *h = nullptr;
};

// The non-empty rows of the first sheet as FreeXL gives them, each up to its
// last value; only FreeXL and plain memory are used here (this runs in the
// child process). The import limits apply to what is kept: error then names
// the limit.
bool readRaw(const QByteArray &path, QList<RawRow> &rows,
             const std::function<bool(qint64, qint64)> &progress, QString &error)
{
    ImportLimits::Counter counter(QFileInfo(QFile::decodeName(path)).size(),
                                  ImportLimits::WorkbookBytesPerGap);
    Handle xl;
    if (freexl_open(path.constData(), &xl.h) != FREEXL_OK)
        return false;
    unsigned int sheets = 0;
    if (freexl_get_info(xl.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return false;
    if (freexl_select_active_worksheet(xl.h, 0) != FREEXL_OK)
        return false;
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(xl.h, &rowCount, &colCount) != FREEXL_OK)
        return false;

    for (unsigned int r = 0; r < rowCount; ++r) {
        RawRow cells;
        int last = -1;
        qint64 values = 0;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xl.h, r, c, &value) != FREEXL_OK)
                return false;
            RawCell cell;
            cell.type = value.type;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.text = QByteArray(value.value.text_value ? value.value.text_value : "");
                if (cell.text.isEmpty())
                    cell.type = FREEXL_CELL_NULL;
                break;
            default:
                cell.type = FREEXL_CELL_NULL;
                break;
            }
            if (cell.type != FREEXL_CELL_NULL) {
                if (!counter.column(c, qint64(r) + 1)) {
                    error = counter.error();
                    return false;
                }
                last = c;
                ++values;
            }
            cells.append(std::move(cell));
        }
        if (last < 0)
            continue;   // empty row
        cells.resize(last + 1);
        if (!counter.row(cells.size(), values)) {
            error = counter.error();
            return false;
        }
        rows.append(std::move(cells));
        if (progress && (r + 1) % kProgressStep == 0 && !progress(r + 1, rowCount))
            return false;
    }
    return true;
}

QVariant cellValue(const RawCell &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE:
        return cell.number;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.text);
    case FREEXL_CELL_DATE: {
        const QString s = QString::fromLatin1(cell.text);
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    case FREEXL_CELL_DATETIME: {
        const QString s = QString::fromLatin1(cell.text);
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case FREEXL_CELL_TIME: {
        const QString s = QString::fromLatin1(cell.text);
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant(s);
    }
    default:
        return QVariant();
    }
}

void convert(const QList<RawRow> &raw, QList<QVariantList> &rows)
{
    rows.reserve(raw.size());
    for (const RawRow &r : raw) {
        QVariantList cells;
        cells.reserve(r.size());
        for (const RawCell &c : r)
            cells.append(cellValue(c));
        rows.append(std::move(cells));
    }
}

#ifdef Q_OS_UNIX
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// FreeXL reads out of bounds on some damaged files (seen on cut and altered
// workbooks), so the workbook is parsed in a child process that only runs
// FreeXL and sends the raw cells back: whatever the file does to the parser,
// the program gets the rows or false. While it waits the parent reports
// progress (total unknown) so that the user can cancel; a parse that has not
// finished after ten minutes is given up.
bool readIsolated(const QByteArray &path, QList<RawRow> &rows,
                  const std::function<bool(qint64, qint64)> &progress, QString &error)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        QList<RawRow> childRows;
        QString childError;
        const bool ok = readRaw(path, childRows, {}, childError);
        QByteArray out;
        {
            QDataStream stream(&out, QIODevice::WriteOnly);
            stream << ok << childError << childRows;
        }
        const bool sent = writeAll(fds[1], out);
        ::_exit(sent ? 0 : 1);
    }

    ::close(fds[1]);
    QByteArray in;
    bool abandoned = false;
    const QDeadlineTimer deadline(10 * 60 * 1000);
    char buffer[65536];
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            if ((progress && !progress(0, 0)) || deadline.hasExpired() || ready < 0) {
                abandoned = true;
                ::kill(pid, SIGKILL);
                break;
            }
            continue;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (abandoned || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;

    QDataStream stream(in);
    bool ok = false;
    QString childError;
    stream >> ok >> childError;
    if (stream.status() == QDataStream::Ok && !ok) {
        error = childError;
        return false;
    }
    stream >> rows;
    return stream.status() == QDataStream::Ok && ok;
}
#endif

} // namespace

bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows,
                    const std::function<bool(qint64, qint64)> &progress, QString *error)
{
    rows.clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    const QByteArray path = QFile::encodeName(fileName);
    QList<RawRow> raw;
    QString failure;
#ifdef Q_OS_UNIX
    const bool ok = readIsolated(path, raw, progress, failure);
#else
    const bool ok = readRaw(path, raw, progress, failure);
#endif
    if (!ok) {
        if (error)
            *error = failure;
        return false;
    }
    convert(raw, rows);
    return true;
}

} // namespace xls
