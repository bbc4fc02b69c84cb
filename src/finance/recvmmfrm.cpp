/*
 * The receipt dialog for one sales order. SetOrder shows the customer, order number, total and
 * amount already received, proposes the outstanding remainder, and picks the order's pay method
 * and currency. Receipt builds the new record from the order plus what was typed. AskReceipt runs
 * the dialog modally and returns a receipt only when the dialog is accepted. TakeReceipt stores
 * that receipt through BllRecvmm().Receive, together with an optional order-update callback, and
 * reports Cancelled, Saved or Failed. ValidateEntry keeps the amount above 0 and no larger than
 * the remainder.
 */
#include "finance/recvmmfrm.h"

#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "controls/vellabeledit.h"
#include "finance/bllrecvmm.h"
#include "finance/financeentry.h"
#include "finance/financelistform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The header values are labels: selectable with the mouse, but not editable.
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(200);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
}

TrecvmmFrm::TrecvmmFrm(QWidget *parent)
    : TEntryWindow(parent)
{
    setObjectName(QStringLiteral("recvmmFrm"));
    setWindowTitle(QStringLiteral("销售收款"));

    lblcustomer = valueLabel(this, QStringLiteral("lblcustomer"));
    lblordercode = valueLabel(this, QStringLiteral("lblordercode"));
    lblneed = valueLabel(this, QStringLiteral("lblneed"));
    lblrecved = valueLabel(this, QStringLiteral("lblrecved"));
    edtrecv = new TVelLabelEdit(this);
    edtrecv->setObjectName(QStringLiteral("edtrecv"));
    edtrecv->EditLabel()->setText(QStringLiteral("本次收款："));
    edtrecv->SetLabelPosition(lpLeft);
    edtrecv->SetMustDigital(true);
    edtrecv->setMinimumWidth(160);
    mmoremark = new QPlainTextEdit(this);
    mmoremark->setObjectName(QStringLiteral("mmoremark"));
    mmoremark->setFixedHeight(70);
    mmoremark->setTabChangesFocus(true);
    Boxpaytype = new QComboBox(this);
    Boxpaytype->setObjectName(QStringLiteral("Boxpaytype"));
    Boxpaytype->addItems(TFinanceListForm::PayMethods());
    BoxMoneyType = new QComboBox(this);
    BoxMoneyType->setObjectName(QStringLiteral("BoxMoneyType"));
    BoxMoneyType->addItems(TFinanceListForm::Currencies());
    NewOkClose(btnOK, btnClose);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(8);
    int row = 0;
    // caption captures row by reference; the hand-placed amount row below advances row itself.
    auto caption = [&](const QString &text, QWidget *w) { PutRow(g, row, text, w); };
    caption(QStringLiteral("客户："), lblcustomer);
    caption(QStringLiteral("销售单号："), lblordercode);
    caption(QStringLiteral("合计金额："), lblneed);
    caption(QStringLiteral("已收金额："), lblrecved);
    // The amount box draws its own caption on its left.
    g->addItem(new QSpacerItem(edtrecv->EditLabel()->sizeHint().width() + 4, 1), row, 0);
    g->addWidget(edtrecv, row++, 1);
    caption(QStringLiteral("收款方式："), Boxpaytype);
    caption(QStringLiteral("收款币种："), BoxMoneyType);
    caption(QStringLiteral("备注："), mmoremark);
    g->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addSpacing(6);
    main->addLayout(buttons);
    btnOK->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TrecvmmFrm::btnOKClick);
    // Closing rejects the dialog, so AskReceipt returns no receipt.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

void TrecvmmFrm::FormShow()
{
    mmoremark->clear();
    edtrecv->setFocus();
    // The proposed amount is selected, so typing replaces it.
    edtrecv->selectAll();
}

void TrecvmmFrm::SetOrder(const TModelRecvmm &order)
{
    m_order = order;
    lblcustomer->setText(order.Customer);
    lblordercode->setText(order.OrderCode);
    lblneed->setText(QString::number(Store::amount(order.TotalAmount), 'f', 2));
    lblrecved->setText(QString::number(Store::amount(order.Recved), 'f', 2));
    // The proposal is the remainder: a total of 100 with 30 received proposes 70. An overpaid
    // order, such as 120 received on 100, proposes 0.
    const double proposed = Store::amount(order.TotalAmount - order.Recved);
    edtrecv->setText(FinanceEntry::NumberText(proposed > 0 ? proposed : 0));
    // An empty or unlisted pay method falls back to the first item. The currency below follows the
    // same rule.
    if (const int i = Boxpaytype->findText(order.PayMethod.trimmed()); i >= 0 && !order.PayMethod.trimmed().isEmpty())
        Boxpaytype->setCurrentIndex(i);
    else
        Boxpaytype->setCurrentIndex(0);
    if (const int i = BoxMoneyType->findText(order.paycurrency.trimmed()); i >= 0 && !order.paycurrency.trimmed().isEmpty())
        BoxMoneyType->setCurrentIndex(i);
    else
        BoxMoneyType->setCurrentIndex(0);
    mmoremark->clear();
}

TModelRecvmm TrecvmmFrm::Receipt() const
{
    TModelRecvmm r = m_order;
    // ID and CreateTime are cleared, so the receipt does not carry the order record's values.
    r.ID = 0;
    bool ok = false;
    r.RecvMM = Store::amount(FinanceEntry::Number(edtrecv->text(), &ok));
    // Unreadable text counts as 0, which ValidateEntry then refuses.
    if (!ok)
        r.RecvMM = 0;
    r.remark = mmoremark->toPlainText();
    r.PayMethod = Boxpaytype->currentText();
    r.paycurrency = BoxMoneyType->currentText();
    r.Userid = CurrentUserID;
    r.Username = CurrentUserName;
    r.CreateTime = QDateTime();
    return r;
}

void TrecvmmFrm::btnOKClick()
{
    SaveEntry(true);
}

bool TrecvmmFrm::ValidateEntry(QString *question)
{
    const TModelRecvmm r = Receipt();
    if (r.RecvMM <= 0) {
        edtrecv->setFocus();
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("收款金额必须大于0"), this);
        return false;
    }
    // Both sides go through Store::amount. With a remainder of 70, entering 70.01 is refused,
    // while 70 is accepted.
    if (r.RecvMM > Store::amount(m_order.TotalAmount - m_order.Recved)) {
        edtrecv->setFocus();
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("收款金额不能大于应收金额"), this);
        return false;
    }
    *question = QStringLiteral("确定收款吗？");
    return true;
}

std::optional<TModelRecvmm> TrecvmmFrm::AskReceipt(const TModelRecvmm &order)
{
    SetOrder(order);
    if (Windows::runModal(this) != QDialog::Accepted)
        return std::nullopt;
    // The receipt is read from the widgets again after the dialog closes.
    return Receipt();
}

TrecvmmFrm::Outcome TrecvmmFrm::TakeReceipt(const TModelRecvmm &order,
                                            const std::function<bool(const TModelRecvmm &)> &orderUpdate,
                                            TModelRecvmm *written)
{
    std::optional<TModelRecvmm> r = AskReceipt(order);
    if (!r)
        return Outcome::Cancelled;
    // A null orderUpdate counts as success, so Receive then depends only on storing the receipt.
    const bool ok = BllRecvmm().Receive(*r, [&] { return !orderUpdate || orderUpdate(*r); });
    if (written)
        *written = *r;
    return ok ? Outcome::Saved : Outcome::Failed;
}
