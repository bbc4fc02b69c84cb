#include "blliclack.h"

#include "app/dialect.h"
#include "app/utils.h"
#include "app/record.h"
#include "app/store.h"

using namespace Store;

namespace {

const Record<TModelICLack> &lackRecord()
{
    using R = TModelICLack;
    static const Record<R> r(QStringLiteral("IClack"), {{"LackID", &R::LackID},
                                                        {"LackGuid", &R::LackGuid},
                                                        {"PModel", &R::PModel},
                                                        {"PProductor", &R::PProductor},
                                                        {"PProductDate", &R::PProductDate},
                                                        {"PPackage", &R::PPackage},
                                                        {"PQuantity", &R::PQuantity},
                                                        {"PCostPrice", &R::PCostPrice},
                                                        {"Pprice", &R::Pprice},
                                                        {"ExpectPrice", &R::ExpectPrice},
                                                        {"QuotePrice", &R::QuotePrice},
                                                        {"Packaging", &R::Packaging},
                                                        {"Remark", &R::Remark},
                                                        {"LackLevel", &R::LackLevel},
                                                        {"CompanyCode", &R::CompanyCode},
                                                        {"CompanyName", &R::CompanyName},
                                                        {"Address", &R::Address},
                                                        {"LinkMan", &R::LinkMan},
                                                        {"Phone", &R::Phone},
                                                        {"Fax", &R::Fax},
                                                        {"AddUserid", &R::AddUserid},
                                                        {"AddUsername", &R::AddUsername},
                                                        {"CreateTime", &R::CreateTime},
                                                        {"LackType", &R::LackType},
                                                        {"ICGUID", &R::ICGUID}});
    return r;
}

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
    return lackRecord().read(q, row);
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
    // Without a time of its own the record gets the database's current time.
    const Statement s =
        lackRecord().insert(value, {}, nowIfInvalid(QStringLiteral("CreateTime"), value.CreateTime, p->dialect()));
    return p->ExecAnSql(s.sql, s.params) == 1;
}

bool BllICLack::Update(const TModelICLack &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || value.LackGuid.trimmed().isEmpty())
        return false;
    QStringList columns{QStringLiteral("PModel"),      QStringLiteral("PProductor"),  QStringLiteral("PProductDate"),
                        QStringLiteral("PPackage"),    QStringLiteral("PQuantity"),   QStringLiteral("PCostPrice"),
                        QStringLiteral("Pprice"),      QStringLiteral("ExpectPrice"), QStringLiteral("QuotePrice"),
                        QStringLiteral("Packaging"),   QStringLiteral("Remark"),      QStringLiteral("LackLevel"),
                        QStringLiteral("CompanyCode"), QStringLiteral("CompanyName"), QStringLiteral("Address"),
                        QStringLiteral("LinkMan"),     QStringLiteral("Phone"),       QStringLiteral("Fax"),
                        QStringLiteral("AddUserid"),   QStringLiteral("AddUsername")};
    // Without a time the record keeps the one stored.
    if (value.CreateTime.isValid())
        columns << QStringLiteral("CreateTime");
    const Statement s =
        lackRecord().update(value, columns, QStringLiteral("LackGuid = ?"), {value.LackGuid.trimmed()});
    return p->ExecAnSql(s.sql, s.params) > 0;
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
        QStringLiteral("SELECT %1 FROM IClack WHERE LackGuid = ?").arg(lackRecord().selectList()), {gid.trimmed()}));
}

std::optional<TModelICLack> BllICLack::GetByICGUID(const QString &icguid) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return std::nullopt;
    const QString sql = p->dialect().limited(
        QStringLiteral("SELECT %1 FROM IClack WHERE ICGUID = ? ORDER BY CreateTime, LackID").arg(lackRecord().selectList()),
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
            .arg(lackRecord().selectList()),
        {icguid.trimmed()});
    out = lackRecord().readAll(*q);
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
