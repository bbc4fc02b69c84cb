#pragma once
// "销售合同打印": the built-in sales contract layout (A4): the order table,
// the amount, the contract body kept by "销售合同设置" and the signatures of
// both sides.
#include "model/modelsellorder.h"
#include "printing/printlayout.h"

class Tprintsellhetongform : public TPrintLayout
{
public:
    Tprintsellhetongform();

    // Stacks the title labels, each 2 pixels below the one above it, and
    // fits the title band to them.
    void AdjustPosition();
    // Fills the contract of the order's lines (at least 6 table rows) with the
    // contract body; "%date%" of the signature memos becomes today.
    void FillContract(const TModelSellOrderEx &order, const QString &body, const QDate &today = QDate::currentDate());

    static constexpr int MinRows = 6;
};
