#include "app/xlsfile.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <freexl.h>

namespace xls {

namespace {

constexpr qint64 kProgressStep = 2000;

// Closes the FreeXL handle on every path (FreeXL wants it closed even after a
// failed open).
class Handle
{
public:
    ~Handle() { if (h) freexl_close(h); }
    const void *h = nullptr;
};

QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString s = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FREEXL_CELL_DATE: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    case FREEXL_CELL_DATETIME: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case FREEXL_CELL_TIME: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant(s);
    }
    default:
        return QVariant();
    }
}

bool readDirect(const QByteArray &path, QList<QVariantList> &rows,
                const std::function<bool(qint64, qint64)> &progress)
{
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
        QVariantList cells;
        int last = -1;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xl.h, r, c, &cell) != FREEXL_OK)
                return false;
            QVariant v = cellValue(cell);
            if (!v.isNull())
                last = c;
            cells.append(std::move(v));
        }
        if (last < 0)
            continue;   // empty row
        cells.resize(last + 1);
        rows.append(std::move(cells));
        if (progress && (r + 1) % kProgressStep == 0 && !progress(r + 1, rowCount))
            return false;
    }
    return true;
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
// workbooks), so the workbook is parsed in a child process: whatever the file
// does to the parser, the program gets the rows or false. While it waits the
// parent reports progress (total unknown) so that the user can cancel.
bool readIsolated(const QByteArray &path, QList<QVariantList> &rows,
                  const std::function<bool(qint64, qint64)> &progress)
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
        QList<QVariantList> childRows;
        const bool ok = readDirect(path, childRows, {});
        QByteArray out;
        {
            QDataStream stream(&out, QIODevice::WriteOnly);
            stream << ok << childRows;
        }
        const bool sent = writeAll(fds[1], out);
        ::close(fds[1]);
        ::_exit(sent ? 0 : 1);
    }

    ::close(fds[1]);
    QByteArray in;
    bool cancelled = false;
    char buffer[65536];
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (progress && !progress(0, 0)) {
                cancelled = true;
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
    if (cancelled || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;

    QDataStream stream(in);
    bool ok = false;
    stream >> ok >> rows;
    if (stream.status() != QDataStream::Ok || !ok) {
        rows.clear();
        return false;
    }
    return true;
}
#endif

} // namespace

bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows,
                    const std::function<bool(qint64, qint64)> &progress)
{
    rows.clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    const QByteArray path = QFile::encodeName(fileName);
#ifdef Q_OS_UNIX
    return readIsolated(path, rows, progress);
#else
    return readDirect(path, rows, progress);
#endif
}

} // namespace xls
