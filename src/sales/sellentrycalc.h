#pragma once
// The arithmetic of the sales order entry grid, apart from the window: which
// grid rows are order lines, the amounts of a row at the order's tax rate,
// the receivable and the receipt status. Texts in, texts and numbers out, so
// that tests need no window.
#include <QList>
#include <QString>
#include <QStringList>

namespace SellEntry {

// Columns of the entry grid.
enum Column {
    ColModel,        // "型号*"   part number ordered (required)
    ColProductor,    // "品牌"
    ColPackage,      // "封装"
    ColProductDate,  // "年份"
    ColUnit,         // "单位"
    ColCost,         // "进价"    cost price (only with "1001")
    ColPrice,        // "售价*"   sale price before tax (required)
    ColQuantity,     // "数量*"   (required)
    ColAmount,       // "金额"    price x quantity
    ColTaxAmount,    // "含税金额" amount with tax, two decimals
    ColLocate,       // "位置"
    ColRemark,       // "备注"
    ColCode,         // "编码"    code of the stock row shipped
    ColReplace,      // "替代型号" part number actually taken from stock
    ColTaxPrice,     // "含税售价" price with tax, four decimals
    ColumnCount
};

// The title of a column.
QString columnTitle(int column);

// A number of a money or number box: 0 when blank or not a number.
double money(const QString &text);
// A number as the window shows it: four decimals at most, no trailing zeros,
// never binary noise ("35.1", "10", "1.2346").
QString numberText(double value);

// Whether the row holds any typed text (the computed columns do not count).
bool hasInput(const QStringList &cells);
// Whether the row is an order line: part number, price and quantity all
// present after trimming.
bool isLine(const QStringList &cells);
// Whether every number cell of the row (cost, price, quantity) is blank or a
// number.
bool numbersReadable(const QStringList &cells);

// The computed cells of a row at a tax rate in percent.
struct RowAmounts {
    bool unreadable = false;    // a number cell holds something else: nothing computed
    QString amount;             // column 8
    QString taxAmount;          // column 9
    QString taxPrice;           // column 14
    double taxAmountValue = 0;  // the amount with tax, for the sum
};
// Price with tax when the price is given; amount and amount with tax when
// price and quantity are given, else "0" (rows without any input stay blank).
RowAmounts rowAmounts(const QStringList &cells, double taxRate);

// What the money boxes show for the grid.
struct Totals {
    double lines = 0;           // sum of the amounts with tax (totalmoney)
    double receivable = 0;      // lines + freight + other charges (应收)
    QList<int> unreadableRows;  // rows whose numbers cannot be read (0-based)
};
// The totals of the grid rows at the tax rate.
Totals totalsOf(const QList<QStringList> &rows, double taxRate, const QString &freight, const QString &other);
// The receivable of lines with freight and other charges (each 0 when blank
// or not a number); deposit and the amount received take no part.
double receivable(double lines, const QString &freight, const QString &other);

// The receipt status code of an amount received against the receivable,
// compared after rounding to the cent: "全收" when it reaches the receivable,
// "未全收" when above 0, "未收" otherwise or when the box is blank.
int receiptStatus(const QString &received, double receivable);
// Whether the amount received equals the receivable at the cent.
bool sameAmount(double a, double b);

}
