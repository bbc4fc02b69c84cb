/*
 * The payment entry window. Each grid row with a product and a non-zero amount becomes a
 * TModelPaymm. SetRows prefills rows from purchase orders and records two things: each row's order
 * code in m_orderCodes, linked to the row through the cell object of column 0, and a fingerprint
 * for each distinct order in m_loadedOrders. ValidateEntry collects the rows into m_pending.
 * StoreEntry passes m_pending and the fingerprints to BllPaymm().AddPays, which can refuse the
 * save when an order changed. m_dirty records user edits, and m_filling keeps programmatic writes
 * from setting it.
 */
#include "finance/paymmfrm.h"

#include "ui/msgbox.h"
#include "app/storerules.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "finance/bllpaymm.h"
#include "finance/financeentry.h"
#include "orders/bllinstockorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both arrays are indexed by Col, so each needs ColCount entries in Col order. The two starred
// columns are the ones GridPays requires: a product, and an amount other than 0.
const char *const kTitles[] = {"产品*", "数量", "单价", "付款金额*", "支付类型", "支付币种", "支付对象", "备注"};
const int kWidths[] = {150, 70, 70, 90, 80, 80, 160, 200};
}

TPaymmFrm::TPaymmFrm(QWidget *parent)
    : TFinanceEntryWindow(parent)
{
    setObjectName(QStringLiteral("PaymmFrm"));
    setWindowTitle(QStringLiteral("添加支付"));
    resize(980, 400);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(ColCount);
    for (int c = 0; c < ColCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(kTitles[c]));
        col->SetWidth(kWidths[c]);
        // This range relies on quantity, price and amount being adjacent in Col.
        if (c >= ColQuantity && c <= ColAmount)
            col->SetHorzAlign(haRight);
    }
    ExcelGrid1->Columns()->Items(ColPrice)->SetKind(TValueKind::Price);
    ExcelGrid1->Columns()->Items(ColAmount)->SetKind(TValueKind::Money);
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetRowCount(DefaultRows);

    // Numbers only in quantity, price and amount; the amount follows
    // quantity x price when both are given and otherwise stays as typed.
    NumberFilter::Install(ExcelGrid1, [](int col) { return col >= ColQuantity && col <= ColAmount; },
                          [](const QString &after, QChar ch) { return FinanceEntry::NumberCharAllowed(after, ch); });
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &value) {
        // Writes made by SetRows run with m_filling set, so they do not count as edits.
        if (!m_filling)
            m_dirty = true;
        if (col != ColQuantity && col != ColPrice)
            return;
        // The edited column's new text comes from value and the other column's text from the grid.
        // For example, quantity 3 with price 2.5 writes 7.5 as the amount.
        const QString q = col == ColQuantity ? value : ExcelGrid1->Cells(ColQuantity, row);
        const QString p = col == ColPrice ? value : ExcelGrid1->Cells(ColPrice, row);
        bool okQ = false, okP = false;
        const double quantity = FinanceEntry::Number(q, &okQ);
        const double price = FinanceEntry::Number(p, &okP);
        // The blank checks keep an empty quantity or price from overwriting the amount, even if
        // Number accepts the empty text.
        if (okQ && okP && !q.trimmed().isEmpty() && !p.trimmed().isEmpty())
            ExcelGrid1->SetCells(ColAmount, row, FinanceEntry::NumberText(quantity * price));
    };

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行；填写数量和单价时付款金额自动计算"), this));
    bottom->addStretch();
    for (QPushButton *b : {btnOK, btnClose}) {
        // These buttons are not auto-default, so pressing Enter while editing the grid does not
        // press OK.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, &TPaymmFrm::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &TPaymmFrm::reject);
}

void TPaymmFrm::ClearRows()
{
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    // Shrinking to 0 before growing back drops any rows beyond the default, for example rows added
    // with the down arrow.
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetRowCount(DefaultRows);
    m_orderCodes.clear();
    m_loadedOrders.clear();
    m_dirty = false;
}

