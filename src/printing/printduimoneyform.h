#pragma once
// "对帐单打印": the customer statement (A5 landscape): one row per order with
// its receivable, the amount received and the rest, and the sums.
#include "model/modelsellorder.h"
#include "printing/printlayout.h"

class QWidget;

class TPrintDuiMoneyform : public TPrintLayout
{
public:
    TPrintDuiMoneyform();

    // Fills the statement of the orders (each with OrderCode, OrderDate,
    // NeedPay, PayAmount, Remark and the customer's CompanyName, Linkman,
    // Phone and Fax as stored on the order).
    void FillStatement(const QList<TModelSellOrder> &orders);

    // Sums of the last fill.
    double needPay = 0;
    double payAmount = 0;
};

// The statement of the orders, previewed (printing and PDF from the
// preview). The layout is made on first use and kept.
void PrintCustomerStatement(const QList<TModelSellOrder> &orders, QWidget *parent = nullptr);
// The kept statement layout (made on first use).
TPrintDuiMoneyform &CustomerStatementLayout();
