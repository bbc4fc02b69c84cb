#pragma once
// Description of the database schema, independent of the backend. Each dialect
// renders these definitions into its own DDL.
#include <QList>
#include <QString>
#include <QStringList>

enum class ColType {
    Identity,   // integer key numbered by the database
    Int,        // 32-bit integer
    SmallInt,   // small integer (flags, kinds, states)
    Text,       // short text of at most `length` characters, case-insensitive comparison
    LongText,   // text without practical length limit (templates, messages)
    Guid,       // GUID text in braces, upper-case hexadecimal
    Money,      // decimal(18,4): money, prices, quantities
    Real,       // floating point
    DateTime,   // date and time
    Blob        // binary large object (pictures)
};

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    int length = 50;            // for Text only
    bool notNull = false;
    QString defaultValue;       // SQL literal written after DEFAULT, empty for none
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QString primaryKey;         // column of the primary key (an Identity column is always the key)
    QList<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const;
};

namespace Schema {
// Every table of the system in its current form.
const QList<TableDef> &tables();
const TableDef *table(const QString &name);
}
