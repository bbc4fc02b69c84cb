#include "stockmaintforms.h"

#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/workprogress.h"
#include "controls/excelgrid.h"
#include "controls/gridtext.h"
#include "stockgrid.h"
#include "stockmaintshared.h"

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
using namespace StockMaintShared;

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
               {140, 60, 60, 60, 50, 50, 60, 60, 40, 60, 50, 90, 90, 80, 80});
    for (int c : {ColCost, ColPrice})
        ExcelGrid1->Columns()->Items(c)->SetKind(TValueKind::Price);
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
    fitColumns();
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
        fitColumns();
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
    fitColumns();
    progress.update(lines.size(), lines.size());
}

void TStockTypeInputForm::fitColumns()
{
    // Long part numbers and notes are shown whole; hidden columns stay hidden.
    for (int c = 0; c < ExcelGrid1->ColCount(); ++c)
        ExcelGrid1->FitColumnToContent(c);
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
