#pragma once
// The rows of the stock query window: the result of one search, fully fetched,
// and the client-side filters and sorting over it. Prices and details the
// user may not see are masked in the model itself, so that neither the grid,
// the sorting, the filters nor an export can show them.
#include "model/modelsimpleic.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QSortFilterProxyModel>

class TPoolQuery;

// One result row: the stock item with what the search joins to it.
struct TStockQryRow {
    // Every column of the item; UpdateTime is read from updateRaw on first
    // use (TStockQryModel::updateTime), since turning thousands of texts into
    // local date-times costs more than the whole search.
    TModelsimpleIC ic;
    QVariant updateRaw;
    mutable bool updateRead = false;
    QString UserName;   // who last changed the item
    QString phone;      // the supplier's phone
    int scount = 0;     // sales lines of the same part
    int qcount = 0;     // quotation rows of the same part
};

class TStockQryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColPModel, ColPProductor, ColPPackage, ColPQuantity, ColPProductDate, ColPackaging, ColPCostPrice,
        ColPPrice, ColPUnit, ColStoreLocation, ColMarking, ColPMemo, ColDescription, ColCompanyCode, ColPhone,
        ColWarnQuantity, ColReplaceModel, ColUpdateTime, ColUserName, ColumnCount
    };
    // Raw value of a cell (numbers as double, the update time as QDateTime):
    // what sorting and the number filter compare.
    static constexpr int RawRole = Qt::UserRole + 1;
    // Whether the row has sales lines or quotations to show in the detail panel.
    static constexpr int ExpandableRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    // Takes the rows of an open QryStock query.
    void setQuery(const TPoolQuery &q);
    void setRows(QList<TStockQryRow> rows);
    void clear() { setRows({}); }
    const TStockQryRow &row(int r) const { return m_rows.at(r); }
    // The row's update time (read on first use and kept in row(r).ic.UpdateTime).
    QDateTime updateTime(int r) const;
    const QList<TStockQryRow> &rows() const { return m_rows; }

    // Columns the current user may see (data privileges; administrators see all).
    static QSet<int> permittedColumns();
    void applyPrivileges();
    bool isPermitted(int column) const { return m_visible.contains(column); }

    static QString fieldName(int column);   // "PModel", ... (layout keys, export)
    static QString title(int column);       // "型号", ...
    // The text a cell shows (masked columns show nothing).
    QString cellText(int r, int column) const;
    QVariant rawValue(int r, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row background: red when the quantity is below zero or below its warning quantity.
    static bool isWarned(const TModelsimpleIC &ic) { return ic.PQuantity < 0 || ic.PQuantity < ic.WarnQuantity; }

private:
    QList<TStockQryRow> m_rows;
    QSet<int> m_visible = permittedColumns();
};

// The client-side filters: at most one is active, the one changed last.
//  - text: the chosen column begins with the text (case-insensitive, taken literally);
//  - number: the chosen number column compared with ">=" or "<=".
// A filter on a column the user may not see is not applied.
class TStockFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum class Compare { AtLeast, AtMost };
    explicit TStockFilterProxy(QObject *parent = nullptr);

    void setTextFilter(int column, const QString &text);   // blank text: no filter
    void setNumberFilter(int column, Compare cmp, double value);
    void clearFilter();
    bool hasFilter() const { return m_kind != Kind::None; }

    // Footer figures over the rows that pass the filter.
    int visibleCount() const { return rowCount(); }
    double quantitySum() const;
    // The source row of a row of this model.
    int sourceRow(int proxyRow) const { return mapToSource(index(proxyRow, 0)).row(); }
    // Rows are numbered as they are shown, not as they were fetched.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    enum class Kind { None, Text, Number };
    Kind m_kind = Kind::None;
    int m_column = 0;
    QString m_text;
    Compare m_cmp = Compare::AtLeast;
    double m_number = 0;
};
