#include "app/xlsxfile.h"

#include "app/fileio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include <unzip.h>
#include <xlsxwriter.h>

namespace xlsx {

namespace {

constexpr int kMaxColumns = 16384;                   // XFD
constexpr int kMaxRows = 1048576;
constexpr qint64 kProgressStep = 2000;
constexpr qsizetype kMaxCellText = 32767;          // characters a cell can hold

const QString kRelNsTransitional = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kRelNsStrict = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");

// ---- zip parts ----

QString sizeText(quint64 bytes)
{
    if (bytes >= (quint64(1) << 30) && bytes % (quint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    if (bytes >= (quint64(1) << 20))
        return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
    return QStringLiteral("%1 KB").arg((bytes + 1023) >> 10);
}

// Reads the current entry of an open zip file as a sequential device, so that
// QXmlStreamReader can parse an entry of any size without holding it whole.
// It never gives more than the entry's declared size (minizip stops there
// too): a part that inflates to more than it declared fails.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(unzFile zip, quint64 declared) : m_zip(zip), m_declared(declared) {}
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    bool overrun() const { return m_overrun; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        if (m_done || maxSize <= 0)
            return 0;   // QIODevice asks for 0 bytes now and then: not the end
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            m_failed = true;   // inflate error
            return -1;
        }
        if (n == 0)
            m_done = true;
        m_total += quint64(n);
        if (m_total > m_declared) {
            m_failed = m_overrun = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    quint64 m_declared;
    quint64 m_total = 0;
    bool m_failed = false;
    bool m_overrun = false;
    bool m_done = false;
};

class Package
{
public:
    explicit Package(const QString &fileName) : m_name(QFile::encodeName(fileName)) {}
    ~Package() { if (m_zip) unzClose(m_zip); }
    bool open()
    {
        m_zip = unzOpen64(m_name.constData());
        return m_zip != nullptr;
    }
    bool has(const QString &part)
    {
        return unzLocateFile(m_zip, part.toUtf8().constData(), 2 /* ignore case */) == UNZ_OK;
    }

    // Runs fn on a reader of the part. False when the part is missing, beyond
    // the import limits (error() says which), not well-formed XML or fails its
    // checksum, or when fn says so.
    template <class Fn>
    bool read(const QString &part, Fn fn)
    {
        if (!has(part))
            return false;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            !sizeAllowed(part, info))
            return false;
        m_partSize = info.uncompressed_size;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        ZipEntryDevice device(m_zip, info.uncompressed_size);
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&device);
        bool ok = fn(xml);
        if (xml.hasError() || device.failed())
            ok = false;
        // Read what the parser left, so that the checksum is tested on the
        // whole entry (unless it failed already: no point inflating the rest).
        if (ok) {
            char rest[4096];
            int n = 0;
            while ((n = unzReadCurrentFile(m_zip, rest, sizeof rest)) > 0) {
            }
            if (n < 0)
                ok = false;
        }
        if (unzCloseCurrentFile(m_zip) != UNZ_OK && ok)   // UNZ_CRCERROR
            ok = false;
        if (device.overrun())
            fail(QStringLiteral("工作簿中的%1解压后的内容多于其声明的大小，文件已损坏或被篡改").arg(part));
        return ok;
    }

    // Declared unpacked size of the part read last.
    quint64 partSize() const { return m_partSize; }
    const QString &error() const { return m_error; }
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

private:
    bool sizeAllowed(const QString &part, const unz_file_info64 &info)
    {
        using namespace ImportLimits;
        const quint64 size = info.uncompressed_size;
        if (size > quint64(MaxPartBytes))
            return fail(QStringLiteral("工作簿中的%1解压后有%2，超过导入上限（%3）")
                            .arg(part, sizeText(size), sizeText(MaxPartBytes)));
        const quint64 packed = std::max<quint64>(info.compressed_size, 1);
        if (size > quint64(PackRatioFloor) && size > packed * quint64(MaxPackRatio))
            return fail(QStringLiteral("工作簿中的%1声明解压后有%2，是其压缩数据的%3倍，"
                                       "超过导入上限（%4倍），文件可能是恶意构造的")
                            .arg(part, sizeText(size)).arg(size / packed).arg(MaxPackRatio));
        return true;
    }

    QByteArray m_name;
    unzFile m_zip = nullptr;
    quint64 m_partSize = 0;
    QString m_error;
};

struct Rel
{
    QString type;
    QString target;   // resolved to a path inside the package
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
QString relsPathOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(u'/'));
    const QString dir = slash >= 0 ? part.left(slash + 1) : QString();
    return dir + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolveTarget(const QString &part, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const int slash = int(part.lastIndexOf(u'/'));
    const QString dir = slash >= 0 ? part.left(slash + 1) : QString();
    return QDir::cleanPath(dir + target);
}

bool readRels(Package &pkg, const QString &part, QHash<QString, Rel> &rels)
{
    const QString relsPart = relsPathOf(part);
    return pkg.read(relsPart, [&](QXmlStreamReader &x) {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const auto a = x.attributes();
                if (a.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                rels.insert(a.value(QLatin1String("Id")).toString(),
                            Rel{a.value(QLatin1String("Type")).toString(),
                                resolveTarget(part, a.value(QLatin1String("Target")).toString())});
            }
        }
        return true;
    });
}

QString relOfType(const QHash<QString, Rel> &rels, QStringView typeSuffix)
{
    for (const Rel &r : rels) {
        if (r.type.endsWith(typeSuffix))
            return r.target;
    }
    return QString();
}

QString relIdAttribute(const QXmlStreamAttributes &a)
{
    for (const QXmlStreamAttribute &at : a) {
        if (at.name() == u"id" &&
            (at.namespaceUri() == kRelNsTransitional || at.namespaceUri() == kRelNsStrict))
            return at.value().toString();
    }
    return QString();
}

// Text that OOXML escapes as _xHHHH_ (characters XML cannot carry; "_x005F_"
// is a literal underscore in front of such a pattern).
QString unescapeText(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The reverse for writing: a literal "_xHHHH_" in the text gets the escaped
// underscore in front so that a reader does not take it for a character code
// (libxlsxwriter escapes control characters itself, but not this).
QString escapeLiteralCodes(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size() + 7);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok)
                out += QLatin1String("_x005F");
        }
        out += s[i];
    }
    return out;
}

