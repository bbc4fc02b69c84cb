/*
 * Records a free return typed by hand: the head boxes and an eight-column grid take the customer
 * and the returned goods. ValidateEntry turns each grid row that has input into a SalesReturn row
 * and keeps the rows in m_pending. StoreEntry reads m_pending, so it relies on ValidateEntry
 * having run first. If the typed order number belongs to a stored order, StoreEntry first offers
 * to hand over to the return against that order, through the callback set with SetOrderReturn.
 * Otherwise it stores every pending row in one transaction.
 */
#include "returns/order_addreturnform.h"

#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "customers/bllcustomer.h"
#include "orders/bllsellorder.h"
#include "returns/bllsalereturn.h"
#include "returns/returncalc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ReturnCalc;

namespace {

// Titles in the grid's column order; the constructor indexes this array and kWidths by c up to
// FreeColumnCount, so both must list at least that many columns in the order of the Col constants.
const char *const kTitles[] = {"型号*", "品牌", "封装", "年份", "单位", "单价*", "数量*", "金额"};
const int kWidths[] = {160, 100, 80, 70, 60, 90, 90, 110};

// Turns the 0-based grid row into the 1-based label of the warnings, e.g. row 0 gives "第1行".
QString rowName(int row)
{
    return QStringLiteral("第%1行").arg(row + 1);
}

} // namespace

TOrder_AddReturnForm::TOrder_AddReturnForm(QWidget *parent)
    : TEntryWindow(parent)
{
    setObjectName(QStringLiteral("Order_AddReturnForm"));
    setWindowTitle(QStringLiteral("退货"));
    EnsureGridFontSubstitutes();

    auto edit = [this](const QString &name) { return NewLineEdit(name); };
    edtordernum = edit(QStringLiteral("edtordernum"));
    lblOrderHint = new QLabel(this);
    lblOrderHint->setObjectName(QStringLiteral("lblOrderHint"));
    // The hint stays hidden until orderNumberChanged finds a stored order with the typed number.
    lblOrderHint->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    lblOrderHint->setWordWrap(true);
    lblOrderHint->hide();
    EdtCode = edit(QStringLiteral("EdtCode"));
    btnChoseCustomer =
        NewChooserButton(QStringLiteral("btnChoseCustomer"), QStringLiteral("…"), QStringLiteral("选择客户"));
    edtName = edit(QStringLiteral("edtName"));
    Remark = edit(QStringLiteral("Remark"));

    // Three rows of four columns; the customer name column gets twice the stretch of the code and
    // order number column.
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto star = [this] {
        auto *l = new QLabel(QStringLiteral("*"), this);
        l->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        return l;
    };
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(2);
    codeBox->addWidget(EdtCode, 1);
    codeBox->addWidget(btnChoseCustomer);
    codeBox->addWidget(star());
    auto *nameBox = new QHBoxLayout;
    nameBox->setSpacing(2);
    nameBox->addWidget(edtName, 1);
    nameBox->addWidget(star());
    head->addWidget(caption(QStringLiteral("销售单号：")), 0, 0);
    head->addWidget(edtordernum, 0, 1);
    // The hint spans both columns to the right of the order number, so a long message wraps there.
    head->addWidget(lblOrderHint, 0, 2, 1, 2);
    head->addWidget(caption(QStringLiteral("客户编码：")), 1, 0);
    head->addLayout(codeBox, 1, 1);
    head->addWidget(caption(QStringLiteral("客户名称：")), 1, 2);
    head->addLayout(nameBox, 1, 3);
    head->addWidget(caption(QStringLiteral("备注：")), 2, 0);
    head->addWidget(Remark, 2, 1, 1, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetSender(ExcelGrid1);
    ExcelGrid1->SetColCount(FreeColumnCount);
    for (int c = 0; c < FreeColumnCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(kTitles[c]));
        col->SetWidth(kWidths[c]);
        // The price column and every column after it hold numbers and are right-aligned; the text
        // columns before it are left-aligned.
        col->SetHorzAlign(c >= ColPrice ? haRight : haLeft);
    }
    ExcelGrid1->Columns()->Items(ColPrice)->SetKind(TValueKind::Price);
    ExcelGrid1->Columns()->Items(ColAmount)->SetKind(TValueKind::Money);
    // Amount is only ever written by cellChange, so it is read-only and greyed to show that it is
    // computed.
    ExcelGrid1->Columns()->Items(ColAmount)->SetReadOnly(true);
    ExcelGrid1->Columns()->Items(ColAmount)->SetColor(QColor(0xF2, 0xF2, 0xF2));
    ExcelGrid1->Columns()->Items(ColModel)->SetColor(QColor(0xFF, 0xD5, 0xBF));
    StyleEntryGrid(ExcelGrid1);
    // The down-arrow key on the last row adds a row.
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->setMinimumHeight(140);
    // The edited text arrives by reference before the grid holds it; cellChange uses it to
    // recompute the row's amount.
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &text) { cellChange(col, row, text); };
    // In the price and quantity columns a key is accepted only when acceptsTyped accepts the cell
    // text as it would read after that key.
    NumberFilter::Install(ExcelGrid1, QList<int>{ColPrice, ColQuantity},
                          [](const QString &after, QChar) { return acceptsTyped(after); });

    btnSubmit = NewButton(QStringLiteral("btnSubmit"), QStringLiteral("提交"));
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("取消"));

    QVBoxLayout *main = NewMainLayout();
    main->addLayout(head);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(ButtonRow({btnSubmit, btnCancel}));
    resize(860, 440);

    connect(btnSubmit, &QPushButton::clicked, this, &TOrder_AddReturnForm::btnSubmitClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnChoseCustomer, &QToolButton::clicked, this, &TOrder_AddReturnForm::btnChoseCustomerClick);
    // Every change of the code looks the customer up, so a complete code fills the name as soon as
    // it is typed or chosen.
    connect(EdtCode, &QLineEdit::textChanged, this, &TOrder_AddReturnForm::codeChanged);
    // The order lookup queries the store, so it runs only when editing of the number ends, not on
    // every key.
    connect(edtordernum, &QLineEdit::editingFinished, this, &TOrder_AddReturnForm::orderNumberChanged);
    // A hint that belongs to an earlier number is hidden as soon as the text differs from the
    // number that was matched.
    connect(edtordernum, &QLineEdit::textChanged, this, [this] {
        if (edtordernum->text().trimmed() != m_matchedCode)
            lblOrderHint->hide();
    });
    // Starts with empty boxes and the initial blank rows.
    ClearAll();
}

