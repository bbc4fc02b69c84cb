/*
 * Provides the stock split and stock merge dialogs, built on one two-grid form whose upper grid
 * holds the source items and lower grid the result. TStockTwoGridForm lays both grids out with a
 * Save and a Close button; Save calls the subclass's save() and closes only on success. A split
 * checks that the result rows' quantities stay within the source quantity and sends them to
 * BllStockMaint().Split. A merge takes the distinct items, fills the result's blanks from them,
 * sums their quantities and sends them to BllStockMaint().Merge. Both hide or lock price and
 * description columns by the user's privileges and write an operation log entry after a successful
 * save.
 */
#include "stockmaintforms.h"

#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "stockgrid.h"
#include "stockmaintshared.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace StockGrid;
using namespace StockMaintShared;

namespace {

// The split and merge grids' 14 columns, prices hidden or locked by privilege.
void setupSplitGrid(TExcelGrid *g, bool marked, bool editable)
{
    QStringList titles{QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量"),
                       QStringLiteral("年份"), QStringLiteral("包装"), QStringLiteral("进价"), QStringLiteral("定价"),
                       QStringLiteral("单位"), QStringLiteral("位置"), QStringLiteral("Mark"), QStringLiteral("备注"),
                       QStringLiteral("描述"), QStringLiteral("供应商编码")};
    // The result grid marks the first four titles (part number, brand, package, quantity) with "*"
    // as required fields.
    if (marked)
        for (int c = 0; c < 4; ++c)
            titles[c] += QLatin1Char('*');
    SetColumns(g, titles, {90, 70, 60, 60, 50, 50, 60, 60, 40, 60, 50, 80, 80, 80});
    // The read-only source grid also has each of its columns locked.
    if (!editable) {
        g->SetReadOnly(true);
        for (int c = 0; c < SplitColumnCount; ++c)
            LockColumn(g, c);
    }
}

void applyPriceRights(TExcelGrid *g, bool editable)
{
    // The price and description columns are shown again before the rights are applied, so every
    // call starts from the same state whatever an earlier call hid.
    for (int c : {int(SpCost), int(SpPrice)})
        ShowColumn(g, c, 60, editable);
    ShowColumn(g, SpDescription, 80, editable);
    // A user who may not see a price has its column hidden. A user who may see but not set it has
    // the column locked, on the editable grid only.
    if (!seeCost())
        HideColumn(g, SpCost);
    else if (editable && !setCost())
        LockColumn(g, SpCost);
    if (!seePrice())
        HideColumn(g, SpPrice);
    else if (editable && !setPrice())
        LockColumn(g, SpPrice);
    if (!HasDataPrivilege(DataRight::SeeStockDescription))
        HideColumn(g, SpDescription);
}

// A row of the split and merge grids as an item (prices only when numbers).
TModelsimpleIC splitItem(const TExcelGrid *g, int row)
{
    QStringList cells = RowCells(g, row);
    // An empty cell is appended for the replacement part number, a column these grids do not have.
    cells << QString(); // replacement part number
    RowItem r = ReadEditRow(cells);
    // The quantity is read directly from the quantity cell as a number and replaces what
    // ReadEditRow set.
    r.item.PQuantity = Number(cells.value(SpQuantity));
    return r.item;
}

} // namespace

// ------------------------------------------------------------------ TStockTwoGridForm

