#pragma once
// A list window's rows: the result of a fetched query shown in a QTableView.
#include "controls/amounttext.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TPoolQuery;

// Rows of a fetched query shown in a QTableView: the listed columns (field
// name and title), texts of date-times in their own format, money and prices
// with their decimals and right-aligned, sortable.
class TQueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        QString dateFormat;     // set for date-time columns (also when the value comes as text)
        TValueKind kind = TValueKind::Plain;   // money and prices: shown with their decimals
    };
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    // Declares what the column of a field holds (money, a unit price); the
    // stored value stays, only its text changes.
    void setKind(const QString &field, TValueKind kind);
    TValueKind kind(int column) const;
    // The field of every column, in column order (for the grid layout file).
    QStringList fieldNames() const;
    // Takes the rows of the query (which stays open and empty).
    void setRows(TPoolQuery &query);
    void clear();

    // A field of a row by name (case-insensitive); invalid when there is none.
    QVariant value(int row, const QString &field) const;
    bool hasField(const QString &field) const;
    // The text a cell shows.
    QString cellText(int row, int column) const;

    // Background of a row (an invalid colour: default).
    std::function<QColor(int row)> rowColor;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QList<Column> m_columns;
    QHash<QString, int> m_fields;   // lower-case field name -> position in a row
    QList<QVariantList> m_rows;
};
