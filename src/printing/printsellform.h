#pragma once
// "销售单打印": the built-in sales order layout (210 x 148 mm), used when no
// template of the database can be had. The contract layout shares its table.
#include "model/modelsellorder.h"
#include "printing/printlayout.h"

class TPrintSellForm : public TPrintLayout
{
public:
    TPrintSellForm();

    // Fills rows and labels from the order (as saved or as it would be
    // saved) and the remarks printed under it.
    void FillOrder(const TModelSellOrderEx &order, const QString &memo);

    // The table columns: captions and the x of the vertical lines between them.
    static QStringList columnCaptions();
    static QList<int> columnLines();
    // Adds the column header and detail band of the order table (shared with
    // the contract); detailFramedTop frames the detail on all four sides.
    static void buildTable(vel::Report &r, bool detailFramedTop, bool rightAlignDateCode);
    // The amount row at the top of a summary band ("合计金额(人民币)：", the
    // capital amount, "￥" and the amount) with the rule under it.
    static void buildAmountRow(vel::Band &summary);
    // Sets the two amount labels: "0.00" text and capital figures (or the
    // error text when the amount is too large to write).
    void setAmount(double amount);
    // The order's rows as printed: part number (the replacement when there is
    // one), brand, package, date code, price with tax, quantity, amount with
    // tax, remark.
    static QStringList orderRow(const TModelSellOrderDetail &line, double taxRate);
};
