/*
 * Turns what the entry window holds into a sales order, stores it, and closes the window.
 * BuildOrder reads the boxes and grid rows into a TModelSellOrderEx, reusing untouched stored
 * lines and stored costs, after checkCustomer and checkRows have passed. ValidateEntry builds
 * m_saved. StoreEntry stores m_saved, as a new order through BllRecvmm or as a change through
 * BllSellOrder against OldSellstockEx, then holdStored reloads it into the window in change mode.
 * EntrySaved announces the change and prints. On closing, done saves the print memo and clears the
 * window for reuse.
 */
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

// ------------------------------------------------------------------ the order

TModelSellOrderEx TOrder_AddSellForm::BuildOrder(int *skipped) const
{
    TModelSellOrderEx o;
    // In change mode the order keeps its GUID, creator and WithoutStock flag from the loaded
    // order. In add mode it is stamped with now and the current user.
    const bool change = opertype != OTAdd;
    if (change) {
        o.SalesOrderGUID = OldSellstockEx.SalesOrderGUID;
        o.CreateTime = OldSellstockEx.CreateTime;
        o.AddUserID = OldSellstockEx.AddUserID;
        o.AddUserName = OldSellstockEx.AddUserName;
        o.WithoutStock = OldSellstockEx.WithoutStock;
    } else {
        o.CreateTime = QDateTime::currentDateTime();
        o.AddUserID = CurrentUserID;
        o.AddUserName = CurrentUserName;
    }
    o.OrderCode = edtordernum->text().trimmed();
    o.SalesDate = pickDate(edtSellDate);
    // Fixed lists store their item position plus one, matching the 1-based codes setCode selects.
    o.SalesStatus = Edtstatus->currentIndex() + 1;
    o.ReleaseMethod = comboText(edtreleaseType);
    o.Deliveryman = comboText(edtSendman);
    // Only the seller's name is stored; the ID is always 0.
    o.SalesUserID = 0;
    o.SalesUserName = comboText(edtSeller);
    o.OrderDate = pickDate(edtOrderdate);
    o.Deliverdate = pickDate(EdtDeliverdate);
    o.DepositAmount = money(edtDeposit->text());
    o.CompanyCode = EdtCode->text().trimmed();
    o.CompanyName = edtName->text().trimmed();
    o.Linkman = EdtMan->text().trimmed();
    o.Phone = EdtTel->text().trimmed();
    o.Fax = EdtFax->text().trimmed();
    o.Address = edtaddress->text().trimmed();
    o.PayStatus = BoxPayStatus->currentIndex() + 1;
    o.PayCurrency = BoxMoneyType->currentIndex() + 1;
    o.PayMethod = Boxpaytype->currentIndex() + 1;
    o.PayAmount = money(EdtPayed->text());
    o.TaxRate = money(EdtRate->text());
    o.CarriageAmount = money(EdtFreight->text());
    o.OthersAmount = money(EdtOthermoney->text());
    o.ReceMoneyman = comboText(edtReceMoneyman);
    // Text that does not parse as yyyy-MM-dd gives an invalid date.
    o.recvmoneydate = QDate::fromString(lbledtGetMoneydate->text().trimmed(), kDateFormat);
    o.Remark = Remark->toPlainText();
    o.UpdateTime = QDateTime::currentDateTime();
    o.UpdateUserID = CurrentUserID;
    o.DataFrom = OrderCodes::FromEntry;

    const bool seeCost = HasDataPrivilege(DataRight::SeeCostPrice);
    // The stored costs are keyed by the upper-cased line key, so a grid key in another case still
    // matches.
    QHash<QString, double> loadedCost;
    for (const TModelSellOrderDetail &d : OldSellstockEx.Stocks)
        loadedCost.insert(d.SalesOrderDetailGUID.toUpper(), d.PCostPrice);
    int skip = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        // Rows that isLine rejects are left out. Only those holding some input count as skipped;
        // blank rows do not.
        if (!isLine(cells)) {
            if (hasInput(cells))
                ++skip;
            continue;
        }
        // A stored line the user did not touch goes back as it is stored.
        if (const TModelSellOrderDetail *was = change ? untouchedLine(r, cells) : nullptr) {
            // Only the order GUID is set again; every other field stays as stored. New orders
            // never take this path.
            TModelSellOrderDetail d = *was;
            d.SalesOrderGUID = o.SalesOrderGUID;
            o.Stocks << d;
            continue;
        }
        // Every cell is trimmed before it is read.
        auto text = [&](int c) { return cells.at(c).trimmed(); };
        TModelSellOrderDetail d;
        d.PModel = text(ColModel);
        d.PProductor = text(ColProductor);
        d.PPackage = text(ColPackage);
        d.PProductDate = text(ColProductDate);
        d.Punit = text(ColUnit);
        d.PPrice = money(text(ColPrice));
        d.PQuantity = money(text(ColQuantity));
        // Amounts from the numbers, never from texts that may be stale.
        d.PaymentAmount = OrderTotals::amount(d.PPrice, d.PQuantity);
        d.PaymentTaxAmount = OrderTotals::taxAmount(d.PPrice, d.PQuantity, o.TaxRate);
        d.StoreLocation = text(ColLocate);
        d.PRemark = text(ColRemark);
        d.CompanyCode = text(ColCode);
        d.PModelReplace = text(ColReplace);
        // Only change mode carries the line key from the grid, so the lines of a new order have no
        // key.
        if (change)
            d.SalesOrderDetailGUID = ExcelGrid1->Cells(ColLineKey, r).trimmed();
        // The cost travels in its cell, hidden from those who may not see it;
        // a stored line keeps its cost when the user may not change it or
        // left the cell blank.
        const QString lineKey = d.SalesOrderDetailGUID.toUpper();
        const QString cost = text(ColCost);
        // A user without the cost right, or one who left the cell blank, keeps the stored line's
        // cost. For example, with a stored cost of 3.5, a hidden or blank cell gives 3.5, while a
        // visible cell holding 4 gives 4. A new line with a blank cell gets money() of the blank
        // text.
        d.PCostPrice = (!seeCost || cost.isEmpty()) && loadedCost.contains(lineKey) ? loadedCost.value(lineKey)
                                                                                     : money(cost);
        d.SalesOrderGUID = o.SalesOrderGUID;
        o.Stocks << d;
    }
    // The receivable is the line total plus carriage plus other amounts, rounded to 4 decimals.
    // The edtneed text is never read.
    o.NeedPay = RoundFloat(4, OrderTotals::linesTotal(o.Stocks) + Store::amount(o.CarriageAmount)
                                  + Store::amount(o.OthersAmount));
    if (skipped)
        *skipped = skip;
    return o;
}

