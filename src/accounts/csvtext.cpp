/*
 * Turns lists of strings into comma-separated lines and writes them to a file. field guards and
 * quotes one value, line joins a row's fields with commas, and writeFile writes every row with a
 * CRLF end through QSaveFile, so the target file only changes when commit succeeds.
 */
#include "csvtext.h"

#include <QSaveFile>

namespace CsvText {

QString field(const QString &text)
{
    QString s = text;
    // "=1+1", "+A1", "-A1", "@SUM(...)" and the like would be run by a
    // spreadsheet; an apostrophe in front keeps them text. Plain numbers stay numbers.
    if (!s.isEmpty()) {
        const QChar c = s.at(0);
        bool isNumber = false;
        // A leading sign is guarded only when the whole text does not parse as a number: "-12.5"
        // stays as it is, while "-A1" becomes "'-A1".
        s.toDouble(&isNumber);
        if ((c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')
             || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            && !isNumber)
            s.prepend(QLatin1Char('\''));
    }
    // A value that starts with an apostrophe, whether guarded above or typed that way, is always
    // quoted.
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s.contains(QLatin1Char('\r')) || s.startsWith(QLatin1Char('\''))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QString line(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out << field(f);
    return out.join(QLatin1Char(','));
}

bool writeFile(const QString &path, const QList<QStringList> &rows, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write("\xEF\xBB\xBF");
    for (const QStringList &row : rows)
        file.write((line(row) + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}
