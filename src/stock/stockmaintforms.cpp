#include "stockmaintforms.h"

#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/workprogress.h"
#include "controls/excelgrid.h"
#include "controls/gridtext.h"
#include "stockgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace StockGrid;

namespace {

const QString kSaveQuestion = QStringLiteral("请问您确定要保存吗?");

bool askSave(QWidget *parent)
{
    return MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), kSaveQuestion, parent);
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

// The progress window of long work; cancelling stops it.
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

// The 14 cells of an item in the split and merge grids.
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

// The split and merge grids' 14 columns, prices hidden or locked by privilege.
void setupSplitGrid(TExcelGrid *g, bool marked, bool editable)
{
    QStringList titles{QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量"),
                       QStringLiteral("年份"), QStringLiteral("包装"), QStringLiteral("进价"), QStringLiteral("定价"),
                       QStringLiteral("单位"), QStringLiteral("位置"), QStringLiteral("Mark"), QStringLiteral("备注"),
                       QStringLiteral("描述"), QStringLiteral("供应商编码")};
    if (marked)
        for (int c = 0; c < 4; ++c)
            titles[c] += QLatin1Char('*');
    SetColumns(g, titles, {90, 70, 60, 60, 50, 50, 60, 60, 40, 60, 50, 80, 80, 80});
    if (!editable) {
        g->SetReadOnly(true);
        for (int c = 0; c < SplitColumnCount; ++c)
            LockColumn(g, c);
    }
}

void applyPriceRights(TExcelGrid *g, bool editable)
{
    for (int c : {int(SpCost), int(SpPrice)})
        ShowColumn(g, c, 60, editable);
    ShowColumn(g, SpDescription, 80, editable);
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
    cells << QString(); // replacement part number
    RowItem r = ReadEditRow(cells);
    r.item.PQuantity = Number(cells.value(SpQuantity));
    return r.item;
}

} // namespace

// ------------------------------------------------------------------ TStockTypeInputForm

TStockTypeInputForm::TStockTypeInputForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("StockTypeInputForm"));
    setWindowTitle(QStringLiteral("库存编辑"));
    resize(1200, 560);

    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    ExcelGrid1 = newGrid(this, QStringLiteral("ExcelGrid1"));
    SetColumns(ExcelGrid1,
               {QStringLiteral("型号*"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量*"),
                QStringLiteral("年份"), QStringLiteral("包装"), QStringLiteral("进价"), QStringLiteral("定价"),
                QStringLiteral("单位"), QStringLiteral("位置"), QStringLiteral("Mark"), QStringLiteral("备注"),
                QStringLiteral("描述"), QStringLiteral("供应商编码"), QStringLiteral("替换型号")},
               {80, 60, 60, 60, 50, 50, 60, 60, 40, 60, 50, 90, 90, 80, 80});
    ExcelGrid1->SetRowCount(DefaultRows);
    InstallNumberFilter(ExcelGrid1, {ColQuantity, ColCost, ColPrice});
    // Adding or inserting beyond the limit takes the row count back to it.
    ExcelGrid1->OnInsertRow = [this](QObject *, int) {
        if (ExcelGrid1->RowCount() > MaxRows)
            ExcelGrid1->SetRowCount(MaxRows);
    };
    // Ctrl+V pastes with progress and the row limit.
    ExcelGrid1->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_V && (shift & Qt::ControlModifier)) {
            key = 0;
            PasteText(QApplication::clipboard()->text());
        }
    };

    gridMenu = new QMenu(this);
    actAddRow = gridMenu->addAction(QStringLiteral("添加行"));
    actDelRow = gridMenu->addAction(QStringLiteral("删除行"));
    actInsertRow = gridMenu->addAction(QStringLiteral("插入行"));
    gridMenu->addSeparator();
    actCopy = gridMenu->addAction(QStringLiteral("复制"));
    actPaste = gridMenu->addAction(QStringLiteral("粘贴"));
    ExcelGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ExcelGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { gridMenu->popup(ExcelGrid1->mapToGlobal(pos)); });
    connect(actAddRow, &QAction::triggered, this, [this] {
        if (ExcelGrid1->RowCount() < MaxRows)
            ExcelGrid1->AddRow();
    });
    connect(actDelRow, &QAction::triggered, this, [this] {
        if (ExcelGrid1->RowCount() > 1)
            ExcelGrid1->DeleteRow(ExcelGrid1->Row());
    });
    connect(actInsertRow, &QAction::triggered, this, [this] { ExcelGrid1->InsertRow(qMax(0, ExcelGrid1->Row())); });
    connect(actCopy, &QAction::triggered, this, [this] { ExcelGrid1->CopyToClipboard(); });
    connect(actPaste, &QAction::triggered, this, [this] { PasteText(QApplication::clipboard()->text()); });

    SaveBtn = newButton(this, QStringLiteral("SaveBtn"), QStringLiteral("保存"));
    setTag(SaveBtn);
    btnReset = newButton(this, QStringLiteral("btnReset"), QStringLiteral("重置"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(btnReset);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblNote);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, &TStockTypeInputForm::SaveBtnClick);
    connect(btnReset, &QPushButton::clicked, this, &TStockTypeInputForm::btnResetClick);
    applyMode();
}