// Text of a shared-string item or an inline string: the <t> elements, plain
// or in rich-text runs; phonetic guides (<rPh>) are not part of the text.
QString readStringItem(QXmlStreamReader &x)
{
    const QString end = x.name().toString();
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == end)
            break;
        if (x.isStartElement()) {
            if (x.name() == u"t")
                text += x.readElementText();
            else if (x.name() == u"rPh")
                x.skipCurrentElement();
        }
    }
    if (text.isEmpty())
        return QString();   // no text block for a blank item
    return unescapeText(text);
}

// ---- number formats ----

enum class NumKind { Number, Date, DateTime, Time };

NumKind kindOf(bool date, bool time)
{
    if (date && time)
        return NumKind::DateTime;
    if (date)
        return NumKind::Date;
    if (time)
        return NumKind::Time;
    return NumKind::Number;
}

NumKind classifyBuiltin(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return NumKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return NumKind::Time;
    if (id == 22)
        return NumKind::DateTime;
    return NumKind::Number;
}

NumKind classifyCode(const QString &code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return NumKind::Number;
    bool y = false, d = false, m = false, h = false, s = false;
    int aRun = 0, maxARun = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;   // first section decides
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inner = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() ||
                                     inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size()))
                h = true;   // elapsed time [h], [mm], [ss]
            i = close < 0 ? code.size() : close;
            continue;
        }
        const QChar l = c.toLower();
        aRun = (l == u'a') ? aRun + 1 : 0;
        maxARun = std::max(maxARun, aRun);
        if (l == u'y') y = true;
        else if (l == u'd') d = true;
        else if (l == u'm') m = true;
        else if (l == u'h') h = true;
        else if (l == u's') s = true;
    }
    const bool time = h || s;
    const bool date = y || d || maxARun >= 3 || (m && !time);
    return kindOf(date, time);
}

struct Styles
{
    QList<NumKind> xfKinds;   // by cell style index (cellXfs order)
};

