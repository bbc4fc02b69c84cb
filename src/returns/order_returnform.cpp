#include "returns/order_returnform.h"

#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "orders/ordertotals.h"
#include "returns/bllsalereturn.h"
#include "returns/returncalc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using ReturnCalc::numberText;

namespace {

struct GridColumn {
    const char *title;
    int width;
    bool right;
};

const GridColumn kColumns[] = {
    {"型号", 150, false}, {"品牌", 90, false}, {"封装", 80, false}, {"年份", 70, false}, {"进价", 80, true},
    {"定价", 80, true},   {"单位", 60, false}, {"数量", 80, true},  {"退货量", 90, true},
};

QString rowName(int row)
{
    return QStringLiteral("第%1行").arg(row + 1);
}

} // namespace

TOrder_ReturnForm::TOrder_ReturnForm(QWidget *parent)
    : TEntryWindow(parent)
{
    setObjectName(QStringLiteral("Order_ReturnForm"));
    setWindowTitle(QStringLiteral("销售退货"));
    EnsureGridFontSubstitutes();

    lblOrder = new QLabel(this);
    lblOrder->setObjectName(QStringLiteral("lblOrder"));
    lblOrder->setWordWrap(true);
    lblOrder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetSender(ExcelGrid1);
    ExcelGrid1->SetColCount(ColLineKey + 1);
    for (int c = 0; c <= ColReturn; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(kColumns[c].title));
        col->SetWidth(kColumns[c].width);
        col->SetReadOnly(c != ColReturn);
        col->SetHorzAlign(kColumns[c].right ? haRight : haLeft);
        if (c != ColReturn)
            col->SetColor(QColor(0xF2, 0xF2, 0xF2));
    }
    ExcelGrid1->Columns()->Items(ColReturn)->SetColor(QColor(0xFF, 0xD5, 0xBF));
    for (int c : {ColCost, ColPrice})
        ExcelGrid1->Columns()->Items(c)->SetKind(TValueKind::Price);
    TColumn *key = ExcelGrid1->Columns()->Items(ColLineKey);
    key->SetTitle(QStringLiteral("行键"));
    key->SetVisible(false);
    key->SetReadOnly(true);
    StyleEntryGrid(ExcelGrid1);
    ExcelGrid1->SetAutoAddRow(false);
    ExcelGrid1->setMinimumHeight(160);
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &text) { cellChange(col, row, text); };
    NumberFilter::Install(ExcelGrid1, QList<int>{ColReturn},
                          [](const QString &after, QChar) { return ReturnCalc::acceptsTyped(after); });

    auto *reasonCaption = new QLabel(QStringLiteral("退货原因："), this);
    Resultmemo = new QPlainTextEdit(this);
    Resultmemo->setObjectName(QStringLiteral("Resultmemo"));
    Resultmemo->setFixedHeight(70);
    reasonCaption->setBuddy(Resultmemo);
    connect(Resultmemo, &QPlainTextEdit::textChanged, this, [this] {
        // At most 500 characters, as the column holds.
        const QString t = Resultmemo->toPlainText();
        if (t.size() > ReasonLength) {
            QTextCursor c = Resultmemo->textCursor();
            const int pos = qMin(c.position(), ReasonLength);
            Resultmemo->setPlainText(t.left(ReasonLength));
            c = Resultmemo->textCursor();
            c.setPosition(pos);
            Resultmemo->setTextCursor(c);
        }
    });

    btnSubmit = NewButton(QStringLiteral("btnSubmit"), QStringLiteral("提交退货"));
    btnClose = NewButton(QStringLiteral("btnClose"), QStringLiteral("关闭"));
    connect(btnSubmit, &QPushButton::clicked, this, &TOrder_ReturnForm::btnSubmitClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout *main = NewMainLayout();
    main->addWidget(lblOrder);
    main->addWidget(ExcelGrid1, 1);
    main->addWidget(reasonCaption);
    main->addWidget(Resultmemo);
    main->addLayout(ButtonRow({btnSubmit, btnClose}));
    resize(920, 520);
}

