#pragma once
// What the purchase windows compute without a window: numbers and dates read
// from typed or pasted text, the lines of the purchase entry grid with their
// amounts, and the rows of the batch paste grids grouped into orders.
//
// Amounts always come from the numbers of a row (OrderTotals), never from
// amount texts shown earlier; a row whose numbers do not read is reported
// with its row number instead of being stored with a stale or zero amount.
#include "model/modelinstockorder.h"
#include "model/modelpaymm.h"
#include "model/modelsellorder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace PurchaseCalc {

// The number of a typed text: blank reads as 0 and is fine; text that is not
// a number sets *ok to false (and gives 0).
double number(const QString &text, bool *ok);
// A number as the grids show it: at most four decimals, no trailing zeros.
QString numberText(double value);
// Whether a typed character may go into a number box or cell whose text
// becomes `after`: the text followed by "0" must read as a number; "." is
// refused in an empty text.
bool numberCharAllowed(const QString &after, QChar ch);
// A pasted date ("2024-05-17", "2024/5/17", "2024.5.17", each optionally with
// "HH:mm" or "HH:mm:ss"); invalid when the text is not one.
QDateTime dateOf(const QString &text);

// ---- the purchase entry grid (入库单)

namespace Entry {
enum Col {
    ColModel,       // 型号*
    ColProductor,   // 品牌
    ColPackage,     // 封装
    ColQuantity,    // 数量*
    ColProductDate, // 年份
    ColPackaging,   // 包装
    ColCost,        // 进价
    ColPrice,       // 定价
    ColAmount,      // 金额 (read-only)
    ColTaxAmount,   // 含税金额 (read-only)
    ColLocation,    // 位置
    ColMark,        // Mark
    ColRemark,      // 备注
    ColDescript,    // 描述
    ColCount
};

// A price the row takes whatever its cell says: the stored price of a line
// whose column the user may not see or change.
struct KeptPrices {
    std::optional<double> cost;
    std::optional<double> price;
};

enum class RowKind {
    Skipped,    // part number or quantity blank: not a line
    Line,       // a line, amounts computed
    Fault,      // a number does not read: *fault names the column
};

// Reads one grid row (cells by Col) into a line: texts, quantity, prices
// (kept ones instead of the cells), amount = price x quantity and the amount
// with tax at taxRate. GUIDs are left to the caller.
RowKind readRow(const QStringList &cells, const KeptPrices &kept, double taxRate, TModelInstockOrderDetail *line,
                QString *fault);

// The amount texts the read-only columns show for a row: both empty when
// price or quantity is blank, "?" when they do not read.
struct ShownAmounts {
    QString amount;
    QString taxAmount;
    bool fault = false;
};
ShownAmounts shownAmounts(const QString &quantity, const QString &cost, const std::optional<double> &keptCost,
                          double taxRate);
}

// ---- payments ("付款" of the purchase list)

// The payment row proposed for a whole purchase order: linked to the order
// by its number, paid to its supplier with its method and currency, for the
// part number of its line (the first one followed by "等" and the number of
// lines when it has several; quantity and price only for a single line)
// and, for a user who may see purchase prices (seeCost), the amount still
// unpaid (payable less paid, not below 0). Without seeCost no price or
// amount is given: the user types what he pays.
TModelPaymm paymentOf(const TModelInstockEx &order, bool seeCost);

// ---- the batch paste grids

namespace Paste {
// "批量添加入库单": 16 columns.
enum InCol {
    InDate, InCode, InCompanyCode, InCompanyName, InModel, InProductor, InPackage, InProductDate, InQuantity, InCost,
    InPrice, InAmount, InLocation, InMark, InRemark, InBuyer, InColCount
};
// "批量添加销售单": 13 columns.
enum SellCol {
    SellDate, SellCode, SellCustomerCode, SellCustomerName, SellModel, SellProductor, SellPackage, SellProductDate,
    SellQuantity, SellCost, SellPrice, SellAmount, SellSalesman, SellColCount
};

struct Options {
    // Price columns the user may use; a column he may not use is read as
    // blank whatever it holds (its price is stored as 0).
    bool useCost = true;
    bool usePrice = true;
    // Creation time of the orders; pasted rows without a date get it too.
    QDateTime now;
};

// A row that stops the paste: its number in the grid (1-based) and why.
struct Fault {
    int row = 0;
    QString text;
    QString message() const;    // "第3行：数量不是数字"
};

// Rows sharing an order number (compared without regard to case and outer
// blanks) become one order with one line per row, in the order the numbers
// first appear. Completely blank rows are left out. A row is refused when it
// lacks the number or the part number, when quantity, prices or amount do not
// read as numbers, when its date is not one, or when it names another
// supplier, date or buyer than an earlier row of the same order. The line
// amount is the pasted amount, or price x quantity when it is blank; the
// amount paid is the sum of the pasted amounts, and the payment status
// follows it (全付 when it covers the order, 未全付, 未付). False with the
// first fault; orders is then empty.
bool groupInStock(const QList<QStringList> &rows, const Options &options, QList<TModelInstockEx> *orders,
                  Fault *fault);
// The same for sales orders: lines with cost (进价) and sale price (售价),
// the receivable (NeedPay) the sum of the line amounts, the amount received
// the sum of the pasted amounts and the receipt status to match; shipped
// (已出库), DataFrom 2, order, delivery and payment dates now.
bool groupSell(const QList<QStringList> &rows, const Options &options, QList<TModelSellOrderEx> *orders,
               Fault *fault);
}

}