void TStockTypeInputForm::applyMode()
{
    const bool change = opertype == 1;
    lblNote->setText(change ? QStringLiteral("备注：若非必要请不要修改库存的型号列")
                            : QStringLiteral("备注：最多一次新增5000条，表格右键可删除/新增行、复制/粘贴(支持从Excel表格直接粘贴多行数据)"));
    btnReset->setText(change ? QStringLiteral("关闭") : QStringLiteral("重置"));
    ExcelGrid1->SetAutoAddRow(!change);
    for (QAction *a : {actAddRow, actDelRow, actInsertRow})
        a->setEnabled(!change);
    // Columns the user may not see are absent (and keep their stored values).
    const bool rights[] = {seeCost(), seePrice(), HasDataPrivilege(DataRight::SeeStockDescription),
                           HasDataPrivilege(DataRight::SeeStockReplacement)};
    const int cols[] = {ColCost, ColPrice, ColDescription, ColReplace};
    for (int i = 0; i < 4; ++i) {
        TColumn *col = ExcelGrid1->Columns()->Items(cols[i]);
        if (!rights[i]) {
            HideColumn(ExcelGrid1, cols[i]);
        } else {
            col->SetReadOnly(false);
            col->SetCanResize(true);
            col->SetColor(QColor(Qt::white));
            if (col->Width() == 0)
                col->SetWidth(cols[i] >= ColDescription ? 90 : 60);
        }
    }
    // A change of a stored price needs the privilege to change it.
    if (change && seeCost() && !HasDataPrivilege(DataRight::EditCostPrice))
        LockColumn(ExcelGrid1, ColCost);
    if (change && seePrice() && !HasDataPrivilege(DataRight::EditListPrice))
        LockColumn(ExcelGrid1, ColPrice);
}

void TStockTypeInputForm::StartNew()
{
    opertype = 0;
    Oldlist.clear();
    Reset(ExcelGrid1, DefaultRows);
    applyMode();
    m_snapshot = snapshot();
}

void TStockTypeInputForm::StartChange(const TModelsimpleICList &items)
{
    opertype = 1;
    Oldlist = items;
    Reset(ExcelGrid1, 0);
    ExcelGrid1->SetRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r)
        fillRow(ExcelGrid1, r, EditCells(items.at(r)));
    applyMode();
    m_snapshot = snapshot();
}

void TStockTypeInputForm::FormShow()
{
    applyMode();
}

QList<QStringList> TStockTypeInputForm::snapshot() const
{
    QList<QStringList> out;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        out << RowCells(ExcelGrid1, r);
    return out;
}

bool TStockTypeInputForm::HasUnsavedChanges() const
{
    if (m_saving)
        return false;
    ExcelGrid1->CloseEditing();
    if (opertype == 0) {
        for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
            if (!RowBlank(ExcelGrid1, r))
                return true;
        return false;
    }
    return snapshot() != m_snapshot;
}

bool TStockTypeInputForm::SaveChanges()
{
    return save();
}

void TStockTypeInputForm::done(int r)
{
    Tbaseform::done(r);
    Oldlist.clear();
    Reset(ExcelGrid1, DefaultRows);
    m_snapshot = snapshot();
}

