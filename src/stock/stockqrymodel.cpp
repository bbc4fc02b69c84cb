/*
 * Turns the rows of a pooled stock query into a table model and filters and sorts it through a
 * proxy for the stock query grid. setQuery reads each record into a TStockQryRow once, and setRows
 * swaps the whole list in with one model reset, recomputing which columns the current user may
 * see. Every cell access goes through rawValue, which returns nothing for a hidden column, so
 * display, export text, filtering and sorting all respect the same rights. The proxy keeps a
 * single text or number filter and sorts on RawRole, so numbers and dates compare as values rather
 * than as display strings.
 */
#include "stockqrymodel.h"

#include "accounts/blldataprivilege.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "bllsimpleic.h"
#include "app/store.h"
#include "controls/amounttext.h"

#include <QColor>

namespace {
// One grid column: the query field it is read from and the header title shown for it.
struct ColumnInfo {
    const char *field;
    const char *title;
};
// Indexed by column number, so the order of entries must follow the model's column constants;
// fieldName and title read from it.
const ColumnInfo kColumns[TStockQryModel::ColumnCount] = {
    {"PModel", "型号"},         {"PProductor", "品牌"},   {"PPackage", "封装"},     {"PQuantity", "数量"},
    {"PProductDate", "年份"},   {"Packaging", "包装"},    {"PCostPrice", "进价"},   {"PPrice", "定价"},
    {"PUnit", "单位"},          {"StoreLocation", "位置"}, {"Marking", "Mark"},      {"PMemo", "备注"},
    {"Description", "描述"},    {"CompanyCode", "编码"},  {"phone", "联系电话"},    {"WarnQuantity", "预警数量"},
    {"ReplaceModel", "替换型号"}, {"UpdateTime", "更新日期"}, {"UserName", "操作员"},
};

// Quantities and prices go through the shared cell formatting, so cellText and exports give the
// same figures for them.
QString number(double v)
{
    return CellText(QVariant(v));
}
} // namespace

// ------------------------------------------------------------------ TStockQryModel

void TStockQryModel::setQuery(const TPoolQuery &q)
{
    using namespace Store;
    // Rows are collected locally and handed to setRows at the end, so views see one reset instead
    // of a change per record.
    QList<TStockQryRow> rows;
    rows.reserve(q.recordCount());
    auto at = [&](const char *name) { return q.fieldIndex(QLatin1String(name)); };
    // Field positions are looked up once by name before the loop, rather than once per record.
    const int iICID = at("ICID"), iGuid = at("ICGUID"), iModel = at("PModel"), iBrand = at("PProductor"),
              iPackage = at("PPackage"), iDate = at("PProductDate"), iQty = at("PQuantity"),
              iPacking = at("Packaging"), iCost = at("PCostPrice"), iPrice = at("PPrice"),
              iLocation = at("StoreLocation"), iMarking = at("Marking"), iMemo = at("PMemo"),
              iDescription = at("Description"), iCode = at("CompanyCode"), iUnit = at("PUnit"),
              iWarn = at("WarnQuantity"), iAdd = at("AddUserID"), iUpd = at("UpdateUserID"),
              iTime = at("UpdateTime"), iReplace = at("ReplaceModel"), iType = at("StockType"),
              iCompany = at("CompanyID"), iUser = at("Username"), iPhone = at("phone"), iS = at("scount"),
              iQ = at("qcount");
    for (int r = 0; r < q.recordCount(); ++r) {
        TStockQryRow row;
        TModelsimpleIC &ic = row.ic;
        ic.ICID = readInt(q.value(r, iICID));
        ic.ICGUID = readText(q.value(r, iGuid));
        ic.PModel = readText(q.value(r, iModel));
        ic.PProductor = readText(q.value(r, iBrand));
        ic.PPackage = readText(q.value(r, iPackage));
        ic.PProductDate = readText(q.value(r, iDate));
        ic.PQuantity = readAmount(q.value(r, iQty));
        ic.Packaging = readText(q.value(r, iPacking));
        ic.PCostPrice = readAmount(q.value(r, iCost));
        ic.PPrice = readAmount(q.value(r, iPrice));
        ic.StoreLocation = readText(q.value(r, iLocation));
        ic.Marking = readText(q.value(r, iMarking));
        ic.PMemo = readText(q.value(r, iMemo));
        ic.Description = readText(q.value(r, iDescription));
        ic.CompanyCode = readText(q.value(r, iCode));
        ic.Punit = readText(q.value(r, iUnit));
        ic.WarnQuantity = readAmount(q.value(r, iWarn));
        ic.AddUserID = readInt(q.value(r, iAdd));
        ic.UpdateUserID = readInt(q.value(r, iUpd));
        ic.ReplaceModel = readText(q.value(r, iReplace));
        ic.StockType = readInt(q.value(r, iType));
        ic.CompanyID = readInt(q.value(r, iCompany));
        // The update time is kept raw and only converted when updateTime first asks for it.
        row.updateRaw = q.value(r, iTime);
        row.UserName = readText(q.value(r, iUser));
        row.phone = readText(q.value(r, iPhone));
        row.scount = readInt(q.value(r, iS));
        row.qcount = readInt(q.value(r, iQ));
        rows << std::move(row);
    }
    setRows(std::move(rows));
}

