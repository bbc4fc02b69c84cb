#include "blliclack.h"

#include "app/dialect.h"
#include "app/utils.h"
#include "app/store.h"

using namespace Store;

namespace {

// A text of IClack as written: trimmed and cut to its column.
QString col(const char *column, const QString &value)
{
    return text(value, columnLength(QStringLiteral("IClack"), QLatin1String(column)));
}

QVariantList valuesOf(const TModelICLack &v)
{
    return {col("PModel", v.PModel), col("PProductor", v.PProductor), col("PProductDate", v.PProductDate),
            col("PPackage", v.PPackage), amount(v.PQuantity), amount(v.PCostPrice), amount(v.Pprice),
            amount(v.ExpectPrice), amount(v.QuotePrice), col("Packaging", v.Packaging), col("Remark", v.Remark),
            col("LackLevel", v.LackLevel), col("CompanyCode", v.CompanyCode), col("CompanyName", v.CompanyName),
            col("Address", v.Address), col("LinkMan", v.LinkMan), col("Phone", v.Phone), col("Fax", v.Fax),
            v.AddUserid, col("AddUsername", v.AddUsername)};
}

const char *const kColumns =
    "LackID, LackGuid, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, Pprice, "
    "ExpectPrice, QuotePrice, Packaging, Remark, LackLevel, CompanyCode, CompanyName, Address, LinkMan, "
    "Phone, Fax, AddUserid, AddUsername, CreateTime, LackType, ICGUID";

std::optional<TModelICLack> first(TPoolQuery *q)
{
    std::optional<TModelICLack> r;
    if (q->isOpen() && q->recordCount() > 0)
        r = BllICLack::FromRow(*q, 0);
    q->close();
    return r;
}

} // namespace

TModelICLack BllICLack::FromRow(const TPoolQuery &q, int row)
{
    auto v = [&](const char *name) { return q.value(row, q.fieldIndex(QLatin1String(name))); };
    TModelICLack r;
    r.LackID = readInt(v("LackID"));
    r.LackGuid = readText(v("LackGuid"));
    r.PModel = readText(v("PModel"));
    r.PProductor = readText(v("PProductor"));
    r.PProductDate = readText(v("PProductDate"));
    r.PPackage = readText(v("PPackage"));
    r.PQuantity = readAmount(v("PQuantity"));
    r.PCostPrice = readAmount(v("PCostPrice"));
    r.Pprice = readAmount(v("Pprice"));
    r.ExpectPrice = readAmount(v("ExpectPrice"));
    r.QuotePrice = readAmount(v("QuotePrice"));
    r.Packaging = readText(v("Packaging"));
    r.Remark = readText(v("Remark"));
    r.LackLevel = readText(v("LackLevel"));
    r.CompanyCode = readText(v("CompanyCode"));
    r.CompanyName = readText(v("CompanyName"));
    r.Address = readText(v("Address"));
    r.LinkMan = readText(v("LinkMan"));
    r.Phone = readText(v("Phone"));
    r.Fax = readText(v("Fax"));
    r.AddUserid = readInt(v("AddUserid"));
    r.AddUsername = readText(v("AddUsername"));
    r.CreateTime = readDateTime(v("CreateTime"));
    r.LackType = readInt(v("LackType"));
    r.ICGUID = readText(v("ICGUID"));
    return r;
}

bool BllICLack::Add(TModelICLack &value) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    if (value.LackGuid.trimmed().isEmpty())
        value.LackGuid = NewGuid();
    if (value.ICGUID.trimmed().isEmpty())
        value.ICGUID = NewGuid();
    QVariantList params{value.LackGuid.trimmed()};
    params << valuesOf(value);
    QString created = p->dialect().now();
    if (value.CreateTime.isValid()) {
        created = QStringLiteral("?");
        params << value.CreateTime;
    }
    params << value.LackType << value.ICGUID.trimmed();
    const QString sql = QStringLiteral(
        "INSERT INTO IClack (LackGuid, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, Pprice, "
        "ExpectPrice, QuotePrice, Packaging, Remark, LackLevel, CompanyCode, CompanyName, Address, LinkMan, Phone, "
        "Fax, AddUserid, AddUsername, CreateTime, LackType, ICGUID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, ?, ?)")
                            .arg(created);
    return p->ExecAnSql(sql, params) == 1;
}

bool BllICLack::Update(const TModelICLack &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || value.LackGuid.trimmed().isEmpty())
        return false;
    QVariantList params = valuesOf(value);
    QString created = QStringLiteral("CreateTime");
    if (value.CreateTime.isValid()) {
        created = QStringLiteral("?");
        params << value.CreateTime;
    }
    params << value.LackGuid.trimmed();
    const QString sql = QStringLiteral(
        "UPDATE IClack SET PModel = ?, PProductor = ?, PProductDate = ?, PPackage = ?, PQuantity = ?, "
        "PCostPrice = ?, Pprice = ?, ExpectPrice = ?, QuotePrice = ?, Packaging = ?, Remark = ?, LackLevel = ?, "
        "CompanyCode = ?, CompanyName = ?, Address = ?, LinkMan = ?, Phone = ?, Fax = ?, AddUserid = ?, "
        "AddUsername = ?, CreateTime = %1 WHERE LackGuid = ?")
                            .arg(created);
    return p->ExecAnSql(sql, params) > 0;
}

bool BllICLack::Del(const QString &Guid) const
{
    TBaseDbMrg *p = pool();
    if (!p || Guid.trimmed().isEmpty())
        return false;
    return p->ExecAnSql(QStringLiteral("DELETE FROM IClack WHERE LackGuid = ?"), {Guid.trimmed()}) >= 0;
}

std::optional<TModelICLack> BllICLack::Get(const QString &gid) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return std::nullopt;
    return first(p->OpenDataset(
        QStringLiteral("SELECT %1 FROM IClack WHERE LackGuid = ?").arg(QLatin1String(kColumns)), {gid.trimmed()}));
}

std::optional<TModelICLack> BllICLack::GetByICGUID(const QString &icguid) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return std::nullopt;
    const QString sql = p->dialect().limited(
        QStringLiteral("SELECT %1 FROM IClack WHERE ICGUID = ? ORDER BY CreateTime, LackID").arg(QLatin1String(kColumns)),
        1);
    return first(p->OpenDataset(sql, {icguid.trimmed()}));
}

TModelICLackList BllICLack::GetOpenByICGUID(const QString &icguid) const
{
    TModelICLackList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    TPoolQuery *q = p->OpenNamedDataset(
        QStringLiteral("StockLackOpen"),
        QStringLiteral("SELECT %1 FROM IClack WHERE ICGUID = ? AND PQuantity > 0 ORDER BY CreateTime, LackID")
            .arg(QLatin1String(kColumns)),
        {icguid.trimmed()});
    for (int i = 0; i < q->recordCount(); ++i)
        out << FromRow(*q, i);
    q->close();
    return out;
}

bool BllICLack::ReduceQuantity(const QString &lackGuid, double by) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return p->ExecAnSql(QStringLiteral("UPDATE IClack SET PQuantity = ROUND(PQuantity - ?, 4) WHERE LackGuid = ?"),
                        {amount(by), lackGuid.trimmed()})
           > 0;
}
