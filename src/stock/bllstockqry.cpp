#include "bllstockqry.h"

#include "accounts/blldataprivilege.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"

#include <algorithm>

using namespace Store;

QString TStockTidyOptions::describe() const
{
    QString s = QStringLiteral("整理条件：型号，");
    if (productor)
        s += QStringLiteral("品牌，");
    if (package)
        s += QStringLiteral("封装，");
    if (productDate)
        s += QStringLiteral("年份，");
    if (companyCode)
        s += QStringLiteral("编码，");
    if (location)
        s += QStringLiteral("仓库位置，");
    return s;
}

QList<TStockSaleLine> BllStockQry::GetSaleLines(const QString &model, const QString &productor,
                                                const QString &package) const
{
    QList<TStockSaleLine> out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    QString sql = QStringLiteral(
        "SELECT so.OrderCode, sd.PModel, sd.PProductor, sd.PPackage, sd.PProductDate, sd.PQuantity, sd.PPrice, "
        "sd.PModelReplace, so.CompanyCode, so.CompanyName, so.SalesUserName, so.CreateTime, so.AddUserName "
        "FROM SalesOrder so JOIN SalesOrderDetail sd ON sd.SalesOrderGUID = so.SalesOrderGUID "
        "WHERE sd.PModel = ? AND COALESCE(sd.PProductor, '') = ? AND COALESCE(sd.PPackage, '') = ?");
    QVariantList params{model.trimmed(), productor.trimmed(), package.trimmed()};
    if (CurrentUserType <= 0) {
        sql += QStringLiteral(" AND so.AddUserID = ?");
        params << CurrentUserID;
    }
    sql += QStringLiteral(" ORDER BY so.CreateTime DESC, sd.SalesOrderDetailID");
    const bool price = HasDataPrivilege(DataRight::SeeSalePrice);
    TPoolQuery *q = p->OpenDataset(sql, params);
    for (int r = 0; r < q->recordCount(); ++r) {
        TStockSaleLine l;
        l.OrderCode = readText(q->value(r, 0));
        l.PModel = readText(q->value(r, 1));
        l.PProductor = readText(q->value(r, 2));
        l.PPackage = readText(q->value(r, 3));
        l.PProductDate = readText(q->value(r, 4));
        l.PQuantity = readAmount(q->value(r, 5));
        l.PriceVisible = price;
        l.PPrice = price ? readAmount(q->value(r, 6)) : 0;
        l.PModelReplace = readText(q->value(r, 7));
        l.CompanyCode = readText(q->value(r, 8));
        l.CompanyName = readText(q->value(r, 9));
        l.SalesUserName = readText(q->value(r, 10));
        l.CreateTime = readDateTime(q->value(r, 11));
        l.AddUserName = readText(q->value(r, 12));
        out << l;
    }
    q->close();
    return out;
}

