#include "finance/bllstockld.h"

#include "app/dialect.h"
#include "app/record.h"
#include "app/store.h"
#include "app/storerules.h"
#include "finance/financesql.h"
#include "stock/bllsimpleic.h"

#include <algorithm>
#include <cmath>

using namespace Store;

namespace {

const QString kTable = QStringLiteral("stockLD");

const Record<TModelStockLD> &flowRecord()
{
    using R = TModelStockLD;
    static const Record<R> r(kTable, {{"ID", &R::ID},
                                      {"Pmodel", &R::Pmodel},
                                      {"PProductor", &R::PProductor},
                                      {"PPackage", &R::PPackage},
                                      {"PProductDate", &R::PProductDate},
                                      {"PUnit", &R::PUnit},
                                      {"CompanyCode", &R::CompanyCode},
                                      {"Packaging", &R::Packaging},
                                      {"Marking", &R::Marking},
                                      {"PQuantity", &R::PQuantity},
                                      {"Pprice", &R::Pprice},
                                      {"TotalCount", &R::TotalCount},
                                      {"StoreLocation", &R::StoreLocation},
                                      {"TargetLocation", &R::TargetLocation},
                                      {"AddUserID", &R::AddUserID},
                                      {"Description", &R::Description, Form::Memo},
                                      {"Username", &R::Username},
                                      {"Customer", &R::Customer},
                                      {"Linkman", &R::Linkman},
                                      {"Tel", &R::Tel},
                                      {"Fax", &R::Fax},
                                      {"Address", &R::Address},
                                      {"DeliveryDate", &R::DeliveryDate},
                                      {"CreateTime", &R::CreateTime}});
    return r;
}

// The stock item a row moves: its identity at the location, quantity signed.
TModelsimpleIC stockItem(const TModelStockLD &r, const QString &location, double quantity)
{
    TModelsimpleIC v;
    v.PModel = r.Pmodel;
    v.PProductor = r.PProductor;
    v.PPackage = r.PPackage;
    v.PProductDate = r.PProductDate;
    v.CompanyCode = r.CompanyCode;
    v.Punit = r.PUnit;
    v.Packaging = r.Packaging;
    v.Marking = r.Marking;
    v.PQuantity = quantity;
    v.PCostPrice = r.Pprice;
    v.StoreLocation = location;
    v.Description = r.Description;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

// Whether the stock item is still as the window loaded it: 1 yes, 0 no
// (changed or gone), -1 failed. Its row stays locked to the end of the
// transaction.
int itemAsLoaded(TBaseDbMrg *p, const TFlowSource &source)
{
    const int locked = p->ExecAnSql(QStringLiteral("UPDATE ic SET PQuantity = PQuantity WHERE ICGUID = ?"),
                                    {source.icGuid});
    if (locked <= 0)
        return locked;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("FlowSourceItem"),
                                        QStringLiteral("SELECT PModel, PProductor, PPackage, PProductDate, "
                                                       "StoreLocation, CompanyCode, PQuantity FROM ic WHERE ICGUID = ?"),
                                        {source.icGuid});
    int same = q->isOpen() ? 0 : -1;
    if (q->isOpen() && q->recordCount() > 0)
        same = BllStockLD::ItemFingerprint(BllSimpleIC::FromRow(*q, 0)) == source.fingerprint ? 1 : 0;
    q->close();
    return same;
}

} // namespace

QString BllStockLD::ItemFingerprint(const TModelsimpleIC &item)
{
    return fingerprint({text(item.PModel), text(item.PProductor), text(item.PPackage), text(item.PProductDate),
                        text(item.StoreLocation), text(item.CompanyCode), amount(item.PQuantity)});
}