TStockTwoGridForm::TStockTwoGridForm(QWidget *parent, const QString &name, const QString &title,
                                     const QString &after, bool resultBelow)
    : Tbaseform(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    resize(1150, 420);
    ExcelGrid1 = newGrid(this, QStringLiteral("ExcelGrid1"));
    setupSplitGrid(ExcelGrid1, false, false);
    lblAfter = new QLabel(after, this);
    lblAfter->setObjectName(QStringLiteral("lblAfter"));
    ExcelGrid2 = newGrid(this, QStringLiteral("ExcelGrid2"));
    setupSplitGrid(ExcelGrid2, true, true);
    InstallNumberFilter(ExcelGrid2, {SpQuantity, SpCost, SpPrice});
    btnSave = newButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = newButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    // The result-below layout (split) gives ExcelGrid2 the spare height. The other grid is fixed
    // at 70 pixels.
    main->addWidget(ExcelGrid1, resultBelow ? 0 : 1);
    main->addWidget(lblAfter);
    main->addWidget(ExcelGrid2, resultBelow ? 1 : 0);
    main->addLayout(buttons);
    (resultBelow ? ExcelGrid1 : ExcelGrid2)->setFixedHeight(70);
    connect(btnSave, &QPushButton::clicked, this, &TStockTwoGridForm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TStockTwoGridForm::reject);
}

bool TStockTwoGridForm::SaveChanges()
{
    // Same checks and save as the Save button, but the window stays open.
    return save();
}

void TStockTwoGridForm::btnSaveClick()
{
    if (save())
        accept();
}

// ------------------------------------------------------------------ Tfrm_stocksplit

Tfrm_stocksplit::Tfrm_stocksplit(QWidget *parent)
    : TStockTwoGridForm(parent, QStringLiteral("frm_stocksplit"), QStringLiteral("库存拆分"),
                        QStringLiteral("  拆分后"), true)
{
    ExcelGrid1->SetRowCount(1);
    // The result grid gains rows as the user fills them, starting from two.
    ExcelGrid2->SetAutoAddRow(true);
    ExcelGrid2->SetRowCount(2);
    ExcelGrid2->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { CapQuantities(); };
    ExcelGrid2->OnCellChange = [this](QObject *, int col, int, QString &) {
        if (col == SpQuantity)
            QTimer::singleShot(0, this, [this] { CapQuantities(); });
    };
}

void Tfrm_stocksplit::SetItem(const TModelsimpleIC &item)
{
    // oldstock supplies the quantity limit for CapQuantities and the GUID passed to Split.
    oldstock = item;
    Reset(ExcelGrid1, 1);
    fillRow(ExcelGrid1, 0, splitCells(item));
    Reset(ExcelGrid2, 2);
    applyPriceRights(ExcelGrid1, false);
    applyPriceRights(ExcelGrid2, true);
    // The source row's price cells are cleared when the user may not see them, so hiding the
    // columns is not the only guard.
    if (!seeCost())
        ExcelGrid1->SetCells(SpCost, 0, QString());
    if (!seePrice())
        ExcelGrid1->SetCells(SpPrice, 0, QString());
}

void Tfrm_stocksplit::CapQuantities()
{
    // Rows are capped in order against the source quantity. With 100 in stock and rows of 60 and
    // 50, the second row becomes 0 because 60+50 exceeds 100, and the running total stays 60.
    const double have = Store::amount(oldstock.PQuantity);
    double total = 0;
    for (int r = 0; r < ExcelGrid2->RowCount(); ++r) {
        const QString t = ExcelGrid2->Cells(SpQuantity, r).trimmed();
        // Blank or non-numeric quantities are skipped and add nothing to the total.
        if (!ValidNumber(t))
            continue;
        const double q = Number(t);
        if (q > have || Store::amount(total + q) > have) {
            ExcelGrid2->SetCells(SpQuantity, r, QStringLiteral("0"));
            // An open editor is updated as well; otherwise closing it would write the too-large
            // value back into the cell.
            if (ExcelGrid2->EditorOpen() && ExcelGrid2->EditorRow() == r && ExcelGrid2->EditorCol() == SpQuantity)
                ExcelGrid2->Editor()->setText(QStringLiteral("0"));
            continue;
        }
        total = Store::amount(total + q);
    }
}

bool Tfrm_stocksplit::HasUnsavedChanges() const
{
    // Closing the editor first means a value still being typed counts as a change.
    ExcelGrid2->CloseEditing();
    for (int r = 0; r < ExcelGrid2->RowCount(); ++r)
        if (!RowBlank(ExcelGrid2, r))
            return true;
    return false;
}

