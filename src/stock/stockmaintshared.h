#pragma once
// What the stock maintenance windows share: their grids and buttons, the
// save question, the price privileges and the grids' rows as texts.
#include "model/modelsimpleic.h"

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;
class TExcelGrid;

namespace StockMaintShared {

// "请问您确定要保存吗?"; true when the user says yes.
bool askSave(QWidget *parent);
// A grid with numbered rows.
TExcelGrid *newGrid(QWidget *parent, const QString &name);
// A button that Enter does not press.
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption);
// The user may see / change the cost and list prices.
bool seeCost();
bool seePrice();
bool setCost();
bool setPrice();
// Every row of the grid as one tab-separated text.
QStringList gridTexts(const TExcelGrid *g);
// The 14 cells of an item in the split and merge grids.
QStringList splitCells(const TModelsimpleIC &ic);
// Puts the cells into the row, from the first column.
void fillRow(TExcelGrid *g, int row, const QStringList &cells);

}
