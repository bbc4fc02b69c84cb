#include "app/csvfile.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace csv {

namespace {

// Optional sign, digits with at most one decimal point (at least one digit),
// optional exponent: what a spreadsheet reads as a plain number.
bool isPlainNumber(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        bool expDigits = false;
        for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i)
            expDigits = true;
        if (!expDigits)
            return false;
    }
    return i == n;
}

bool startsLikeFormula(QStringView t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    if (c == u'=' || c == u'@')
        return true;
    if (c == u'+' || c == u'-')
        return t.size() > 1 && !isPlainNumber(t);
    return false;
}

} // namespace

bool needsFormulaGuard(QStringView text)
{
    if (startsLikeFormula(text))
        return true;
    // An apostrophe in front of a text that would be guarded must itself be
    // guarded, or unguardFormula could not tell the two apart.
    return text.size() > 1 && text.front() == u'\'' && needsFormulaGuard(text.mid(1));
}

QString guardFormula(const QString &text)
{
    return needsFormulaGuard(text) ? QLatin1Char('\'') + text : text;
}

QString unguardFormula(const QString &text)
{
    if (text.size() > 1 && text.front() == u'\'' && needsFormulaGuard(QStringView(text).mid(1)))
        return text.mid(1);
    return text;
}

QString field(const QString &text)
{
    const QString t = guardFormula(text);
    bool quote = false;
    for (const QChar c : t) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote && !t.isEmpty() && (t.front().isSpace() || t.back().isSpace()))
        quote = true;
    if (!quote)
        return t;
    QString out;
    out.reserve(t.size() + 2);
    out += u'"';
    for (const QChar c : t) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString line(const QStringList &fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += u',';
        out += field(fields[i]);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    if (auto enc = QStringConverter::encodingForData(bytes)) {
        QStringDecoder d(*enc);   // skips the byte-order mark
        return d.decode(bytes);
    }
    // Valid UTF-8 is taken as UTF-8. The test decodes piece by piece and
    // keeps nothing, so that a large file is only ever held decoded once.
    bool utf8 = true;
    {
        QStringDecoder test(QStringDecoder::Utf8);
        const QByteArrayView all(bytes);
        constexpr qsizetype piece = 1 << 20;
        for (qsizetype at = 0; at < all.size() && utf8; at += piece) {
            const QString decoded = test.decode(all.sliced(at, std::min(piece, all.size() - at)));
            Q_UNUSED(decoded)   // the decoder works when its result is taken
            utf8 = !test.hasError();
        }
    }
    if (!utf8) {
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            return gb.decode(bytes);
    }
    return QStringDecoder(QStringDecoder::Utf8).decode(bytes);
}

ParseResult parse(QStringView text, const std::function<bool(QStringList &&record)> &onRecord,
                  qsizetype maxFields)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    QStringList record;
    QString cur;
    bool fieldStarted = false;   // the record has content (so it is not a blank line)
    qint64 line = 1;             // line of text[i]
    qint64 recordLine = 1;       // line where the current record began

    auto endRecord = [&]() -> bool {
        record.append(cur);
        cur.clear();
        const bool blank = !fieldStarted && record.size() == 1 && record.front().isEmpty();
        fieldStarted = false;
        if (blank) {
            record.clear();
            return true;
        }
        QStringList done;
        done.swap(record);
        return onRecord(std::move(done));
    };

    while (i < n) {
        const QChar c = text[i];
        if (c == u'"' && cur.isEmpty()) {
            // Quoted field (a quote after data in an unquoted field is plain data).
            fieldStarted = true;
            const qint64 quoteLine = line;
            bool closed = false;
            ++i;
            while (i < n) {
                const QChar q = text[i];
                if (q == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cur += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (q == u'\n' || (q == u'\r' && (i + 1 >= n || text[i + 1] != u'\n')))
                    ++line;
                cur += q;
                ++i;
            }
            if (!closed) {
                // Runs to the end: the record is given as it stands, the caller decides.
                if (endRecord())
                    return {ParseResult::UnclosedQuote, quoteLine};
                return {ParseResult::Stopped, 0};
            }
            // Anything up to the next separator is kept as it stands.
            while (i < n && text[i] != u',' && text[i] != u'\n' && text[i] != u'\r')
                cur += text[i++];
            continue;
        }
        if (c == u',') {
            fieldStarted = true;
            record.append(cur);
            cur.clear();
            ++i;
            if (maxFields > 0 && record.size() >= maxFields)
                return {ParseResult::TooManyFields, recordLine};   // a further field follows
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ++i;
            if (c == u'\r' && i < n && text[i] == u'\n')
                ++i;
            ++line;
            if (!endRecord())
                return {ParseResult::Stopped, 0};
            recordLine = line;
            continue;
        }
        // Plain run of an unquoted field.
        const qsizetype start = i;
        while (i < n && text[i] != u',' && text[i] != u'\n' && text[i] != u'\r')
            ++i;
        cur += text.mid(start, i - start);
        fieldStarted = true;
    }
    if ((fieldStarted || !cur.isEmpty() || !record.isEmpty()) && !endRecord())
        return {ParseResult::Stopped, 0};
    return {};
}

QList<QStringList> parseAll(QStringView text)
{
    QList<QStringList> out;
    parse(text, [&](QStringList &&r) {
        out.append(std::move(r));
        return true;
    });
    return out;
}

} // namespace csv
