#include "bllsimpleic.h"

#include "app/record.h"
#include "app/store.h"

#include "app/dialect.h"
#include "app/schemadef.h"
#include "app/utils.h"
#include "blliclack.h"

using namespace Store;

namespace {

// New stock rows and rewrites cut the supplier code shorter than its column.
constexpr int kCode = 30;

const QStringList &searchColumns()
{
    static const QStringList cols{QStringLiteral("PModel"), QStringLiteral("ReplaceModel")};
    return cols;
}

const Record<TModelsimpleIC> &icRecord()
{
    using R = TModelsimpleIC;
    static const Record<R> r(QStringLiteral("ic"), {{"ICID", &R::ICID},
                                                    {"ICGUID", &R::ICGUID},
                                                    {"PModel", &R::PModel},
                                                    {"PProductor", &R::PProductor},
                                                    {"PProductDate", &R::PProductDate},
                                                    {"PPackage", &R::PPackage},
                                                    {"PQuantity", &R::PQuantity},
                                                    {"PCostPrice", &R::PCostPrice},
                                                    {"PPrice", &R::PPrice},
                                                    {"PUnit", &R::Punit},
                                                    {"StoreLocation", &R::StoreLocation},
                                                    {"PMemo", &R::PMemo},
                                                    {"CompanyCode", &R::CompanyCode},
                                                    {"WarnQuantity", &R::WarnQuantity},
                                                    {"AddUserID", &R::AddUserID},
                                                    {"Description", &R::Description},
                                                    {"Packaging", &R::Packaging},
                                                    {"Marking", &R::Marking},
                                                    {"StockType", &R::StockType, Use::ReadOnly},
                                                    {"CompanyID", &R::CompanyID, Use::ReadOnly},
                                                    {"UpdateTime", &R::UpdateTime},
                                                    {"UpdateUserID", &R::UpdateUserID},
                                                    {"ReplaceModel", &R::ReplaceModel}});
    return r;
}

// The record as it is written: texts trimmed and cut, numbers to four decimals.
TModelsimpleIC normalised(const TModelsimpleIC &v)
{
    TModelsimpleIC r = icRecord().cleaned(v);
    r.CompanyCode = text(r.CompanyCode, kCode);
    return r;
}

using Store::inBatch;

QString inList(const QString &column, int n)
{
    return column + QStringLiteral(" IN (") + placeholders(n) + QLatin1Char(')');
}

// The WHERE conditions (without "WHERE") of a criteria object; empty for none.
SqlCond whereOf(const SqlDialect &d, const TStockCriteria &c)
{
    QStringList parts;
    QVariantList params;
    auto add = [&](const QString &sql, const QVariantList &values) {
        parts << sql;
        params << values;
    };

    QStringList alternatives;
    QVariantList altParams;
    for (const QString &line : c.models) {
        // The key as it would be stored: the same sanitiser and column cut.
        const QString m = Store::column(QStringLiteral("ic"), QStringLiteral("PModel"), line);
        if (m.isEmpty())
            continue;
        SqlCond one;
        switch (c.match) {
        case TStockCriteria::Match::Exact:
            one = {QStringLiteral("(ic.PModel = ? OR ic.ReplaceModel = ?)"), {m, m}};
            break;
        case TStockCriteria::Match::Prefix:
            one = d.prefixMatch(QStringLiteral("ic"), searchColumns(), m);
            break;
        case TStockCriteria::Match::Contains:
            one = d.containsMatch(QStringLiteral("ic"), QStringLiteral("ICID"), searchColumns(), m);
            break;
        }
        alternatives << one.sql;
        altParams << one.params;
    }
    if (!alternatives.isEmpty())
        add(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'), altParams);

    const std::pair<const char *, const QString *> exact[] = {{"ic.PProductor", &c.productor},
                                                              {"ic.PPackage", &c.package},
                                                              {"ic.PProductDate", &c.productDate},
                                                              {"ic.StoreLocation", &c.location}};
    for (const auto &[column, value] : exact)
        if (!value->trimmed().isEmpty())
            add(QLatin1String(column) + QStringLiteral(" = ?"), {value->trimmed()});

    if (!c.companyCodes.isEmpty()) {
        QVariantList codes;
        for (const QString &code : c.companyCodes)
            codes << text(code, 0);
        add(inList(QStringLiteral("ic.CompanyCode"), int(codes.size())), codes);
    }
    if (c.updatedFrom.isValid())
        add(QStringLiteral("ic.UpdateTime >= ?"), {c.updatedFrom});
    if (c.updatedTo.isValid())
        add(QStringLiteral("ic.UpdateTime <= ?"), {c.updatedTo});
    if (c.positiveOnly)
        add(QStringLiteral("ic.PQuantity > 0"), {});
    if (!c.guids.isEmpty()) {
        QVariantList guids;
        for (const QString &g : c.guids)
            guids << g.trimmed();
        add(inList(QStringLiteral("ic.ICGUID"), int(guids.size())), guids);
    }
    if (!c.ids.isEmpty()) {
        QVariantList ids;
        for (int id : c.ids)
            ids << id;
        add(inList(QStringLiteral("ic.ICID"), int(ids.size())), ids);
    }
    return {parts.join(QStringLiteral(" AND ")), params};
}

QString whereClause(const SqlCond &w)
{
    return w.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.sql;
}

} // namespace

// ------------------------------------------------------------------ criteria

bool TStockCriteria::isEmpty() const
{
    for (const QString &m : models)
        if (!m.trimmed().isEmpty())
            return false;
    return productor.trimmed().isEmpty() && package.trimmed().isEmpty() && productDate.trimmed().isEmpty()
           && location.trimmed().isEmpty() && companyCodes.isEmpty() && !updatedFrom.isValid()
           && !updatedTo.isValid() && !positiveOnly && guids.isEmpty() && ids.isEmpty();
}

void TStockCriteria::setUpdateDays(const QDate &from, const QDate &to)
{
    updatedFrom = from.isValid() ? from.startOfDay() : QDateTime();
    updatedTo = to.isValid() ? to.endOfDay() : QDateTime();
}

// ------------------------------------------------------------------ reading

TModelsimpleIC BllSimpleIC::FromRow(const TPoolQuery &q, int row)
{
    return icRecord().read(q, row);
}

namespace {

// The statements of a stock movement run on named pooled queries, each of
// which keeps its prepared statement from one movement to the next.

// Looks an item up by identity. False when the query failed.
bool findIdentity(TBaseDbMrg *p, const QStringList &keys, std::optional<TModelsimpleIC> *out)
{
    static const char *const columns[] = {"PModel", "PProductor", "PPackage", "PProductDate", "StoreLocation",
                                          "CompanyCode"};
    QString sql = QStringLiteral("SELECT %1 FROM ic WHERE 1 = 1").arg(icRecord().selectList());
    QVariantList params;
    for (int i = 0; i < 6; ++i) {
        const QString k = keys.value(i).trimmed();
        if (k.isEmpty())
            continue;
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(columns[i]));
        params << k;
    }
    sql = p->dialect().limited(sql + QStringLiteral(" ORDER BY ICID"), 1);
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("StockFind"), sql, params);
    const bool ok = q->isOpen();
    out->reset();
    if (ok && q->recordCount() > 0)
        *out = BllSimpleIC::FromRow(*q, 0);
    q->close();
    return ok;
}

