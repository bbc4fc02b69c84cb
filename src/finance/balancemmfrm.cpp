/*
 * Enters one account-balance record: trade date and place, income, expense, the stated balance,
 * the maker, the making date and a remark. The framework in TFinanceEntryWindow calls
 * ValidateEntry and then StoreEntry. Entry() turns the boxes into a TModelBalance for saving.
 * ClearAll runs on every show, and m_clearing keeps its own changes from marking the form dirty.
 * Only administrators may pick another user as the maker.
 */
#include "finance/balancemmfrm.h"

#include "accounts/bllaccount.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "controls/vellabeledit.h"
#include "finance/bllbalance.h"
#include "finance/financeentry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

TbalancemmFrm::TbalancemmFrm(QWidget *parent)
    : TFinanceEntryWindow(parent)
{
    setObjectName(QStringLiteral("balancemmFrm"));
    setWindowTitle(QStringLiteral("增加账户余额"));

    auto date = [this](const QString &name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    // The amount boxes take digits only and draw their caption inside the widget, which is why
    // they are laid out by labelled() rather than PutRow.
    auto money = [this](const QString &name, const QString &caption) {
        auto *e = new TVelLabelEdit(this);
        e->setObjectName(name);
        e->EditLabel()->setText(caption);
        e->SetLabelPosition(lpLeft);
        e->SetMustDigital(true);
        e->setMinimumWidth(160);
        return e;
    };
    dtpTradeDate = date(QStringLiteral("dtpTradeDate"));
    edtaddress = new QLineEdit(this);
    edtaddress->setObjectName(QStringLiteral("edtaddress"));
    edtrecv = money(QStringLiteral("edtrecv"), QStringLiteral("收入金额："));
    edtpay = money(QStringLiteral("edtpay"), QStringLiteral("支出金额："));
    edtbalance = money(QStringLiteral("edtbalance"), QStringLiteral("余额："));
    EdtSeller = new QComboBox(this);
    EdtSeller->setObjectName(QStringLiteral("EdtSeller"));
    dtpCreateDate = date(QStringLiteral("dtpCreateDate"));
    mmoremark = new QPlainTextEdit(this);
    mmoremark->setObjectName(QStringLiteral("mmoremark"));
    mmoremark->setFixedHeight(90);
    mmoremark->setTabChangesFocus(true);
    // This must run before the layout below, which adds btnOK and btnClose.
    NewOkClose(btnOK, btnClose);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(8);
    int row = 0;
    auto caption = [&](const QString &text, QWidget *w) { PutRow(g, row, text, w); };
    // The amount boxes draw their own captions on their left.
    auto labelled = [&](TVelLabelEdit *e) {
        // The spacer holds column 0 open at the caption's width plus 4 pixels, and the box with
        // its own caption goes in column 1.
        g->addItem(new QSpacerItem(e->EditLabel()->sizeHint().width() + 4, 1), row, 0);
        g->addWidget(e, row++, 1);
    };
    caption(QStringLiteral("交易日期："), dtpTradeDate);
    caption(QStringLiteral("交易地点："), edtaddress);
    labelled(edtrecv);
    labelled(edtpay);
    labelled(edtbalance);
    caption(QStringLiteral("制单人："), EdtSeller);
    caption(QStringLiteral("制单日期："), dtpCreateDate);
    caption(QStringLiteral("备注："), mmoremark);
    g->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnOK, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addSpacing(6);
    main->addLayout(buttons);
    resize(420, 420);

    // QPlainTextEdit::textChanged also fires when ClearAll empties the remark, so m_clearing keeps
    // that programmatic clear from marking the form dirty.
    auto changed = [this] {
        if (!m_clearing)
            m_dirty = true;
    };
    // textEdited fires only on user typing, so filling these boxes from code never marks the form
    // dirty.
    for (QLineEdit *e : {static_cast<QLineEdit *>(edtaddress), static_cast<QLineEdit *>(edtrecv),
                         static_cast<QLineEdit *>(edtpay), static_cast<QLineEdit *>(edtbalance)})
        connect(e, &QLineEdit::textEdited, this, changed);
    connect(mmoremark, &QPlainTextEdit::textChanged, this, changed);
    connect(btnOK, &QPushButton::clicked, this, &TbalancemmFrm::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &TbalancemmFrm::reject);
}

void TbalancemmFrm::FormShow()
{
    ClearAll();
    dtpTradeDate->setFocus();
}

void TbalancemmFrm::ClearAll()
{
    m_clearing = true;
    dtpTradeDate->setDate(QDate::currentDate());
    dtpCreateDate->setDate(QDate::currentDate());
    edtaddress->clear();
    edtrecv->clear();
    edtpay->clear();
    edtbalance->clear();
    mmoremark->clear();
    EdtSeller->clear();
    // Only an administrator makes entries in another user's name.
    if (CurrentUserType == 1)
        EdtSeller->addItems(BLLAccount().GetUserNameList());
    // The logged-in user is always in the list: for a non-administrator it is the only entry, and
    // for an administrator it is added if the account list lacks it.
    if (EdtSeller->findText(CurrentUserName) < 0)
        EdtSeller->addItem(CurrentUserName);
    EdtSeller->setCurrentIndex(EdtSeller->findText(CurrentUserName));
    // Non-administrators see themselves as the maker but can't change it.
    EdtSeller->setEnabled(CurrentUserType == 1);
    m_clearing = false;
    // A freshly cleared form counts as unchanged.
    m_dirty = false;
}

TModelBalance TbalancemmFrm::Entry() const
{
    TModelBalance b;
    bool ok = false;
    b.TradeDate = dtpTradeDate->date().startOfDay();
    b.TradeAddress = edtaddress->text();
    // The amounts are parsed again here without being checked, because ValidateEntry has already
    // checked that all three parse.
    b.Recv = FinanceEntry::Number(edtrecv->text(), &ok);
    b.Pay = FinanceEntry::Number(edtpay->text(), &ok);
    b.Balance = FinanceEntry::Number(edtbalance->text(), &ok);
    // For a non-administrator the logged-in name is used whatever the combo box shows.
    b.Username = CurrentUserType == 1 ? EdtSeller->currentText().trimmed() : CurrentUserName;
    // The making date with the time of the entry.
    b.CreateTime = QDateTime(dtpCreateDate->date(), QTime::currentTime());
    b.remark = mmoremark->toPlainText();
    return b;
}

bool TbalancemmFrm::ValidateEntry(QString *question)
{
    // Income and expense must be filled in. The balance isn't required to be non-empty here, but
    // it must still parse in the number check below.
    if (edtrecv->text().trimmed().isEmpty()) {
        edtrecv->setFocus();
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("收入金额必须填写"), this);
        return false;
    }
    if (edtpay->text().trimmed().isEmpty()) {
        edtpay->setFocus();
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("支出金额必须填写"), this);
        return false;
    }
    bool ok1 = false, ok2 = false, ok3 = false;
    // Only the ok flags count here; the parsed values are used later in Entry().
    FinanceEntry::Number(edtrecv->text(), &ok1);
    FinanceEntry::Number(edtpay->text(), &ok2);
    FinanceEntry::Number(edtbalance->text(), &ok3);
    if (!ok1 || !ok2 || !ok3) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("金额必须是数字"), this);
        return false;
    }
    *question = QStringLiteral("确定保存吗？");
    return true;
}

bool TbalancemmFrm::StoreEntry()
{
    TModelBalance b = Entry();
    // On failure m_dirty stays set, so the form still counts as changed.
    if (!BllBalance().AddBalance(b)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("保存失败"), this);
        return false;
    }
    // Clearing the flag after a save marks the entry as stored.
    m_dirty = false;
    return true;
}

void TbalancemmFrm::btnOKClick()
{
    SaveEntry(true);
}
