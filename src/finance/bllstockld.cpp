#include "finance/bllstockld.h"

#include "app/store.h"
#include "finance/financesql.h"
#include "stock/bllsimpleic.h"

#include <cmath>

using namespace Store;

namespace {

const QString kTable = QStringLiteral("stockLD");

QString col(const QString &name, const QString &value)
{
    return column(kTable, name, value);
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

} // namespace

bool BllStockLD::AddFlows(TModelStockLDList &rows, const std::function<bool(int)> &fault) const
{
    TBaseDbMrg *p = pool();
    if (!p || rows.isEmpty())
        return false;
    for (const TModelStockLD &r : rows)
        if (!std::isfinite(r.PQuantity) || !std::isfinite(r.Pprice) || text(r.Pmodel).isEmpty())
            return false;
    const BllSimpleIC ic;
    QStringList models;
    for (const TModelStockLD &r : rows)
        models << r.Pmodel;
    return inBatch(p, [&] {
        // Every part of the flow is locked before any stock moves, in the
        // order every other document locks them, whatever the row order.
        if (!ic.LockItems(models))
            return false;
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
            QVariantList params{col(QStringLiteral("Pmodel"), r.Pmodel),
                                col(QStringLiteral("PProductor"), r.PProductor),
                                col(QStringLiteral("PPackage"), r.PPackage),
                                col(QStringLiteral("PProductDate"), r.PProductDate),
                                col(QStringLiteral("PUnit"), r.PUnit),
                                col(QStringLiteral("CompanyCode"), r.CompanyCode),
                                col(QStringLiteral("Packaging"), r.Packaging),
                                col(QStringLiteral("Marking"), r.Marking),
                                r.PQuantity,
                                r.Pprice,
                                r.TotalCount,
                                col(QStringLiteral("StoreLocation"), r.StoreLocation),
                                col(QStringLiteral("TargetLocation"), r.TargetLocation),
                                r.AddUserID,
                                columnMemo(kTable, QStringLiteral("Description"), r.Description),
                                col(QStringLiteral("Username"), r.Username),
                                col(QStringLiteral("Customer"), r.Customer),
                                col(QStringLiteral("Linkman"), r.Linkman),
                                col(QStringLiteral("Tel"), r.Tel),
                                col(QStringLiteral("Fax"), r.Fax),
                                col(QStringLiteral("Address"), r.Address),
                                r.DeliveryDate.isValid() ? QVariant(r.DeliveryDate)
                                                         : QVariant(QMetaType(QMetaType::QDateTime))};
            const QString time = FinanceSql::timeValue(r.CreateTime, p->dialect(), params);
            if (p->ExecAnSql(QStringLiteral("INSERT INTO stockLD (Pmodel, PProductor, PPackage, PProductDate, PUnit, "
                                            "CompanyCode, Packaging, Marking, PQuantity, Pprice, TotalCount, "
                                            "StoreLocation, TargetLocation, AddUserID, Description, Username, "
                                            "Customer, Linkman, Tel, Fax, Address, DeliveryDate, CreateTime) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                            "%1)")
                                 .arg(time),
                             params)
                != 1)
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