void TOrder_ReturnForm::DispData(const TModelSellOrderEx &order)
{
    sellmodel = order;
    m_refusedRows.clear();
    m_refusedTexts.clear();
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(int(order.Stocks.size()));
    // Prices go on screen only for those who may see them.
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const bool price = HasDataPrivilege(DataRight::SeeSalePrice);
    ExcelGrid1->Columns()->Items(ColCost)->SetVisible(cost);
    ExcelGrid1->Columns()->Items(ColPrice)->SetVisible(price);
    for (int r = 0; r < order.Stocks.size(); ++r) {
        const TModelSellOrderDetail &d = order.Stocks.at(r);
        ExcelGrid1->SetCells(ColModel, r, d.PModel);
        ExcelGrid1->SetCells(ColProductor, r, d.PProductor);
        ExcelGrid1->SetCells(ColPackage, r, d.PPackage);
        ExcelGrid1->SetCells(ColProductDate, r, d.PProductDate);
        ExcelGrid1->SetCells(ColCost, r, cost ? numberText(d.PCostPrice) : QString());
        ExcelGrid1->SetCells(ColPrice, r, price ? numberText(d.PPrice) : QString());
        ExcelGrid1->SetCells(ColUnit, r, d.Punit);
        ExcelGrid1->SetCells(ColQuantity, r, numberText(d.PQuantity));
        ExcelGrid1->SetCells(ColReturn, r, QString());
        ExcelGrid1->SetCells(ColLineKey, r, d.SalesOrderDetailGUID);
    }
    if (!order.Stocks.isEmpty()) {
        ExcelGrid1->SetCol(ColReturn);
        ExcelGrid1->SetRow(0);
    }
    Resultmemo->clear();
    QStringList parts{QStringLiteral("销售单号：") + order.OrderCode,
                      QStringLiteral("客户：") + order.CompanyCode + QLatin1Char(' ') + order.CompanyName};
    if (price)
        parts << QStringLiteral("应收：") + QString::number(Store::amount(order.NeedPay), 'f', 2)
              << QStringLiteral("已收：") + QString::number(Store::amount(order.PayAmount), 'f', 2)
              << QStringLiteral("税率：") + numberText(order.TaxRate) + QLatin1Char('%');
    lblOrder->setText(parts.join(QStringLiteral("    ")));
}

void TOrder_ReturnForm::cellChange(int col, int row, QString &text)
{
    if (col != ColReturn || row < 0 || row >= sellmodel.Stocks.size())
        return;
    // Every way into the cell (typing, pasting, filling) ends here.
    const ReturnCalc::Quantity q = ReturnCalc::checkQuantity(text, sellmodel.Stocks.at(row).PQuantity);
    if (q.state == ReturnCalc::Quantity::Refused) {
        m_refusedRows << row;
        m_refusedTexts << text.trimmed();
        text = ExcelGrid1->Cells(ColReturn, row);
        if (!m_reportQueued) {
            m_reportQueued = true;
            QTimer::singleShot(0, this, &TOrder_ReturnForm::reportRefused);
        }
        return;
    }
    if (q.state == ReturnCalc::Quantity::Clamped)
        text = q.text;
}

void TOrder_ReturnForm::reportRefused()
{
    m_reportQueued = false;
    if (m_refusedRows.isEmpty())
        return;
    QStringList lines;
    for (int i = 0; i < m_refusedRows.size() && i < 10; ++i)
        lines << rowName(m_refusedRows.at(i)) + QStringLiteral("的退货量“") + m_refusedTexts.at(i)
                     + QStringLiteral("”不是有效的数量");
    if (m_refusedRows.size() > 10)
        lines << QStringLiteral("……");
    m_refusedRows.clear();
    m_refusedTexts.clear();
    MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                 lines.join(QLatin1Char('\n')) + QStringLiteral("\n退货量须是不小于0的数字，这些单元格没有改变。"), this);
}

bool TOrder_ReturnForm::HasUnsavedChanges() const
{
    if (!Resultmemo->toPlainText().trimmed().isEmpty())
        return true;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        if (!ExcelGrid1->Cells(ColReturn, r).trimmed().isEmpty()
            && ReturnCalc::checkQuantity(ExcelGrid1->Cells(ColReturn, r), 1e15).value > 0)
            return true;
    return false;
}

void TOrder_ReturnForm::btnSubmitClick()
{
    Submit();
}

