#include "controls/gridtext.h"

namespace GridText {

static bool isFieldEnd(const QString &t, qsizetype i)
{
    return i >= t.size() || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n';
}

QList<QStringList> Parse(const QString &text)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList line;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        bool quoted = false;
        if (i < n && text[i] == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[j];
                ++j;
            }
            if (closed && isFieldEnd(text, j + 1)) {
                field = value;
                i = j + 1;
                quoted = true;
            }
        }
        if (!quoted) {
            qsizetype j = i;
            while (!isFieldEnd(text, j))
                ++j;
            field = text.mid(i, j - i);
            i = j;
        }
        line << field;
        if (i >= n) {
            rows << line;
            break;
        }
        if (text[i] == u'\t') {
            ++i;
            continue;
        }
        // a line break
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            i += 2;
        else
            ++i;
        rows << line;
        line.clear();
        if (i >= n)
            break;
    }
    return rows;
}

QString QuoteField(const QString &field)
{
    if (field.contains(u'\t') || field.contains(u'\n') || field.contains(u'\r')
        || field.startsWith(u'"')) {
        QString q = field;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + q + u'"';
    }
    return field;
}

QString Join(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                out += u'\t';
            out += QuoteField(row[i]);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace GridText
