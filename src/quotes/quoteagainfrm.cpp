#include "quoteagainfrm.h"

#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "customers/bllcustomer.h"
#include "model/modelquoteprice.h"
#include "quotes/bllquoteprice.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Accepts a text while it is still the typing of a number.
class TPriceInputValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return input.isEmpty() || IsNumericInput(input) ? Acceptable : Invalid;
    }
};

QLineEdit *box(QWidget *parent, const char *name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(width);
    return e;
}

} // namespace

TQuoteAgainFrm::TQuoteAgainFrm(QWidget *parent)
    : TEntryWindow(parent)
{
    setObjectName(QStringLiteral("QuoteAgainFrm"));
    setWindowTitle(QStringLiteral("报价"));

    lblprice = box(this, "lblprice", 120);
    lblprice->setValidator(new TPriceInputValidator(lblprice));
    lblremark = box(this, "lblremark", 260);

    grpParty = new QGroupBox(QStringLiteral("报价方资料"), this);
    grpParty->setObjectName(QStringLiteral("grpParty"));
    edtcode = box(grpParty, "edtcode", 140);
    btnPick = NewChooserButton(QStringLiteral("btnPick"), QStringLiteral("…"), QStringLiteral("选择供应商"));
    lbllinkman = box(grpParty, "lbllinkman", 140);
    lbltel = box(grpParty, "lbltel", 140);
    auto *pg = new QGridLayout(grpParty);
    PutField(pg, 0, 0, QStringLiteral("报价公司编码："), PartnerCodeRow(edtcode, btnPick));
    PutField(pg, 1, 0, QStringLiteral("报价联系人："), lbllinkman);
    PutField(pg, 2, 0, QStringLiteral("报价联系电话："), lbltel);
    pg->setColumnStretch(1, 1);

    auto *top = new QGridLayout;
    PutField(top, 0, 0, QStringLiteral("报价："), lblprice);
    PutField(top, 1, 0, QStringLiteral("备注："), lblremark);
    top->setColumnStretch(1, 1);

    btnsave = new QPushButton(QStringLiteral("保存"), this);
    btnsave->setObjectName(QStringLiteral("btnsave"));
    btnsave->setAutoDefault(false);
    btnclose = new QPushButton(QStringLiteral("关闭"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    btnclose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnsave);
    buttons->addWidget(btnclose);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grpParty);
    main->addStretch();
    main->addLayout(buttons);

    connect(btnsave, &QPushButton::clicked, this, &TQuoteAgainFrm::btnsaveClick);
    connect(btnclose, &QPushButton::clicked, this, &TQuoteAgainFrm::reject);
    connect(btnPick, &QToolButton::clicked, this, &TQuoteAgainFrm::btnPickClick);
    connect(edtcode, &QLineEdit::textChanged, this, &TQuoteAgainFrm::codeChanged);
}

QString TQuoteAgainFrm::EntrySnapshot() const
{
    return BoxTexts({lblprice, lblremark, edtcode, lbllinkman, lbltel}).join(QChar(0x1F));
}

void TQuoteAgainFrm::FormShow()
{
    if (quotetype != QuoteKind::Own) {
        // A customer's enquiry: the company quotes.
        edtcode->setText(CompanyCode);
        lbllinkman->setText(CurrentUserName);
        lbltel->setText(CompanyTel);
    }
    lblprice->setFocus();
    TakeSnapshot();
}

void TQuoteAgainFrm::codeChanged(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    const TModelcustomer supplier = BllCustomer().GetCustomerByCode(code, 2);
    if (supplier.CustomerGuid.isEmpty())
        return;
    lbllinkman->setText(supplier.LinkMan);
    lbltel->setText(supplier.Phone);
}

void TQuoteAgainFrm::btnPickClick()
{
    ChoosePartnerInto(edtcode, CustomerKind::Supplier);
}

bool TQuoteAgainFrm::ValidateEntry(QString *)
{
    const QString price = lblprice->text().trimmed();
    if (price.isEmpty() || !IsFloatText(price)) {
        lblprice->setFocus();
        return false;
    }
    if (edtcode->text().trimmed().isEmpty()) {
        // Said, not only shown by the focus: for a customer's enquiry the code
        // is the company's own, which comes from the company profile.
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     quotetype != QuoteKind::Own && CompanyCode.trimmed().isEmpty()
                         ? QStringLiteral("报价的编码为空：本公司的公司编码还没有填写。"
                                          "请管理员在“修改公司资料”中填写公司编码，或在此填写报价的编码")
                         : QStringLiteral("请填写报价的编码"),
                     this);
        edtcode->setFocus();
        return false;
    }
    if (lbllinkman->text().trimmed().isEmpty()) {
        lbllinkman->setFocus();
        return false;
    }
    return true;
}

bool TQuoteAgainFrm::StoreEntry()
{
    const QString price = lblprice->text().trimmed();
    QString error;
    if (!BllQuotePrice().AddAgainQuote(quotepriceGuid, edtcode->text().trimmed(), lbllinkman->text().trimmed(),
                                       lbltel->text().trimmed(), price, lblremark->text().trimmed(), CurrentUserName,
                                       CurrentUserID, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("保存报价失败") + (error.isEmpty() ? QString() : QStringLiteral("：") + error), this);
        return false;
    }
    BllQuotePrice().SetQuoteFinished(quotepriceGuid);
    return true;
}

void TQuoteAgainFrm::btnsaveClick()
{
    SaveEntry(false);
}

bool TQuoteAgainFrm::HasUnsavedChanges() const
{
    return !quotepriceGuid.isEmpty() && TEntryWindow::HasUnsavedChanges();
}

void TQuoteAgainFrm::done(int r)
{
    quotepriceGuid.clear();
    for (QLineEdit *e : {lblprice, lblremark, edtcode, lbllinkman, lbltel}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    ForgetSnapshot();
    TEntryWindow::done(r);
}
