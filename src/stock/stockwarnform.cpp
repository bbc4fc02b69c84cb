/*
 * Builds the "设置库存预警" window, a grid of stock rows in which only the warning quantity can be
 * edited, and saves those quantities. SetItems fills the grid and keeps the item list, which is
 * matched to grid rows by position, along with a text snapshot of the grid. HasUnsavedChanges
 * compares the grid with that snapshot. save checks every warning cell, asks, writes all counts in
 * one call and retakes the snapshot. done empties the list, the grid and the snapshot, so a reused
 * window starts with nothing to save.
 */
#include "stockmaintforms.h"

#include "accounts/blldataprivilege.h"
#include "ui/msgbox.h"
#include "controls/excelgrid.h"
#include "stockgrid.h"
#include "stockmaintshared.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StockGrid;
using namespace StockMaintShared;

// ------------------------------------------------------------------ TStock_WarnForm

TStock_WarnForm::TStock_WarnForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Stock_WarnForm"));
    setWindowTitle(QStringLiteral("设置库存预警"));
    resize(1100, 480);
    lblNote = new QLabel(
        QStringLiteral("备注：最多一次新增500条，表格右键可删除/新增行、复制/粘贴(支持从Excel表格直接粘贴多行数据)"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    ExcelGrid1 = newGrid(this, QStringLiteral("ExcelGrid1"));
    SetColumns(ExcelGrid1,
               {QStringLiteral("型号*"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量"),
                QStringLiteral("预警数量"), QStringLiteral("年份"), QStringLiteral("包装"), QStringLiteral("进价"),
                QStringLiteral("定价"), QStringLiteral("单位"), QStringLiteral("位置"), QStringLiteral("Mark"),
                QStringLiteral("供应商编码")},
               {90, 70, 60, 60, 70, 50, 50, 60, 60, 40, 60, 50, 80});
    // ColWarn alone stays editable; its number filter limits what can be typed there.
    for (int c = 0; c < ColumnCount; ++c)
        if (c != ColWarn)
            LockColumn(ExcelGrid1, c);
    InstallNumberFilter(ExcelGrid1, {ColWarn});
    ExcelGrid1->SetRowCount(0);
    btnSave = newButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblNote);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TStock_WarnForm::btnSaveClick);
}

void TStock_WarnForm::SetItems(const TModelsimpleICList &items)
{
    Oldlist = items;
    Reset(ExcelGrid1, 0);
    ExcelGrid1->SetRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const TModelsimpleIC &ic = items.at(r);
        // Cost, price and supplier code are filled only when the user may see them; otherwise the
        // cell stays empty.
        fillRow(ExcelGrid1, r,
                {ic.PModel, ic.PProductor, ic.PPackage, NumberText(ic.PQuantity), NumberText(ic.WarnQuantity),
                 ic.PProductDate, ic.Packaging, seeCost() ? NumberText(ic.PCostPrice) : QString(),
                 seePrice() ? NumberText(ic.PPrice) : QString(), ic.Punit, ic.StoreLocation, ic.Marking,
                 HasDataPrivilege(DataRight::SeeSupplierDetails) ? ic.CompanyCode : QString()});
    }
    // Both columns are shown again before the privilege checks, so a column hidden by an earlier
    // fill does not stay hidden for a user who may see it.
    ShowColumn(ExcelGrid1, ColCost, 60, false);
    ShowColumn(ExcelGrid1, ColPrice, 60, false);
    if (!seeCost())
        HideColumn(ExcelGrid1, ColCost);
    if (!seePrice())
        HideColumn(ExcelGrid1, ColPrice);
    // The snapshot is taken after filling, so a freshly filled grid counts as unchanged.
    m_snapshot = gridTexts(ExcelGrid1);
}

bool TStock_WarnForm::HasUnsavedChanges() const
{
    // Closes the open cell editor first, so text still being typed is in the grid when it is
    // compared.
    ExcelGrid1->CloseEditing();
    return gridTexts(ExcelGrid1) != m_snapshot;
}

bool TStock_WarnForm::SaveChanges()
{
    return save();
}

void TStock_WarnForm::done(int r)
{
    // After the dialog closes, the kept list and the grid are emptied and the snapshot is retaken,
    // so nothing counts as unsaved until the next SetItems.
    Tbaseform::done(r);
    Oldlist.clear();
    Reset(ExcelGrid1, 0);
    m_snapshot = gridTexts(ExcelGrid1);
}

void TStock_WarnForm::btnSaveClick()
{
    if (save())
        accept();
}

bool TStock_WarnForm::save()
{
    ExcelGrid1->CloseEditing();
    // Without a list there is nothing to save. Returning false keeps the window open when closing
    // asks to save.
    if (Oldlist.isEmpty())
        return false;
    QList<QPair<QString, double>> counts;
    QStringList problems;
    // Rows are paired with Oldlist by position, and rows beyond either one are ignored. An empty
    // cell sets the warning to 0: cells "", "12.5" and "x" give (guid1, 0), (guid2, 12.5) and a
    // problem for row 3.
    for (int r = 0; r < ExcelGrid1->RowCount() && r < Oldlist.size(); ++r) {
        const QString t = ExcelGrid1->Cells(ColWarn, r).trimmed();
        if (!t.isEmpty() && !ValidNumber(t)) {
            problems << QStringLiteral("第%1行：预警数量“%2”不是数字").arg(r + 1).arg(t);
            continue;
        }
        counts.append({Oldlist.at(r).ICGUID, t.isEmpty() ? 0.0 : Number(t)});
    }
    // Any bad cell stops the save before anything is written, and all problems are shown together.
    if (!problems.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), problems.join(QLatin1Char('\n')), this);
        return false;
    }
    if (!askSave(this))
        return false;
    // All counts go in one call. On failure the snapshot is kept, so the window still reports
    // unsaved changes.
    if (!BllStockMaint().SetWarnCounts(counts)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("预警设置失败，没有保存任何修改"), this);
        return false;
    }
    m_snapshot = gridTexts(ExcelGrid1);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("预警设置成功"), this);
    return true;
}
