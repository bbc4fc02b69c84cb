#pragma once
// The finance windows: receipts, payments, balances and goods flow.
#include "model/modelsimpleic.h"

// Makes the windows once (parent Windows::parentWidget()), registers them
// and hooks the lists onto the shell's "收款记录" (btnrecvqry), "支付记录"
// (btnpayqry), "财务余额" (btnbalance) and "货物流动查询" (Button1). Other
// subsystems find them with Windows::find<T>():
// - TrecvmmFrm: the sales desk's receipt (AskReceipt/TakeReceipt);
// - TPaymmFrm: payments prepared by the purchase windows (SetRows, then
//   Windows::runModal);
// - TLiuaddform: goods flow of stock items (OpenStockFlow below).
void InstallFinanceWindows();

// The goods-flow registration for stock items (the stock query's
// "库存流动"): fills the window with the items and shows it modally. True
// when the flow was registered.
bool OpenStockFlow(const TModelsimpleICList &items);
