#include "modelsellorder.h"

#include "app/utils.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace OrderCodes {

namespace {
QString pick(int code, const QStringList &texts)
{
    return code >= 1 && code <= texts.size() ? texts.at(code - 1) : QString();
}
}

QString salesStatusText(int code)
{
    return pick(code, {QStringLiteral("已出库"), QStringLiteral("未出库")});
}

QString receiptStatusText(int code)
{
    return pick(code, {QStringLiteral("全收"), QStringLiteral("未收"), QStringLiteral("未全收")});
}

QString paymentStatusText(int code)
{
    return pick(code, {QStringLiteral("全付"), QStringLiteral("未付"), QStringLiteral("未全付")});
}

QString payMethodText(int code)
{
    return pick(code, {QStringLiteral("现金"), QStringLiteral("银行转帐"), QStringLiteral("支票"), QStringLiteral("其他")});
}

QString currencyText(int code)
{
    return pick(code, {QStringLiteral("人民币"), QStringLiteral("美元"), QStringLiteral("港元"), QStringLiteral("其他")});
}

} // namespace OrderCodes

QString OrderNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double v = RoundFloat(4, value);
    return QString::number(v == 0 ? 0.0 : v, 'g', 15);
}

namespace {

// Collects the fragments "label + old + separator + new" of the fields that differ.
class Changes
{
public:
    explicit Changes(const QString &separator) : m_sep(separator) {}

    void text(const char *label, const QString &old, const QString &now)
    {
        if (old.trimmed() != now.trimmed())
            add(label, old.trimmed(), now.trimmed());
    }
    void number(const char *label, double old, double now)
    {
        if (RoundFloat(4, old) != RoundFloat(4, now))
            add(label, OrderNumberText(old), OrderNumberText(now));
    }
    void date(const char *label, const QDate &old, const QDate &now)
    {
        const QString a = old.isValid() ? old.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        const QString b = now.isValid() ? now.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        if (a != b)
            add(label, a, b);
    }
    QString result() const { return m_out; }

private:
    void add(const char *label, const QString &old, const QString &now)
    {
        m_out += QString::fromUtf8(label) + old + m_sep + now;
    }
    QString m_sep;
    QString m_out;
};

} // namespace

QString TModelSellOrder::Compare(const TModelSellOrder &target) const
{
    Changes c(QStringLiteral("修改为"));
    c.text("客户从", CompanyName, target.CompanyName);
    c.text("客户联系人从", Linkman, target.Linkman);
    c.text("客户电话从", Phone, target.Phone);
    c.text("客户传真从", Fax, target.Fax);
    c.text("客户地址从", Address, target.Address);
    c.date("单据日期从", OrderDate.date(), target.OrderDate.date());
    c.text("发货方式从", ReleaseMethod, target.ReleaseMethod);
    c.text("销售员从", SalesUserName, target.SalesUserName);
    c.date("送货日期从", Deliverdate.date(), target.Deliverdate.date());
    c.number("已付金额从", PayAmount, target.PayAmount);
    c.number("总金额从", NeedPay, target.NeedPay);
    c.text("送货员从", Deliveryman, target.Deliveryman);
    c.text("备注从", Remark, target.Remark);
    c.date("收款日期从", recvmoneydate, target.recvmoneydate);
    return c.result();
}

QString TModelSellOrderDetail::Compare(const TModelSellOrderDetail &Target) const
{
    Changes c(QStringLiteral(" 修改为"));
    c.text("型号从", PModel, Target.PModel);
    c.text("品牌从", PProductor, Target.PProductor);
    c.text("批号从", PProductDate, Target.PProductDate);
    c.text("封装从", PPackage, Target.PPackage);
    c.text("单位从", Punit, Target.Punit);
    c.number("数量从", PQuantity, Target.PQuantity);
    c.number("价格从", PPrice, Target.PPrice);
    c.text("备注从", PRemark, Target.PRemark);
    const QString r = c.result();
    return r.trimmed().isEmpty() ? QString() : QStringLiteral("产品型号") + PModel.trimmed() + QLatin1Char(',') + r;
}

QString TModelSellOrderEx::Comparelist(const TModelSellOrderEx &target) const
{
    QString out = Compare(target);
    QHash<QString, const TModelSellOrderDetail *> now;
    for (const TModelSellOrderDetail &d : target.Stocks) {
        const QString key = d.SalesOrderDetailGUID.trimmed().toUpper();
        if (!key.isEmpty() && !now.contains(key))
            now.insert(key, &d);
    }
    for (const TModelSellOrderDetail &d : Stocks)
        if (const TModelSellOrderDetail *t = now.value(d.SalesOrderDetailGUID.trimmed().toUpper()))
            out += d.Compare(*t);
    return out;
}