bool TOrder_AddSellForm::checkCustomer()
{
    // Focuses the missing box, shows the message and returns false. The code is checked before the
    // name.
    auto missing = [this](QWidget *box, const QString &text) {
        box->setFocus();
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), text, this);
        return false;
    };
    if (EdtCode->text().trimmed().isEmpty())
        return missing(EdtCode, QStringLiteral("客户编码必须输入"));
    if (edtName->text().trimmed().isEmpty())
        return missing(edtName, QStringLiteral("客户名称必须输入"));
    return true;
}

bool TOrder_AddSellForm::checkRows()
{
    // Recalculate refreshes m_badRows first. The first bad row is then selected, and the message
    // numbers rows from 1.
    Recalculate();
    if (m_badRows.isEmpty())
        return true;
    const int r = m_badRows.first();
    ExcelGrid1->SetRow(r);
    ExcelGrid1->setFocus();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("第%1行的进价、售价或数量不是数字，请改正后再保存").arg(r + 1), this);
    return false;
}

bool TOrder_AddSellForm::PrepareOrderForPrint(TModelSellOrderEx &order)
{
    // Closing the editor commits a cell still being typed, so it is read.
    ExcelGrid1->CloseEditing();
    if (!checkCustomer())
        return false;
    if (opertype == OTAdd)
        edtordernum->setText(BllSellOrder().NextOrderNum());
    if (!checkRows())
        return false;
    order = BuildOrder();
    if (order.Stocks.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("没有一条合规则的库存"), this);
        return false;
    }
    return true;
}

void TOrder_AddSellForm::BtnSubmitClick()
{
    // The disabled check and Saving() keep a second click from starting a second save.
    if (!BtnSubmit->isEnabled() || Saving())
        return;
    if (opertype == OTLook) {
        if (!checkCustomer())
            return;
        // "修改": the order becomes editable; nothing is saved yet.
        opertype = OTModi;
        BtnSubmit->setText(QStringLiteral("保存并打印"));
        setEntryEnabled(true);
        // Switching to edit mode is not itself a change, so the snapshot starts over here.
        TakeSnapshot();
        return;
    }
    SaveEntry(true);
}

bool TOrder_AddSellForm::ValidateEntry(QString *question)
{
    // View mode never saves. The checks run customer, order number, then rows, and each stops at
    // its first failure.
    if (opertype == OTLook)
        return false;
    if (!checkCustomer() || !Required(edtordernum, QStringLiteral("销售单号必须输入")) || !checkRows())
        return false;
    if (opertype == OTAdd)
        edtordernum->setText(BllSellOrder().NextOrderNum());
    int skipped = 0;
    m_saved = BuildOrder(&skipped);
    if (m_saved.Stocks.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("没有一条合规则的库存"), this);
        return false;
    }
    *question = SaveQuestion(int(m_saved.Stocks.size()), skipped != 0);
    return true;
}