bool Tfrm_stocksplit::save()
{
    ExcelGrid2->CloseEditing();
    // Capping before reading means no quantity larger than the stock is ever sent.
    CapQuantities();
    auto filled = [this](int r) {
        return !ExcelGrid2->Cells(SpModel, r).trimmed().isEmpty()
               && !ExcelGrid2->Cells(SpProductor, r).trimmed().isEmpty()
               && !ExcelGrid2->Cells(SpPackage, r).trimmed().isEmpty();
    };
    // The first result row must have part number, brand, package and a valid quantity. Later rows
    // are simply skipped when incomplete.
    if (ExcelGrid2->RowCount() == 0 || !filled(0) || !ValidNumber(ExcelGrid2->Cells(SpQuantity, 0))) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("型号、品牌、封装、数量为必填项"), this);
        return false;
    }
    TModelsimpleICList parts;
    QString partsText;
    for (int r = 0; r < ExcelGrid2->RowCount(); ++r) {
        if (!filled(r))
            continue;
        const QString q = ExcelGrid2->Cells(SpQuantity, r).trimmed();
        if (q.isEmpty())
            continue;
        if (!ValidNumber(q) || Number(q) < 0) {
            MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                         QStringLiteral("第%1行的数量“%2”不是有效的数量").arg(r + 1).arg(q), this);
            return false;
        }
        // Rows whose quantity rounds to 0 add no part.
        if (Store::amount(Number(q)) == 0)
            continue; // nothing to split off
        TModelsimpleIC part = splitItem(ExcelGrid2, r);
        parts << part;
        partsText += Describe(part) + QLatin1Char(';');
    }
    if (parts.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("拆分后的数量必须大于0"), this);
        return false;
    }
    if (!askSave(this))
        return false;
    // NotEnough and SourceMissing get their own messages; any other failure shows the general one.
    const auto result = BllStockMaint().Split(oldstock.ICGUID, parts, !setCost(), !setPrice(), fault);
    if (result != BllStockMaint::SplitResult::Ok) {
        QString text = QStringLiteral("库存拆分失败");
        if (result == BllStockMaint::SplitResult::NotEnough)
            text += QStringLiteral("：现有库存数量已不足拆分后的数量之和");
        else if (result == BllStockMaint::SplitResult::SourceMissing)
            text += QStringLiteral("：该库存已不存在");
        MsgBox::show(MsgBox::Error, QStringLiteral("失败"), text, this);
        return false;
    }
    TModelsimpleIC before = splitItem(ExcelGrid1, 0);
    // The logged "before" row keeps oldstock's quantity rather than whatever the grid cell holds.
    before.PQuantity = oldstock.PQuantity;
    BllOperateLog().AddLog(QStringLiteral("库存拆分完成"), QString(),
                           QStringLiteral("拆分前：") + Describe(before) + QLatin1Char(';') + QStringLiteral("拆分为：")
                               + partsText,
                           0, 1);
    // Clearing the result grid makes HasUnsavedChanges report false after the split.
    Reset(ExcelGrid2, 2);
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), QStringLiteral("库存拆分完成"), this);
    return true;
}

// ------------------------------------------------------------------ Tfrm_stockmerge

Tfrm_stockmerge::Tfrm_stockmerge(QWidget *parent)
    : TStockTwoGridForm(parent, QStringLiteral("frm_stockmerge"), QStringLiteral("库存合并"),
                        QStringLiteral("  合并后"), false)
{
    ExcelGrid1->SetRowCount(6);
    ExcelGrid2->SetRowCount(1);
    // The merged quantity is always the sum of the items (UpdateSum), so it cannot be edited.
    LockColumn(ExcelGrid2, SpQuantity);
    ExcelGrid2->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { UpdateSum(); };
}

