#pragma once
// The virtual-stock settings of the website upload (table virtualset, one row).
// The values live in memory while the program runs (VirtualStockSetting), read
// once after each login and written by the settings window; every upload uses
// the values in memory.
#include "model/modelvirtualset.h"

// The settings in memory; all 0 until they have been read.
inline TModelvirtualset VirtualStockSetting;

class bllSet
{
public:
    // Takes the first row of virtualset into VirtualStockSetting. Reading
    // never makes the table or a row: without a row (or without the table)
    // the values in memory stay as they are and the result is false.
    bool ReadVirtualStocksetting();
    // Writes VirtualStockSetting into the row (every row, should a database
    // hold more than one). A database that lost its row gets one again, and
    // only one, however many workstations save at once.
    bool SaveVirtualStockSetting();
};
