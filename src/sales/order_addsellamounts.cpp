#include "order_addsellform.h"
#include "order_addsellform_p.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/storerules.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "controls/veledit.h"
#include "controls/vellabeledit.h"
#include "customers/bllcustomer.h"
#include "finance/bllrecvmm.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "sales/bllsellhistory.h"
#include "sales/printmemo.h"
#include "sales/sellentrycalc.h"
#include "sales/stocksuggest.h"
#include "stock/bllsimpleic.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace SellEntry;
using namespace SellFormParts;

// ------------------------------------------------------------------ amounts

QString TOrder_AddSellForm::cellAt(int c, int r) const
{
    if (c == m_pendingCol && r == m_pendingRow)
        return m_pendingText;
    return ExcelGrid1->Cells(c, r);
}

QStringList TOrder_AddSellForm::RowCells(int row) const
{
    QStringList cells;
    cells.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        cells << cellAt(c, row);
    return cells;
}

void TOrder_AddSellForm::Recalculate()
{
    const double rate = money(EdtRate->text());
    QList<int> bad;
    QStringList noCost;
    double lines = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        RowAmounts a = rowAmounts(cells, rate);
        if (const TModelSellOrderDetail *was = untouchedLine(r, cells)) {
            a.amount = numberText(was->PaymentAmount);
            a.taxAmountValue = was->PaymentTaxAmount;
            a.taxAmount = numberText(was->PaymentTaxAmount);
        }
        if (a.unreadable)
            bad << r;
        if (isLine(cells) && cells.at(ColCost).trimmed().isEmpty())
            noCost << QString::number(r + 1);
        lines += a.taxAmountValue;
        ExcelGrid1->SetCells(ColAmount, r, a.amount);
        ExcelGrid1->SetCells(ColTaxAmount, r, a.taxAmount);
        ExcelGrid1->SetCells(ColTaxPrice, r, a.taxPrice);
    }
    totalmoney = RoundFloat(4, lines);
    const double need = receivable(totalmoney, EdtFreight->text(), EdtOthermoney->text());
    edtneed->setText(numberText(need));
    lblCountMoney->setText(QStringLiteral("金额：") + numberText(totalmoney));
    setCode(BoxPayStatus, receiptStatus(EdtPayed->text(), need));
    if (bad != m_badRows) {
        m_badRows = bad;
        ExcelGrid1->viewport()->update();
    }
    if (m_badRows.isEmpty()) {
        lblRowError->hide();
    } else {
        QStringList rows;
        for (int r : m_badRows)
            rows << QString::number(r + 1);
        lblRowError->setText(QStringLiteral("第%1行的数字无法识别").arg(rows.join(QStringLiteral("、"))));
        lblRowError->show();
    }
    lblNoCost->setText(noCost.isEmpty() ? QString()
                                        : QStringLiteral("第%1行没有进价，利润将按进价0计算")
                                              .arg(noCost.join(QStringLiteral("、"))));
    lblNoCost->setVisible(!noCost.isEmpty());
}

const TModelSellOrderDetail *TOrder_AddSellForm::untouchedLine(int row, const QStringList &cells) const
{
    const QString key = ExcelGrid1->Cells(ColLineKey, row).trimmed().toUpper();
    const auto it = m_loadedCells.constFind(key);
    if (key.isEmpty() || it == m_loadedCells.constEnd()
        || Store::amount(money(EdtRate->text())) != Store::amount(OldSellstockEx.TaxRate))
        return nullptr;
    for (int c = 0; c < it->size(); ++c)
        if (cells.value(c).trimmed() != it->at(c).trimmed() && c != ColAmount && c != ColTaxAmount)
            return nullptr;
    for (const TModelSellOrderDetail &d : OldSellstockEx.Stocks)
        if (d.SalesOrderDetailGUID.trimmed().toUpper() == key)
            return &d;
    return nullptr;
}

double TOrder_AddSellForm::ImpliedPrice(const TModelSellOrderDetail &line)
{
    // A pasted line may carry its amount without a price: the price is what
    // the amount comes to per piece, so that editing the line keeps it.
    if (Store::amount(line.PPrice) == 0 && Store::amount(line.PaymentAmount) != 0 && Store::amount(line.PQuantity) != 0)
        return Store::amount(line.PaymentAmount / line.PQuantity);
    return line.PPrice;
}

