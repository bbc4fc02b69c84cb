/*
 * Backs the enquiry grid with rows held as lists of variants. setRows takes a query's field names
 * and rows, setLine builds a single row from a TModelQuotePrice through lineValue, and updateLine
 * swaps one row in place. Each relies on indexFields having mapped field names to row positions
 * and grid columns to fields. data, cellText and sort read cells only through those maps, so the
 * row layout is whatever the last source delivered, while the grid always shows the fixed Columns
 * list.
 */
#include "quotes/quotelistmodel.h"

#include "app/querypool.h"
#include "app/store.h"
#include "controls/amounttext.h"
#include "model/modelsellorder.h"
#include "quotes/bllquoteprice.h"
#include "ui/listsort.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

namespace {

// The listing's fields in the store's order (for a line shown on its own).
const char *const kListFields[] = {"QuotePriceID", "QuotePriceGUID", "PModel", "PQuantity", "PProductor",
                                   "PProductDate", "PPackage", "ExpectPrice", "QuotePrice", "CompanyCode",
                                   "Linkman", "Phone", "Remark", "OrderLevel", "CreateTime", "UpdateTime",
                                   "AddUserID", "AddUserName", "UpdateUserID", "Finished", "huoqi", "QuoteType"};

// Turns one field of a line into the variant a query row would hold, so rows built from a struct
// and rows read from the store look alike. An unknown name yields an invalid variant, which keeps
// the row as long as m_names. Finished becomes its text, so the background test in data compares
// the same form either way.
QVariant lineValue(const TModelQuotePrice &v, const QString &lower)
{
    static const QHash<QString, std::function<QVariant(const TModelQuotePrice &)>> get{
        {QStringLiteral("quotepriceid"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePriceID); }},
        {QStringLiteral("quotepriceguid"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePriceGUID); }},
        {QStringLiteral("pmodel"), [](const TModelQuotePrice &l) { return QVariant(l.PModel); }},
        {QStringLiteral("pquantity"), [](const TModelQuotePrice &l) { return QVariant(l.PQuantity); }},
        {QStringLiteral("pproductor"), [](const TModelQuotePrice &l) { return QVariant(l.PProductor); }},
        {QStringLiteral("pproductdate"), [](const TModelQuotePrice &l) { return QVariant(l.PProductDate); }},
        {QStringLiteral("ppackage"), [](const TModelQuotePrice &l) { return QVariant(l.PPackage); }},
        {QStringLiteral("expectprice"), [](const TModelQuotePrice &l) { return QVariant(l.ExpectPrice); }},
        {QStringLiteral("quoteprice"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePrice); }},
        {QStringLiteral("companycode"), [](const TModelQuotePrice &l) { return QVariant(l.CompanyCode); }},
        {QStringLiteral("linkman"), [](const TModelQuotePrice &l) { return QVariant(l.Linkman); }},
        {QStringLiteral("phone"), [](const TModelQuotePrice &l) { return QVariant(l.Phone); }},
        {QStringLiteral("remark"), [](const TModelQuotePrice &l) { return QVariant(l.Remark); }},
        {QStringLiteral("orderlevel"), [](const TModelQuotePrice &l) { return QVariant(l.OrderLevel); }},
        {QStringLiteral("createtime"), [](const TModelQuotePrice &l) { return QVariant(l.CreateTime); }},
        {QStringLiteral("updatetime"), [](const TModelQuotePrice &l) { return QVariant(l.UpdateTime); }},
        {QStringLiteral("adduserid"), [](const TModelQuotePrice &l) { return QVariant(l.AddUserID); }},
        {QStringLiteral("addusername"), [](const TModelQuotePrice &l) { return QVariant(l.AddUserName); }},
        {QStringLiteral("updateuserid"), [](const TModelQuotePrice &l) { return QVariant(l.UpdateUserID); }},
        {QStringLiteral("finished"),
         [](const TModelQuotePrice &l) { return QVariant(BllQuotePrice::FinishedText(l.Finished)); }},
        {QStringLiteral("huoqi"), [](const TModelQuotePrice &l) { return QVariant(l.huoqi); }},
        {QStringLiteral("quotetype"), [](const TModelQuotePrice &l) { return QVariant(int(l.QuoteType)); }},
    };
    const auto it = get.constFind(lower);
    return it == get.cend() ? QVariant() : (*it)(v);
}

} // namespace

// ------------------------------------------------------------------ TQuoteListModel

const QList<TQuoteListModel::Column> &TQuoteListModel::Columns()
{
    // Grid order, header titles and starting widths. A field missing from the current row layout
    // maps to -1 in m_columnField, so its cells show blank and clicking its header does not sort.
    static const QList<Column> columns{
        {"Finished", "状态", 60},        {"PModel", "型号", 130},         {"PProductor", "品牌", 80},
        {"PProductDate", "年份", 60},    {"PPackage", "封装", 70},        {"huoqi", "货期", 60},
        {"PQuantity", "订量", 70},       {"ExpectPrice", "期望价", 60},   {"CompanyCode", "询价编码", 90},
        {"Linkman", "询价人", 70},       {"Phone", "询价联系电话", 200},  {"OrderLevel", "评级", 50},
        {"AddUserName", "创建人", 70},   {"UpdateTime", "更新时间", 140}, {"Remark", "备注", 160},
    };
    return columns;
}

// Field names in grid order, the keys under which the grid's column layout is saved and restored.
QStringList TQuoteListModel::FieldNames()
{
    QStringList out;
    for (const Column &c : Columns())
        out << QLatin1String(c.field);
    return out;
}

