#pragma once
// The report's data set: named text fields and rows that drive the detail band.
// Field names compare without regard to case. Values are kept whole (no width cut).
#include "report/velreport_global.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

class VELREPORT_API DataSet
{
public:
    // Defines the fields (in order, repeated names and empty names left out) and
    // opens the set without rows; an empty list closes it.
    void define(const QStringList &fields, int declaredWidth = 180);
    void close();
    bool isOpen() const { return m_open; }
    const QStringList &fields() const { return m_fields; }
    int declaredWidth() const { return m_width; }
    int fieldIndex(const QString &name) const; // -1 when unknown

    void clearRows() { m_rows.clear(); }
    int rowCount() const { return int(m_rows.size()); }
    // Appends a row of blanks (or of the given values, padded or cut to the field
    // count) and returns its index; -1 while the set is closed.
    int appendRow(const QStringList &values = QStringList());
    void setValue(int row, int field, const QString &value);
    bool setValue(int row, const QString &field, const QString &value);
    QString value(int row, int field) const;
    QString value(int row, const QString &field) const;
    const QStringList &row(int row) const { return m_rows.at(row); }

    bool operator==(const DataSet &) const = default;

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
    int m_width = 180;
    bool m_open = false;
};

// Splits a ";"-separated field list; each piece is a name as it stands.
VELREPORT_API QStringList splitFieldList(const QString &text);

} // namespace vel
