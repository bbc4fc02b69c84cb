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

// The receivable of a sales order: the sum of its lines' amounts with tax
// plus freight and other charges, as stored (four decimals).
double receivable(const TModelSellOrderEx &order);

// Sets every line's amounts from its price (sales: PPrice, purchases:
// PCostPrice) and quantity at the order's tax rate; for a sales order also
// NeedPay = lines + CarriageAmount + OthersAmount.
void recalculate(TModelSellOrderEx &order);
void recalculate(TModelInstockEx &order);

// What is owed back on a sales order whose receivable returns brought below
// what was received (应退): received - receivable to the cent, 0 when not above.
double refund(double payAmount, double needPay);

// A purchase order's payable: the line amounts with tax plus freight and
// other charges.
double payable(const TModelInstockEx &order);

// The receipt status of a received amount against the receivable: 全收 when
// it reaches the receivable, 未全收 when above 0, else 未收 (both rounded to
// the cent, as the status SQL of the order store does).
int receiptStatus(double payAmount, double needPay);

}