QList<TStockQuoteLine> BllStockQry::GetQuoteLines(const QString &model, const QString &productor,
                                                  const QString &package) const
{
    QList<TStockQuoteLine> out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    QString sql = QStringLiteral(
        "SELECT qp.QuotePriceID, qp.PModel, qp.PQuantity, qp.PProductor, qp.PProductDate, qp.PPackage, "
        "qp.ExpectPrice, qb.QuotePrice, qp.CompanyCode, qp.Linkman, qp.Phone, qb.Remark, qb.AddTime, "
        "qb.BaoCmpCode, qb.BaoLinkMan, COALESCE(qb.AddUserName, qp.AddUserName) "
        "FROM QuotePrice qp LEFT JOIN QuoteBao qb ON qb.QuotePriceGUID = qp.QuotePriceGUID "
        "WHERE qp.PModel = ? AND COALESCE(qp.PProductor, '') = ? AND COALESCE(qp.PPackage, '') = ?");
    QVariantList params{model.trimmed(), productor.trimmed(), package.trimmed()};
    if (CurrentUserType <= 0) {
        sql += QStringLiteral(" AND qp.AddUserID = ?");
        params << CurrentUserID;
    }
    sql += QStringLiteral(" ORDER BY qp.CreateTime DESC, qp.QuotePriceID DESC, qb.BaoID");
    const bool supplier = HasDataPrivilege(DataRight::SeeQuoteSupplier);
    TPoolQuery *q = p->OpenDataset(sql, params);
    for (int r = 0; r < q->recordCount(); ++r) {
        TStockQuoteLine l;
        l.QuotePriceID = readInt(q->value(r, 0));
        l.PModel = readText(q->value(r, 1));
        l.PQuantity = readAmount(q->value(r, 2));
        l.PProductor = readText(q->value(r, 3));
        l.PProductDate = readText(q->value(r, 4));
        l.PPackage = readText(q->value(r, 5));
        l.ExpectPrice = readText(q->value(r, 6));
        l.QuotePrice = readText(q->value(r, 7));
        l.CompanyCode = readText(q->value(r, 8));
        l.Linkman = readText(q->value(r, 9));
        l.Phone = readText(q->value(r, 10));
        l.Remark = readText(q->value(r, 11));
        l.AddTime = readDateTime(q->value(r, 12));
        if (supplier) {
            l.BaoCmpCode = readText(q->value(r, 13));
            l.BaoLinkMan = readText(q->value(r, 14));
        }
        l.AddUserName = readText(q->value(r, 15));
        out << l;
    }
    q->close();
    return out;
}

QList<TStockQryKeyword> BllStockQry::GetKeywords(const QDate &from, const QDate &to, const QString &userName) const
{
    QList<TStockQryKeyword> out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    QString sql = QStringLiteral("SELECT Createtime, QryKeyWord, AddUserID, AddUserName FROM ICHistory "
                                 "WHERE Createtime >= ? AND Createtime <= ?");
    QVariantList params{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59, 999))};
    if (!userName.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND AddUserName = ?");
        params << userName.trimmed();
    }
    sql += QStringLiteral(" ORDER BY Createtime");
    TPoolQuery *q = p->OpenDataset(sql, params);
    for (int r = 0; r < q->recordCount(); ++r) {
        TStockQryKeyword k;
        k.CreateTime = readDateTime(q->value(r, 0));
        k.QryKeyWord = readText(q->value(r, 1));
        k.AddUserID = readInt(q->value(r, 2));
        k.AddUserName = readText(q->value(r, 3));
        out << k;
    }
    q->close();
    return out;
}

namespace {

struct TidyRow {
    int id;
    QString guid;
    QString model;
};

// The groups of neighbouring rows that the options make one stock item, each
// with at least two rows (the first one stays); empty on failure (ok false).
QList<QList<TidyRow>> tidyGroups(TBaseDbMrg *p, const TStockTidyOptions &options, bool *ok)
{
    QList<QList<TidyRow>> groups;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT ICID, ICGUID, PModel, PProductor, PPackage, PProductDate, StoreLocation, CompanyCode "
                       "FROM ic ORDER BY PModel, PProductor, PPackage, PProductDate, ICID"),
        QVariantList());
    *ok = q->isOpen();
    if (!*ok)
        return groups;
    // key[]: 0 model, 1 brand, 2 package, 3 date code, 4 location, 5 supplier code
    const bool compare[6] = {true, options.productor, options.package, options.productDate, options.location,
                             options.companyCode};
    QString previous[6];
    QList<TidyRow> group;
    auto close = [&] {
        if (group.size() > 1)
            groups << group;
        group.clear();
    };
    for (int r = 0; r < q->recordCount(); ++r) {
        QString key[6];
        for (int k = 0; k < 6; ++k)
            key[k] = readText(q->value(r, 2 + k)).trimmed();
        bool same = r > 0;
        for (int k = 0; k < 6 && same; ++k)
            if (compare[k] && key[k].compare(previous[k], Qt::CaseInsensitive) != 0)
                same = false;
        if (!same)
            close();
        group << TidyRow{readInt(q->value(r, 0)), readText(q->value(r, 1)), readText(q->value(r, 2)).trimmed()};
        std::copy(std::begin(key), std::end(key), std::begin(previous));
    }
    close();
    q->close();
    return groups;
}

