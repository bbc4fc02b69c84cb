#pragma once
// What the order units of work (saving, changing, deleting an order with its
// stock movements) take and give back.
#include <QString>

struct TOrderSaveOptions {
    // New orders: move stock for the lines (sales reduce, purchases add).
    // An order saved without is marked (WithoutStock = 1) and never moves
    // stock later, when it is changed or deleted. Changes and deletions
    // follow the stored mark, not this option.
    bool moveStock = true;
    // New orders: give the order the day's next number inside the saving
    // transaction (the number is written back into the order). Off: keep the
    // order's own number (batch paste), which must be new.
    bool autoNumber = true;
    // Prefix of the number; blank: the company's sales sign (SellOrderSign)
    // for sales orders, "RK" for purchase orders.
    QString prefix;
    // Write the operation log entry of the unit ("新增销售单完成" + number, ...).
    bool writeLog = true;
};

enum class TOrderError {
    None,
    NoLines,        // an order without lines is not stored
    NoCode,         // autoNumber off and no number given
    DuplicateCode,  // autoNumber off and the number is taken
    NotFound,       // no stored order with that GUID
    Completed,      // a sales order both shipped (已出库) and fully paid (全收) is not deleted
    Changed,        // the stored order is no longer the one the window loaded (Store::changedMeanwhile())
    HasReceipts,    // a sales order with receipts is not deleted before they are
    Database,       // a statement failed (the pool showed its error box); nothing was changed
};

struct TOrderResult {
    bool ok = false;
    TOrderError error = TOrderError::None;
    QString orderCode;      // the number of the order saved, changed or deleted
    QString description;    // changed sales orders: the change description written to the log
    explicit operator bool() const { return ok; }
};

// The receipt columns of a sales order as stored after a receipt.
struct TReceiptState {
    QString orderCode;
    double needPay = 0;
    double payAmountBefore = 0;
    double payAmount = 0;
    int payStatus = 0;
};