bool TOrder_ReturnForm::Submit()
{
    return SaveEntry(false);
}

bool TOrder_ReturnForm::ValidateEntry(QString *)
{
    reportRefused();
    if (sellmodel.SalesOrderGUID.isEmpty())
        return false;

    QList<TReturnLine> lines;
    QList<int> rows;
    double receivable = 0;
    for (int r = 0; r < ExcelGrid1->RowCount() && r < sellmodel.Stocks.size(); ++r) {
        const TModelSellOrderDetail &d = sellmodel.Stocks.at(r);
        const QString text = ExcelGrid1->Cells(ColReturn, r);
        const ReturnCalc::Quantity q = ReturnCalc::checkQuantity(text, d.PQuantity);
        if (q.state == ReturnCalc::Quantity::Refused) {
            MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                         rowName(r) + QStringLiteral("的退货量“") + text.trimmed()
                             + QStringLiteral("”不是有效的数量，请改正后再提交"),
                         this);
            return false;
        }
        if (q.state == ReturnCalc::Quantity::Clamped)
            ExcelGrid1->SetCells(ColReturn, r, q.text);
        if (!(q.value > 0))
            continue;
        lines << TReturnLine{d.SalesOrderDetailGUID, q.value};
        rows << r;
        receivable += OrderTotals::taxAmount(d.PPrice, q.value, sellmodel.TaxRate);
    }
    if (lines.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("请在“退货量”中输入退货的数量"), this);
        return false;
    }

    // The receivable falls by the returned amounts; below what the customer
    // paid already, the difference is owed back: the user decides knowingly.
    const double after = Store::amount(sellmodel.NeedPay - Store::amount(receivable));
    const double paid = Store::amount(sellmodel.PayAmount);
    m_told = false;
    if (after < paid) {
        m_told = true;
        if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"),
                          QStringLiteral("退货后该销售单的应收金额为%1，低于已收金额%2，多收的%3需退还客户。\n是否提交退货？")
                              .arg(QString::number(after, 'f', 2), QString::number(paid, 'f', 2),
                                   QString::number(Store::amount(paid - after), 'f', 2)),
                          this))
            return false;
    }
    m_lines = lines;
    m_lineRows = rows;
    return true;
}

bool TOrder_ReturnForm::StoreEntry()
{
    const QList<int> &rows = m_lineRows;
    m_result = BLLsaleReturn().ReturnFromOrder(sellmodel.SalesOrderGUID, m_lines, Resultmemo->toPlainText());
    const TReturnResult &result = m_result;
    if (!result.ok) {
        QString text = QStringLiteral("提交失败");
        const int row = result.failedLine >= 0 && result.failedLine < rows.size() ? rows.at(result.failedLine) : -1;
        switch (result.error) {
        case TReturnError::NotFound:
            text += QStringLiteral("，该销售单已经不存在");
            break;
        case TReturnError::NotYours:
            text += QStringLiteral("，您只能对自己开出的销售单退货");
            break;
        case TReturnError::LineGone:
            text += QStringLiteral("，") + rowName(row) + QStringLiteral("已不在该销售单中");
            break;
        case TReturnError::TooMuch:
            text += QStringLiteral("，") + rowName(row) + QStringLiteral("现在只剩%1可以退货（可能已有其他退货）")
                                                         .arg(numberText(result.limit));
            break;
        default:
            break;
        }
        if (result.error != TReturnError::Database)
            text += QStringLiteral("，销售单、库存和退货记录都没有改变");
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), text, this);
        return false;
    }
    return true;
}

void TOrder_ReturnForm::EntrySaved()
{
    const TReturnResult &result = m_result;
    if (!m_told && Store::amount(result.needPay) < Store::amount(result.payAmount))
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("该销售单的应收金额%1已低于已收金额%2，多收的%3需退还客户。")
                         .arg(QString::number(result.needPay, 'f', 2), QString::number(result.payAmount, 'f', 2),
                              QString::number(Store::amount(result.payAmount - result.needPay), 'f', 2)),
                     this);
    sellmodel = TModelSellOrderEx();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    Resultmemo->clear();
}

void TOrder_ReturnForm::CloseSaved()
{
    accept();
    emit ReturnSaved(m_result.orderCode);
}