// Parses the raw update time lazily and caches it; the row is marked read even when the raw value
// is invalid, so a missing time is not parsed again on every call.
QDateTime TStockQryModel::updateTime(int r) const
{
    const TStockQryRow &row = m_rows.at(r);
    if (!row.updateRead) {
        if (row.updateRaw.isValid())
            const_cast<TStockQryRow &>(row).ic.UpdateTime = Store::readDateTime(row.updateRaw);
        row.updateRead = true;
    }
    return row.ic.UpdateTime;
}

void TStockQryModel::setRows(QList<TStockQryRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Rights are recomputed on each new result, so a change of the user's privileges shows at the
    // next search.
    m_visible = permittedColumns();
    endResetModel();
}

// User type 1 keeps every column; any other user loses each column whose right is missing. For
// example, without SeeSupplierDetails both the phone and the company code columns go.
QSet<int> TStockQryModel::permittedColumns()
{
    QSet<int> s;
    for (int c = 0; c < ColumnCount; ++c)
        s.insert(c);
    if (CurrentUserType == 1)
        return s;
    if (!HasDataPrivilege(DataRight::SeeListPrice))
        s.remove(ColPPrice);
    if (!HasDataPrivilege(DataRight::SeeCostPrice))
        s.remove(ColPCostPrice);
    if (!HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        s.remove(ColPhone);
        s.remove(ColCompanyCode);
    }
    if (!HasDataPrivilege(DataRight::SeeStockDescription))
        s.remove(ColDescription);
    if (!HasDataPrivilege(DataRight::SeeStockReplacement))
        s.remove(ColReplaceModel);
    return s;
}

// Recomputes the visible columns for the rows already loaded, without running a new query.
void TStockQryModel::applyPrivileges()
{
    beginResetModel();
    m_visible = permittedColumns();
    endResetModel();
}

// A column outside the table gives an empty name rather than reading past kColumns.
QString TStockQryModel::fieldName(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].field) : QString();
}

QString TStockQryModel::title(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kColumns[column].title) : QString();
}

QVariant TStockQryModel::rawValue(int r, int column) const
{
    // A hidden column yields an invalid value here, which is how every caller below ends up
    // showing, filtering or sorting it as empty.
    if (r < 0 || r >= m_rows.size() || !m_visible.contains(column))
        return {};
    const TStockQryRow &row = m_rows.at(r);
    const TModelsimpleIC &ic = row.ic;
    switch (column) {
    case ColPModel: return ic.PModel;
    case ColPProductor: return ic.PProductor;
    case ColPPackage: return ic.PPackage;
    case ColPQuantity: return ic.PQuantity;
    case ColPProductDate: return ic.PProductDate;
    case ColPackaging: return ic.Packaging;
    case ColPCostPrice: return ic.PCostPrice;
    case ColPPrice: return ic.PPrice;
    case ColPUnit: return ic.Punit;
    case ColStoreLocation: return ic.StoreLocation;
    case ColMarking: return ic.Marking;
    case ColPMemo: return ic.PMemo;
    case ColDescription: return ic.Description;
    case ColCompanyCode: return ic.CompanyCode;
    // Phone, user name and update time live on the row rather than on the ic record.
    case ColPhone: return row.phone;
    case ColWarnQuantity: return ic.WarnQuantity;
    case ColReplaceModel: return ic.ReplaceModel;
    case ColUpdateTime: return updateTime(r);
    case ColUserName: return row.UserName;
    default: break;
    }
    return {};
}

