#pragma once
// The sales order entry window: its installation and the ways other windows
// open it.
#include "model/modelsellorder.h"
#include "model/modelsimpleic.h"

#include <QString>

class TOrder_AddSellForm;

// Makes the windows (once), registers them and hooks them onto the shell's
// "新增销售单" (btnaddsaleorder) and "销售管理" (btnsaleordermanage, the
// sales desk, InstallSalesQuery) when there is a shell.
void InstallSalesWindows();
// The window (made when needed).
TOrder_AddSellForm *SellOrderForm();

// "新增销售单": a new order, modally; the dialog's result (Rejected when the
// window stayed with an order the user kept open).
int OpenNewSellOrder();

// A new order with lines already in the grid (the quotation and stock query
// windows): part number, brand, package, date code, unit, price, quantity,
// location, remark, code and replacement part number of each line, and the
// cost (its column hidden from users without "1001"); numbers as the lines
// hold them.
// customerCode, when not blank, goes into the code box (which looks the
// customer up). modal: shown modally (the result is returned), otherwise
// shown beside the opener (Accepted once shown). Rejected when the window
// still held an order that the user chose to keep.
int OpenSellOrderWithLines(const QString &customerCode, const QList<TModelSellOrderDetail> &lines,
                           bool modal = false);

// The quotation query's "生成销售单" (modally): as OpenSellOrderWithLines,
// each line's cost taken from the stock item of its part (part number, brand,
// package, date code; blank values match any) when there is one. A line
// without one gets no cost, which the entry window names under the grid.
int OpenSellOrderForEnquiry(const QString &customerCode, QList<TModelSellOrderDetail> lines);

// The stock query's "生成销售单": one line per stock item (list price "0"
// without "1002"; the cost hidden without "1001"), logged as "执行查询窗口的出销售单";
// shown beside the stock query window.
int OpenSellOrderForStock(const TModelsimpleICList &items);

// A stored order in change mode (TOrder_AddSellForm::OTModi, shown beside
// the opener) or view mode (OTLook, modally). False when there is no such
// order (the user is told) or the window held an order the user kept.
bool OpenSellOrder(const QString &orderGuid, int mode);
