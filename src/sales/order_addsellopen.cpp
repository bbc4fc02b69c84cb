/*
 * Opens and fills the sales order entry window. ClearAllData empties every box and the grid,
 * Dispdata loads a stored order into them, and FormShow sets the window up for adding, changing or
 * viewing. FormShow ends by recalculating and taking the snapshot that later change checks start
 * from. Each loader raises m_loading first and lowers it last, and while it is set, codeChanged
 * and AddGridRow skip their look-ups and recalculation. setDate stores the loaded value and the
 * shown day in widget properties, so pickDate can tell an untouched date from an edited one.
 * Column rights hide the cost and price columns without emptying them.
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

// ------------------------------------------------------------------ opening

void TOrder_AddSellForm::ClearAllData()
{
    // Raised for the whole reset, so clearing the customer code or grid cells starts no look-up or
    // recalculation. It is lowered again at the end.
    m_loading = true;
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtordernum, edtDeposit, EdtCode, edtName, EdtMan, EdtTel,
                                                          EdtFax, edtaddress, EdtPayed, EdtRate, EdtFreight,
                                                          EdtOthermoney, edtneed, lbledtGetMoneydate})
        e->clear();
    Remark->clear();
    lblRefund->hide();
    // Each list goes back to its first item. An editable one also gets that item's text typed in,
    // or a blank text when the list is empty, so the shown text matches the selection.
    for (QComboBox *c : {Edtstatus, edtreleaseType, edtSeller, Boxpaytype, BoxMoneyType, BoxPayStatus}) {
        c->setCurrentIndex(0);
        if (c->isEditable())
            c->setEditText(c->count() > 0 ? c->itemText(0) : QString());
    }
    // Nobody delivers or collects until somebody is chosen.
    for (QComboBox *c : {edtSendman, edtReceMoneyman})
        c->setEditText(QString());
    lblhistory->clear();
    showCalendar(false);
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    // The grid starts again with InitialRows blank rows and the cursor in the top-left cell.
    ExcelGrid1->SetRowCount(InitialRows);
    ExcelGrid1->SetCol(0);
    ExcelGrid1->SetRow(0);
    // Forgetting the loaded order leaves BuildOrder no stored GUID, creator or line costs to carry
    // over.
    OldSellstockEx = TModelSellOrderEx();
    Createdate = QDateTime();
    totalmoney = 0;
    // Per-order state goes too: the bad rows of the last Recalculate, the customer texts a look-up
    // filled in, and the sales history.
    m_badRows.clear();
    m_lookedUp.clear();
    m_history.clear();
    m_historyCustomer.clear();
    if (m_stockSuggest)
        m_stockSuggest->Hide();
    lblCountMoney->setText(QStringLiteral("金额：0"));
    lblRowError->hide();
    lblNoCost->hide();
    // With no loaded cells kept, no row can be matched to a stored line any more.
    m_loadedCells.clear();
    m_loading = false;
}

void TOrder_AddSellForm::Dispdata(const TModelSellOrderEx &order)
{
    m_loading = true;
    // The order as loaded stays here. BuildOrder takes its GUID, creator and line costs from it,
    // and a change is saved against it.
    OldSellstockEx = order;
    edtordernum->setText(order.OrderCode);
    // An invalid stored date is shown as now, but setDate remembers it as empty, so saving an
    // untouched box keeps it empty.
    setDate(edtSellDate, order.SalesDate);
    // Stored codes are 1-based item positions. BuildOrder writes them back as currentIndex() + 1.
    setCode(Edtstatus, order.SalesStatus);
    setComboText(edtreleaseType, order.ReleaseMethod);
    setComboText(edtSendman, order.Deliveryman);
    setComboText(edtSeller, order.SalesUserName);
    setDate(edtOrderdate, order.OrderDate);
    setDate(EdtDeliverdate, order.Deliverdate);
    edtDeposit->setText(numberText(order.DepositAmount));
    ShowPartnerOf(order);
    setCode(BoxPayStatus, order.PayStatus);
    setCode(Boxpaytype, order.PayMethod);
    setCode(BoxMoneyType, order.PayCurrency);
    EdtPayed->setText(numberText(order.PayAmount));
    EdtRate->setText(numberText(order.TaxRate));
    EdtFreight->setText(numberText(order.CarriageAmount));
    EdtOthermoney->setText(numberText(order.OthersAmount));
    setComboText(edtReceMoneyman, order.ReceMoneyman);
    edtneed->setText(numberText(order.NeedPay));
    // Returns brought the receivable below what was received.
    const double refund = OrderTotals::refund(order.PayAmount, order.NeedPay);
    // The amount is shown with two decimals, and the label is shown only when it is above zero.
    lblRefund->setText(QStringLiteral("应退：") + QString::number(refund, 'f', 2));
    lblRefund->setVisible(refund > 0);
    // An invalid collection date shows as a blank box rather than as a formatted text.
    lbledtGetMoneydate->setText(order.recvmoneydate.isValid() ? order.recvmoneydate.toString(kDateFormat) : QString());
    Remark->setPlainText(order.Remark);

    // Cost and sale price travel with every row; the columns a user may not
    // see are hidden (applyColumnRights), never emptied.
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    // The grid gets exactly one row per line, with no blank rows after them.
    ExcelGrid1->SetRowCount(int(order.Stocks.size()));
    m_loadedCells.clear();
    for (int r = 0; r < order.Stocks.size(); ++r) {
        const TModelSellOrderDetail &d = order.Stocks.at(r);
        // The texts are listed in grid column order, so index c fills column c. The price cell is
        // filled from ImpliedPrice, not from a stored price field.
        const QStringList cells = {d.PModel,
                                   d.PProductor,
                                   d.PPackage,
                                   d.PProductDate,
                                   d.Punit,
                                   numberText(d.PCostPrice),
                                   numberText(ImpliedPrice(d)),
                                   numberText(d.PQuantity),
                                   numberText(d.PaymentAmount),
                                   numberText(d.PaymentTaxAmount),
                                   d.StoreLocation,
                                   d.PRemark,
                                   d.CompanyCode,
                                   d.PModelReplace};
        for (int c = 0; c < cells.size(); ++c)
            ExcelGrid1->SetCells(c, r, cells.at(c));
        // The hidden key column ties the row to its stored line. BuildOrder reads it back in
        // change mode.
        ExcelGrid1->SetCells(ColLineKey, r, d.SalesOrderDetailGUID);
        // The texts as shown are kept under the line key, trimmed and upper-cased, so a row can
        // later be compared with what was loaded whatever the key's case.
        m_loadedCells.insert(d.SalesOrderDetailGUID.trimmed().toUpper(), cells);
    }
    Createdate = order.CreateTime;
    // The customer texts now come from the order, not from a look-up, so codeChanged must not
    // clear them when the code changes.
    m_lookedUp.clear();
    m_loading = false;
}

// The cells go into the first row after the last one that holds input or a line key. For example,
// with five rows where rows 0 and 2 are used, they go into row 3. When the last row is used,
// AddRow appends a new one.
void TOrder_AddSellForm::AddGridRow(const QStringList &cells)
{
    // After the last row that holds anything; blank rows there are used first.
    int last = -1;
    for (int i = 0; i < ExcelGrid1->RowCount(); ++i)
        if (hasInput(RowCells(i)) || !ExcelGrid1->Cells(ColLineKey, i).isEmpty())
            last = i;
    const int r = last + 1 < ExcelGrid1->RowCount() ? last + 1 : ExcelGrid1->AddRow();
    // Cells beyond ColumnCount are dropped. A shorter list leaves the remaining cells of the row
    // as they were.
    for (int c = 0; c < cells.size() && c < ColumnCount; ++c)
        ExcelGrid1->SetCells(c, r, cells.at(c));
    // While loading, no recalculation happens; the loader recalculates once when it is done.
    if (!m_loading)
        Recalculate();
}

// Returns true when the window is free for another order: it is hidden already, or reject() hid
// it. If it is still visible after reject(), it is brought to the front and false is returned.
bool TOrder_AddSellForm::ReleaseForReuse()
{
    if (!isVisible())
        return true;
    reject();
    if (isVisible()) {
        raise();
        activateWindow();
        return false;
    }
    return true;
}

// Refills the three person lists with the user names and keeps what each one showed. setComboText
// adds a name that is no longer listed when the box is fixed.
void TOrder_AddSellForm::fillUserLists()
{
    const QStringList names = BLLAccount().GetUserNameList();
    for (QComboBox *c : {edtSendman, edtSeller, edtReceMoneyman}) {
        const QString keep = comboText(c);
        c->clear();
        c->addItems(names);
        setComboText(c, keep);
    }
}

void TOrder_AddSellForm::FormShow()
{
    m_loading = true;
    showCalendar(false);
    // Change and view modes log the order code. Add mode instead takes the next order number, puts
    // now in all three dates, sets the tax rate to 0 and makes the collection date a week from
    // today.
    if (opertype == OTModi || opertype == OTLook) {
        BllOperateLog().AddLog(QStringLiteral("进入修改销售单") + OldSellstockEx.OrderCode, QString(), QString(), 0, 1);
    } else {
        BllOperateLog().AddLog(QStringLiteral("进入新增销售单"), QString(), QString(), 0, 1);
        edtordernum->setText(BllSellOrder().NextOrderNum());
        const QDateTime now = QDateTime::currentDateTime();
        setDate(edtSellDate, now);
        setDate(edtOrderdate, now);
        setDate(EdtDeliverdate, now);
        EdtRate->setText(QStringLiteral("0"));
        lbledtGetMoneydate->setText(QDate::currentDate().addDays(7).toString(kDateFormat));
    }
    fillUserLists();
    // The seller defaults to the current user only for a new order. A stored order keeps the
    // seller it loaded.
    if (opertype == OTAdd)
        setComboText(edtSeller, CurrentUserName);
    setEntryEnabled(opertype != OTLook);
    BtnSubmit->setText(opertype == OTLook ? QStringLiteral("修改") : QStringLiteral("保存并打印"));
    // Changing a stored order needs the sales query's "修改".
    BtnSubmit->setEnabled(opertype != OTLook || HasRight(QStringLiteral("Order_QrySellFormbtnmodify")));
    applyColumnRights();
    // A stored memo wins. Otherwise the default text is used only when the box is empty, so a memo
    // typed earlier stays.
    if (const std::optional<QString> memo = PrintMemo::load())
        printmemo->setPlainText(*memo);
    else if (printmemo->toPlainText().trimmed().isEmpty())
        printmemo->setPlainText(PrintMemo::defaultText());
    // Lowered before Recalculate, so the totals are worked out, and the snapshot then records the
    // window as it opens.
    m_loading = false;
    Recalculate();
    TakeSnapshot();
    // Focus goes to the customer code while it is empty, and to the grid otherwise.
    if (opertype != OTLook)
        (EdtCode->text().trimmed().isEmpty() ? static_cast<QWidget *>(EdtCode) : ExcelGrid1)->setFocus();
}

void TOrder_AddSellForm::setEntryEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             edtordernum, edtSellDate, Edtstatus, edtreleaseType, edtSendman, edtSeller, edtOrderdate, EdtDeliverdate,
             edtDeposit, EdtCode, btnChoseCustomer, edtName, EdtMan, EdtTel, EdtFax, edtaddress, Boxpaytype,
             BoxMoneyType, BoxPayStatus, EdtPayed, EdtRate, EdtFreight, EdtOthermoney, Remark, edtReceMoneyman,
             lbledtGetMoneydate, printmemo})
        w->setEnabled(enabled);
    // The grid stays scrollable in view mode; it only takes no input.
    ExcelGrid1->SetReadOnly(!enabled);
    // The order number is never typed: it comes from NextOrderNum or from the stored order.
    edtordernum->setReadOnly(true);
    // Always disabled, because BuildOrder works out NeedPay from the lines, carriage and other
    // amounts and never reads this box.
    edtneed->setEnabled(false);
    // These limits apply only when enabling a stored order. A new order leaves status and payment
    // boxes open.
    if (enabled && (opertype == OTModi || opertype == OTLook)) {
        // A shipped order keeps its status; a fully received one its receipt status.
        Edtstatus->setEnabled(OldSellstockEx.SalesStatus > OrderCodes::Shipped);
        // Money received changes only through receipts ("收款" of the sales desk).
        BoxPayStatus->setEnabled(false);
        EdtPayed->setEnabled(false);
    }
}

void TOrder_AddSellForm::applyColumnRights()
{
    // Hidden columns keep their cells (the cost and price of each line go
    // with it to the store) but are neither drawn, copied nor pasted into.
    ExcelGrid1->Columns()->Items(ColCost)->SetVisible(HasDataPrivilege(DataRight::SeeCostPrice));
    // Price, amount, tax amount and tax price all follow the right to see the sale price.
    const bool seePrice = HasDataPrivilege(DataRight::SeeSalePrice);
    for (int c : {int(ColPrice), int(ColAmount), int(ColTaxAmount), int(ColTaxPrice)})
        ExcelGrid1->Columns()->Items(c)->SetVisible(seePrice);
    // Without the edit right, the price column stays read-only even when it is visible.
    ExcelGrid1->Columns()->Items(ColPrice)->SetReadOnly(!HasDataPrivilege(DataRight::EditSalePrice));
    lblhistory->setVisible(HasDataPrivilege(DataRight::SeeSalePrice));
    // The history caption is found by object name and follows lblhistory. isVisibleTo(this) gives
    // the right answer even before the window is shown.
    if (QLabel *c = findChild<QLabel *>(QStringLiteral("lblhistorycaption")))
        c->setVisible(lblhistory->isVisibleTo(this));
}

// ------------------------------------------------------------------ customer

void TOrder_AddSellForm::codeChanged(const QString &text)
{
    // Codes set while loading come with their own customer texts, so no look-up is needed.
    if (m_loading)
        return;
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    // The box order matches the m_lookedUp order: name, contact, phone, fax, address.
    QList<QLineEdit *> boxes{edtName, EdtMan, EdtTel, EdtFax, edtaddress};
    const TModelcustomer c = BllCustomer().GetCustomerByCode(code, CustomerKind::Customer);
    if (c.CustomerGuid.isEmpty()) {
        // Nobody has this code (yet): what an earlier look-up filled in goes,
        // what the user typed stays.
        for (int i = 0; i < boxes.size() && i < m_lookedUp.size(); ++i)
            if (boxes.at(i)->text() == m_lookedUp.at(i))
                boxes.at(i)->clear();
        m_lookedUp.clear();
        return;
    }
    // A known code overwrites all five boxes, even text the user typed. What it filled in is
    // remembered, so a later unknown code can take back exactly that. For example, a look-up fills
    // the name and the user then edits the phone: an unknown code clears the name and keeps the
    // phone.
    m_lookedUp = {c.CompanyName, c.LinkMan, c.Phone, c.Fax, c.Address};
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setText(m_lookedUp.at(i));
}

void TOrder_AddSellForm::btnChoseCustomerClick()
{
    ChoosePartnerInto(EdtCode, CustomerKind::Customer);
}

void TOrder_AddSellForm::lblReplaceClick()
{
    MsgBox::show(MsgBox::Info, QStringLiteral("替代型号说明"),
                 QStringLiteral("当客户需要的产品型号是BU406，\n而库存中只有型号BU406_1，那么在出销售单时\n"
                                "BU406就是BU406_1的替代型号"),
                 this);
}

// ------------------------------------------------------------------ dates

void TOrder_AddSellForm::setDate(QDateTimeEdit *edit, const QDateTime &value)
{
    // The box shows now for an invalid value. loadedValue keeps the value as given (possibly
    // invalid), and shownDate keeps the day actually put on screen.
    const QDateTime shown = value.isValid() ? value : QDateTime::currentDateTime();
    edit->setDateTime(shown);
    edit->setProperty("loadedValue", value);
    edit->setProperty("shownDate", shown.date());
}

QDateTime TOrder_AddSellForm::pickDate(const QDateTimeEdit *edit) const
{
    // A date the user left alone keeps its stored time of day (or stays empty).
    if (edit->date() == edit->property("shownDate").toDate())
        return edit->property("loadedValue").toDateTime();
    // An edited day takes the stored time of day, or the current time when nothing valid was
    // stored. For example, an empty date shown as today saves as empty if left alone, and as the
    // chosen day at the current time if changed.
    return QDateTime(edit->date(), edit->property("loadedValue").toDateTime().isValid()
                                       ? edit->property("loadedValue").toDateTime().time()
                                       : QTime::currentTime());
}

void TOrder_AddSellForm::showCalendar(bool show)
{
    if (!show) {
        datetimepick->hide();
        return;
    }
    // The calendar opens on the day typed in the box, or on today when the text does not parse as
    // yyyy-MM-dd.
    const QDate current = QDate::fromString(lbledtGetMoneydate->text().trimmed(), kDateFormat);
    datetimepick->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    datetimepick->adjustSize();
    // The calendar is placed just below the box, in window coordinates. It is moved left so its
    // right edge stays 4 px inside the window, but never past the left edge.
    QPoint at = lbledtGetMoneydate->mapTo(this, QPoint(0, lbledtGetMoneydate->height() + 1));
    at.setX(qMin(at.x(), width() - datetimepick->width() - 4));
    datetimepick->move(qMax(at.x(), 0), at.y());
    datetimepick->show();
    datetimepick->raise();
}

bool TOrder_AddSellForm::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar opens when the enabled collection-date box gets focus. It closes only when
    // focus leaves both the box and the calendar, so moving between the two keeps it open.
    if (watched == lbledtGetMoneydate) {
        if (event->type() == QEvent::FocusIn && lbledtGetMoneydate->isEnabled()) {
            showCalendar(true);
        } else if (event->type() == QEvent::FocusOut) {
            QWidget *to = QApplication::focusWidget();
            if (to != datetimepick && !datetimepick->isAncestorOf(to))
                showCalendar(false);
        }
    } else if (watched == datetimepick && event->type() == QEvent::FocusOut) {
        QWidget *to = QApplication::focusWidget();
        if (to != lbledtGetMoneydate && !datetimepick->isAncestorOf(to))
            showCalendar(false);
    } else if (watched == lblReplace && event->type() == QEvent::MouseButtonRelease) {
        // The click on the replacement label is consumed here, so the label itself never handles
        // it.
        lblReplaceClick();
        return true;
    }
    return Tbaseform::eventFilter(watched, event);
}