void TStockTypeInputForm::PasteText(const QString &text)
{
    if (text.isEmpty() || ExcelGrid1->RowCount() == 0)
        return;
    const QList<QStringList> lines = GridText::Parse(text);
    if (lines.isEmpty())
        return;
    constexpr int Chunk = 2000;
    const int startRow = qMax(0, ExcelGrid1->Row());
    const int startCol = qMax(0, ExcelGrid1->Col());
    if (lines.size() <= Chunk) {
        ExcelGrid1->PasteText(text);
        return;
    }
    TWorkProgress progress(this, QStringLiteral("粘贴"), QStringLiteral("正在粘贴第%1/%2行"));
    ExcelGrid1->BeginUpdate();
    for (int done = 0; done < lines.size(); done += Chunk) {
        const int row = startRow + done;
        if (row >= MaxRows || !progress.update(done, lines.size()))
            break;
        if (row >= ExcelGrid1->RowCount()) {
            if (!ExcelGrid1->AutoAddRow())
                break;
            ExcelGrid1->AddRow();
            if (row >= ExcelGrid1->RowCount())
                break;
        }
        ExcelGrid1->SetRow(row);
        ExcelGrid1->SetCol(startCol);
        ExcelGrid1->SetSelectArea(QRect(startCol, row, 1, 1));
        ExcelGrid1->PasteText(GridText::Join(lines.mid(done, Chunk)));
    }
    ExcelGrid1->EndUpdate();
    ExcelGrid1->SetRow(startRow);
    progress.update(lines.size(), lines.size());
}

void TStockTypeInputForm::SaveBtnClick()
{
    if (save())
        accept();
}

void TStockTypeInputForm::btnResetClick()
{
    if (opertype == 1) {
        reject();
        return;
    }
    Reset(ExcelGrid1, DefaultRows);
}

bool TStockTypeInputForm::save()
{
    ExcelGrid1->CloseEditing();
    QStringList problems;
    TModelsimpleICList items, olds;
    int total = 0;
    QString oldText, newText;
    const QStringList titles = [this] {
        QStringList t;
        for (int c = 0; c < ExcelGrid1->ColCount(); ++c)
            t << ExcelGrid1->Columns()->Items(c)->Title();
        return t;
    }();
    auto describeRow = [&](const QStringList &cells) {
        QString s;
        for (int c = 0; c < cells.size(); ++c)
            if (ExcelGrid1->Columns()->Items(c)->Width() > 0)
                s += titles.value(c) + cells.at(c) + QLatin1Char(',');
        return s;
    };
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(ExcelGrid1, r);
        if (opertype == 0 && RowBlank(ExcelGrid1, r))
            continue;
        if (opertype == 1 && r >= Oldlist.size())
            break;
        ++total;
        RowItem row = ReadEditRow(cells);
        if (!row.valid) {
            problems << QStringLiteral("第%1行：%2").arg(r + 1).arg(row.problem);
            continue;
        }
        if (opertype == 1) {
            const TModelsimpleIC &old = Oldlist.at(r);
            row.item.ICGUID = old.ICGUID;
            row.item.ICID = 0;
            row.item.WarnQuantity = old.WarnQuantity;
            row.item.AddUserID = old.AddUserID;
            if (!HasDataPrivilege(DataRight::SeeStockDescription))
                row.item.Description = old.Description;
            if (!HasDataPrivilege(DataRight::SeeStockReplacement))
                row.item.ReplaceModel = old.ReplaceModel;
            olds << old;
            oldText += describeRow(m_snapshot.value(r));
            newText += describeRow(cells);
        }
        items << row.item;
    }
    if (items.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("没有可以保存的记录（型号和数量为必填项）\n") + CountReport(total, 0, problems), this);
        return false;
    }
    if (!askSave(this))
        return false;

    bool ok;
    bool cancelled = false;
    if (opertype == 0) {
        TWorkProgress progress(this, QStringLiteral("保存"), QStringLiteral("正在保存第%1/%2行"));
        ok = BllStockMaint().AddAll(items, [&](int done, int all) {
            if (saveProgress && !saveProgress(done, all))
                cancelled = true;
            else if (!progress.update(done, all))
                cancelled = true;
            return !cancelled;
        });
    } else {
        ok = BllStockMaint().ChangeAll(olds, items, !seeCost(), !seePrice());
    }
    if (!ok) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     cancelled ? QStringLiteral("已取消保存，没有保存任何记录")
                     : opertype == 0
                         ? QStringLiteral("保存失败，没有保存任何记录")
                         : QStringLiteral("保存失败（库存可能已被他人删除），没有保存任何修改"),
                     this);
        return false;
    }
    const QString report = CountReport(total, int(items.size()), problems);
    if (opertype == 0)
        BllOperateLog().AddLog(QStringLiteral("库存粘贴入库保存成功"), QString(),
                               CountMessage(total, int(items.size()), int(problems.size())), 0, 1);
    else
        BllOperateLog().AddLog(QStringLiteral("库存修改保存成功"), oldText, newText, 0, 1);
    savedCount = int(items.size());
    Windows::announce(Windows::Change::Stock);
    m_saving = true;
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), report, this);
    m_saving = false;
    m_snapshot = snapshot();
    return true;
}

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
        fillRow(ExcelGrid1, r,
                {ic.PModel, ic.PProductor, ic.PPackage, NumberText(ic.PQuantity), NumberText(ic.WarnQuantity),
                 ic.PProductDate, ic.Packaging, seeCost() ? NumberText(ic.PCostPrice) : QString(),
                 seePrice() ? NumberText(ic.PPrice) : QString(), ic.Punit, ic.StoreLocation, ic.Marking,
                 HasDataPrivilege(DataRight::SeeSupplierDetails) ? ic.CompanyCode : QString()});
    }
    ShowColumn(ExcelGrid1, ColCost, 60, false);
    ShowColumn(ExcelGrid1, ColPrice, 60, false);
    if (!seeCost())
        HideColumn(ExcelGrid1, ColCost);
    if (!seePrice())
        HideColumn(ExcelGrid1, ColPrice);
    m_snapshot = gridTexts(ExcelGrid1);
}