void TOrder_AddReturnForm::ClearAll()
{
    for (QLineEdit *e : {edtordernum, EdtCode, edtName, Remark})
        e->clear();
    lblOrderHint->hide();
    // Forgetting the last match makes the next orderNumberChanged query again, even for the same
    // number.
    m_matchedCode.clear();
    m_matchedGuid.clear();
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    // Leaves InitialRows (three) blank rows with the cursor in the top-left cell.
    ExcelGrid1->SetRowCount(InitialRows);
    ExcelGrid1->SetCol(0);
    ExcelGrid1->SetRow(0);
}

// The row's texts in column order, so they can be indexed by the Col constants that the ReturnCalc
// helpers use.
QStringList TOrder_AddReturnForm::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < FreeColumnCount; ++c)
        cells << ExcelGrid1->Cells(c, row);
    return cells;
}

// A blank code leaves the name alone. The name is filled only when the lookup returns a company
// name, so an unknown code keeps whatever name was typed.
void TOrder_AddReturnForm::codeChanged()
{
    const QString code = EdtCode->text().trimmed();
    if (code.isEmpty())
        return;
    const TModelcustomer c = BllCustomer().GetCustomerByCode(code, CustomerKind::Customer);
    if (!c.CompanyName.isEmpty())
        edtName->setText(c.CompanyName);
}

void TOrder_AddReturnForm::btnChoseCustomerClick()
{
    ChoosePartnerInto(EdtCode, CustomerKind::Customer);
}

// A blank number makes no query and gives a blank GUID.
QString TOrder_AddReturnForm::MatchingOrder() const
{
    const QString code = edtordernum->text().trimmed();
    if (code.isEmpty())
        return QString();
    return BllSellOrder().GetOrderByCode(code).SalesOrderGUID;
}

// editingFinished also fires whenever focus leaves the box. A non-blank number that was already
// matched is therefore not looked up again. A blank number always clears the match.
void TOrder_AddReturnForm::orderNumberChanged()
{
    const QString code = edtordernum->text().trimmed();
    if (code == m_matchedCode && !code.isEmpty())
        return;
    m_matchedCode = code;
    m_matchedGuid = MatchingOrder();
    if (m_matchedGuid.isEmpty()) {
        lblOrderHint->hide();
        return;
    }
    lblOrderHint->setText(QStringLiteral("这是已有的销售单，请在销售管理中对该单退货"));
    lblOrderHint->show();
}