void Tfrm_stockmerge::SetItems(const TModelsimpleICList &items, const TModelsimpleIC &focused)
{
    // Items are de-duplicated by GUID, ignoring case; the first occurrence is kept.
    ollist.clear();
    QStringList seen;
    for (const TModelsimpleIC &ic : items)
        if (!seen.contains(ic.ICGUID, Qt::CaseInsensitive)) {
            seen << ic.ICGUID;
            ollist << ic;
        }
    m_priceGuid = focused.ICGUID;
    // The source grid shows at least 6 rows, more if there are more items.
    Reset(ExcelGrid1, qMax(6, int(ollist.size())));
    for (int r = 0; r < ollist.size(); ++r)
        fillRow(ExcelGrid1, r, splitCells(ollist.at(r)));
    // The result starts from the focused item; what that lacks comes from
    // the first other item that has it (an item just made by a split may
    // lack prices, date code or supplier code).
    m_start = focused;
    for (const TModelsimpleIC &ic : ollist)
        BllStockMaint::TakeBlanks(m_start, ic);
    Reset(ExcelGrid2, 1);
    fillRow(ExcelGrid2, 0, splitCells(m_start));
    applyPriceRights(ExcelGrid1, false);
    applyPriceRights(ExcelGrid2, true);
    m_saved = false;
    UpdateSum();
    // The snapshot is taken after UpdateSum, so only the user's own edits count as unsaved
    // changes.
    m_snapshot = gridTexts(ExcelGrid2);
}

void Tfrm_stockmerge::UpdateSum()
{
    double sum = 0;
    for (const TModelsimpleIC &ic : ollist)
        sum = Store::amount(sum + ic.PQuantity);
    ExcelGrid2->SetCells(SpQuantity, 0, NumberText(sum));
}

void Tfrm_stockmerge::FormShow()
{
    UpdateSum();
    BllOperateLog().AddLog(QStringLiteral("进入库存合并"), QString(), QString(), 0, 1);
}

bool Tfrm_stockmerge::HasUnsavedChanges() const
{
    // Nothing is lost after a successful merge or when no items were loaded.
    if (m_saved || ollist.isEmpty())
        return false;
    ExcelGrid2->CloseEditing();
    return gridTexts(ExcelGrid2) != m_snapshot;
}

void Tfrm_stockmerge::done(int r)
{
    Tbaseform::done(r);
    // The items are dropped when the window closes, so a later SetItems starts empty.
    ollist.clear();
    BllOperateLog().AddLog(QStringLiteral("退出库存合并"), QString(), QString(), 0, 1);
}

bool Tfrm_stockmerge::save()
{
    ExcelGrid2->CloseEditing();
    // The sum is recomputed before reading, so the quantity sent is the sum of the items whatever
    // the cell showed.
    UpdateSum();
    TModelsimpleIC result = splitItem(ExcelGrid2, 0);
    // Not in the grid: kept from the items.
    result.WarnQuantity = m_start.WarnQuantity;
    result.ReplaceModel = m_start.ReplaceModel;
    if (result.PModel.isEmpty() || result.PProductor.isEmpty() || result.PPackage.isEmpty()
        || !ValidNumber(ExcelGrid2->Cells(SpQuantity, 0))) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("型号、品牌、封装为必填项"), this);
        return false;
    }
    // Two or more distinct GUIDs are needed; duplicates were removed in SetItems.
    if (ollist.size() < 2) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("合并库存至少需要选择两条记录"), this);
        return false;
    }
    if (!askSave(this))
        return false;
    QStringList guids;
    QString oldText;
    for (const TModelsimpleIC &ic : ollist) {
        guids << ic.ICGUID;
        oldText += Describe(ic) + QLatin1Char(';');
    }
    TModelsimpleIC merged = result;
    if (!BllStockMaint().Merge(guids, merged, m_priceGuid, !setCost(), !setPrice(), fault)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("失败"), QStringLiteral("库存合并失败"), this);
        return false;
    }
    BllOperateLog().AddLog(QStringLiteral("库存合并完成"), oldText + QStringLiteral("  合并为:") + Describe(merged),
                           QString(), 0, 1);
    // The grid is not reset after a merge; m_saved alone makes HasUnsavedChanges return false.
    m_saved = true;
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), QStringLiteral("库存合并完成"), this);
    return true;
}
