#include "quoteagainfrm.h"

#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "customers/bllcustomer.h"
#include "customers/chosecustomerform.h"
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

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TQuoteAgainFrm::TQuoteAgainFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("QuoteAgainFrm"));
    setWindowTitle(QStringLiteral("报价"));

    lblprice = box(this, "lblprice", 120);
    lblprice->setValidator(new TPriceInputValidator(lblprice));
    lblremark = box(this, "lblremark", 260);

    grpParty = new QGroupBox(QStringLiteral("报价方资料"), this);
    grpParty->setObjectName(QStringLiteral("grpParty"));
    edtcode = box(grpParty, "edtcode", 140);
    btnPick = new QToolButton(grpParty);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPick->setText(QStringLiteral("…"));
    btnPick->setToolTip(QStringLiteral("选择供应商"));
    lbllinkman = box(grpParty, "lbllinkman", 140);
    lbltel = box(grpParty, "lbltel", 140);
    auto *code = new QHBoxLayout;
    code->setSpacing(0);
    code->addWidget(edtcode, 1);
    code->addWidget(btnPick);
    auto *pg = new QGridLayout(grpParty);
    pg->addWidget(caption(grpParty, QStringLiteral("报价公司编码："), edtcode), 0, 0);
    pg->addLayout(code, 0, 1);
    pg->addWidget(caption(grpParty, QStringLiteral("报价联系人："), lbllinkman), 1, 0);
    pg->addWidget(lbllinkman, 1, 1);
    pg->addWidget(caption(grpParty, QStringLiteral("报价联系电话："), lbltel), 2, 0);
    pg->addWidget(lbltel, 2, 1);
    pg->setColumnStretch(1, 1);

    auto *top = new QGridLayout;
    top->addWidget(caption(this, QStringLiteral("报价："), lblprice), 0, 0);
    top->addWidget(lblprice, 0, 1);
    top->addWidget(caption(this, QStringLiteral("备注："), lblremark), 1, 0);
    top->addWidget(lblremark, 1, 1);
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

QStringList TQuoteAgainFrm::boxes() const
{
    return {lblprice->text(), lblremark->text(), edtcode->text(), lbllinkman->text(), lbltel->text()};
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
    m_snapshot = boxes();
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
    auto *chooser = Windows::find<TChoseCustomerForm>();
    if (!chooser)
        return;
    chooser->CustomType = 2;
    chooser->currentcode.clear();
    if (Windows::runModal(chooser) == QDialog::Accepted && !chooser->currentcode.trimmed().isEmpty())
        edtcode->setText(chooser->currentcode.trimmed());
}

bool TQuoteAgainFrm::save()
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
    QString error;
    if (!BllQuotePrice().AddAgainQuote(quotepriceGuid, edtcode->text().trimmed(), lbllinkman->text().trimmed(),
                                       lbltel->text().trimmed(), price, lblremark->text().trimmed(), CurrentUserName,
                                       CurrentUserID, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("保存报价失败") + (error.isEmpty() ? QString() : QStringLiteral("：") + error), this);
        return false;
    }
    BllQuotePrice().SetQuoteFinished(quotepriceGuid);
    m_snapshot = boxes();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存报价成功!"), this);
    return true;
}

void TQuoteAgainFrm::btnsaveClick()
{
    if (save())
        accept();
}

bool TQuoteAgainFrm::HasUnsavedChanges() const
{
    return !quotepriceGuid.isEmpty() && boxes() != m_snapshot;
}

bool TQuoteAgainFrm::SaveChanges()
{
    return save();
}

void TQuoteAgainFrm::done(int r)
{
    quotepriceGuid.clear();
    for (QLineEdit *e : {lblprice, lblremark, edtcode, lbllinkman, lbltel}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    m_snapshot.clear();
    Tbaseform::done(r);
}
