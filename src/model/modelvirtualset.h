#pragma once
// The row of virtualset: how figures are raised before stock is published to
// the trading websites ("虚拟库存"). Type 0 raises by a percentage, 1 by an amount.
struct TModelvirtualset {
    int ID = 0;
    int QuantityType = 0;
    int QuantityAdd = 0;
    int CostPricetype = 0;
    int Costpriceadd = 0;
    int ppricetype = 0;
    int ppriceadd = 0;
};
