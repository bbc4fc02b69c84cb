/*
 * Builds the two batch paste windows on one base: the base lays out a grid with the given titles,
 * a stock checkbox and save/close buttons, and each subclass names its number columns, locks the
 * price columns the user may not use, and turns rows into orders. Saving passes Rows() to a
 * PurchaseCalc::Paste grouping function, which either returns one Fault (shown by showFault,
 * nothing stored) or a list of orders that BllOrderPaste then stores behind a progress window. On
 * success the grid is emptied and the dialog accepted. FormShow locks columns before the base
 * writes the entry log; done writes the leave log and empties the grid.
 */
#include "purchase/orderpasteforms.h"

#include "accounts/blloperatelog.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "controls/workprogress.h"
#include "purchase/bllorderpaste.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PurchaseCalc;

TOrderPasteBase::TOrderPasteBase(const QString &name, const QString &caption, const QStringList &titles,
                                 const QString &stockText, QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(1260, 560);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(titles.at(c));
        // Titles longer than four characters get 90 pixels, others 74: "入库单号*" has five characters
        // and gets 90, "型号*" has three and gets 74.
        col->SetWidth(titles.at(c).size() > 4 ? 90 : 74);
    }
    // Lets the grid grow past DefaultRows when more rows are pasted or typed.
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetGutterKind(gkNumber);
    ExcelGrid1->SetGutterWidth(36);
    ExcelGrid1->SetRowCount(DefaultRows);
    // The column lambda reads m_numberColumns at each key press, so the list filled by the
    // subclass constructor after this base constructor returns is the one used.
    NumberFilter::Install(ExcelGrid1, [this](int col) { return m_numberColumns.contains(col); },
                          [](const QString &after, QChar ch) { return numberCharAllowed(after, ch); });

    chkStock = new QCheckBox(stockText, this);
    chkStock->setObjectName(QStringLiteral("chkStock"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *note = new QLabel(QStringLiteral("说明：从表格复制后选中第一格按Ctrl+V粘贴；单号相同的行保存为同一张单据"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note);
    bottom->addStretch();
    bottom->addWidget(chkStock);
    // With autoDefault off, Enter typed in the grid does not press Save or Close.
    for (QPushButton *b : {btnSave, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, &TOrderPasteBase::btnSaveClick);
    // Close goes through reject, so done() still writes the leave log and empties the grid.
    connect(btnClose, &QPushButton::clicked, this, &TOrderPasteBase::reject);
}

// Every column is set both ways, so a column no longer locked turns white and editable again; a
// locked column also loses whatever text it held in every row.
void TOrderPasteBase::setLockedColumns(const QList<int> &columns)
{
    for (int c = 0; c < ExcelGrid1->ColCount(); ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        const bool locked = columns.contains(c);
        col->SetReadOnly(locked);
        col->SetColor(locked ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
        if (locked)
            for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
                ExcelGrid1->SetCells(c, r, QString());
    }
}

// CloseEditing commits a cell still being typed into before the texts are read.
QList<QStringList> TOrderPasteBase::Rows() const
{
    ExcelGrid1->CloseEditing();
    QList<QStringList> rows;
    rows.reserve(ExcelGrid1->RowCount());
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ExcelGrid1->ColCount(); ++c)
            cells << (ExcelGrid1->Columns()->Items(c)->ReadOnly() ? QString() : ExcelGrid1->Cells(c, r));
        rows << cells;
    }
    return rows;
}

void TOrderPasteBase::ClearRows()
{
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    // Going to 0 first drops the rows added by pasting, leaving exactly DefaultRows empty rows.
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetRowCount(DefaultRows);
}

void TOrderPasteBase::PasteText(const QString &text)
{
    // Selecting cell (0,0) first makes every paste start at the first cell, whatever was selected.
    ExcelGrid1->SetCol(0);
    ExcelGrid1->SetRow(0);
    ExcelGrid1->PasteText(text);
}

void TOrderPasteBase::FormShow()
{
    BllOperateLog().AddLog(enterLog(), QString(), QString(), 0, 1);
}

bool TOrderPasteBase::HasUnsavedChanges() const
{
    // Any non-blank cell in an editable column counts; locked columns read as empty through
    // Rows().
    for (const QStringList &row : Rows())
        for (const QString &c : row)
            if (!c.trimmed().isEmpty())
                return true;
    return false;
}

bool TOrderPasteBase::SaveChanges()
{
    // Saves without asking "确定要保存吗？".
    return saveRows(false);
}

void TOrderPasteBase::done(int r)
{
    // The base done runs first, then the leave log, then the grid is emptied so the next opening
    // starts blank.
    Tbaseform::done(r);
    BllOperateLog().AddLog(leaveLog(), QString(), QString(), 0, 1);
    ClearRows();
}

void TOrderPasteBase::btnSaveClick()
{
    saveRows(true);
}

void TOrderPasteBase::showFault(const Paste::Fault &fault)
{
    // fault.row counts from 1: row 3 selects grid row index 2; a row of 0 or past the grid shows
    // only the message.
    if (fault.row > 0 && fault.row <= ExcelGrid1->RowCount()) {
        ExcelGrid1->SetRow(fault.row - 1);
        ExcelGrid1->setFocus();
    }
    MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), fault.message() + QStringLiteral("，没有保存任何单据"), this);
}

// ------------------------------------------------------------------ purchases

