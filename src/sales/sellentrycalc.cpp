#include "sellentrycalc.h"

#include "app/store.h"
#include "app/storerules.h"
#include "app/utils.h"
#include "model/modelsellorder.h"
#include "orders/ordertotals.h"

namespace SellEntry {

namespace {

const char *const kTitles[ColumnCount] = {"型号*", "品牌", "封装", "年份", "单位", "进价", "售价*", "数量*",
                                           "金额", "含税金额", "位置", "备注", "编码", "替代型号", "含税售价"};

QString cell(const QStringList &cells, int c)
{
    return c < cells.size() ? cells.at(c).trimmed() : QString();
}

bool computed(int c)
{
    return c == ColAmount || c == ColTaxAmount || c == ColTaxPrice;
}

double cents(double value)
{
    return Store::roundCents(value);
}

}

QString columnTitle(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kTitles[column]) : QString();
}

double money(const QString &text)
{
    return StrToFloatSafe(text);
}

QString numberText(double value)
{
    return OrderNumberText(value);
}

bool hasInput(const QStringList &cells)
{
    for (int c = 0; c < ColumnCount; ++c)
        if (!computed(c) && !cell(cells, c).isEmpty())
            return true;
    return false;
}

bool isLine(const QStringList &cells)
{
    return !cell(cells, ColModel).isEmpty() && !cell(cells, ColPrice).isEmpty()
           && !cell(cells, ColQuantity).isEmpty();
}

bool numbersReadable(const QStringList &cells)
{
    for (int c : {int(ColCost), int(ColPrice), int(ColQuantity)}) {
        const QString t = cell(cells, c);
        if (!t.isEmpty() && !IsFloatText(t))
            return false;
    }
    return true;
}

RowAmounts rowAmounts(const QStringList &cells, double taxRate)
{
    RowAmounts r;
    if (!hasInput(cells))
        return r;
    if (!numbersReadable(cells)) {
        r.unreadable = true;
        return r;
    }
    const QString price = cell(cells, ColPrice);
    const QString quantity = cell(cells, ColQuantity);
    if (!price.isEmpty())
        r.taxPrice = numberText(OrderTotals::taxPrice(price.toDouble(), taxRate));
    if (!price.isEmpty() && !quantity.isEmpty()) {
        const double p = price.toDouble();
        const double q = quantity.toDouble();
        r.amount = numberText(OrderTotals::amount(p, q));
        r.taxAmountValue = OrderTotals::taxAmount(p, q, taxRate);
        r.taxAmount = numberText(r.taxAmountValue);
    } else {
        r.amount = QStringLiteral("0");
        r.taxAmount = QStringLiteral("0");
    }
    return r;
}

double receivable(double lines, const QString &freight, const QString &other)
{
    return RoundFloat(4, RoundFloat(4, lines) + RoundFloat(4, money(freight)) + RoundFloat(4, money(other)));
}

Totals totalsOf(const QList<QStringList> &rows, double taxRate, const QString &freight, const QString &other)
{
    Totals t;
    for (int r = 0; r < rows.size(); ++r) {
        const RowAmounts a = rowAmounts(rows.at(r), taxRate);
        if (a.unreadable)
            t.unreadableRows << r;
        t.lines += a.taxAmountValue;
    }
    t.lines = RoundFloat(4, t.lines);
    t.receivable = receivable(t.lines, freight, other);
    return t;
}

bool sameAmount(double a, double b)
{
    return cents(a) == cents(b);
}

int receiptStatus(const QString &received, double receivableAmount)
{
    if (received.trimmed().isEmpty())
        return OrderCodes::PaidNone;
    const double paid = cents(money(received));
    if (paid >= cents(receivableAmount))
        return OrderCodes::PaidFull;
    return paid > 0 ? OrderCodes::PaidPart : OrderCodes::PaidNone;
}

}