QString TStockQryModel::cellText(int r, int column) const
{
    const QVariant v = rawValue(r, column);
    // Hidden columns and out-of-range rows give an empty string.
    if (!v.isValid())
        return {};
    switch (column) {
    case ColPQuantity:
    case ColPCostPrice:
    case ColPPrice:
    case ColWarnQuantity: return number(v.toDouble());
    case ColUpdateTime: {
        const QDateTime t = v.toDateTime();
        // Dates are shown as day only, e.g. 2023-05-07, and an unparsed time gives an empty cell.
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    default: break;
    }
    return v.toString();
}

int TStockQryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TStockQryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TStockQryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Prices are shown with their decimals; exports keep cellText's figures.
        if ((c == ColPCostPrice || c == ColPPrice) && rawValue(r, c).isValid())
            return AmountText::price(rawValue(r, c).toDouble());
        return cellText(r, c);
    case RawRole: return rawValue(r, c);
    // A row can be expanded when it has any sales lines or quotations, e.g. 0 sales and 2 quotes
    // makes it expandable.
    case ExpandableRole: return m_rows.at(r).scount + m_rows.at(r).qcount > 0;
    case Qt::BackgroundRole:
        // The whole row is painted red when isWarned reports the part against its warning
        // quantity.
        if (isWarned(m_rows.at(r).ic))
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (c == ColPQuantity || c == ColPCostPrice || c == ColPPrice || c == ColWarnQuantity)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: break;
    }
    return {};
}

QVariant TStockQryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return title(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------------ TStockFilterProxy

TStockFilterProxy::TStockFilterProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting reads the raw values instead of display text; lessThan then compares them by type.
    setSortRole(TStockQryModel::RawRole);
    // With dynamic filtering off, source changes do not re-filter or re-sort by themselves; the
    // setters below call invalidate for that.
    setDynamicSortFilter(false);
}

void TStockFilterProxy::setTextFilter(int column, const QString &text)
{
    // An empty text drops the filter instead of matching every row by an empty prefix.
    if (text.isEmpty()) {
        m_kind = Kind::None;
    } else {
        m_kind = Kind::Text;
        m_column = column;
        m_text = text;
    }
    // One layout change rather than a row removal per gap: a filter that keeps
    // every fifth row would otherwise cost the view a signal per range.
    invalidate();
}

void TStockFilterProxy::setNumberFilter(int column, Compare cmp, double value)
{
    m_kind = Kind::Number;
    m_column = column;
    m_cmp = cmp;
    m_number = value;
    // One layout change rather than a row removal per gap: a filter that keeps
    // every fifth row would otherwise cost the view a signal per range.
    invalidate();
}

void TStockFilterProxy::clearFilter()
{
    m_kind = Kind::None;
    // One layout change rather than a row removal per gap: a filter that keeps
    // every fifth row would otherwise cost the view a signal per range.
    invalidate();
}

// Adds up the quantities of only the rows the proxy currently shows, so the footer total follows
// the filter; without a stock model it is 0.
double TStockFilterProxy::quantitySum() const
{
    auto *m = qobject_cast<TStockQryModel *>(sourceModel());
    if (!m)
        return 0;
    double sum = 0;
    for (int r = 0; r < rowCount(); ++r)
        sum += m->row(sourceRow(r)).ic.PQuantity;
    return Store::amount(sum);
}

QVariant TStockFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers count 1, 2, 3 … in view order, so numbering stays continuous after sorting or
    // filtering instead of showing source positions.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool TStockFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_kind == Kind::None)
        return true;
    auto *m = qobject_cast<TStockQryModel *>(sourceModel());
    // A filter on a column the user may not see keeps every row, so hidden data cannot narrow the
    // result.
    if (!m || !m->isPermitted(m_column))
        return true;
    const QVariant v = m->rawValue(sourceRow, m_column);
    if (m_kind == Kind::Text)
        return v.toString().startsWith(m_text, Qt::CaseInsensitive);
    const double d = v.toDouble();
    // AtLeast keeps values equal to the limit too: with 100, quantities 100 and 250 stay and 99
    // goes.
    return m_cmp == Compare::AtLeast ? d >= m_number : d <= m_number;
}

bool TStockFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(TStockQryModel::RawRole);
    const QVariant b = right.data(TStockQryModel::RawRole);
    switch (left.column()) {
    case TStockQryModel::ColPQuantity:
    case TStockQryModel::ColPCostPrice:
    case TStockQryModel::ColPPrice:
    // Numeric columns compare as numbers, so 9 sorts before 10, which a string comparison would
    // reverse.
    case TStockQryModel::ColWarnQuantity: return a.toDouble() < b.toDouble();
    case TStockQryModel::ColUpdateTime: return a.toDateTime() < b.toDateTime();
    default: break;
    }
    // Other columns compare as case-insensitive text; hidden columns are all empty here and so
    // keep no particular order.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
}