bool TStock_WarnForm::HasUnsavedChanges() const
{
    ExcelGrid1->CloseEditing();
    return gridTexts(ExcelGrid1) != m_snapshot;
}

bool TStock_WarnForm::SaveChanges()
{
    return save();
}

void TStock_WarnForm::done(int r)
{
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
    if (Oldlist.isEmpty())
        return false;
    QList<QPair<QString, double>> counts;
    QStringList problems;
    for (int r = 0; r < ExcelGrid1->RowCount() && r < Oldlist.size(); ++r) {
        const QString t = ExcelGrid1->Cells(ColWarn, r).trimmed();
        if (!t.isEmpty() && !ValidNumber(t)) {
            problems << QStringLiteral("第%1行：预警数量“%2”不是数字").arg(r + 1).arg(t);
            continue;
        }
        counts.append({Oldlist.at(r).ICGUID, t.isEmpty() ? 0.0 : Number(t)});
    }
    if (!problems.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), problems.join(QLatin1Char('\n')), this);
        return false;
    }
    if (!askSave(this))
        return false;
    if (!BllStockMaint().SetWarnCounts(counts)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("预警设置失败，没有保存任何修改"), this);
        return false;
    }
    m_snapshot = gridTexts(ExcelGrid1);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("预警设置成功"), this);
    return true;
}

// ------------------------------------------------------------------ Tfrm_stocksplit

Tfrm_stocksplit::Tfrm_stocksplit(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("frm_stocksplit"));
    setWindowTitle(QStringLiteral("库存拆分"));
    resize(1150, 420);
    ExcelGrid1 = newGrid(this, QStringLiteral("ExcelGrid1"));
    setupSplitGrid(ExcelGrid1, false, false);
    ExcelGrid1->SetRowCount(1);
    ExcelGrid1->setFixedHeight(70);
    lblAfter = new QLabel(QStringLiteral("  拆分后"), this);
    lblAfter->setObjectName(QStringLiteral("lblAfter"));
    ExcelGrid2 = newGrid(this, QStringLiteral("ExcelGrid2"));
    setupSplitGrid(ExcelGrid2, true, true);
    ExcelGrid2->SetAutoAddRow(true);
    ExcelGrid2->SetRowCount(2);
    InstallNumberFilter(ExcelGrid2, {SpQuantity, SpCost, SpPrice});
    ExcelGrid2->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { CapQuantities(); };
    ExcelGrid2->OnCellChange = [this](QObject *, int col, int, QString &) {
        if (col == SpQuantity)
            QTimer::singleShot(0, this, [this] { CapQuantities(); });
    };
    btnSave = newButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = newButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ExcelGrid1);
    main->addWidget(lblAfter);
    main->addWidget(ExcelGrid2, 1);
    main->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_stocksplit::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_stocksplit::reject);
}

void Tfrm_stocksplit::SetItem(const TModelsimpleIC &item)
{
    oldstock = item;
    Reset(ExcelGrid1, 1);
    fillRow(ExcelGrid1, 0, splitCells(item));
    Reset(ExcelGrid2, 2);
    applyPriceRights(ExcelGrid1, false);
    applyPriceRights(ExcelGrid2, true);
    if (!seeCost())
        ExcelGrid1->SetCells(SpCost, 0, QString());
    if (!seePrice())
        ExcelGrid1->SetCells(SpPrice, 0, QString());
}