bool TOrder_AddSellForm::StoreEntry()
{
    TOrderSaveOptions options;
    // Whether a sale moves stock comes from BllSellOrder::SaleReducesStock.
    options.moveStock = BllSellOrder::SaleReducesStock();
    TOrderResult result;
    if (opertype == OTAdd) {
        // What is typed as received becomes the order's first receipt.
        result = BllRecvmm().SaveNewSellOrder(m_saved, options, QStringLiteral("新增销售单"));
    } else {
        // The change is saved through a copy. m_saved takes the copy only when the save succeeds.
        TModelSellOrderEx changed = m_saved;
        result = BllSellOrder().SaveChangedSellOrder(OldSellstockEx, changed, options);
        if (result)
            m_saved = changed;
    }
    if (!result) {
        // Everything typed stays; nothing was stored or moved.
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     result.error == TOrderError::Changed ? Store::changedMeanwhile()
                                                          : QStringLiteral("保存失败：") + saveFailure(result),
                     this);
        return false;
    }
    holdStored(m_saved);
    return true;
}

void TOrder_AddSellForm::EntrySaved()
{
    // Listeners get the stored GUID and code. Both sell-order and stock windows are told, since a
    // sale can move stock.
    emit OrderSaved(m_saved.SalesOrderGUID, m_saved.OrderCode);
    Windows::announce(Windows::Change::SellOrders);
    Windows::announce(Windows::Change::Stock);
    // Printing happens only when a printer callback is set.
    if (m_printer)
        m_printer(this, m_saved);
}

void TOrder_AddSellForm::CloseSaved()
{
    // The window is reused: closing it clears it, so a hidden one stays as saved.
    if (isVisible())
        accept();
}

void TOrder_AddSellForm::holdStored(TModelSellOrderEx &order)
{
    // From here on the window shows the order as stored, in change mode: closing
    // asks nothing, and saving again changes this order instead of adding one.
    const TModelSellOrderEx stored = BllSellOrder().GetOrder(order.SalesOrderGUID);
    if (!stored.SalesOrderGUID.isEmpty())
        order = stored;
    opertype = OTModi;
    Dispdata(order);
    Recalculate();
    TakeSnapshot();
}

// ------------------------------------------------------------------ closing

void TOrder_AddSellForm::BtnCloseClick()
{
    // With unsaved changes, closing goes through reject(). Otherwise the user confirms here, and
    // QDialog::reject() is called directly instead of this window's reject().
    if (HasUnsavedChanges()) {
        reject();
        return;
    }
    if (MsgBox::ask(QStringLiteral("确定要关闭吗？"), this))
        QDialog::reject();
}

QString TOrder_AddSellForm::EntrySnapshot() const
{
    // Flattens the entry into one string: box texts, list texts, dates by day only, the remark,
    // the row count and each row holding input. A row is written as its index, its tab-joined
    // cells and its line key. The parts are joined with a control character, so neighbouring texts
    // cannot run together.
    QStringList parts;
    for (const QLineEdit *e : std::initializer_list<const QLineEdit *>{
             edtordernum, edtDeposit, EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress, EdtPayed, EdtRate,
             EdtFreight, EdtOthermoney, lbledtGetMoneydate})
        parts << e->text();
    for (const QComboBox *c : {Edtstatus, edtreleaseType, edtSendman, edtSeller, Boxpaytype, BoxMoneyType,
                               BoxPayStatus, edtReceMoneyman})
        parts << c->currentText();
    for (const QDateTimeEdit *d : {edtSellDate, edtOrderdate, EdtDeliverdate})
        parts << d->date().toString(kDateFormat);
    parts << Remark->toPlainText();
    parts << QString::number(ExcelGrid1->RowCount());
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        if (hasInput(cells))
            parts << QString::number(r) + QLatin1Char(':') + cells.join(QLatin1Char('\t'))
                         + ExcelGrid1->Cells(ColLineKey, r);
    }
    return parts.join(QChar(0x1F));
}

bool TOrder_AddSellForm::HasUnsavedChanges() const
{
    // View mode and a hidden window never count as changed.
    if (opertype == OTLook || !isVisible())
        return false;
    if (opertype == OTAdd) {
        // Lines handed over by another window count as unsaved too.
        for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
            if (hasInput(RowCells(r)))
                return true;
    }
    return TEntryWindow::HasUnsavedChanges();
}

void TOrder_AddSellForm::done(int r)
{
    showCalendar(false);
    ExcelGrid1->CloseEditing();
    // The memo is written to file only when it is not blank. A failed write warns, but the window
    // still closes.
    if (!printmemo->toPlainText().trimmed().isEmpty() && !PrintMemo::save(printmemo->toPlainText()))
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("销售单说明没有保存到文件：") + PrintMemo::fileName(), this);
    Tbaseform::done(r);
    // The window is reused: what was shown is not kept.
    ClearAllData();
    opertype = OTAdd;
}
