#include "querytablemodel.h"

#include "app/querypool.h"
#include "app/store.h"

#include <QDateTime>
#include <algorithm>

// ------------------------------------------------------------------ TQueryTableModel

void TQueryTableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TQueryTableModel::setRows(TPoolQuery &query)
{
    beginResetModel();
    m_fields.clear();
    for (int i = 0; i < query.fieldCount(); ++i)
        m_fields.insert(query.fieldName(i).toLower(), i);
    m_rows = query.takeRows();
    endResetModel();
}

void TQueryTableModel::setKind(const QString &field, TValueKind kind)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        m_columns[c].kind = kind;
        emit dataChanged(index(0, c), index(std::max(0, rowCount() - 1), c));
    }
}

TValueKind TQueryTableModel::kind(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).kind : TValueKind::Plain;
}

QStringList TQueryTableModel::fieldNames() const
{
    QStringList out;
    for (const Column &c : m_columns)
        out << c.field;
    return out;
}

void TQueryTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool TQueryTableModel::hasField(const QString &field) const
{
    return m_fields.contains(field.toLower());
}

QVariant TQueryTableModel::value(int row, const QString &field) const
{
    const int i = m_fields.value(field.toLower(), -1);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(i);
}

QString TQueryTableModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const Column &c = m_columns.at(column);
    const QVariant v = value(row, c.field);
    if (v.isNull())
        return {};
    // Date columns: the backends hand date-times over as values or as text.
    if (!c.dateFormat.isEmpty() || v.metaType().id() == QMetaType::QDateTime
        || v.metaType().id() == QMetaType::QDate) {
        const QDateTime t = Store::readDateTime(v);
        if (t.isValid())
            return t.toString(c.dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : c.dateFormat);
    }
    if (c.kind != TValueKind::Plain)
        return AmountText::shown(c.kind, v);
    if (v.metaType().id() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

int TQueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TQueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && AmountText::rightAligned(kind(index.column())))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && rowColor) {
        const QColor c = rowColor(index.row());
        if (c.isValid())
            return c;
    }
    return {};
}

QVariant TQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TQueryTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const int i = m_fields.value(m_columns.at(column).field.toLower(), -1);
    if (i < 0)
        return;
    emit layoutAboutToBeChanged();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a.at(i);
        const QVariant &y = b.at(i);
        int c;
        if (x.isNull() || y.isNull())
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        else
            c = QVariant::compare(x, y) == QPartialOrdering::Less ? -1
                : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

