#pragma once
// Texts as the printed documents show them, and the content files handed to
// the report library: fixed decimals (never binary noise), capital amounts
// with their error written on the page, and XML content written under a
// fresh name and renamed into place.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace PrintText {

// value with exactly `decimals` decimals, rounded half away from zero on its
// decimal form ("0.30", "1234.50"); blank for not-a-number and infinities.
QString fixed(double value, int decimals = 2);
// An amount with at most four decimals and no trailing zeros ("350",
// "0.3", "12.3457"): the form of sums on the statement.
QString plain(double value);
// The amount in Chinese capital figures; for an amount too large to write,
// the error text ("金额过大，无法转换为大写：" + the amount) so that the page
// shows it instead of leaving the box blank.
QString capital(double value, bool *ok = nullptr);
// Short date of the program (yyyy-MM-dd); blank for an invalid date.
QString shortDate(const QDateTime &value);
QString shortDate(const QDate &value);
// One line of printed text: control characters removed (tab and line
// breaks kept), lone surrogates replaced.
QString clean(const QString &text);

// A content file: values replacing texts of the layout (in order) and data
// rows under "Records".
class ContentFile
{
public:
    using Fields = QList<QPair<QString, QString>>;
    void add(const QString &element, const QString &value) { m_values << qMakePair(element, value); }
    void addRecord(const Fields &fields) { m_records << fields; m_hasRecords = true; }
    // Writes "Records" (possibly empty) even without rows.
    void setHasRecords(bool on) { m_hasRecords = on; }
    const Fields &values() const { return m_values; }
    const QList<Fields> &records() const { return m_records; }
    // UTF-8 XML with the declaration, root "Root"; values escaped and cleaned.
    QByteArray toXml() const;
    // Written under a fresh name in the same folder and renamed into place.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    Fields m_values;
    QList<Fields> m_records;
    bool m_hasRecords = false;
};

// Writes bytes under a fresh name and renames them into place.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

}