// The row of the key, read inside the running transaction.
bool readRow(TBaseDbMrg *p, const QString &icguid, int icid, TModelsimpleIC *row)
{
    const bool byGuid = !icguid.isEmpty();
    TPoolQuery *q = p->OpenNamedDataset(
        byGuid ? QStringLiteral("StockRowByGuid") : QStringLiteral("StockRowById"),
        QStringLiteral("SELECT %1 FROM ic WHERE %2 = ?")
            .arg(icRecord().selectList(), byGuid ? QStringLiteral("ICGUID") : QStringLiteral("ICID")),
        {byGuid ? QVariant(icguid) : QVariant(icid)});
    const bool found = q->isOpen() && q->recordCount() == 1;
    if (found)
        *row = BllSimpleIC::FromRow(*q, 0);
    q->close();
    return found;
}

} // namespace

std::optional<TModelsimpleIC> BllSimpleIC::IcExist(const QString &model, const QString &productor,
                                                   const QString &package, const QString &year,
                                                   const QString &location, const QString &CompanyCode) const
{
    std::optional<TModelsimpleIC> r;
    if (TBaseDbMrg *p = pool())
        findIdentity(p, {model, productor, package, year, location, CompanyCode}, &r);
    return r;
}

// ------------------------------------------------------------------ movements

