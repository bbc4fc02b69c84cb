#include "bllnotice.h"

#include "app/utils.h"
#include "app/record.h"
#include "app/store.h"

#include <QDate>

QString BllNotice::NoticeTypeText(int noticetype)
{
    switch (noticetype) {
    case 4: return QStringLiteral("报价回复");
    case 6: return QStringLiteral("发来询价");
    default: break;
    }
    return {};
}

TModelReminderList BllNotice::GetReminders(int userId, bool administrator, const QDate &today, bool *ok) const
{
    TModelReminderList rows;
    if (ok)
        *ok = false;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return rows;
    const SqlDialect &d = p->dialect();

    // Every value is bound, the texts too (they are Chinese and must reach
    // every backend as wide text).
    QVariantList params;
    const QString notices =
        QStringLiteral("SELECT noticeguid AS tmpguid, title, message, "
                       "CASE WHEN noticetype = 4 THEN ? WHEN noticetype = 6 THEN ? END AS msgtype, "
                       "createtime, noticetype FROM noticeinfo WHERE receuserid = ? ORDER BY createtime DESC");
    params << NoticeTypeText(4) << NoticeTypeText(6) << userId;

    QString quotes = QStringLiteral("SELECT QuotePriceGUID AS tmpguid, %1 AS title, QuotePriceGUID AS message, "
                                    "? AS msgtype, CreateTime AS createtime, 3 AS noticetype "
                                    "FROM QuotePrice WHERE COALESCE(Finished, 0) <> 1")
                         .arg(d.concat({QStringLiteral("COALESCE(AddUserName, '')"), QStringLiteral("?"),
                                        QStringLiteral("COALESCE(PModel, '')")}));
    params << QStringLiteral("添加型号是：") << QStringLiteral("询价未报价");
    if (!administrator) {
        quotes += QStringLiteral(" AND (AddUserID = ? OR UpdateUserID = ?)");
        params << userId << userId;
    }
    quotes += QStringLiteral(" ORDER BY CreateTime DESC");

    QString orders = QStringLiteral("SELECT SalesOrderGUID AS tmpguid, %1 AS title, SalesOrderGUID AS message, "
                                    "? AS msgtype, CreateTime AS createtime, 5 AS noticetype "
                                    "FROM SalesOrder WHERE COALESCE(PayStatus, 0) <> 1 AND recvmoneydate < ?")
                         .arg(d.concat({QStringLiteral("?"), QStringLiteral("COALESCE(OrderCode, '')")}));
    params << QStringLiteral("销售单：") << QStringLiteral("销售需收款") << QDateTime(today.addDays(3), QTime(0, 0));
    if (!administrator) {
        orders += QStringLiteral(" AND AddUserID = ?");
        params << userId;
    }
    orders += QStringLiteral(" ORDER BY recvmoneydate, CreateTime");

    const QString sql = QStringLiteral("SELECT * FROM (%1) n1 UNION ALL SELECT * FROM (%2) n2 "
                                       "UNION ALL SELECT * FROM (%3) n3 ORDER BY noticetype, createtime DESC")
                            .arg(d.limited(notices, RowsPerKind), d.limited(quotes, RowsPerKind),
                                 d.limited(orders, RowsPerKind));
    TPoolQuery *q = p->OpenDataset(sql, params);
    if (ok)
        *ok = q->isOpen();
    for (q->first(); !q->eof(); q->next()) {
        TModelReminder r;
        r.tmpguid = Store::readText(q->value(0));
        r.title = Store::readText(q->value(1));
        r.message = Store::readText(q->value(2));
        r.msgtype = Store::readText(q->value(3));
        r.createtime = Store::readDateTime(q->value(4));
        r.noticetype = Store::readInt(q->value(5));
        rows << r;
    }
    q->close();
    return rows;
}

namespace {

// Notices are written as their senders made them.
const Store::Record<TModelNotice> &noticeRecord()
{
    using R = TModelNotice;
    using Store::Form;
    static const Store::Record<R> r(QStringLiteral("noticeinfo"), {{"noticeguid", &R::noticeguid, Form::Raw},
                                                                  {"title", &R::title, Form::Raw},
                                                                  {"message", &R::message, Form::Raw},
                                                                  {"createtime", &R::createtime},
                                                                  {"receuserid", &R::receuserid},
                                                                  {"noticetype", &R::noticetype}});
    return r;
}

} // namespace

bool BllNotice::AddNotice(const TModelNotice &value) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    TModelNotice v = value;
    if (v.noticeguid.isEmpty())
        v.noticeguid = NewGuid();
    if (!v.createtime.isValid())
        v.createtime = QDateTime::currentDateTime();
    const Store::Statement s = noticeRecord().insert(v);
    return p->ExecAnSql(s.sql, s.params) == 1;
}

bool BllNotice::DelNotice(const QString &noticeguid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM noticeinfo WHERE noticeguid = ?"), {noticeguid}) >= 0;
}