bool readStyles(Package &pkg, const QString &part, Styles &styles)
{
    QHash<int, QString> custom;
    QList<int> xfFormats;
    const bool ok = pkg.read(part, [&](QXmlStreamReader &x) {
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt") {
                    const auto a = x.attributes();
                    custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                } else if (x.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == u"xf") {
                    xfFormats.append(x.attributes().value(QLatin1String("numFmtId")).toInt());
                    x.skipCurrentElement();
                }
            } else if (x.isEndElement() && x.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    for (const int id : xfFormats) {
        const auto it = custom.constFind(id);
        styles.xfKinds.append(it != custom.constEnd() ? classifyCode(*it) : classifyBuiltin(id));
    }
    return true;
}

// "BC12" -> column 54 (0-based), row 12 (1-based); false when malformed.
bool parseCellRef(QStringView ref, int &col, int &row)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0)
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows)
        return false;
    col = c - 1;
    row = r;
    return true;
}

// Day and time of day of a serial date-time; false outside 1900 (1904) to 9999.
bool splitSerial(double serial, bool date1904, QDate &day, QTime &time)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return false;
    const qint64 secs = qint64(std::llround(serial * 86400.0));
    const qint64 days = secs / 86400;
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    day = base.addDays(days);
    if (!day.isValid() || day.year() > 9999)
        return false;
    time = QTime::fromMSecsSinceStartOfDay(int(secs % 86400) * 1000);
    return true;
}

QVariant numberValue(double v, NumKind kind, bool date1904)
{
    if (kind == NumKind::Number)
        return v;
    QDate day;
    QTime time;
    if (!splitSerial(v, date1904, day, time))
        return v;
    switch (kind) {
    case NumKind::Date:
        return day;
    case NumKind::Time:
        if (v < 1)
            return time;
        return QDateTime(day, time);
    default:
        return QDateTime(day, time);
    }
}

} // namespace

// ---- serial dates ----

double toSerial(const QDateTime &dt)
{
    const QDate d = dt.date();
    if (!d.isValid() || d < QDate(1900, 1, 1))
        return -1;
    const QDate base = d < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const double days = double(base.daysTo(d));
    const QTime t = dt.time().isValid() ? dt.time() : QTime(0, 0);
    return days + t.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromSerial(double serial, bool date1904)
{
    QDate day;
    QTime time;
    if (!splitSerial(serial, date1904, day, time))
        return QDateTime();
    return QDateTime(day, time);
}

// ---- reading ----

namespace {

bool readSheet(Package &pkg, ImportLimits::Counter &counter, QList<QVariantList> &rows,
               const Progress &progress);

} // namespace

bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows, const Progress &progress,
                    QString *error)
{
    rows.clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    Package pkg(fileName);
    if (!pkg.open())
        return false;
    ImportLimits::Counter counter(0, ImportLimits::WorkbookBytesPerGap);
    const bool ok = readSheet(pkg, counter, rows, progress);
    if (!ok) {
        rows.clear();
        if (error)
            *error = counter.failed() ? counter.error() : pkg.error();
    }
    return ok;
}