namespace {

// The key under which the items of a part number are locked.
QString lockKey(const QString &model)
{
    return QStringLiteral("ic:") + Store::column(QStringLiteral("ic"), QStringLiteral("PModel"), model).toLower();
}

bool lockKeys(TBaseDbMrg *p, const QStringList &keys)
{
    const QString sql = p->dialect().keyLockSql();
    if (sql.isEmpty())
        return true;
    for (const QString &key : keys) {
        TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("StockLock"), sql, {key});
        const bool ok = q->isOpen();
        q->close();
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool BllSimpleIC::lockIdentity(const QString &model) const
{
    return lockKeys(pool(), {lockKey(model)});
}

bool BllSimpleIC::LockItems(const QStringList &models) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    QStringList keys;
    for (const QString &m : models)
        keys << lockKey(m);
    keys.sort();
    keys.removeDuplicates();
    return lockKeys(p, keys);
}

bool BllSimpleIC::openShortage(const TModelsimpleIC &item, double missing) const
{
    TModelICLack rec;
    rec.PModel = item.PModel;
    rec.PProductor = item.PProductor;
    rec.PProductDate = item.PProductDate;
    rec.PPackage = item.PPackage;
    rec.PQuantity = amount(missing);
    rec.PCostPrice = item.PCostPrice;
    rec.Pprice = item.PPrice;
    rec.Packaging = item.Packaging;
    rec.Remark = item.PMemo;
    rec.CompanyCode = item.CompanyCode;
    rec.AddUserid = CurrentUserID;
    rec.AddUsername = CurrentUserName;
    rec.LackType = 1;
    rec.ICGUID = item.ICGUID;
    return BllICLack().Add(rec);
}

bool BllSimpleIC::settle(const QString &icguid, double quantity) const
{
    double q = amount(quantity);
    if (q <= 0 || icguid.isEmpty())
        return true;
    const BllICLack lack;
    // One pass over the open records, oldest first: each is either used up
    // (deleted) or lowered, so the loop ends whatever the statements do.
    const TModelICLackList open = lack.GetOpenByICGUID(icguid);
    for (const TModelICLack &rec : open) {
        if (q <= 0)
            break;
        if (rec.PQuantity > q) {
            if (!lack.ReduceQuantity(rec.LackGuid, q))
                return false;
            q = 0;
        } else {
            if (!lack.Del(rec.LackGuid))
                return false;
            q = amount(q - rec.PQuantity);
        }
    }
    return true;
}

bool BllSimpleIC::move(const QString &icguid, int icid, double addcount, TModelsimpleIC *row) const
{
    TBaseDbMrg *p = pool();
    const bool byGuid = !icguid.isEmpty();
    if (!byGuid && icid <= 0)
        return false;
    const double change = amount(addcount);
    const int n = p->ExecAnSql(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity + ?, 4) WHERE %1 = ?")
                                   .arg(byGuid ? QStringLiteral("ICGUID") : QStringLiteral("ICID")),
                               {change, byGuid ? QVariant(icguid) : QVariant(icid)});
    if (n != 1)
        return false;
    // The row is now locked by this transaction: what it reads is the
    // quantity after this change and nobody else's change in between.
    TModelsimpleIC after;
    if (!readRow(p, icguid, icid, &after))
        return false;
    if (row)
        *row = after;
    if (change > 0)
        return settle(after.ICGUID, change);
    if (change < 0 && after.PQuantity < 0)
        return openShortage(after, qMin(-change, -after.PQuantity));
    return true;
}

