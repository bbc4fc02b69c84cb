#pragma once
// The purchase windows: "采购管理" (TOrder_QrystockForm), "入库单"
// (TOrder_addStockForm), "批量添加入库单" (TOrderinstockpasteForm) and
// "批量添加销售单" (TOrderSellPasteForm); their installation and the ways
// other windows open them.
#include "model/modelinstockorder.h"
#include "model/modelsimpleic.h"

#include <QString>

// Makes the windows once (parent Windows::parentWidget()), registers them and
// hooks them onto the shell: "采购管理" (btnstockOrdermanager) docks the
// list as a tab, "新增入库单" (btnaddstockorder) opens the entry for a new
// order. Other subsystems find the windows with Windows::find<T>().
void InstallPurchaseWindows();

// "入库单" for a new order, modally. True when an order was saved.
bool OpenInStockOrderEntry();

// "入库单" for a new order prepared with lines, modally (the shortage
// records' and the stock query's "补货入库"). Each line gives part number,
// brand, package, quantity (give it positive), date code, packing, purchase
// price (shown only with "1001", else the line starts at 0), list price
// (only with "1002"), location, marking, remark and description; the
// supplier code goes into the code box, which brings the supplier's name and
// contact. The user saves (a new order, stock added) or closes. True when an
// order was saved.
bool OpenInStockOrderWithLines(const TModelInstockOrderDetailList &lines, const QString &supplierCode);

// The stock query's "补货入库": one line per stock item (quantity, prices and
// texts of the item), the supplier code of the last item that has one; logs
// "进入补货入库". True when an order was saved.
bool OpenInStockOrderForStock(const TModelsimpleICList &items);

// "批量添加入库单", modally. True when orders were saved.
bool OpenInStockPaste();
// "批量添加销售单", modally (the sales order list's "批量增销售单"). True
// when orders were saved.
bool OpenSellOrderPaste();
