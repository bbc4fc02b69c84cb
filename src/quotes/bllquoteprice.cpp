#include "bllquoteprice.h"

#include "accounts/bllnotice.h"
#include "app/dialect.h"
#include "app/record.h"
#include "app/store.h"
#include "app/utils.h"

#include <cmath>

using namespace Store;

namespace {

const QString kLines = QStringLiteral("QuotePrice");
const QString kQuotes = QStringLiteral("QuoteBao");

// The largest quantity a decimal(18,4) column holds, with room to spare.
constexpr double kMaxQuantity = 1e14;

struct Title {
    const char *column;
    const char *title;
};

const Title kTitles[] = {
    {"PModel", "型号"},           {"PProductor", "品牌"},       {"PProductDate", "年份"},
    {"PPackage", "封装"},         {"PQuantity", "订量"},        {"PMemo", "型号说明"},
    {"CompanyCode", "询价编码"},  {"Linkman", "询价联系人"},    {"Phone", "询价联系电话"},
    {"ExpectPrice", "期望价"},    {"QuotePrice", "报价"},       {"Remark", "备注"},
    {"AddUserName", "操作员"},    {"OrderLevel", "评级"},       {"huoqi", "货期"},
    {"BaoCmpCode", "报价公司编码"}, {"BaoLinkMan", "报价联系人"}, {"BaoPhone", "报价联系电话"},
};

QString tooLong(const QString &column, int length)
{
    return QStringLiteral("“%1”不能超过 %2 个字符").arg(BllQuotePrice::FieldTitle(column)).arg(length);
}

// The first value that does not fit its column, as a message; empty when all fit.
QString firstTooLong(const QString &table, const QList<QPair<QString, QString>> &values)
{
    for (const auto &v : values)
        if (!fits(table, v.first, v.second))
            return tooLong(v.first, columnLength(table, v.first));
    return {};
}

bool quoted(const TModelQuotePrice &v)
{
    return !clean(v.QuotePrice).trimmed().isEmpty();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Rows per multi-row INSERT: few round trips, and fewer bound values per
// statement than any backend allows (SQL Server: 2100, older SQLite: 999).
constexpr int kLinesPerInsert = 40;     // 22 values each
constexpr int kQuotesPerInsert = 100;   // 9 values each

const Record<TModelQuotePrice> &lineRecord()
{
    using R = TModelQuotePrice;
    static const Record<R> r(kLines, {{"QuotePriceID", &R::QuotePriceID},
                                      {"QuotePriceGUID", &R::QuotePriceGUID},
                                      {"PModel", &R::PModel},
                                      {"PProductor", &R::PProductor},
                                      {"PProductDate", &R::PProductDate},
                                      {"PPackage", &R::PPackage},
                                      {"PQuantity", &R::PQuantity},
                                      {"PMemo", &R::PMemo},
                                      {"CompanyCode", &R::CompanyCode},
                                      {"Linkman", &R::Linkman},
                                      {"Phone", &R::Phone},
                                      {"ExpectPrice", &R::ExpectPrice},
                                      {"QuotePrice", &R::QuotePrice},
                                      {"Remark", &R::Remark},
                                      {"AddUserID", &R::AddUserID},
                                      {"AddUserName", &R::AddUserName},
                                      {"CreateTime", &R::CreateTime},
                                      {"UpdateTime", &R::UpdateTime},
                                      {"UpdateUserID", &R::UpdateUserID},
                                      {"Finished", &R::Finished},
                                      {"OrderLevel", &R::OrderLevel},
                                      {"huoqi", &R::huoqi},
                                      {"QuoteType", &R::QuoteType}});
    return r;
}

const Record<TModelQuoteBao> &quoteRecord()
{
    using R = TModelQuoteBao;
    static const Record<R> r(kQuotes, {{"BaoID", &R::BaoID},
                                       {"QuotePriceGUID", &R::QuotePriceGUID},
                                       {"BaoCmpCode", &R::BaoCmpCode},
                                       {"BaoLinkMan", &R::BaoLinkMan},
                                       {"BaoPhone", &R::BaoPhone},
                                       {"QuotePrice", &R::QuotePrice},
                                       {"AddTime", &R::AddTime},
                                       {"Remark", &R::Remark},
                                       {"AddUserID", &R::AddUserID},
                                       {"AddUserName", &R::AddUserName}});
    return r;
}

// Completes a line as it is stored at `now`: key, adder, responsible, times, Finished.
void complete(TModelQuotePrice &v, const QDateTime &now, const TQuoteHandOver &handOver)
{
    if (v.QuotePriceGUID.trimmed().isEmpty())
        v.QuotePriceGUID = NewGuid();
    else
        v.QuotePriceGUID = v.QuotePriceGUID.trimmed();
    if (v.AddUserID == 0 && v.AddUserName.trimmed().isEmpty()) {
        v.AddUserID = CurrentUserID;
        v.AddUserName = CurrentUserName;
    }
    if (handOver.receiverId > 0)
        v.UpdateUserID = handOver.receiverId;
    v.CreateTime = now;
    v.UpdateTime = now;
    v.Finished = quoted(v) ? 1 : 0;
    v.PQuantity = amount(v.PQuantity);
}

// The first quote of a line: its quoting party and price, stamped with the line's UpdateTime.
TModelQuoteBao firstQuote(const TModelQuotePrice &v)
{
    return {.QuotePriceGUID = v.QuotePriceGUID, .BaoCmpCode = v.BaoCmpCode, .BaoLinkMan = v.BaoLinkMan,
            .BaoPhone = v.BaoPhone, .QuotePrice = v.QuotePrice, .AddTime = v.UpdateTime, .Remark = v.Remark,
            .AddUserID = v.AddUserID, .AddUserName = v.AddUserName};
}

// Inserts the rows with statements of at most `perInsert` rows each; false
// unless every row was inserted.
template <typename R>
bool insertRows(TBaseDbMrg *p, const Record<R> &record, int perInsert, const QList<R> &rows)
{
    for (qsizetype at = 0; at < rows.size(); at += perInsert) {
        const QList<R> part = rows.mid(at, perInsert);
        const Statement s = record.insertMany(part);
        if (p->ExecAnSql(s.sql, s.params) != part.size())
            return false;
    }
    return true;
}

// Writes the completed lines with their first quotes and, when handed over,
// one notice each. The caller runs the transaction.
bool insertLines(TBaseDbMrg *p, const TModelQuotePriceList &lines, const TQuoteHandOver &handOver)
{
    TModelQuoteBaoList quotes;
    for (const TModelQuotePrice &v : lines)
        if (v.Finished == 1)
            quotes << firstQuote(v);
    if (!insertRows(p, lineRecord(), kLinesPerInsert, lines) || !insertRows(p, quoteRecord(), kQuotesPerInsert, quotes))
        return false;
    if (handOver.receiverId <= 0)
        return true;
    const QString title = column(QStringLiteral("noticeinfo"), QStringLiteral("title"),
                                 QStringLiteral("用户:") + handOver.senderName + QStringLiteral("向你发送询价"));
    for (const TModelQuotePrice &v : lines) {
        TModelNotice notice;
        notice.noticeguid = v.QuotePriceGUID;
        notice.message = v.QuotePriceGUID;
        notice.title = title;
        notice.createtime = v.CreateTime;
        notice.receuserid = handOver.receiverId;
        notice.noticetype = 6;
        if (!BllNotice().AddNotice(notice))
            return false;
    }
    return true;
}

// Deletes one line with what hangs on it; the caller runs the transaction.
bool deleteLine(TBaseDbMrg *p, const QString &guid)
{
    return p->ExecAnSql(QStringLiteral("DELETE FROM QuoteBao WHERE QuotePriceGUID = ?"), {guid}) >= 0
           && p->ExecAnSql(QStringLiteral("DELETE FROM QuotePriceDui WHERE QuotePriceGUID = ?"), {guid}) >= 0
           && p->ExecAnSql(QStringLiteral("DELETE FROM noticeinfo WHERE message = ?"), {guid}) >= 0
           && p->ExecAnSql(QStringLiteral("DELETE FROM QuotePrice WHERE QuotePriceGUID = ?"), {guid}) >= 0;
}

const char *const kSetFinished =
    "UPDATE QuotePrice SET Finished = CASE WHEN EXISTS (SELECT 1 FROM QuoteBao b WHERE b.QuotePriceGUID = ?) "
    "THEN 1 ELSE 0 END WHERE QuotePriceGUID = ?";

// ---- who sees what

// The enquirer's contact or telephone of line alias q.
QString contactExpr(const QString &col, QVariantList &params)
{
    if (CurrentUserType == 1)
        return QStringLiteral("q.") + col;
    params << CurrentUserID;
    return QStringLiteral("CASE WHEN q.AddUserID = ? THEN q.%1 ELSE '' END").arg(col);
}

// A quoting-party column of quote alias b; outer: b comes from a left join.
QString quoterExpr(const QString &col, bool outer, QVariantList &params)
{
    if (HasDataPrivilege(DataRight::SeeQuoteSupplier))
        return QStringLiteral("b.") + col;
    params << CurrentUserID;
    return (outer ? QStringLiteral("CASE WHEN b.BaoID IS NULL THEN NULL WHEN b.AddUserID = ? THEN b.%1 ELSE '***' END")
                  : QStringLiteral("CASE WHEN b.AddUserID = ? THEN b.%1 ELSE '***' END"))
        .arg(col);
}

QString finishedExpr(QVariantList &params)
{
    params << BllQuotePrice::FinishedText(1) << BllQuotePrice::FinishedText(0);
    return QStringLiteral("CASE WHEN q.Finished = 1 THEN ? ELSE ? END");
}

Where whereOf(const SqlDialect &d, const TQuoteCriteria &c)
{
    Where w;
    const QString text = clean(c.text).trimmed();
    if (!text.isEmpty()) {
        switch (c.field) {
        case TQuoteCriteria::Field::Model: w.add(d.likeExpr(QStringLiteral("q.PModel")), {SqlLike::prefix(text)}); break;
        case TQuoteCriteria::Field::Productor:
            w.add(d.likeExpr(QStringLiteral("q.PProductor")), {SqlLike::prefix(text)});
            break;
        case TQuoteCriteria::Field::Package:
            w.add(d.likeExpr(QStringLiteral("q.PPackage")), {SqlLike::prefix(text)});
            break;
        case TQuoteCriteria::Field::ProductDate: w.add(QStringLiteral("q.PProductDate = ?"), {text}); break;
        }
    }
    const QString person = clean(c.addUserName).trimmed();
    if (!person.isEmpty())
        w.add(QStringLiteral("q.AddUserName = ?"), {person});
    if (c.from.isValid())
        w.add(QStringLiteral("q.CreateTime >= ?"), {c.from});
    if (c.to.isValid())
        w.add(QStringLiteral("q.CreateTime <= ?"), {c.to});
    switch (c.status) {
    case TQuoteCriteria::Status::All: break;
    case TQuoteCriteria::Status::Quoted: w.add(QStringLiteral("q.Finished = 1")); break;
    case TQuoteCriteria::Status::NotQuoted: w.add(QStringLiteral("COALESCE(q.Finished, 0) <> 1")); break;
    }
    if (CurrentUserType <= 0)
        w.add(QStringLiteral("(q.AddUserID = ? OR q.UpdateUserID = ?)"), {CurrentUserID, CurrentUserID});
    if (c.quoteType > 0)
        w.add(QStringLiteral("q.QuoteType = ?"), {c.quoteType});
    const QString target = clean(c.target).trimmed();
    if (!target.isEmpty()) {
        const QString col = c.targetField == TQuoteCriteria::Target::Code      ? QStringLiteral("q.CompanyCode")
                            : c.targetField == TQuoteCriteria::Target::Linkman ? QStringLiteral("q.Linkman")
                                                                                : QStringLiteral("q.Phone");
        w.add(d.likeExpr(col), {SqlLike::contains(target)});
    }
    QVariantList guids;
    for (const QString &g : c.guids)
        if (!g.trimmed().isEmpty())
            guids << g.trimmed();
    if (!c.guids.isEmpty() && guids.isEmpty())
        w.add(QStringLiteral("1 = 0"));
    w.addIn(QStringLiteral("q.QuotePriceGUID"), guids);
    return w;
}

} // namespace

// ------------------------------------------------------------------ criteria

void TQuoteCriteria::setDays(const QDate &fromDay, const QDate &toDay)
{
    from = fromDay.isValid() ? fromDay.startOfDay() : QDateTime();
    to = toDay.isValid() ? toDay.endOfDay() : QDateTime();
}

// ------------------------------------------------------------------ checks

QString BllQuotePrice::FieldTitle(const QString &col)
{
    for (const Title &t : kTitles)
        if (col.compare(QLatin1String(t.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.title);
    return col;
}

QString BllQuotePrice::FinishedText(int finished)
{
    return finished == 1 ? QStringLiteral("已完成") : QStringLiteral("未完成");
}

QString BllQuotePrice::CheckQuotePrice(const TModelQuotePrice &v)
{
    QString e = firstTooLong(kLines, {{QStringLiteral("PModel"), v.PModel},
                                      {QStringLiteral("PProductor"), v.PProductor},
                                      {QStringLiteral("PPackage"), v.PPackage},
                                      {QStringLiteral("PProductDate"), v.PProductDate},
                                      {QStringLiteral("ExpectPrice"), v.ExpectPrice},
                                      {QStringLiteral("QuotePrice"), v.QuotePrice},
                                      {QStringLiteral("Remark"), v.Remark},
                                      {QStringLiteral("huoqi"), v.huoqi},
                                      {QStringLiteral("OrderLevel"), v.OrderLevel},
                                      {QStringLiteral("PMemo"), v.PMemo},
                                      {QStringLiteral("CompanyCode"), v.CompanyCode},
                                      {QStringLiteral("Linkman"), v.Linkman},
                                      {QStringLiteral("Phone"), v.Phone},
                                      {QStringLiteral("AddUserName"), v.AddUserName}});
    if (!e.isEmpty())
        return e;
    if (!std::isfinite(v.PQuantity) || std::fabs(v.PQuantity) >= kMaxQuantity)
        return QStringLiteral("“%1”超出范围").arg(FieldTitle(QStringLiteral("PQuantity")));
    if (quoted(v))
        return CheckQuote(v.BaoCmpCode, v.BaoLinkMan, v.BaoPhone, v.QuotePrice, v.Remark);
    return {};
}

QString BllQuotePrice::CheckQuote(const QString &baocmpcode, const QString &baolinkman, const QString &baophone,
                                  const QString &quoteprice, const QString &remark)
{
    return firstTooLong(kQuotes, {{QStringLiteral("QuotePrice"), quoteprice},
                                  {QStringLiteral("BaoCmpCode"), baocmpcode},
                                  {QStringLiteral("BaoLinkMan"), baolinkman},
                                  {QStringLiteral("BaoPhone"), baophone},
                                  {QStringLiteral("Remark"), remark}});
}

// ------------------------------------------------------------------ adding

bool BllQuotePrice::AddQuotePrice(TModelQuotePrice &value, QString *error) const
{
    TModelQuotePriceList one{value};
    if (!addLines(one, {}, error, false))
        return false;
    value = one.first();
    return true;
}

bool BllQuotePrice::AddQuotePriceList(TModelQuotePriceList &values, QString *error) const
{
    return addLines(values, {}, error, true);
}

bool BllQuotePrice::AddQuotePriceList(TModelQuotePriceList &values, const TQuoteHandOver &handOver,
                                      QString *error) const
{
    return addLines(values, handOver, error, true);
}

bool BllQuotePrice::addLines(TModelQuotePriceList &values, const TQuoteHandOver &handOver, QString *error,
                             bool numbered) const
{
    setError(error, {});
    TBaseDbMrg *p = pool();
    if (!p) {
        setError(error, QStringLiteral("没有连接数据库"));
        return false;
    }
    auto lineText = [numbered](qsizetype i) {
        return numbered ? QStringLiteral("第 %1 行：").arg(i + 1) : QString();
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString e = CheckQuotePrice(values.at(i));
        if (!e.isEmpty()) {
            setError(error, lineText(i) + e);
            return false;
        }
    }
    if (values.isEmpty())
        return true;
    TModelQuotePriceList work = values;
    const QDateTime now = QDateTime::currentDateTime();
    for (TModelQuotePrice &v : work)
        complete(v, now, handOver);
    if (!inBatch(p, [&] { return insertLines(p, work, handOver); })) {
        setError(error, QStringLiteral("写入数据库失败，没有保存任何记录"));
        return false;
    }
    values = work;
    return true;
}

bool BllQuotePrice::AddAgainQuote(const QString &quotepriceguid, const QString &baocmpcode,
                                  const QString &baolinkman, const QString &baophone, const QString &quoteprice,
                                  const QString &remark, const QString &addusername, int adduserid,
                                  QString *error) const
{
    setError(error, {});
    TBaseDbMrg *p = pool();
    const QString guid = quotepriceguid.trimmed();
    if (!p || guid.isEmpty())
        return false;
    if (clean(quoteprice).trimmed().isEmpty()) {
        setError(error, QStringLiteral("“报价”不能为空"));
        return false;
    }
    QString e = CheckQuote(baocmpcode, baolinkman, baophone, quoteprice, remark);
    if (e.isEmpty())
        e = firstTooLong(kQuotes, {{QStringLiteral("AddUserName"), addusername}});
    if (!e.isEmpty()) {
        setError(error, e);
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const Statement insert = quoteRecord().insert({.QuotePriceGUID = guid, .BaoCmpCode = baocmpcode,
                                                    .BaoLinkMan = baolinkman, .BaoPhone = baophone,
                                                    .QuotePrice = quoteprice, .AddTime = now, .Remark = remark,
                                                    .AddUserID = adduserid, .AddUserName = addusername});
    bool missing = false;
    const bool ok = inBatch(p, [&] {
        // The line first: it is locked for the rest of the unit, and a line
        // deleted meanwhile gets no quote.
        const int n = p->ExecAnSql(QStringLiteral("UPDATE QuotePrice SET UpdateUserID = ?, UpdateTime = ?, Finished = 1 "
                                                  "WHERE QuotePriceGUID = ?"),
                                   {adduserid, now, guid});
        if (n == 0)
            missing = true;
        return n == 1
               && p->ExecAnSql(insert.sql, insert.params) == 1;
    });
    if (!ok)
        setError(error, missing ? QStringLiteral("该询价记录已不存在") : QStringLiteral("写入数据库失败"));
    return ok;
}

bool BllQuotePrice::SetQuoteFinished(const QString &quotepriceguid) const
{
    TBaseDbMrg *p = pool();
    const QString guid = quotepriceguid.trimmed();
    return p && p->ExecAnSql(QString::fromLatin1(kSetFinished), {guid, guid}) == 1;
}

// ------------------------------------------------------------------ deleting

bool BllQuotePrice::DeleteAllQuote(const QString &quotepriceguid) const
{
    TBaseDbMrg *p = pool();
    const QString guid = quotepriceguid.trimmed();
    return p && inBatch(p, [&] { return deleteLine(p, guid); });
}

bool BllQuotePrice::DeleteQuotePrices(const QStringList &guids, int *deleted, int *refused) const
{
    if (deleted)
        *deleted = 0;
    if (refused)
        *refused = 0;
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    QStringList keys;
    for (const QString &g : guids)
        if (!g.trimmed().isEmpty() && !keys.contains(g.trimmed()))
            keys << g.trimmed();
    if (keys.isEmpty())
        return true;
    int done = 0, left = 0;
    const bool ok = inBatch(p, [&] {
        QVariantList params;
        for (const QString &k : keys)
            params << k;
        QString sql = QStringLiteral("SELECT QuotePriceGUID, AddUserID FROM QuotePrice WHERE QuotePriceGUID IN (")
                      + placeholders(keys.size()) + QLatin1Char(')');
        TPoolQuery *q = p->OpenDataset(sql, params);
        if (!q->isOpen())
            return false;
        QStringList mine;
        for (int r = 0; r < q->recordCount(); ++r) {
            const Row row(*q, r);
            if (CurrentUserType == 1 || row.integer(QStringLiteral("AddUserID")) == CurrentUserID)
                mine << row.text(QStringLiteral("QuotePriceGUID"));
            else
                ++left;
        }
        q->close();
        for (const QString &g : mine) {
            if (!deleteLine(p, g))
                return false;
            ++done;
        }
        return true;
    });
    if (!ok)
        return false;
    if (deleted)
        *deleted = done;
    if (refused)
        *refused = left;
    return true;
}

BllQuotePrice::DeleteResult BllQuotePrice::DeleteQuote(int baoId) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return DeleteResult::Failed;
    DeleteResult result = DeleteResult::Failed;
    const bool ok = inBatch(p, [&] {
        TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT QuotePriceGUID FROM QuoteBao WHERE BaoID = ?"), {baoId});
        if (!q->isOpen())
            return false;
        if (q->isEmpty()) {
            q->close();
            result = DeleteResult::Missing;
            return false;
        }
        const QString guid = readText(q->value(0));
        q->close();
        // The owner rule in the statement: the quote's recorder, the line's
        // author or an administrator.
        const int n = p->ExecAnSql(
            QStringLiteral("DELETE FROM QuoteBao WHERE BaoID = ? AND (? = 1 OR AddUserID = ? OR EXISTS "
                           "(SELECT 1 FROM QuotePrice q WHERE q.QuotePriceGUID = QuoteBao.QuotePriceGUID "
                           "AND q.AddUserID = ?))"),
            {baoId, CurrentUserType == 1 ? 1 : 0, CurrentUserID, CurrentUserID});
        if (n < 0)
            return false;
        if (n == 0) {
            result = DeleteResult::NotAllowed;
            return false;
        }
        if (p->ExecAnSql(QString::fromLatin1(kSetFinished), {guid, guid}) < 0)
            return false;
        result = DeleteResult::Deleted;
        return true;
    });
    return ok ? DeleteResult::Deleted : (result == DeleteResult::Deleted ? DeleteResult::Failed : result);
}

// ------------------------------------------------------------------ reading

TModelQuotePrice BllQuotePrice::GetQuotePrice(const QString &quotepriceguid) const
{
    TModelQuotePrice v;
    TBaseDbMrg *p = pool();
    if (!p)
        return v;
    QVariantList params;
    const QString linkman = contactExpr(QStringLiteral("Linkman"), params);
    const QString phone = contactExpr(QStringLiteral("Phone"), params);
    params << quotepriceguid.trimmed();
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM QuotePrice q WHERE q.QuotePriceGUID = ?")
            .arg(lineRecord().selectList(QStringLiteral("q"),
                                         {{QStringLiteral("Linkman"), linkman}, {QStringLiteral("Phone"), phone}})),
        params);
    if (q->recordCount() > 0)
        v = lineRecord().read(*q, 0);
    q->close();
    return v;
}

TModelQuoteBaoList BllQuotePrice::GetQuotes(const QString &quotepriceguid) const
{
    TModelQuoteBaoList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    QVariantList params;
    const QString code = quoterExpr(QStringLiteral("BaoCmpCode"), false, params);
    const QString man = quoterExpr(QStringLiteral("BaoLinkMan"), false, params);
    const QString phone = quoterExpr(QStringLiteral("BaoPhone"), false, params);
    params << quotepriceguid.trimmed();
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM QuoteBao b WHERE b.QuotePriceGUID = ? ORDER BY b.BaoID")
            .arg(quoteRecord().selectList(QStringLiteral("b"), {{QStringLiteral("BaoCmpCode"), code},
                                                                 {QStringLiteral("BaoLinkMan"), man},
                                                                 {QStringLiteral("BaoPhone"), phone}})),
        params);
    out = quoteRecord().readAll(*q);
    q->close();
    return out;
}

bool BllQuotePrice::QryQuotePrice(const TQuoteCriteria &criteria, TPoolQuery *qry) const
{
    TBaseDbMrg *p = pool();
    if (!p || !qry)
        return false;
    QVariantList params;
    const QString linkman = contactExpr(QStringLiteral("Linkman"), params);
    const QString phone = contactExpr(QStringLiteral("Phone"), params);
    const QString finished = finishedExpr(params);
    const Where w = whereOf(p->dialect(), criteria);
    params << w.params;
    const QString sql =
        QStringLiteral("SELECT q.QuotePriceID, q.QuotePriceGUID, q.PModel, q.PQuantity, q.PProductor, q.PProductDate, "
                       "q.PPackage, q.ExpectPrice, q.QuotePrice, q.CompanyCode, %1 AS Linkman, %2 AS Phone, q.Remark, "
                       "q.OrderLevel, q.CreateTime, q.UpdateTime, q.AddUserID, q.AddUserName, q.UpdateUserID, "
                       "%3 AS Finished, q.huoqi, q.QuoteType FROM QuotePrice q%4 ORDER BY q.CreateTime, q.QuotePriceID")
            .arg(linkman, phone, finished, w.clause());
    return p->Opendataset(criteria.limit > 0 ? p->dialect().limited(sql, criteria.limit) : sql, qry, params);
}

bool BllQuotePrice::QryQuoteExport(const TQuoteCriteria &criteria, TPoolQuery *qry) const
{
    TBaseDbMrg *p = pool();
    if (!p || !qry)
        return false;
    QVariantList params;
    const QString linkman = contactExpr(QStringLiteral("Linkman"), params);
    const QString phone = contactExpr(QStringLiteral("Phone"), params);
    const QString code = quoterExpr(QStringLiteral("BaoCmpCode"), true, params);
    const QString man = quoterExpr(QStringLiteral("BaoLinkMan"), true, params);
    const QString bphone = quoterExpr(QStringLiteral("BaoPhone"), true, params);
    const QString finished = finishedExpr(params);
    const Where w = whereOf(p->dialect(), criteria);
    params << w.params;
    const QString sql =
        QStringLiteral("SELECT q.PModel, q.PProductor, q.PProductDate, q.PPackage, q.PQuantity, q.PMemo, q.CompanyCode, "
                       "%1 AS Linkman, %2 AS Phone, q.ExpectPrice, %3 AS BaoCmpCode, %4 AS BaoLinkMan, "
                       "%5 AS BaoPhone, b.QuotePrice AS QuotePrice, b.Remark AS Remark, b.AddUserName AS AddUserName, "
                       "q.CreateTime, q.UpdateTime, %6 AS Finished, q.OrderLevel "
                       "FROM QuotePrice q LEFT JOIN QuoteBao b ON q.QuotePriceGUID = b.QuotePriceGUID%7 "
                       "ORDER BY q.CreateTime, q.QuotePriceID, b.BaoID")
            .arg(linkman, phone, code, man, bphone, finished, w.clause());
    return p->Opendataset(sql, qry, params);
}

QString BllQuotePrice::ExportTitle()
{
    return QStringLiteral("型号,品牌,年份,封装,数量,备注,询价编码,询价联系人,询价联系电话,期望价,报价编码,报价联系人,"
                          "报价联系电话,报价,备注,操作员,记录时间,修改时间,完成状态,级别");
}