bool BllSimpleIC::insert(TModelsimpleIC &v) const
{
    TBaseDbMrg *p = pool();
    const Statement s = icRecord().insert(v, {}, {{QStringLiteral("UpdateTime"), p->dialect().now()}});
    if (p->ExecAnSql(s.sql, s.params) != 1)
        return false;
    v.ICID = int(p->LastInsertId(QStringLiteral("ic"), QStringLiteral("ICID")));
    v.UpdateTime = QDateTime::currentDateTime();
    return true;
}

bool BllSimpleIC::addSimple(bool needchk, TModelsimpleIC &value) const
{
    TModelsimpleIC v = normalised(value);
    // A GUID made here belongs to no shortage record yet.
    const bool fresh = v.ICGUID.isEmpty();
    if (fresh)
        v.ICGUID = NewGuid();
    if (needchk) {
        // Nobody else may insert this part number between the look-up and
        // the insert below.
        if (!lockIdentity(v.PModel))
            return false;
        std::optional<TModelsimpleIC> existing;
        if (!findIdentity(pool(), {v.PModel, v.PProductor, v.PPackage, v.PProductDate, v.StoreLocation, v.CompanyCode},
                          &existing))
            return false;
        if (existing) {
            TModelsimpleIC row;
            if (!move(existing->ICGUID, existing->ICID, v.PQuantity, &row))
                return false;
            value.ICGUID = row.ICGUID;
            value.ICID = row.ICID;
            return true;
        }
        if (v.PQuantity > 0 && !fresh && !settle(v.ICGUID, v.PQuantity))
            return false;
        // A part sold that is not in stock: the whole quantity is missing.
        if (v.PQuantity < 0 && !openShortage(v, -v.PQuantity))
            return false;
    }
    if (!insert(v))
        return false;
    value.ICGUID = v.ICGUID;
    value.ICID = v.ICID;
    value.UpdateTime = v.UpdateTime;
    return true;
}

bool BllSimpleIC::AddSimple(bool needchk, TModelsimpleIC &value) const
{
    return inBatch(pool(), [&] { return addSimple(needchk, value); });
}

bool BllSimpleIC::Add(TModelsimpleICList &value) const
{
    bool all = true;
    for (TModelsimpleIC &item : value)
        if (!AddSimple(true, item))
            all = false;
    return all;
}

bool BllSimpleIC::UpdateCount(const TModelsimpleIC &tmpmodel, double addcount) const
{
    return inBatch(pool(), [&] { return move(tmpmodel.ICGUID.trimmed(), tmpmodel.ICID, addcount, nullptr); });
}

bool BllSimpleIC::UpdateCount(const QString &model, const QString &productor, const QString &package,
                              const QString &year, const QString &location, const QString &CompanyCode,
                              double Addcount) const
{
    TModelsimpleIC item;
    item.PModel = model;
    item.PProductor = productor;
    item.PPackage = package;
    item.PProductDate = year;
    item.StoreLocation = location;
    item.CompanyCode = CompanyCode;
    item.PQuantity = Addcount;
    item.AddUserID = CurrentUserID;
    item.UpdateUserID = CurrentUserID;
    return AddSimple(true, item);
}

// ------------------------------------------------------------------ rewrites