// Rebuilds every lookup from one list of names. Keys are lower-cased, so "PModel" and "pmodel"
// find the same slot, and a repeated name keeps its last position. Example: names QuotePriceID,
// PModel give m_fields {quotepriceid:0, pmodel:1}; m_columnField holds 1 for the PModel column and
// -1 for every other column, and m_finished is -1.
void TQuoteListModel::indexFields(const QStringList &names)
{
    m_names = names;
    m_fields.clear();
    for (int i = 0; i < names.size(); ++i)
        m_fields.insert(names.at(i).toLower(), i);
    m_columnField.clear();
    for (const Column &c : Columns())
        m_columnField << m_fields.value(QString::fromLatin1(c.field).toLower(), -1);
    m_finished = m_fields.value(QStringLiteral("finished"), -1);
}

// Names are read and indexed before the rows are taken, all inside the reset, so views never meet
// new rows with the old field map.
void TQuoteListModel::setRows(TPoolQuery &query)
{
    beginResetModel();
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.fieldName(i);
    indexFields(names);
    m_rows = query.takeRows();
    endResetModel();
}

// Values follow m_names, so the positions in m_fields and m_columnField also hold for the built
// row.
QVariantList TQuoteListModel::rowOfLine(const TModelQuotePrice &line) const
{
    QVariantList row;
    row.reserve(m_names.size());
    for (const QString &n : m_names)
        row << lineValue(line, n.toLower());
    return row;
}

// An existing layout is kept, so a single line uses the same positions as a listing; only before
// any query does kListFields supply one. All earlier rows are dropped.
void TQuoteListModel::setLine(const TModelQuotePrice &line)
{
    beginResetModel();
    if (m_names.isEmpty()) {
        QStringList names;
        for (const char *f : kListFields)
            names << QLatin1String(f);
        indexFields(names);
    }
    m_rows.clear();
    m_rows << rowOfLine(line);
    endResetModel();
}

// A row out of range is ignored. Signalling dataChanged over the whole row, rather than resetting,
// keeps the view's selection and current row.
void TQuoteListModel::updateLine(int row, const TModelQuotePrice &line)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = rowOfLine(line);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Drops the rows but keeps the field map, which later setLine calls reuse.
void TQuoteListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// An unknown field or row gives an invalid variant, as does value(i) on a row shorter than i.
QVariant TQuoteListModel::value(int row, const QString &field) const
{
    const int i = m_fields.value(field.toLower(), -1);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(i);
}

QString TQuoteListModel::text(int row, const QString &field) const
{
    return Store::readText(value(row, field));
}

// Linear scan with a case-insensitive GUID comparison; -1 when the layout has no QuotePriceGUID
// field or no row matches.
int TQuoteListModel::rowOf(const QString &guid) const
{
    const int i = m_fields.value(QStringLiteral("quotepriceguid"), -1);
    if (i < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (Store::readText(m_rows.at(r).value(i)).compare(guid, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// Blank for a column without a field or a null value. UpdateTime is written as yyyy-MM-dd HH:mm:ss
// (blank when it does not read as a date-time), PQuantity goes through OrderNumberText of its
// amount, and everything else is the stored text.
QString TQuoteListModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columnField.size() || row < 0 || row >= m_rows.size())
        return {};
    const int i = m_columnField.at(column);
    if (i < 0)
        return {};
    const QVariant &v = m_rows.at(row).at(i);
    if (v.isNull())
        return {};
    const char *field = Columns().at(column).field;
    if (qstrcmp(field, "UpdateTime") == 0) {
        const QDateTime t = Store::readDateTime(v);
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    if (qstrcmp(field, "PQuantity") == 0)
        return OrderNumberText(Store::readAmount(v));
    return Store::readText(v);
}

// A flat table: anything under a valid parent has no rows or columns.
int TQuoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQuoteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

// Display text comes from cellText, with ExpectPrice passed on through AmountText::shown as a
// price. The background follows the row's Finished text: blank, missing or FinishedText(0) gets
// UnfinishedColor, anything else white; the text is black on either.
QVariant TQuoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (qstrcmp(Columns().at(index.column()).field, "ExpectPrice") == 0)
            return AmountText::shown(TValueKind::Price, cellText(index.row(), index.column()));
        return cellText(index.row(), index.column());
    case Qt::BackgroundRole: {
        const QString f = m_finished >= 0 ? Store::readText(m_rows.at(index.row()).at(m_finished)) : QString();
        return f.isEmpty() || f == BllQuotePrice::FinishedText(0) ? UnfinishedColor() : QColor(Qt::white);
    }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        if (qstrcmp(Columns().at(index.column()).field, "PQuantity") == 0
            || qstrcmp(Columns().at(index.column()).field, "ExpectPrice") == 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Titles are UTF-8 literals; other sections, orientations and roles go to the base class.
QVariant TQuoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns().size())
        return QString::fromUtf8(Columns().at(section).title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Sorts on the field behind a grid column; a column with no field leaves the order alone. The
// comparator gives -1, 0 or 1, nulls coming before any value and pairs QVariant cannot order
// counting as equal. Views hear of the layout change on both sides of the sort.
void TQuoteListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columnField.size() || m_columnField.at(column) < 0)
        return;
    const int i = m_columnField.at(column);
    emit layoutAboutToBeChanged();
    ListSort::sortRows(m_rows, order, [&](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a.at(i);
        const QVariant &y = b.at(i);
        if (x.isNull() || y.isNull())
            return x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        const QPartialOrdering o = QVariant::compare(x, y);
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    });
    emit layoutChanged();
}