void TOrder_AddSellForm::moneyEdited(QObject *box)
{
    // Recalculate ran on the change already.
    if (box == EdtPayed || box == EdtRate || box == EdtFreight || box == EdtOthermoney) {
        const QString paid = EdtPayed->text().trimmed();
        if (!paid.isEmpty() && sameAmount(money(paid), money(edtneed->text())))
            lbledtGetMoneydate->setText(QDate::currentDate().toString(kDateFormat));
    }
}

void TOrder_AddSellForm::payStatusChosen(int index)
{
    if (index != OrderCodes::PaidFull - 1)
        return;
    EdtPayed->setText(edtneed->text());
    lbledtGetMoneydate->setText(QDate::currentDate().toString(kDateFormat));
}

// ------------------------------------------------------------------ grid

void TOrder_AddSellForm::gridCellChange(int col, int row, QString &text)
{
    if (m_loading || col >= ColumnCount)
        return;
    m_pendingCol = col;
    m_pendingRow = row;
    m_pendingText = text;
    Recalculate();
    // A part number being typed: the matching stock under the cell.
    if (col == ColModel && opertype != OTLook
        && (ExcelGrid1->EditorOpen() || !ExcelGrid1->TypingBuffer().isEmpty())) {
        const QString typed = text;
        QMetaObject::invokeMethod(
            this, [this, row, typed] { m_stockSuggest->Offer(row, typed); }, Qt::QueuedConnection);
    }
    if (col == ColModel && text.trimmed().size() > 2 && HasDataPrivilege(DataRight::SeeSalePrice)) {
        const std::optional<double> price = historyPrice(text.trimmed());
        if (lblhistory->isVisibleTo(this))
            lblhistory->setText(price ? numberText(*price) : QString());
    }
    m_pendingCol = m_pendingRow = -1;
    m_pendingText.clear();
}

void TOrder_AddSellForm::paintRow(QPainter *p, int c, int r, const QRect &rc, bool &handled)
{
    if (!m_badRows.contains(r))
        return;
    // A row whose numbers cannot be read stands out until it is corrected.
    p->fillRect(rc, QColor(255, 172, 172));
    p->setPen(ExcelGrid1->GridColor());
    p->setBrush(Qt::NoBrush);
    p->drawRect(rc.x(), rc.y(), rc.width() - 1, rc.height() - 1);
    const QString text = ExcelGrid1->Cells(c, r);
    if (!text.isEmpty()) {
        p->setPen(Qt::black);
        p->setFont(ExcelGrid1->Columns()->Items(c)->Font());
        const QRect inner = rc.adjusted(3, 0, -3, 0);
        const Qt::Alignment ha = ExcelGrid1->Columns()->Items(c)->HorzAlign() == haRight ? Qt::AlignRight : Qt::AlignLeft;
        p->drawText(inner, ha | Qt::AlignVCenter, p->fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
    handled = true;
}

std::optional<double> TOrder_AddSellForm::historyPrice(const QString &model)
{
    const QString customer = EdtCode->text().trimmed();
    if (customer.isEmpty() || model.isEmpty())
        return std::nullopt;
    if (customer.compare(m_historyCustomer, Qt::CaseInsensitive) != 0) {
        m_history.clear();
        m_historyCustomer = customer;
    }
    const QString key = model.toUpper();
    const auto it = m_history.constFind(key);
    if (it != m_history.constEnd())
        return *it;
    const std::optional<double> price = BllSellHistory().LastPrice(customer, model);
    m_history.insert(key, price);
    return price;
}

void TOrder_AddSellForm::ShowHistoryPrice()
{
    const int r = ExcelGrid1->Row();
    if (r < 0 || r >= ExcelGrid1->RowCount() || !HasDataPrivilege(DataRight::SeeSalePrice))
        return;
    const QString model = ExcelGrid1->Cells(ColModel, r).trimmed();
    if (model.size() <= 2) {
        lblhistory->clear();
        return;
    }
    const std::optional<double> price = historyPrice(model);
    lblhistory->setText(price ? numberText(*price) : QString());
    if (price && !ExcelGrid1->ReadOnly() && money(ExcelGrid1->Cells(ColPrice, r)) == 0) {
        ExcelGrid1->SetCells(ColPrice, r, numberText(*price));
        Recalculate();
    }
}