bool BllSimpleIC::rewrite(const QString &keyColumn, const QVariant &key, const TModelsimpleIC &newstock,
                          double loadedQuantity, bool keepCost, bool keepPrice) const
{
    TBaseDbMrg *p = pool();
    const TModelsimpleIC v = normalised(newstock);
    return inBatch(p, [&] {
        if (!lockIdentity(v.PModel))
            return false;
        QStringList columns{QStringLiteral("PModel"),       QStringLiteral("PProductor"),
                            QStringLiteral("PProductDate"), QStringLiteral("PPackage"),
                            QStringLiteral("StoreLocation"), QStringLiteral("Marking"),
                            QStringLiteral("PMemo"),        QStringLiteral("Description"),
                            QStringLiteral("Packaging"),    QStringLiteral("CompanyCode"),
                            QStringLiteral("UpdateUserID"), QStringLiteral("PUnit"),
                            QStringLiteral("WarnQuantity"), QStringLiteral("ReplaceModel")};
        // A price the user may not change is left as it is stored.
        if (!keepCost && HasDataPrivilege(QStringLiteral("1003")))
            columns << QStringLiteral("PCostPrice");
        if (!keepPrice && HasDataPrivilege(QStringLiteral("1004")))
            columns << QStringLiteral("PPrice");
        TModelsimpleIC row = v;
        row.UpdateUserID = CurrentUserID;
        const Statement s = icRecord().update(row, columns, keyColumn + QStringLiteral(" = ?"), {key},
                                              {{QStringLiteral("UpdateTime"), p->dialect().now()}});
        if (p->ExecAnSql(s.sql, s.params) != 1)
            return false;
        const double change = amount(v.PQuantity - amount(loadedQuantity));
        if (change == 0)
            return true;
        return keyColumn == QLatin1String("ICID") ? move(QString(), key.toInt(), change, nullptr)
                                                  : move(key.toString(), 0, change, nullptr);
    });
}

bool BllSimpleIC::UpdateStock(const QString &icguid, const TModelsimpleIC &newstock, double loadedQuantity) const
{
    if (!pool() || icguid.trimmed().isEmpty())
        return false;
    return rewrite(QStringLiteral("ICGUID"), icguid.trimmed(), newstock, loadedQuantity);
}

bool BllSimpleIC::Updatestock(int icid, const TModelsimpleIC &newstock, double loadedQuantity) const
{
    if (!pool() || icid <= 0)
        return false;
    return rewrite(QStringLiteral("ICID"), icid, newstock, loadedQuantity);
}

bool BllSimpleIC::Updatestock(const TModelsimpleIC &newstock, double loadedQuantity) const
{
    if (newstock.ICID > 0)
        return Updatestock(newstock.ICID, newstock, loadedQuantity);
    return UpdateStock(newstock.ICGUID, newstock, loadedQuantity);
}

bool BllSimpleIC::Updatestocks(const TModelsimpleICList &oldstocks, const TModelsimpleICList &newstocks) const
{
    return Updatestocks(oldstocks, newstocks, false, false);
}

bool BllSimpleIC::Updatestocks(const TModelsimpleICList &oldstocks, const TModelsimpleICList &newstocks,
                               bool keepCost, bool keepPrice) const
{
    if (!pool() || oldstocks.isEmpty() || oldstocks.size() != newstocks.size())
        return false;
    return inBatch(pool(), [&] {
        for (qsizetype i = 0; i < oldstocks.size(); ++i) {
            const TModelsimpleIC &old = oldstocks.at(i);
            const TModelsimpleIC &now = newstocks.at(i);
            bool ok;
            if (old.ICID > 0)
                ok = rewrite(QStringLiteral("ICID"), old.ICID, now, old.PQuantity, keepCost, keepPrice);
            else if (!old.ICGUID.trimmed().isEmpty())
                ok = rewrite(QStringLiteral("ICGUID"), old.ICGUID.trimmed(), now, old.PQuantity, keepCost, keepPrice);
            else if (now.ICID > 0)
                ok = rewrite(QStringLiteral("ICID"), now.ICID, now, old.PQuantity, keepCost, keepPrice);
            else
                ok = !now.ICGUID.trimmed().isEmpty()
                     && rewrite(QStringLiteral("ICGUID"), now.ICGUID.trimmed(), now, old.PQuantity, keepCost, keepPrice);
            if (!ok)
                return false;
        }
        return true;
    });
}

