#pragma once
// Order amounts, computed from the lines' numbers (never from the texts a
// window shows): line amount = price x quantity, line amount with tax =
// amount x (1 + rate / 100) rounded to two decimals, price with tax rounded
// to four decimals; a sales order's receivable is the sum of the line
// amounts with tax plus freight and other charges.
#include "model/modelinstockorder.h"
#include "model/modelsellorder.h"

namespace OrderTotals {

double amount(double price, double quantity);
double taxAmount(double price, double quantity, double taxRate);
double taxPrice(double price, double taxRate);

// Sum of the line amounts with tax.
double linesTotal(const TModelSellOrderDetailList &lines);
double linesTotal(const TModelInstockOrderDetailList &lines);

// Sets every line's amounts from its price (sales: PPrice, purchases:
// PCostPrice) and quantity at the order's tax rate; for a sales order also
// NeedPay = lines + CarriageAmount + OthersAmount.
void recalculate(TModelSellOrderEx &order);
void recalculate(TModelInstockEx &order);

// A purchase order's payable: the line amounts with tax plus freight and
// other charges.
double payable(const TModelInstockEx &order);

// The receipt status of a received amount against the receivable: 全收 when
// it reaches the receivable, 未全收 when above 0, else 未收 (after rounding to
// four decimals).
int receiptStatus(double payAmount, double needPay);

}
