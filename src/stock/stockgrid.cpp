#include "stockgrid.h"

#include "app/fileio.h"
#include "app/globals.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"

#include <QColor>
#include <cmath>

namespace StockGrid {

void SetColumns(TExcelGrid *grid, const QStringList &titles, const QList<int> &widths)
{
    grid->SetColCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) {
        TColumn *col = grid->Columns()->Items(c);
        col->SetTitle(titles.at(c));
        col->SetWidth(widths.value(c, 80));
    }
}

bool NumberInputAllowed(const QString &after)
{
    return NumberFilter::Allowed(after);
}

void InstallNumberFilter(TExcelGrid *grid, const QList<int> &columns)
{
    NumberFilter::Install(grid, columns);
}

void HideColumn(TExcelGrid *grid, int column)
{
    TColumn *col = grid->Columns()->Items(column);
    col->SetReadOnly(true);
    col->SetWidth(0);
    col->SetCanResize(false);
    for (int r = 0; r < grid->RowCount(); ++r)
        grid->SetCells(column, r, QString());
}

void LockColumn(TExcelGrid *grid, int column)
{
    TColumn *col = grid->Columns()->Items(column);
    col->SetReadOnly(true);
    col->SetColor(QColor(0xE8, 0xE8, 0xE8));
}

void ShowColumn(TExcelGrid *grid, int column, int width, bool editable)
{
    TColumn *col = grid->Columns()->Items(column);
    col->SetCanResize(true);
    if (col->Width() == 0)
        col->SetWidth(width);
    if (editable) {
        col->SetReadOnly(false);
        col->SetColor(QColor(Qt::white));
    } else {
        LockColumn(grid, column);
    }
}

void Reset(TExcelGrid *grid, int rows)
{
    grid->CloseEditing();
    grid->Clear();
    grid->SetRowCount(rows);
    if (grid->RowCount() > 0 && grid->ColCount() > 0) {
        grid->SetRow(0);
        grid->SetCol(0);
    }
}

QStringList RowCells(const TExcelGrid *grid, int row)
{
    QStringList out;
    out.reserve(grid->ColCount());
    for (int c = 0; c < grid->ColCount(); ++c) {
        const TColumn *col = grid->Columns()->Items(c);
        out << ((col->ReadOnly() && col->Width() == 0) ? QString() : grid->Cells(c, row));
    }
    return out;
}

bool RowBlank(const TExcelGrid *grid, int row)
{
    for (int c = 0; c < grid->ColCount(); ++c)
        if (!grid->Cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

bool ValidNumber(const QString &text)
{
    return IsFloatText(text);
}

double Number(const QString &text)
{
    return StrToFloatSafe(text);
}

QString NumberText(double value)
{
    return CellText(QVariant(RoundFloat(4, value)));
}

QString CountMessage(int total, int valid, int invalid)
{
    return QStringLiteral("记录总数：%1 正确的记录数：%2 异常记录数：%3").arg(total).arg(valid).arg(invalid);
}

QString CountReport(int total, int valid, const QStringList &problems)
{
    QString text = CountMessage(total, valid, int(problems.size()));
    const int shown = qMin(10, int(problems.size()));
    for (int i = 0; i < shown; ++i)
        text += QLatin1Char('\n') + problems.at(i);
    if (problems.size() > shown)
        text += QStringLiteral("\n……（另有%1条异常记录）").arg(problems.size() - shown);
    return text;
}

QStringList EditCells(const TModelsimpleIC &ic)
{
    return {ic.PModel,       ic.PProductor,        ic.PPackage,       NumberText(ic.PQuantity), ic.PProductDate,
            ic.Packaging,    NumberText(ic.PCostPrice), NumberText(ic.PPrice), ic.Punit,       ic.StoreLocation,
            ic.Marking,      ic.PMemo,             ic.Description,    ic.CompanyCode,          ic.ReplaceModel};
}

RowItem ReadEditRow(const QStringList &cells)
{
    auto at = [&](int c) { return cells.value(c).trimmed(); };
    RowItem r;
    TModelsimpleIC &v = r.item;
    v.PModel = at(ColModel);
    v.PProductor = at(ColProductor);
    v.PPackage = at(ColPackage);
    v.PProductDate = at(ColDate);
    v.Packaging = at(ColPacking);
    v.Punit = at(ColUnit);
    v.StoreLocation = at(ColLocation);
    v.Marking = at(ColMarking);
    v.PMemo = at(ColMemo);
    v.Description = at(ColDescription);
    v.CompanyCode = at(ColCompanyCode);
    v.ReplaceModel = at(ColReplace);
    v.PCostPrice = ValidNumber(at(ColCost)) ? Number(at(ColCost)) : 0;
    v.PPrice = ValidNumber(at(ColPrice)) ? Number(at(ColPrice)) : 0;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    if (v.PModel.isEmpty()) {
        r.problem = QStringLiteral("型号为空");
        return r;
    }
    if (!ValidNumber(at(ColQuantity))) {
        r.problem = at(ColQuantity).isEmpty() ? QStringLiteral("数量为空")
                                              : QStringLiteral("数量“%1”不是数字").arg(at(ColQuantity));
        return r;
    }
    v.PQuantity = Number(at(ColQuantity));
    r.valid = true;
    return r;
}

QString Describe(const TModelsimpleIC &ic)
{
    return QStringLiteral("型号") + ic.PModel + QStringLiteral("品牌") + ic.PProductor + QStringLiteral("封装")
           + ic.PPackage + QStringLiteral("数量") + NumberText(ic.PQuantity) + QStringLiteral("年份")
           + ic.PProductDate + QStringLiteral("包装") + ic.Packaging;
}

}