void Tfrm_stocksplit::CapQuantities()
{
    const double have = Store::amount(oldstock.PQuantity);
    double total = 0;
    for (int r = 0; r < ExcelGrid2->RowCount(); ++r) {
        const QString t = ExcelGrid2->Cells(SpQuantity, r).trimmed();
        if (!ValidNumber(t))
            continue;
        const double q = Number(t);
        if (q > have || Store::amount(total + q) > have) {
            ExcelGrid2->SetCells(SpQuantity, r, QStringLiteral("0"));
            if (ExcelGrid2->EditorOpen() && ExcelGrid2->EditorRow() == r && ExcelGrid2->EditorCol() == SpQuantity)
                ExcelGrid2->Editor()->setText(QStringLiteral("0"));
            continue;
        }
        total = Store::amount(total + q);
    }
}

bool Tfrm_stocksplit::HasUnsavedChanges() const
{
    ExcelGrid2->CloseEditing();
    for (int r = 0; r < ExcelGrid2->RowCount(); ++r)
        if (!RowBlank(ExcelGrid2, r))
            return true;
    return false;
}

bool Tfrm_stocksplit::SaveChanges()
{
    return save();
}

void Tfrm_stocksplit::btnSaveClick()
{
    if (save())
        accept();
}

bool Tfrm_stocksplit::save()
{
    ExcelGrid2->CloseEditing();
    CapQuantities();
    auto filled = [this](int r) {
        return !ExcelGrid2->Cells(SpModel, r).trimmed().isEmpty()
               && !ExcelGrid2->Cells(SpProductor, r).trimmed().isEmpty()
               && !ExcelGrid2->Cells(SpPackage, r).trimmed().isEmpty();
    };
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
    before.PQuantity = oldstock.PQuantity;
    BllOperateLog().AddLog(QStringLiteral("库存拆分完成"), QString(),
                           QStringLiteral("拆分前：") + Describe(before) + QLatin1Char(';') + QStringLiteral("拆分为：")
                               + partsText,
                           0, 1);
    Reset(ExcelGrid2, 2);
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), QStringLiteral("库存拆分完成"), this);
    return true;
}

// ------------------------------------------------------------------ Tfrm_stockmerge

Tfrm_stockmerge::Tfrm_stockmerge(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("frm_stockmerge"));
    setWindowTitle(QStringLiteral("库存合并"));
    resize(1150, 420);
    ExcelGrid1 = newGrid(this, QStringLiteral("ExcelGrid1"));
    setupSplitGrid(ExcelGrid1, false, false);
    ExcelGrid1->SetRowCount(6);
    lblAfter = new QLabel(QStringLiteral("  合并后"), this);
    lblAfter->setObjectName(QStringLiteral("lblAfter"));
    ExcelGrid2 = newGrid(this, QStringLiteral("ExcelGrid2"));
    setupSplitGrid(ExcelGrid2, true, true);
    ExcelGrid2->SetRowCount(1);
    ExcelGrid2->setFixedHeight(70);
    LockColumn(ExcelGrid2, SpQuantity);
    InstallNumberFilter(ExcelGrid2, {SpQuantity, SpCost, SpPrice});
    ExcelGrid2->OnKeyUp = [this](QObject *, int &, Qt::KeyboardModifiers) { UpdateSum(); };
    btnSave = newButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = newButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ExcelGrid1, 1);
    main->addWidget(lblAfter);
    main->addWidget(ExcelGrid2);
    main->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_stockmerge::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_stockmerge::reject);
}

void Tfrm_stockmerge::SetItems(const TModelsimpleICList &items, const TModelsimpleIC &focused)
{
    ollist.clear();
    QStringList seen;
    for (const TModelsimpleIC &ic : items)
        if (!seen.contains(ic.ICGUID, Qt::CaseInsensitive)) {
            seen << ic.ICGUID;
            ollist << ic;
        }
    m_priceGuid = focused.ICGUID;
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
    if (m_saved || ollist.isEmpty())
        return false;
    ExcelGrid2->CloseEditing();
    return gridTexts(ExcelGrid2) != m_snapshot;
}

bool Tfrm_stockmerge::SaveChanges()
{
    return save();
}

void Tfrm_stockmerge::done(int r)
{
    Tbaseform::done(r);
    ollist.clear();
    BllOperateLog().AddLog(QStringLiteral("退出库存合并"), QString(), QString(), 0, 1);
}

void Tfrm_stockmerge::btnSaveClick()
{
    if (save())
        accept();
}

bool Tfrm_stockmerge::save()
{
    ExcelGrid2->CloseEditing();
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
    m_saved = true;
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), QStringLiteral("库存合并完成"), this);
    return true;
}
