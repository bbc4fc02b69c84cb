#pragma once
// What the stock maintenance windows share about their entry grids: column
// set-up, the numeric cell filter, price columns hidden by data privilege,
// the reading of a grid row into a stock item and the count message.
#include "model/modelsimpleic.h"

#include <QList>
#include <QString>
#include <QStringList>

class TExcelGrid;
class QWidget;

namespace StockGrid {

// Titles and widths of the grid's columns.
void SetColumns(TExcelGrid *grid, const QStringList &titles, const QList<int> &widths = {});
// A typed key is accepted in the columns only when the cell text with it and
// a "0" after it is a number ("12", "1.", "-" can be typed); a "." typed into
// an empty cell is refused.
void InstallNumberFilter(TExcelGrid *grid, const QList<int> &columns);
// Whether the text the cell would hold after a key passes that filter.
bool NumberInputAllowed(const QString &after);
// A column the user may not see: read-only, blank and zero wide, so pasted
// lines keep their layout and nothing typed or pasted reaches it.
void HideColumn(TExcelGrid *grid, int column);
// Read-only and tinted.
void LockColumn(TExcelGrid *grid, int column);
// A column shown again (after HideColumn for an earlier user): its width,
// editable or locked.
void ShowColumn(TExcelGrid *grid, int column, int width, bool editable);
// Empties every cell and sets the row count.
void Reset(TExcelGrid *grid, int rows);
// The cells of a row (read-only, hidden columns give "").
QStringList RowCells(const TExcelGrid *grid, int row);
bool RowBlank(const TExcelGrid *grid, int row);

// A quantity cell is valid when its trimmed text is a number.
bool ValidNumber(const QString &text);
double Number(const QString &text);
// The number as a cell shows it (at most four decimals, no trailing zeros).
QString NumberText(double value);

// "记录总数：" + total + " 正确的记录数：" + valid + " 异常记录数：" + invalid.
QString CountMessage(int total, int valid, int invalid);
// The count message and, below it, the reasons of the first skipped rows.
QString CountReport(int total, int valid, const QStringList &problems);

// Columns of the edit window's grid.
enum EditColumn {
    ColModel, ColProductor, ColPackage, ColQuantity, ColDate, ColPacking, ColCost, ColPrice, ColUnit,
    ColLocation, ColMarking, ColMemo, ColDescription, ColCompanyCode, ColReplace, EditColumnCount
};

// The cells of an item in the edit window's column order.
QStringList EditCells(const TModelsimpleIC &ic);

// A grid row of the edit window read as an item; problem receives why it is
// not valid (blank part number, quantity not a number). Prices are taken
// only when their cells hold numbers (else 0).
struct RowItem {
    bool valid = false;
    QString problem;
    TModelsimpleIC item;
};
RowItem ReadEditRow(const QStringList &cells);

// "型号" + part + "品牌" + brand + "封装" + package + "数量" + quantity + "年份" +
// date code + "包装" + packing.
QString Describe(const TModelsimpleIC &ic);

}
