#pragma once
// The enquiry lines of "询报价查询", fully fetched: the columns of the
// store's listing, a line not quoted yet painted red.
#include "model/modelquoteprice.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

class TPoolQuery;

// The lines on screen, fully fetched: the columns of the store's listing.
class TQuoteListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        const char *field;
        const char *title;
        int width;
    };
    // The grid's columns, in order.
    static const QList<Column> &Columns();
    static QStringList FieldNames();
    // Background of a line not quoted yet ("未完成" or blank).
    static QColor UnfinishedColor() { return QColor(0xFF, 0x80, 0x80); }

    using QAbstractTableModel::QAbstractTableModel;

    // Takes the rows of the query (which stays open and empty).
    void setRows(TPoolQuery &query);
    // Shows exactly this line.
    void setLine(const TModelQuotePrice &line);
    // Replaces the values of a row with those of the line (same key).
    void updateLine(int row, const TModelQuotePrice &line);
    void clear();

    // A field of a row by name (case-insensitive); invalid when there is none.
    QVariant value(int row, const QString &field) const;
    QString text(int row, const QString &field) const;
    int rowOf(const QString &guid) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVariantList rowOfLine(const TModelQuotePrice &line) const;
    void indexFields(const QStringList &names);

    QStringList m_names;            // the fields of a row, in order
    QHash<QString, int> m_fields;   // lower-case field name -> position in a row
    QList<int> m_columnField;       // grid column -> position in a row (-1: none)
    int m_finished = -1;
    QList<QVariantList> m_rows;
};
