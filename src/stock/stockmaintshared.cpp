#include "stockmaintshared.h"

#include "accounts/blldataprivilege.h"
#include "ui/msgbox.h"
#include "controls/excelgrid.h"
#include "stockgrid.h"

#include <QPushButton>

using namespace StockGrid;

namespace StockMaintShared {

bool askSave(QWidget *parent)
{
    return MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("请问您确定要保存吗?"), parent);
}

TExcelGrid *newGrid(QWidget *parent, const QString &name)
{
    auto *g = new TExcelGrid(parent);
    g->setObjectName(name);
    g->SetGutterKind(gkNumber);
    g->SetGutterWidth(40);
    return g;
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

bool seeCost() { return HasDataPrivilege(DataRight::SeeCostPrice); }
bool seePrice() { return HasDataPrivilege(DataRight::SeeListPrice); }
bool setCost() { return seeCost() && HasDataPrivilege(DataRight::EditCostPrice); }
bool setPrice() { return seePrice() && HasDataPrivilege(DataRight::EditListPrice); }

QStringList gridTexts(const TExcelGrid *g)
{
    QStringList out;
    for (int r = 0; r < g->RowCount(); ++r)
        out << RowCells(g, r).join(QLatin1Char('\t'));
    return out;
}

QStringList splitCells(const TModelsimpleIC &ic)
{
    QStringList c = EditCells(ic);
    c.removeLast(); // no replacement part number
    return c;
}

void fillRow(TExcelGrid *g, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size() && c < g->ColCount(); ++c)
        g->SetCells(c, row, cells.at(c));
}

}