// ------------------------------------------------------------------ other changes

bool BllSimpleIC::SetWarnCount(const QString &gid, double warncount) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return p->ExecAnSql(QStringLiteral("UPDATE ic SET WarnQuantity = ? WHERE ICGUID = ?"),
                        {amount(warncount), gid.trimmed()})
           > 0;
}

bool BllSimpleIC::DelByGid(const QString &gid) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return p->ExecAnSql(QStringLiteral("DELETE FROM ic WHERE ICGUID = ?"), {gid.trimmed()}) >= 0;
}

bool BllSimpleIC::CleanStock(const TStockCriteria &criteria) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    const SqlCond w = whereOf(p->dialect(), criteria);
    return p->ExecAnSql(QStringLiteral("DELETE FROM ic") + whereClause(w), w.params) >= 0;
}

QStringList BllSimpleIC::GetAllCompanyCode() const
{
    QStringList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT DISTINCT CompanyCode FROM ic WHERE CompanyCode IS NOT NULL ORDER BY CompanyCode"),
        QVariantList());
    for (int i = 0; i < q->recordCount(); ++i) {
        const QString code = readText(q->value(i, 0)).trimmed();
        if (!code.isEmpty() && !out.contains(code, Qt::CaseInsensitive))
            out << code;
    }
    q->close();
    return out;
}

// ------------------------------------------------------------------ queries

TPoolQuery *BllSimpleIC::Qrystock(int top, const QStringList &fields, const TStockCriteria &criteria) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return nullptr;
    const TableDef *ic = Schema::table(QStringLiteral("ic"));
    QStringList cols;
    for (const QString &f : fields) {
        const ColumnDef *c = ic ? ic->column(f.trimmed()) : nullptr;
        if (!c) {
            TBaseDbMrg::ReportError(QStringLiteral("EInvalidName"), QStringLiteral("未知的表或字段: ic.") + f);
            return p->GetAnQuery();
        }
        cols << QStringLiteral("ic.") + c->name;
    }
    const SqlCond w = whereOf(p->dialect(), criteria);
    QString sql = QStringLiteral("SELECT %1 FROM ic%2 ORDER BY ic.ICID")
                      .arg(cols.isEmpty() ? QStringLiteral("ic.*") : cols.join(QStringLiteral(", ")), whereClause(w));
    const int n = top > 0 ? top : criteria.limit;
    if (n > 0)
        sql = p->dialect().limited(sql, n);
    return p->OpenDataset(sql, w.params);
}

