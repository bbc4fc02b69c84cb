#include "app/utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStringEncoder>
#include <QSysInfo>
#include <QUuid>
#include <QtGlobal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// A finite double as its 15 significant decimal digits: value = 0.d1..d15 x 10^(exp10 + 1),
// i.e. digits[k] stands for 10^(exp10 - k). Fifteen digits are exact for every double
// and drop the binary noise of arithmetic (0.29 * 100 is 28.999999999999996).
struct DecimalDigits {
    bool negative = false;
    QByteArray digits; // 15 characters '0'-'9'; all '0' for zero
    int exp10 = 0;
};

DecimalDigits ToDecimalDigits(double value)
{
    DecimalDigits d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char *p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    if (*p == 'e')
        d.exp10 = std::atoi(p + 1);
    return d;
}

// The first count digits as an integer, zeros appended beyond the 15 held.
QByteArray LeadingDigits(const DecimalDigits &d, int count)
{
    QByteArray out = d.digits.left(qMax(0, count));
    while (out.size() < count)
        out.append('0');
    return out;
}

const QString kFenUnits = QStringLiteral("分角元");
const QString kMarks = QStringLiteral("整负");
const QString kPlaceUnits = QStringLiteral("拾佰仟万拾佰仟亿");
const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The longest whole number of fen written: the 18 digits an amount printed
// in fixed notation by the original program could have.
constexpr int kMaxFenDigits = 18;

std::function<bool(const QUrl &)> &OpenUrlHandler()
{
    static std::function<bool(const QUrl &)> handler;
    return handler;
}

std::function<bool(const QUrl &)> &DesktopUrlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

QString RunningExecutable()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

qint64 HexToInt(const QString &hex)
{
    qint64 value = 0;
    for (QChar c : hex) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else
            throw ZelkoError(QStringLiteral("Error: not a Hex String"));
        if (value > (std::numeric_limits<qint64>::max() - digit) / 16)
            throw ZelkoError(QStringLiteral("Error: not a Hex String"));
        value = value * 16 + digit;
    }
    return value;
}

