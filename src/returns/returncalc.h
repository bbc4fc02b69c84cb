#pragma once
// The rules of the return quantity cells and the free return rows, apart
// from the windows: texts in, numbers and verdicts out.
#include <QString>
#include <QStringList>

namespace ReturnCalc {

// A return quantity as typed, pasted or filled into the cell of an order
// line that still holds `limit` pieces.
struct Quantity {
    enum State {
        Blank,      // nothing entered (or 0): the line is not returned
        Ok,         // a number above 0 within the limit
        Clamped,    // above the limit: the limit is taken instead
        Refused,    // negative or not a number
    };
    State state = Blank;
    double value = 0;   // what is returned (0 for Blank and Refused)
    QString text;       // what the cell shows afterwards (Refused: unchanged)
};
Quantity checkQuantity(const QString &text, double limit);

// Whether a typed character may go into a return quantity cell whose text
// becomes `text` with it: digits and one decimal point, never a sign, never
// a point first.
bool acceptsTyped(const QString &text);

// A number as the windows show it: at most four decimals, no trailing zeros.
QString numberText(double value);

// Columns of the free return grid.
enum FreeColumn { ColModel, ColProductor, ColPackage, ColProductDate, ColUnit, ColPrice, ColQuantity, ColAmount,
                  FreeColumnCount };
// The amount cell of a free return row: quantity x price when both read as
// numbers, else blank.
QString freeAmount(const QStringList &cells);
// Whether the row holds any typed text (the amount does not count).
bool freeHasInput(const QStringList &cells);
// What is wrong with a free return row that holds input (empty: nothing):
// the part number is required, price and quantity must be numbers above 0.
QString freeRowProblem(const QStringList &cells);

}