// Adds a merged row's quantity to the row that stays, and fills each blank
// field of that row from the merged one: prices, warning quantity, date code,
// supplier code and the rest survive a row that lacks them. Rows merged in
// order, so a field is taken from the first merged row that has it.
QString mergeRowStatement()
{
    static const char *const texts[] = {"PProductor", "PPackage", "PProductDate", "Packaging", "PUnit",
                                        "StoreLocation", "Marking", "PMemo", "Description", "CompanyCode",
                                        "ReplaceModel"};
    static const char *const numbers[] = {"PCostPrice", "PPrice", "WarnQuantity"};
    QString sql = QStringLiteral("UPDATE ic SET PQuantity = PQuantity + (SELECT x.PQuantity FROM ic x WHERE x.ICID = ?)");
    for (const char *c : texts)
        sql += QStringLiteral(", %1 = CASE WHEN COALESCE(%1, '') = '' THEN (SELECT COALESCE(x.%1, '') FROM ic x "
                              "WHERE x.ICID = ?) ELSE %1 END")
                   .arg(QLatin1String(c));
    for (const char *c : numbers)
        sql += QStringLiteral(", %1 = CASE WHEN COALESCE(%1, 0) = 0 THEN (SELECT COALESCE(x.%1, 0) FROM ic x "
                              "WHERE x.ICID = ?) ELSE %1 END")
                   .arg(QLatin1String(c));
    return sql + QStringLiteral(" WHERE ICID = ?");
}

constexpr int kMergeRowSources = 1 + 11 + 3;

} // namespace

TStockTidyPlan BllStockQry::PlanTidyUp(const TStockTidyOptions &options) const
{
    TStockTidyPlan plan;
    TBaseDbMrg *p = pool();
    bool ok = false;
    const QList<QList<TidyRow>> groups = p ? tidyGroups(p, options, &ok) : QList<QList<TidyRow>>();
    if (!ok) {
        plan.groups = plan.rows = -1;
        return plan;
    }
    for (const QList<TidyRow> &g : groups) {
        ++plan.groups;
        plan.rows += int(g.size()) - 1;
        if (!plan.models.contains(g.first().model, Qt::CaseInsensitive))
            plan.models << g.first().model;
    }
    return plan;
}

int BllStockQry::TidyUp(const TStockTidyOptions &options, const std::function<bool(int)> &fault,
                        TStockTidyPlan *done) const
{
    TBaseDbMrg *p = pool();
    if (!p || !p->StartBatch())
        return -1;
    bool read = false;
    const QList<QList<TidyRow>> groups = tidyGroups(p, options, &read);
    if (!read) {
        p->CancelBatch();
        return -1;
    }

    int statement = 0;
    auto exec = [&](const QString &sql, const QVariantList &params) {
        if (fault && !fault(statement++))
            return false;
        return p->ExecAnSql(sql, params) >= 0;
    };
    const QString mergeRow = mergeRowStatement();
    TStockTidyPlan result;
    for (const QList<TidyRow> &group : groups) {
        const TidyRow &keep = group.first();
        for (qsizetype i = 1; i < group.size(); ++i) {
            const TidyRow &gone = group.at(i);
            QVariantList params;
            for (int k = 0; k < kMergeRowSources; ++k)
                params << gone.id;
            params << keep.id;
            const bool ok =
                exec(mergeRow, params)
                && (gone.guid.isEmpty()
                    || exec(QStringLiteral("UPDATE IClack SET ICGUID = ? WHERE ICGUID = ?"), {keep.guid, gone.guid}))
                && exec(QStringLiteral("DELETE FROM ic WHERE ICID = ?"), {gone.id});
            if (!ok) {
                p->CancelBatch();
                return -1;
            }
            ++result.rows;
        }
        ++result.groups;
        if (!result.models.contains(keep.model, Qt::CaseInsensitive))
            result.models << keep.model;
    }
    if (!p->CommitBatch())
        return -1;
    if (done)
        *done = result;
    return result.rows;
}