namespace {

bool readSheet(Package &pkg, ImportLimits::Counter &counter, QList<QVariantList> &rows,
               const Progress &progress)
{

    // Package -> workbook part.
    QHash<QString, Rel> rootRels;
    QString workbookPart;
    if (readRels(pkg, QString(), rootRels))
        workbookPart = relOfType(rootRels, u"/officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");

    // Workbook: first sheet in sheet order, date system.
    QString firstSheetRel;
    bool date1904 = false;
    const bool workbookOk = pkg.read(workbookPart, [&](QXmlStreamReader &x) {
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookPr") {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                date1904 = (v == u"1" || v == u"true");
            } else if (x.name() == u"sheet" && firstSheetRel.isEmpty()) {
                firstSheetRel = relIdAttribute(x.attributes());
            }
        }
        return true;
    });
    if (!workbookOk || firstSheetRel.isEmpty())
        return false;

    QHash<QString, Rel> wbRels;
    if (!readRels(pkg, workbookPart, wbRels))
        return false;
    const QString sheetPart = wbRels.value(firstSheetRel).target;
    if (sheetPart.isEmpty())
        return false;

    // Shared strings and styles are optional parts.
    QStringList shared;
    const QString sstPart = relOfType(wbRels, u"/sharedStrings");
    if (!sstPart.isEmpty() && pkg.has(sstPart)) {
        const bool ok = pkg.read(sstPart, [&](QXmlStreamReader &x) {
            counter.addDataBytes(qint64(pkg.partSize()));
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"si") {
                    if (shared.size() >= ImportLimits::MaxCells)
                        return counter.fail(QStringLiteral("工作簿的共享字符串超过导入上限（%1个）")
                                                .arg(ImportLimits::MaxCells));
                    shared.append(readStringItem(x));
                }
            }
            return true;
        });
        if (!ok)
            return false;
    }
    Styles styles;
    const QString stylesPart = relOfType(wbRels, u"/styles");
    if (!stylesPart.isEmpty() && pkg.has(stylesPart) && !readStyles(pkg, stylesPart, styles))
        return false;

    // The sheet itself.
    struct SheetRow { int number; QVariantList cells; };
    QList<SheetRow> sheetRows;
    bool sorted = true;
    bool cancelled = false;
    const bool sheetOk = pkg.read(sheetPart, [&](QXmlStreamReader &x) {
        counter.addDataBytes(qint64(pkg.partSize()));
        int rowNo = 0;
        QVariantList cells;   // up to the last value only: nothing is kept for empty cells after it
        qint64 values = 0;
        int col = -1;
        auto flushRow = [&]() -> bool {
            if (values > 0) {
                if (!counter.row(cells.size(), values))
                    return false;
                if (!sheetRows.isEmpty() && sheetRows.back().number >= rowNo)
                    sorted = false;
                sheetRows.append(SheetRow{rowNo, std::move(cells)});
                if (progress && sheetRows.size() % kProgressStep == 0 &&
                    !progress(sheetRows.size(), 0))
                    cancelled = true;
            }
            cells = QVariantList();
            values = 0;
            return true;
        };
        while (!x.atEnd() && !cancelled) {
            x.readNext();
            if (x.isEndElement() && x.name() == u"row") {
                if (!flushRow())
                    return false;
                continue;
            }
            if (!x.isStartElement())
                continue;
            if (x.name() == u"row") {
                bool ok = false;
                const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                rowNo = ok ? r : rowNo + 1;
                if (rowNo < 1 || rowNo > kMaxRows)
                    return false;
                col = -1;
                cells.clear();
                values = 0;
                continue;
            }
            if (x.name() != u"c")
                continue;
            const auto a = x.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            if (!ref.isEmpty()) {
                int r = 0;
                if (!parseCellRef(ref, col, r))
                    return false;
            } else {
                ++col;
            }
            if (col >= kMaxColumns)
                return false;
            const QStringView type = a.value(QLatin1String("t"));
            bool styleOk = false;
            const int style = a.value(QLatin1String("s")).toInt(&styleOk);
            QString v;
            QString inlineText;
            bool hasV = false, hasInline = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == u"c")
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"v") {
                    v = x.readElementText();
                    hasV = true;
                } else if (x.name() == u"is") {
                    inlineText = readStringItem(x);
                    hasInline = true;
                } else {
                    x.skipCurrentElement();   // formula and the rest
                }
            }
            QVariant value;
            if (type == u"s") {
                if (hasV) {
                    bool ok = false;
                    const int idx = v.trimmed().toInt(&ok);
                    if (!ok || idx < 0 || idx >= shared.size())
                        return false;
                    value = shared.at(idx);
                }
            } else if (type == u"inlineStr") {
                if (hasInline)
                    value = inlineText;
            } else if (type == u"str" || type == u"e") {
                if (hasV)
                    value = unescapeText(v);
            } else if (type == u"b") {
                if (hasV)
                    value = (v.trimmed() == u"1" || v.trimmed().compare(u"true", Qt::CaseInsensitive) == 0);
            } else if (type == u"d") {
                const QString t = v.trimmed();
                if (t.contains(u'T')) {
                    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
                    if (dt.isValid())
                        value = dt;
                    else if (!t.isEmpty())
                        value = t;
                } else if (!t.isEmpty()) {
                    const QDate d = QDate::fromString(t, Qt::ISODate);
                    value = d.isValid() ? QVariant(d) : QVariant(t);
                }
            } else if (hasV && !v.trimmed().isEmpty()) {   // "n" or none: a number
                bool ok = false;
                const double num = v.trimmed().toDouble(&ok);
                if (!ok) {
                    value = v;
                } else {
                    const NumKind kind = (styleOk && style >= 0 && style < styles.xfKinds.size())
                                             ? styles.xfKinds.at(style) : NumKind::Number;
                    value = numberValue(num, kind, date1904);
                }
            }
            if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                value = QVariant();
            if (!value.isNull()) {
                if (!counter.column(col, rowNo))
                    return false;
                if (cells.size() <= col)
                    cells.resize(col + 1);
                if (cells.at(col).isNull())
                    ++values;
                cells[col] = value;
            }
        }
        return true;
    });
    if (!sheetOk || cancelled)
        return false;
    if (!sorted)
        std::stable_sort(sheetRows.begin(), sheetRows.end(),
                         [](const SheetRow &a, const SheetRow &b) { return a.number < b.number; });
    rows.reserve(sheetRows.size());
    for (SheetRow &r : sheetRows)
        rows.append(std::move(r.cells));
    return true;
}

} // namespace