QString MD5OfText(const QString &text)
{
    // Passwords were always hashed in the bytes of the Chinese ANSI code page 936
    // (GBK: "€" is 80, a character outside it becomes "?"). GB18030, its superset,
    // serves where no GBK table is available; it differs only outside GBK.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        encoder = QStringEncoder("GB18030");
    QByteArray bytes;
    if (encoder.isValid()) {
        bytes = encoder.encode(text);
    } else {
        static bool warned = false;
        if (!warned) {
            qWarning("No GBK encoder available; hashing UTF-8 bytes");
            warned = true;
        }
        bytes = text.toUtf8();
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString MD5OfFile(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QStringList SplitText(const QString &text, const QString &delimiter)
{
    QStringList list;
    if (text.trimmed().isEmpty())
        return list;
    if (delimiter.isEmpty()) {
        list.append(text);
        return list;
    }
    qsizetype from = 0;
    for (qsizetype pos; (pos = text.indexOf(delimiter, from)) >= 0; from = pos + delimiter.size())
        list.append(text.mid(from, pos - from));
    list.append(text.mid(from));
    return list;
}

bool IsFloatText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

bool IsNumericInput(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("."))
        return false;
    bool ok = false;
    const double v = (text + QLatin1Char('0')).toDouble(&ok);
    return ok && std::isfinite(v);
}

bool IsDateText(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

int StrToIntSafe(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double StrToFloatSafe(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

double RoundFloat(int n, double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    const DecimalDigits d = ToDecimalDigits(value);
    // digits[k] stands for 10^(exp10 - k); those down to 10^-n are kept.
    const int keep = d.exp10 + n + 1;
    if (keep >= d.digits.size())
        return value; // nothing below 10^-n among the significant digits
    if (keep < 0)
        return 0.0;
    qint64 units = keep > 0 ? d.digits.left(keep).toLongLong() : 0;
    if (d.digits.at(keep) >= '5')
        ++units; // half away from zero: the sign is applied afterwards
    if (units == 0)
        return 0.0;
    const double rounded = std::strtod(QByteArray::number(units).append('e').append(QByteArray::number(-n)).constData(),
                                       nullptr);
    return d.negative ? -rounded : rounded;
}

QString MoneyToChinese(double amount)
{
    if (amount == 0.0)
        return kDigits.left(1);
    if (!std::isfinite(amount))
        throw ZelkoError(QStringLiteral("数值过大!"));

    // Whole fen of the amount, fractions below a fen dropped, computed on the
    // decimal digits so that 37.99 stays 3799 fen.
    const DecimalDigits d = ToDecimalDigits(amount);
    const int fenDigits = d.exp10 + 3; // digits down to 10^-2
    if (fenDigits > kMaxFenDigits)
        throw ZelkoError(QStringLiteral("数值过大!"));
    QByteArray fen = fenDigits > 0 ? LeadingDigits(d, fenDigits) : QByteArray("0");
    while (fen.size() > 1 && fen.at(0) == '0')
        fen.remove(0, 1);

    QString result;
    // A negative amount of less than a fen is written as zero, without sign.
    if (d.negative && fen != "0")
        result += kMarks.at(1);
    const qsizetype signLength = result.size();

    const int len = int(fen.size());
    const bool fenDigitZero = fen.at(len - 1) == '0';
    int z = 0;
    for (int i = 0; i < len; ++i) {
        const int digit = fen.at(i) - '0';
        const int place = len - 1 - i; // 0 fen, 1 jiao, 2 yuan, 3 shi, ...
        if (digit == 0) {
            if ((place - 2) % 4 == 0 && place > 3 && (place > 7 || z < 3))
                result += kPlaceUnits.at((place - 3) % 8); // 万 or 亿
            ++z;
            if (len > 1 && place == 1 && !fenDigitZero)
                result += kDigits.at(0);
        } else {
            if ((z > 0 && place > 1 && (place - 1) % 4 != 0) || (z > 3 && place >= 2))
                result += kDigits.at(0);
            result += kDigits.at(digit);
            z = 0;
        }
        if (z == 0 || place == 2)
            result += place < 3 ? kFenUnits.at(place) : kPlaceUnits.at((place - 3) % 8);
    }

    if (result.size() == signLength)
        result += kDigits.at(0) + QString(kFenUnits.at(2)) + kMarks.at(0);
    else if (fenDigitZero)
        result += kMarks.at(0);
    return result;
}

bool OpenUrl(QWidget *parent, const QString &address, const QString &parameters)
{
    Q_UNUSED(parent);
    Q_UNUSED(parameters); // a document or web address takes no separate arguments
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!url.isValid())
        return false;
    if (const auto &handler = OpenUrlHandler())
        return handler(url);
    const auto &opener = DesktopUrlOpener();
    return opener && opener(url);
}

void SetDesktopUrlOpener(std::function<bool(const QUrl &)> opener)
{
    DesktopUrlOpener() = std::move(opener);
}

void SetOpenUrlHandler(std::function<bool(const QUrl &)> handler)
{
    OpenUrlHandler() = std::move(handler);
}

TFileVersion GetFileVersion(const QString &fileName)
{
    TFileVersion version;
    const QString path = QFileInfo(fileName).canonicalFilePath();
    if (path.isEmpty() || path != RunningExecutable())
        return version;
    version.major = ZELKO_VERSION_MAJOR;
    version.minor = ZELKO_VERSION_MINOR;
    version.release = ZELKO_VERSION_RELEASE;
    return version;
}

qint64 FileSizeOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.isFile() ? info.size() : -1;
}

QString GetMacAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)
            || nic.type() == QNetworkInterface::Loopback)
            continue;
        QString hex = nic.hardwareAddress();
        hex.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
        hex = hex.toUpper();
        if (hex.size() != 12 || hex == QLatin1String("000000000000"))
            continue;
        bool ok = false;
        hex.toULongLong(&ok, 16);
        if (ok)
            return hex;
    }
    return QString();
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName().left(255);
}

QString NewGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
