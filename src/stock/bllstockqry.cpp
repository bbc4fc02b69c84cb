#include "bllstockqry.h"

#include "accounts/blldataprivilege.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"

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

int BllStockQry::TidyUp(const TStockTidyOptions &options, const std::function<bool(int)> &fault) const
{
    TBaseDbMrg *p = pool();
    if (!p || !p->StartBatch())
        return -1;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT ICID, ICGUID, PModel, PProductor, PPackage, PProductDate, StoreLocation, CompanyCode "
                       "FROM ic ORDER BY PModel, PProductor, PPackage, PProductDate, ICID"),
        QVariantList());
    if (!q->isOpen()) {
        p->CancelBatch();
        return -1;
    }
    struct Row {
        int id;
        QString guid;
        QString key[6];
    };
    QList<Row> rows;
    rows.reserve(q->recordCount());
    for (int r = 0; r < q->recordCount(); ++r) {
        Row row;
        row.id = readInt(q->value(r, 0));
        row.guid = readText(q->value(r, 1));
        for (int k = 0; k < 6; ++k)
            row.key[k] = readText(q->value(r, 2 + k)).trimmed();
        rows << row;
    }
    q->close();

    // key[]: 0 model, 1 brand, 2 package, 3 date code, 4 location, 5 supplier code
    const bool compare[6] = {true, options.productor, options.package, options.productDate, options.location,
                             options.companyCode};
    auto sameGroup = [&](const Row &a, const Row &b) {
        for (int k = 0; k < 6; ++k)
            if (compare[k] && a.key[k].compare(b.key[k], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };

    int statement = 0;
    auto exec = [&](const QString &sql, const QVariantList &params) {
        if (fault && !fault(statement++))
            return false;
        return p->ExecAnSql(sql, params) >= 0;
    };
    int merged = 0;
    int first = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (first < 0 || !sameGroup(rows.at(i - 1), rows.at(i))) {
            first = i;
            continue;
        }
        const Row &keep = rows.at(first);
        const Row &gone = rows.at(i);
        const bool ok =
            exec(QStringLiteral("UPDATE ic SET PQuantity = PQuantity + "
                                "(SELECT x.PQuantity FROM ic x WHERE x.ICID = ?) WHERE ICID = ?"),
                 {gone.id, keep.id})
            && (gone.guid.isEmpty()
                || exec(QStringLiteral("UPDATE IClack SET ICGUID = ? WHERE ICGUID = ?"), {keep.guid, gone.guid}))
            && exec(QStringLiteral("DELETE FROM ic WHERE ICID = ?"), {gone.id});
        if (!ok) {
            p->CancelBatch();
            return -1;
        }
        ++merged;
    }
    if (!p->CommitBatch())
        return -1;
    return merged;
}