// ---- writing ----

bool write(const QString &fileName, const QStringList &header, qint64 rowCount, int columnCount,
           const std::function<QVariant(qint64 row, int column)> &cell, const Progress &progress)
{
    if (rowCount + 1 > kMaxRows || columnCount > kMaxColumns || header.size() > kMaxColumns)
        return false;
    const QByteArray path = QFile::encodeName(fileName);
    QByteArray tmpDir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go to disk as they are written
    options.tmpdir = tmpDir.data();
    options.use_zip64 = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    lxw_format *dateTimeFmt = workbook_add_format(wb);
    format_set_num_format(dateTimeFmt, "yyyy-mm-dd hh:mm:ss");
    lxw_format *timeFmt = workbook_add_format(wb);
    format_set_num_format(timeFmt, "hh:mm:ss");

    bool ok = ws != nullptr;
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString &text) {
        if (text.isEmpty())
            return true;
        if (text.size() > kMaxCellText)
            return false;
        const QByteArray utf8 = escapeLiteralCodes(text).toUtf8();
        return worksheet_write_string(ws, r, c, utf8.constData(), nullptr) == LXW_NO_ERROR;
    };
    for (int c = 0; ok && c < header.size(); ++c)
        ok = writeText(0, lxw_col_t(c), header.at(c));

    for (qint64 r = 0; ok && r < rowCount; ++r) {
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; ok && c < columnCount; ++c) {
            const QVariant v = cell(r, c);
            if (v.isNull())
                continue;
            const lxw_col_t xc = lxw_col_t(c);
            switch (v.typeId()) {
            case QMetaType::Bool:
                ok = worksheet_write_boolean(ws, xr, xc, v.toBool(), nullptr) == LXW_NO_ERROR;
                break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
            case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
            case QMetaType::ULong: {
                const double d = v.toDouble();
                if (std::isfinite(d))
                    ok = worksheet_write_number(ws, xr, xc, d, nullptr) == LXW_NO_ERROR;
                break;
            }
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const bool dateOnly = v.typeId() == QMetaType::QDate;
                const QDateTime dt = dateOnly ? v.toDate().startOfDay() : v.toDateTime();
                const double serial = dt.isValid() ? toSerial(dt) : -1;
                if (serial >= 0)
                    ok = worksheet_write_number(ws, xr, xc, serial,
                                                dateOnly ? dateFmt : dateTimeFmt) == LXW_NO_ERROR;
                else if (dt.isValid())   // before the spreadsheet's first day: as text
                    ok = writeText(xr, xc, dateOnly ? dt.date().toString(Qt::ISODate)
                                                    : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                if (t.isValid())
                    ok = worksheet_write_number(ws, xr, xc, t.msecsSinceStartOfDay() / 86400000.0,
                                                timeFmt) == LXW_NO_ERROR;
                break;
            }
            default:
                ok = writeText(xr, xc, v.toString());
                break;
            }
        }
        if (ok && progress && (r + 1) % kProgressStep == 0 && !progress(r + 1, rowCount))
            ok = false;
    }
    const lxw_error closed = workbook_close(wb);
    return ok && closed == LXW_NO_ERROR;
}

} // namespace xlsx