void TPaymmFrm::SetRows(const TModelPaymmList &rows)
{
    ClearRows();
    m_filling = true;
    // The +1 keeps a blank row after the data: 12 records give 13 rows, while 4 records still give
    // 10.
    ExcelGrid1->SetRowCount(qMax(int(DefaultRows), int(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r) {
        const TModelPaymm &p = rows.at(r);
        ExcelGrid1->SetCells(ColModel, r, p.Pmodel);
        // A quantity or price of 0 shows as a blank cell. The amount is always written, even when
        // it is 0.
        ExcelGrid1->SetCells(ColQuantity, r, p.Pquantity != 0 ? FinanceEntry::NumberText(p.Pquantity) : QString());
        ExcelGrid1->SetCells(ColPrice, r, p.PPrice != 0 ? FinanceEntry::NumberText(p.PPrice) : QString());
        ExcelGrid1->SetCells(ColAmount, r, FinanceEntry::NumberText(p.TotalAmount));
        ExcelGrid1->SetCells(ColMethod, r, p.PayMethod);
        ExcelGrid1->SetCells(ColCurrency, r, p.paycurrency);
        ExcelGrid1->SetCells(ColProvider, r, p.Provider);
        ExcelGrid1->SetCells(ColRemark, r, p.remark);
        // Every row appends an entry, even one with a blank order code, so the list stays aligned
        // with the rows.
        m_orderCodes << p.OrderCode;
        // The order as it is now: the payment is refused if it changes before saving.
        if (!p.OrderCode.trimmed().isEmpty() && !m_loadedOrders.contains(p.OrderCode.trimmed()))
            m_loadedOrders.insert(p.OrderCode.trimmed(), BllInStockOrder().Fingerprint(p.OrderCode));
        // Because ClearRows empties the list, the stored size equals r + 1. An object of 0
        // therefore means no order, and GridPays relies on that.
        ExcelGrid1->SetObjects(ColModel, r, m_orderCodes.size());
    }
    m_filling = false;
    m_dirty = false;
}

bool TPaymmFrm::GridPays(TModelPaymmList *out, QString *error) const
{
    out->clear();
    // Rows without a product are skipped before their numbers are read, so junk in such a row
    // raises no error.
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QString model = ExcelGrid1->Cells(ColModel, r).trimmed();
        if (model.isEmpty())
            continue;
        bool okQ = false, okP = false, okA = false;
        TModelPaymm p;
        p.Pmodel = model;
        p.Pquantity = FinanceEntry::Number(ExcelGrid1->Cells(ColQuantity, r), &okQ);
        p.PPrice = FinanceEntry::Number(ExcelGrid1->Cells(ColPrice, r), &okP);
        p.TotalAmount = FinanceEntry::Number(ExcelGrid1->Cells(ColAmount, r), &okA);
        // The message names the first bad field, checked in the order quantity, price, amount,
        // with 1-based row numbers: "第3行的单价不是数字".
        if (!okQ || !okP || !okA) {
            *error = QStringLiteral("第%1行的%2不是数字")
                         .arg(r + 1)
                         .arg(!okQ ? QStringLiteral("数量") : !okP ? QStringLiteral("单价") : QStringLiteral("付款金额"));
            return false;
        }
        // A row with a product but an amount of 0 is dropped silently rather than reported.
        if (p.TotalAmount == 0)
            continue;
        p.PayMethod = ExcelGrid1->Cells(ColMethod, r).trimmed();
        p.paycurrency = ExcelGrid1->Cells(ColCurrency, r).trimmed();
        p.Provider = ExcelGrid1->Cells(ColProvider, r).trimmed();
        p.remark = ExcelGrid1->Cells(ColRemark, r);
        const auto index = ExcelGrid1->Objects(ColModel, r);
        // An index that is 0 or out of range leaves OrderCode empty.
        if (index > 0 && index <= m_orderCodes.size())
            p.OrderCode = m_orderCodes.at(index - 1);
        *out << p;
    }
    return true;
}

bool TPaymmFrm::ValidateEntry(QString *question)
{
    QString error;
    // m_pending is rebuilt on every attempt, so a refused save never leaves stale rows behind.
    if (!GridPays(&m_pending, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), error, this);
        return false;
    }
    if (m_pending.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("没有一条合规则的记录"), this);
        return false;
    }
    *question = QStringLiteral("确定付款吗？");
    return true;
}

bool TPaymmFrm::StoreEntry()
{
    bool changed = false;
    // AddPays sets changed when an order no longer matches its fingerprint. That case gets the
    // changed-meanwhile message instead of the generic failure.
    if (!BllPaymm().AddPays(m_pending, m_loadedOrders, &changed)) {
        // Everything typed stays.
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     changed ? Store::changedMeanwhile() : QStringLiteral("保存失败，没有保存任何支付记录"), this);
        return false;
    }
    m_dirty = false;
    return true;
}

void TPaymmFrm::btnOKClick()
{
    SaveEntry(true);
}