TOrderinstockpasteForm::TOrderinstockpasteForm(QWidget *parent)
    : TOrderPasteBase(QStringLiteral("OrderinstockpasteForm"), QStringLiteral("批量添加入库单"),
                      {QStringLiteral("入库日期"), QStringLiteral("入库单号*"), QStringLiteral("编码"),
                       QStringLiteral("供应商"), QStringLiteral("型号*"), QStringLiteral("品牌"), QStringLiteral("封装"),
                       QStringLiteral("年份"), QStringLiteral("数量*"), QStringLiteral("进价"), QStringLiteral("定价"),
                       QStringLiteral("金额"), QStringLiteral("位置"), QStringLiteral("Mark"), QStringLiteral("备注"),
                       QStringLiteral("采购")},
                      QStringLiteral("增加对应库存记录"), parent)
{
    // These four columns are right-aligned and take only number characters while typing.
    m_numberColumns = {Paste::InQuantity, Paste::InCost, Paste::InPrice, Paste::InAmount};
    for (int c : m_numberColumns)
        ExcelGrid1->Columns()->Items(c)->SetHorzAlign(haRight);
}

void TOrderinstockpasteForm::FormShow()
{
    QList<int> locked;
    if (!HasDataPrivilege(DataRight::SeeCostPrice))
        locked << Paste::InCost;
    if (!HasDataPrivilege(DataRight::SeeListPrice))
        locked << Paste::InPrice;
    // Runs on each show, so a change of the user's privileges is applied the next time the window
    // opens.
    setLockedColumns(locked);
    TOrderPasteBase::FormShow();
}

bool TOrderinstockpasteForm::saveRows(bool confirm)
{
    Paste::Options o;
    // The grouping uses the same decision as the grid: a column locked in FormShow is left out of
    // the orders.
    o.useCost = !ExcelGrid1->Columns()->Items(Paste::InCost)->ReadOnly();
    o.usePrice = !ExcelGrid1->Columns()->Items(Paste::InPrice)->ReadOnly();
    o.now = QDateTime::currentDateTime();
    QList<TModelInstockEx> orders;
    Paste::Fault fault;
    // False means one Fault and nothing stored; true with no orders means no row was usable.
    if (!Paste::groupInStock(Rows(), o, &orders, &fault)) {
        showFault(fault);
        return false;
    }
    if (orders.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有正确的记录"), this);
        return false;
    }
    // Only the Save button asks; SaveChanges passes false.
    if (confirm && !MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要保存吗？"), this))
        return false;
    TPasteSaveResult r;
    {
        // The block ends the progress window before any result message is shown; its step()
        // callback fills the "%1/%2" counter.
        TWorkProgress progress(this, QStringLiteral("保存"), QStringLiteral("正在保存第%1/%2张单据"));
        // The checkbox decides whether the matching stock records are added along with the orders.
        r = BllOrderPaste().SaveInStockOrders(orders, chkStock->isChecked(), progress.step());
    }
    if (!r.ok) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), r.message(), this);
        return false;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), r.message(), this);
    ClearRows();
    accept();
    return true;
}

// ------------------------------------------------------------------ sales

TOrderSellPasteForm::TOrderSellPasteForm(QWidget *parent)
    : TOrderPasteBase(QStringLiteral("OrderSellPasteForm"), QStringLiteral("批量添加销售单"),
                      {QStringLiteral("销售日期"), QStringLiteral("销售单号*"), QStringLiteral("客户编码"),
                       QStringLiteral("客户名称"), QStringLiteral("型号*"), QStringLiteral("品牌"), QStringLiteral("封装"),
                       QStringLiteral("年份"), QStringLiteral("数量*"), QStringLiteral("进价"), QStringLiteral("售价"),
                       QStringLiteral("金额"), QStringLiteral("销售员")},
                      QStringLiteral("减少对应库存的数量"), parent)
{
    m_numberColumns = {Paste::SellQuantity, Paste::SellCost, Paste::SellPrice, Paste::SellAmount};
    for (int c : m_numberColumns)
        ExcelGrid1->Columns()->Items(c)->SetHorzAlign(haRight);
}

void TOrderSellPasteForm::FormShow()
{
    QList<int> locked;
    if (!HasDataPrivilege(DataRight::SeeCostPrice))
        locked << Paste::SellCost;
    // The sale price stays open only when the user may both see and change it.
    if (!HasDataPrivilege(DataRight::SeeSalePrice) || !HasDataPrivilege(DataRight::EditSalePrice))
        locked << Paste::SellPrice;
    setLockedColumns(locked);
    TOrderPasteBase::FormShow();
}

// Same sequence as the purchase save, grouping with groupSell and storing with SaveSellOrders;
// here the checkbox decides whether stock quantities are reduced.
bool TOrderSellPasteForm::saveRows(bool confirm)
{
    Paste::Options o;
    o.useCost = !ExcelGrid1->Columns()->Items(Paste::SellCost)->ReadOnly();
    o.usePrice = !ExcelGrid1->Columns()->Items(Paste::SellPrice)->ReadOnly();
    o.now = QDateTime::currentDateTime();
    QList<TModelSellOrderEx> orders;
    Paste::Fault fault;
    if (!Paste::groupSell(Rows(), o, &orders, &fault)) {
        showFault(fault);
        return false;
    }
    if (orders.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有正确的记录"), this);
        return false;
    }
    if (confirm && !MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要保存吗？"), this))
        return false;
    TPasteSaveResult r;
    {
        TWorkProgress progress(this, QStringLiteral("保存"), QStringLiteral("正在保存第%1/%2张单据"));
        r = BllOrderPaste().SaveSellOrders(orders, chkStock->isChecked(), progress.step());
    }
    if (!r.ok) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), r.message(), this);
        return false;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("保存成功"), r.message(), this);
    ClearRows();
    accept();
    return true;
}
