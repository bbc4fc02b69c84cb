#include "ordertotals.h"

#include "app/store.h"
#include "app/storerules.h"
#include "app/utils.h"

namespace OrderTotals {

double amount(double price, double quantity)
{
    return Store::amount(price * quantity);
}

double taxAmount(double price, double quantity, double taxRate)
{
    return RoundFloat(2, Store::amount(price * quantity) * (1 + taxRate / 100));
}

double taxPrice(double price, double taxRate)
{
    return Store::amount(price * (1 + taxRate / 100));
}

double linesTotal(const TModelSellOrderDetailList &lines)
{
    double sum = 0;
    for (const TModelSellOrderDetail &d : lines)
        sum += Store::amount(d.PaymentTaxAmount);
    return Store::amount(sum);
}

double linesTotal(const TModelInstockOrderDetailList &lines)
{
    double sum = 0;
    for (const TModelInstockOrderDetail &d : lines)
        sum += Store::amount(d.PayTaxAmount);
    return Store::amount(sum);
}

double receivable(const TModelSellOrderEx &order)
{
    return Store::amount(linesTotal(order.Stocks) + Store::amount(order.CarriageAmount)
                         + Store::amount(order.OthersAmount));
}

void recalculate(TModelSellOrderEx &order)
{
    for (TModelSellOrderDetail &d : order.Stocks) {
        d.PaymentAmount = amount(d.PPrice, d.PQuantity);
        d.PaymentTaxAmount = taxAmount(d.PPrice, d.PQuantity, order.TaxRate);
    }
    order.NeedPay = receivable(order);
}

void recalculate(TModelInstockEx &order)
{
    for (TModelInstockOrderDetail &d : order.Stocks) {
        d.PayAmount = amount(d.PCostPrice, d.PQuantity);
        d.PayTaxAmount = taxAmount(d.PCostPrice, d.PQuantity, order.TaxRate);
    }
}

double refund(double payAmount, double needPay)
{
    const qint64 over = Store::cents(payAmount) - Store::cents(needPay);
    return over > 0 ? double(over) / 100 : 0.0;
}

double payable(const TModelInstockEx &order)
{
    return Store::amount(linesTotal(order.Stocks) + Store::amount(order.CarriageAmount)
                         + Store::amount(order.OthersAmount));
}

int receiptStatus(double payAmount, double needPay)
{
    const qint64 paid = Store::cents(payAmount);
    if (paid >= Store::cents(needPay))
        return OrderCodes::PaidFull;
    return paid > 0 ? OrderCodes::PaidPart : OrderCodes::PaidNone;
}

}
