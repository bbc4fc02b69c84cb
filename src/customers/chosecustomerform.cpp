/*
 * Lets the user search partners of kind CustomType, inspect one, and then either pick it by
 * double-click or store a new one. Both paths close with accept and leave the chosen code in
 * currentcode. Each search fills m_found and the list in the same loop, so list row i shows
 * m_found[i], and selecting a row copies that partner into the detail boxes. FormShow resets every
 * box and runs one search, and typing in KeyEdit triggers further searches through a single-shot
 * timer. Closing with 关闭 rejects, leaving currentcode empty as FormShow set it.
 */
#include "chosecustomerform.h"

#include "ui/msgbox.h"
#include "customers/bllcustomer.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TChoseCustomerForm::TChoseCustomerForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("ChoseCustomerForm"));
    setWindowTitle(QStringLiteral("选择客户供应商"));
    resize(640, 460);

    KeyEdit = new QLineEdit(this);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    FindTypeBox = new QComboBox(this);
    FindTypeBox->setObjectName(QStringLiteral("FindTypeBox"));
    FindTypeBox->addItems({QStringLiteral("编码"), QStringLiteral("公司名称"), QStringLiteral("联系人"),
                           QStringLiteral("联系电话")});
    btnFind = new QPushButton(QStringLiteral("查找"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // autoDefault is off so that pressing Enter in a line edit does not press one of these
    // buttons.
    for (QPushButton *b : {btnFind, btnSave, btnClose})
        b->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("关键字"), this));
    top->addWidget(KeyEdit, 1);
    top->addWidget(FindTypeBox);
    top->addWidget(btnFind);
    top->addWidget(btnSave);
    top->addWidget(btnClose);

    CompanyList = new QListWidget(this);
    CompanyList->setObjectName(QStringLiteral("CompanyList"));
    CompanyList->setMinimumWidth(220);
    auto *form = new QFormLayout;
    // Each detail box is a child of the form and is added as a labelled row, so the form shows the
    // boxes in the order of the calls below.
    auto box = [this, form](const QString &name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    edtName = box(QStringLiteral("edtName"), QStringLiteral("公司名"));
    edtCode = box(QStringLiteral("edtCode"), QStringLiteral("编  码"));
    edtWeb = box(QStringLiteral("edtWeb"), QStringLiteral("网  址"));
    edtAddress = box(QStringLiteral("edtAddress"), QStringLiteral("地  址"));
    edtPostcode = box(QStringLiteral("edtPostcode"), QStringLiteral("邮  编"));
    edtBusiness = box(QStringLiteral("edtBusiness"), QStringLiteral("主  营"));
    edtIntro = box(QStringLiteral("edtIntro"), QStringLiteral("简  介"));
    edtLinkman = box(QStringLiteral("edtLinkman"), QStringLiteral("联系人"));
    edtPhone = box(QStringLiteral("edtPhone"), QStringLiteral("电  话"));
    edtFax = box(QStringLiteral("edtFax"), QStringLiteral("传真"));
    edtBank = box(QStringLiteral("edtBank"), QStringLiteral("银  行"));
    edtAccount = box(QStringLiteral("edtAccount"), QStringLiteral("帐  号"));
    edtMemo = box(QStringLiteral("edtMemo"), QStringLiteral("备  注"));
    auto *body = new QHBoxLayout;
    body->addWidget(CompanyList);
    body->addLayout(form, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(body, 1);

    // textEdited restarts the timer on each keystroke, so the search runs once, TypingPauseMs (300
    // ms) after the last key. clear() and setText do not emit textEdited, so FormShow's reset does
    // not start a search this way.
    typingTimer = new QTimer(this);
    typingTimer->setSingleShot(true);
    typingTimer->setInterval(TypingPauseMs);
    connect(typingTimer, &QTimer::timeout, this, &TChoseCustomerForm::btnFindClick);
    connect(KeyEdit, &QLineEdit::textEdited, typingTimer, qOverload<>(&QTimer::start));
    connect(btnFind, &QPushButton::clicked, this, &TChoseCustomerForm::btnFindClick);
    connect(btnSave, &QPushButton::clicked, this, &TChoseCustomerForm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // currentRowChanged also fires on keyboard moves, so arrow keys update the details just as
    // clicks do.
    connect(CompanyList, &QListWidget::currentRowChanged, this, &TChoseCustomerForm::CompanyListClick);
    connect(CompanyList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { CompanyListDblClick(CompanyList->row(item)); });
}

void TChoseCustomerForm::FormShow()
{
    // Stops a search still pending from an earlier showing, so it cannot fire after the reset.
    typingTimer->stop();
    for (QLineEdit *e : {KeyEdit, edtName, edtCode, edtWeb, edtAddress, edtPostcode, edtBusiness, edtIntro,
                         edtLinkman, edtPhone, edtFax, edtBank, edtAccount, edtMemo})
        e->clear();
    CompanyList->clear();
    currentcode.clear();
    setWindowTitle(CustomType == 2 ? QStringLiteral("选择供应商") : QStringLiteral("选择客户"));
    FindTypeBox->setCurrentIndex(0);
    // Runs one search with the empty key, so the list matches the current CustomType before the
    // user types.
    btnFindClick();
    KeyEdit->setFocus();
}

void TChoseCustomerForm::btnFindClick()
{
    // Stopping the timer here keeps a pending typed search from repeating this one after a button
    // click.
    typingTimer->stop();
    using F = TCustomerCriteria::Field;
    const F fields[] = {F::Code, F::Name, F::LinkMan, F::Phone};
    TCustomerCriteria c;
    c.text = KeyEdit->text();
    // The combo order matches fields[]. qBound maps index -1 (no selection) to Code and anything
    // past 3 to Phone.
    c.field = fields[qBound(0, FindTypeBox->currentIndex(), 3)];
    c.match = TCustomerCriteria::Match::Contains;
    m_found = BllCustomer().GetCusomers(c, CustomType);
    // Signals are blocked so that clearing and refilling the list does not emit currentRowChanged
    // while rows and m_found are out of step.
    CompanyList->blockSignals(true);
    CompanyList->clear();
    for (const TModelcustomer &m : m_found)
        CompanyList->addItem(m.CompanyName);
    CompanyList->blockSignals(false);
    // A new partner can only be saved when the search finds nothing: a key that matches no partner
    // enables 保存, and any hit disables it.
    btnSave->setEnabled(m_found.isEmpty());
}

void TChoseCustomerForm::CompanyListClick(int row)
{
    // Guards against -1, which is emitted when the list empties, and against rows beyond m_found.
    if (row < 0 || row >= m_found.size())
        return;
    const TModelcustomer &m = m_found.at(row);
    edtName->setText(m.CompanyName);
    edtCode->setText(m.CompanyCode);
    edtWeb->setText(m.Homepage);
    edtAddress->setText(m.Address);
    edtPostcode->setText(m.Postcode);
    edtBusiness->setText(m.PrimaryBusiness);
    edtIntro->setText(m.Introduction);
    edtLinkman->setText(m.LinkMan);
    edtPhone->setText(m.Phone);
    edtFax->setText(m.Fax);
    edtBank->setText(m.Bank);
    edtAccount->setText(m.BankCount);
    edtMemo->setText(m.Remark);
}

void TChoseCustomerForm::CompanyListDblClick(int row)
{
    if (row < 0 || row >= m_found.size())
        return;
    // The code is trimmed before it is handed back; the list itself shows only the company name.
    currentcode = m_found.at(row).CompanyCode.trimmed();
    accept();
}

void TChoseCustomerForm::btnSaveClick()
{
    // Code is checked before name, so a form missing both focuses the code box. The duplicate
    // check that follows looks only at CustomType.
    if (edtCode->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("编码必须输入"), this);
        edtCode->setFocus();
        return;
    }
    if (edtName->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("名称必须输入"), this);
        edtName->setFocus();
        return;
    }
    BllCustomer store;
    if (store.ExistsByCode(CustomType, edtCode->text().trimmed())) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("编码已经存在"), this);
        return;
    }
    // Fields are stored as typed, untrimmed; only currentcode is trimmed.
    TModelcustomer m;
    m.CompanyName = edtName->text();
    m.CompanyCode = edtCode->text();
    m.Homepage = edtWeb->text();
    m.Address = edtAddress->text();
    m.Postcode = edtPostcode->text();
    m.PrimaryBusiness = edtBusiness->text();
    m.Introduction = edtIntro->text();
    m.LinkMan = edtLinkman->text();
    m.Phone = edtPhone->text();
    m.Fax = edtFax->text();
    m.Bank = edtBank->text();
    m.BankCount = edtAccount->text();
    m.Remark = edtMemo->text();
    m.CustomerType = CustomType;
    // On failure the dialog stays open with its input kept, so the user can retry.
    if (!store.AddCustomer(m)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("保存不成功"), this);
        return;
    }
    currentcode = m.CompanyCode.trimmed();
    accept();
}