bool BllStockLD::AddFlows(TModelStockLDList &rows, const std::function<bool(int)> &fault,
                          const QList<TFlowSource> &sources, bool *changed) const
{
    TBaseDbMrg *p = pool();
    if (changed)
        *changed = false;
    if (!p || rows.isEmpty())
        return false;
    for (const TModelStockLD &r : rows)
        if (!std::isfinite(r.PQuantity) || !std::isfinite(r.Pprice) || text(r.Pmodel).isEmpty())
            return false;
    const BllSimpleIC ic;
    QStringList models;
    for (const TModelStockLD &r : rows)
        models << r.Pmodel;
    // The items the flow was filled from, in one fixed order.
    QList<TFlowSource> ordered = sources;
    std::sort(ordered.begin(), ordered.end(),
              [](const TFlowSource &a, const TFlowSource &b) { return a.icGuid < b.icGuid; });
    return inBatch(p, [&] {
        // Every part of the flow is locked before any stock moves, in the
        // order every other document locks them, whatever the row order;
        // then the items are compared with what the window loaded.
        if (!ic.LockItems(models))
            return false;
        for (const TFlowSource &source : ordered) {
            if (source.icGuid.trimmed().isEmpty())
                continue;
            const int same = itemAsLoaded(p, source);
            if (same == 0 && changed)
                *changed = true;
            if (same != 1)
                return false;
        }
        for (int i = 0; i < rows.size(); ++i) {
            TModelStockLD &r = rows[i];
            const double quantity = amount(r.PQuantity);
            TModelsimpleIC out = stockItem(r, r.StoreLocation, -quantity);
            if (!ic.AddSimple(true, out))
                return false;
            const QString target = text(r.TargetLocation);
            if (!target.isEmpty()) {
                TModelsimpleIC in = stockItem(r, target, quantity);
                if (!ic.AddSimple(true, in))
                    return false;
            }
            if (fault && fault(i))
                return false;
            r.AddUserID = CurrentUserID;
            r.Username = CurrentUserName;
            r.PQuantity = quantity;
            r.Pprice = amount(r.Pprice);
            r.TotalCount = amount(quantity * r.Pprice);
            // Without a time of its own the row gets the database's current time.
            const Statement s =
                flowRecord().insert(r, {}, nowIfInvalid(QStringLiteral("CreateTime"), r.CreateTime, p->dialect()));
            if (p->ExecAnSql(s.sql, s.params) != 1)
                return false;
            r.ID = int(p->LastInsertId(kTable, QStringLiteral("ID")));
            if (r.ID <= 0)
                return false;
        }
        return true;
    });
}

bool BllStockLD::DelFlow(int id) const
{
    TBaseDbMrg *p = pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM stockLD WHERE ID = ?"), {id}) == 1;
}

bool BllStockLD::QryFlow(const TFlowCriteria &c, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    static const QString fields[] = {QStringLiteral("Pmodel"), QStringLiteral("PProductor"),
                                     QStringLiteral("PPackage"), QStringLiteral("PProductDate")};
    Where w;
    w.add(QStringLiteral("ID > 0"));
    FinanceSql::addPrefix(w, p->dialect(), fields[qBound(0, int(c.field), 3)], c.keyword);
    FinanceSql::addEquals(w, QStringLiteral("StoreLocation"), c.storeLocation);
    FinanceSql::addEquals(w, QStringLiteral("TargetLocation"), c.targetLocation);
    FinanceSql::addDays(w, QStringLiteral("CreateTime"), c.fromDay, c.toDay);
    return p->Opendataset(QStringLiteral("SELECT ID, Pmodel, PProductor, PProductDate, PPackage, PUnit, StoreLocation, "
                                         "CompanyCode, Packaging, Marking, TargetLocation, AddUserID, Username, "
                                         "PQuantity, CreateTime, Description, Pprice, TotalCount, Customer, Linkman, "
                                         "Tel, Fax, Address, DeliveryDate FROM stockLD")
                              + w.clause() + QStringLiteral(" ORDER BY CreateTime DESC, ID DESC"),
                          q, w.params);
}