bool BllSimpleIC::QryStock(int top, const TStockCriteria &criteria, TPoolQuery *ado) const
{
    TBaseDbMrg *p = pool();
    if (!p || !ado)
        return false;
    const SqlDialect &d = p->dialect();
    // Counts of everybody's records for user types above 0, else of the user's own.
    const bool all = CurrentUserType > 0;
    QVariantList params;
    // One phone per row even when a supplier code was entered twice.
    const QString phone = QStringLiteral("SELECT MIN(c.Phone) FROM Customer c WHERE c.CompanyCode = ic.CompanyCode "
                                         "AND c.CustomerType IN (2, 3)");
    QString sales = QStringLiteral(
        "SELECT COUNT(*) FROM SalesOrderDetail sd JOIN SalesOrder so ON so.SalesOrderGUID = sd.SalesOrderGUID "
        "WHERE sd.PModel = ic.PModel AND COALESCE(sd.PProductor, '') = COALESCE(ic.PProductor, '') "
        "AND COALESCE(sd.PPackage, '') = COALESCE(ic.PPackage, '') "
        "AND COALESCE(sd.PProductDate, '') = COALESCE(ic.PProductDate, '')");
    QString quotes = QStringLiteral(
        "SELECT COUNT(*) FROM QuotePrice qp WHERE qp.PModel = ic.PModel "
        "AND COALESCE(qp.PProductor, '') = COALESCE(ic.PProductor, '') "
        "AND COALESCE(qp.PPackage, '') = COALESCE(ic.PPackage, '') "
        "AND COALESCE(qp.PProductDate, '') = COALESCE(ic.PProductDate, '')");
    if (!all) {
        sales += QStringLiteral(" AND so.AddUserID = ?");
        quotes += QStringLiteral(" AND qp.AddUserID = ?");
        params << CurrentUserID << CurrentUserID;
    }
    const SqlCond w = whereOf(d, criteria);
    params << w.params;
    QString sql = QStringLiteral("SELECT ic.*, UserAccount.UserName AS Username, (%1) AS phone, (%2) AS scount, "
                                 "(%3) AS qcount FROM ic LEFT JOIN UserAccount ON UserAccount.UserID = ic.UpdateUserID"
                                 "%4 ORDER BY ic.ICID")
                      .arg(phone, sales, quotes, whereClause(w));
    const int n = top > 0 ? top : criteria.limit;
    if (n > 0)
        sql = d.limited(sql, n);
    return p->Opendataset(sql, ado, params);
}

TModelsimpleICList BllSimpleIC::GetList(const TStockCriteria &criteria) const
{
    TModelsimpleICList out;
    TPoolQuery *q = Qrystock(0, {}, criteria);
    if (!q)
        return out;
    out = icRecord().readAll(*q);
    q->close();
    return out;
}

// ------------------------------------------------------------------ batches

bool BllSimpleIC::StartBatch() const
{
    TBaseDbMrg *p = pool();
    return p && p->StartBatch();
}

bool BllSimpleIC::CommitBatch() const
{
    TBaseDbMrg *p = pool();
    return p && p->CommitBatch();
}

void BllSimpleIC::CancelBatch() const
{
    if (TBaseDbMrg *p = pool())
        p->CancelBatch();
}

// ------------------------------------------------------------------ search history

bool BllSimpleIC::AddQryhistory(const QString &keyword) const
{
    TBaseDbMrg *p = pool();
    const QString k = text(keyword, columnLength(QStringLiteral("ICHistory"), QStringLiteral("QryKeyWord")));
    if (!p || k.isEmpty())
        return false;
    return p->ExecAnSql(QStringLiteral("INSERT INTO ICHistory (ICQryHistoryGUID, QryKeyWord, Createtime, AddUserID, "
                                       "AddUserName) VALUES (?, ?, ?, ?, ?)"),
                        {NewGuid(), k, QDateTime::currentDateTime(), CurrentUserID,
                         text(CurrentUserName, columnLength(QStringLiteral("ICHistory"), QStringLiteral("AddUserName")))})
           == 1;
}

QStringList BllSimpleIC::GetQryhistory() const
{
    QStringList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    const QString sql = p->dialect().limited(
        QStringLiteral("SELECT QryKeyWord, MAX(Createtime) AS LastTime FROM ICHistory WHERE AddUserID = ? "
                       "AND QryKeyWord <> '' GROUP BY QryKeyWord ORDER BY LastTime DESC"),
        20);
    TPoolQuery *q = p->OpenDataset(sql, {CurrentUserID});
    for (int i = 0; i < q->recordCount(); ++i) {
        const QString k = readText(q->value(i, 0)).trimmed();
        if (!k.isEmpty() && !out.contains(k, Qt::CaseInsensitive))
            out << k;
    }
    q->close();
    return out;
}