// The edited text replaces the stored cell text before the amount is computed, so the amount
// follows the value being entered. Other columns do not change the amount.
void TOrder_AddReturnForm::cellChange(int col, int row, QString &text)
{
    if (col != ColPrice && col != ColQuantity)
        return;
    QStringList cells = rowCells(row);
    cells[col] = text;
    ExcelGrid1->SetCells(ColAmount, row, freeAmount(cells));
}

// Blank or whitespace-only boxes and grid rows without input do not count as changes.
bool TOrder_AddReturnForm::HasUnsavedChanges() const
{
    for (const QLineEdit *e : {edtordernum, EdtCode, edtName, Remark})
        if (!e->text().trimmed().isEmpty())
            return true;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        if (freeHasInput(rowCells(r)))
            return true;
    return false;
}

void TOrder_AddReturnForm::btnSubmitClick()
{
    Submit();
}

bool TOrder_AddReturnForm::Submit()
{
    return SaveEntry(false);
}

// Stops at the first missing customer box, checking the code before the name. Rows without input
// are skipped. The first row with a problem shows its label and the problem, moves the grid to
// that row and ends the check.
bool TOrder_AddReturnForm::ValidateEntry(QString *)
{
    if (!Required(EdtCode, QStringLiteral("请输入客户编码")) || !Required(edtName, QStringLiteral("请输入客户名称")))
        return false;
    const QString code = EdtCode->text().trimmed();
    const QString name = edtName->text().trimmed();
    TModelSellReturnList rows;
    // One timestamp for all rows, so the rows of one submission share the same CreateTime.
    const QDateTime now = QDateTime::currentDateTime();
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = rowCells(r);
        if (!freeHasInput(cells))
            continue;
        const QString problem = freeRowProblem(cells);
        if (!problem.isEmpty()) {
            MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), rowName(r) + problem + QStringLiteral("，请改正后再提交"),
                         this);
            ExcelGrid1->SetRow(r);
            return false;
        }
        TModelSellReturn v;
        v.CreateTime = now;
        v.PModel = cells.at(ColModel);
        v.PProductor = cells.at(ColProductor);
        v.PPackage = cells.at(ColPackage);
        v.PProductDate = cells.at(ColProductDate);
        v.Punit = cells.at(ColUnit);
        // Price and quantity are rounded by Store::amount before they are multiplied, and the
        // product is rounded again. A free return stores the amount with tax equal to the amount.
        v.Pprice = Store::amount(cells.at(ColPrice).trimmed().toDouble());
        v.PQuantity = Store::amount(cells.at(ColQuantity).trimmed().toDouble());
        v.Amount = Store::amount(v.Pprice * v.PQuantity);
        v.TaxAmount = v.Amount;
        v.AddUserID = CurrentUserID;
        v.AddUserName = CurrentUserName;
        v.Remark = Remark->text();
        // The order number is stored exactly as typed, without trimming, and with no link to any
        // order.
        v.OrderCode = edtordernum->text();
        v.CompanyCode = code;
        v.CompanyName = name;
        rows << v;
    }
    // A grid with no filled row stores nothing.
    if (rows.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("请输入退货的产品"), this);
        return false;
    }
    // m_pending is replaced only after every filled row has passed its check.
    m_pending = rows;
    return true;
}

bool TOrder_AddReturnForm::StoreEntry()
{
    // A number of a stored order: the return belongs against that order,
    // which also changes its lines, its receivable and the stock.
    const QString orderGuid = MatchingOrder();
    // The order is looked up again here rather than using the last match, so a number typed
    // without leaving the box is still caught. On yes the free rows are not stored: the result is
    // the callback's, and false when no callback is set. On no the free rows are stored as usual.
    if (!orderGuid.isEmpty()) {
        if (MsgBox::show(MsgBox::Ask, QStringLiteral("请问"),
                         QStringLiteral("销售单号%1是已有的销售单。对该单退货会同时减少销售单的数量和应收金额并把货物退回库存，"
                                        "这里只记下退货记录。\n是否改为对该销售单退货？")
                             .arg(edtordernum->text().trimmed()),
                         this))
            return m_orderReturn && m_orderReturn(orderGuid);
    }
    // Add stores the list in one transaction, so on failure no row of the submission is kept.
    if (!BLLsaleReturn().Add(m_pending)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("提交失败，退货记录都没有保存"), this);
        return false;
    }
    return true;
}

void TOrder_AddReturnForm::CloseSaved()
{
    // Accept first, so the list window that ran this dialog sees Accepted and queries again;
    // ReturnSaved is emitted after that.
    accept();
    emit ReturnSaved();
}
