/*
 * Builds the dialog that creates the first administrator. It has two password boxes, a group of
 * company-profile fields, and OK and Cancel buttons. OkBtnClick checks that the password is not
 * blank, that both boxes match and that a company name is given. It then asks BLLAccount to create
 * the account from the MD5 of the password. The profile, gathered by Profile(), goes to
 * SaveProfile only when the account was created here; otherwise the dialog closes or reports the
 * failure and stays open.
 */
#include "initadminfrm.h"

#include "ui/msgbox.h"
#include "app/utils.h"
#include "bllaccount.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInitAdminFrm::TInitAdminFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InitAdminFrm"));
    setWindowTitle(QStringLiteral("创建管理员帐号"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *intro = new QLabel(QStringLiteral("数据库中还没有可以登录的帐号。\n请为管理员帐号 %1 设置密码：")
                                 .arg(BLLAccount::firstAdministratorName()),
                             this);
    pwdedt = new QLineEdit(this);
    pwdedt->setObjectName(QStringLiteral("pwdedt"));
    Confirmpwdedt = new QLineEdit(this);
    Confirmpwdedt->setObjectName(QStringLiteral("Confirmpwdedt"));
    for (QLineEdit *e : {pwdedt, Confirmpwdedt}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        e->setMinimumWidth(200);
    }
    // Each profile box gets the length cap passed with it, for example 100 characters for the
    // company name and 50 for the code.
    const auto profileBox = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(260);
        return e;
    };
    edtCompanyName = profileBox("edtCompanyName", 100);
    edtCompanyCode = profileBox("edtCompanyCode", 50);
    edtAddress = profileBox("edtAddress", 200);
    edtTel = profileBox("edtTel", 50);
    edtFax = profileBox("edtFax", 50);
    edtEmail = profileBox("edtEmail", 100);
    edtWeb = profileBox("edtWeb", 100);
    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Auto-default is off, so Enter in a field does not click a button. Only Enter in the confirm
    // box submits, through returnPressed.
    for (QPushButton *b : {OkBtn, CancelBtn})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密码："), pwdedt);
    form->addRow(QStringLiteral("确认密码："), Confirmpwdedt);
    auto *company = new QGroupBox(QStringLiteral("公司资料（打印销售单、对帐单和报价时使用，以后可在“修改公司资料”中修改）"), this);
    company->setObjectName(QStringLiteral("grpCompany"));
    auto *profile = new QFormLayout(company);
    profile->addRow(QStringLiteral("公司名称(中文)："), edtCompanyName);
    profile->addRow(QStringLiteral("公司编码："), edtCompanyCode);
    profile->addRow(QStringLiteral("地址："), edtAddress);
    profile->addRow(QStringLiteral("电话："), edtTel);
    profile->addRow(QStringLiteral("传真："), edtFax);
    profile->addRow(QStringLiteral("Email："), edtEmail);
    profile->addRow(QStringLiteral("网址："), edtWeb);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addWidget(intro);
    main->addLayout(form);
    main->addWidget(company);
    main->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TInitAdminFrm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Confirmpwdedt, &QLineEdit::returnPressed, this, &TInitAdminFrm::OkBtnClick);
}

TModelCompany TInitAdminFrm::Profile() const
{
    TModelCompany c;
    // Every field is trimmed, so leading and trailing spaces are never handed to SaveProfile.
    c.CompanyName = edtCompanyName->text().trimmed();
    c.CompanyCode = edtCompanyCode->text().trimmed();
    c.CompanyAddress = edtAddress->text().trimmed();
    c.CompanyTel = edtTel->text().trimmed();
    c.CompanyFax = edtFax->text().trimmed();
    c.CompanyEmail = edtEmail->text().trimmed();
    c.CompanyWeb = edtWeb->text().trimmed();
    return c;
}

void TInitAdminFrm::OkBtnClick()
{
    // The emptiness test trims, so a password of only spaces is refused. The match check and the
    // hash below use the untrimmed text.
    if (pwdedt->text().trimmed().isEmpty()) {
        MsgBox::info(QStringLiteral("密码不能为空"), this);
        pwdedt->setFocus();
        return;
    }
    if (pwdedt->text() != Confirmpwdedt->text()) {
        MsgBox::info(QStringLiteral("两次密码必须相同"), this);
        Confirmpwdedt->setFocus();
        return;
    }
    if (edtCompanyName->text().trimmed().isEmpty()) {
        MsgBox::info(QStringLiteral("请填写公司名称"), this);
        edtCompanyName->setFocus();
        return;
    }
    // The password is hashed before it leaves the dialog. The outcome decides whether the profile
    // is saved and whether the dialog closes.
    switch (BLLAccount().CreateFirstAdministrator(MD5OfText(pwdedt->text()))) {
    case BLLAccount::AdminSetup::Created:
        // When no SaveProfile is set, saving is skipped silently. A failed save still accepts the
        // dialog, because the account already exists at this point.
        if (SaveProfile && !SaveProfile(Profile()))
            MsgBox::warn(QStringLiteral("公司资料保存失败，请登录后在“修改公司资料”中填写"), this);
        MsgBox::info(QStringLiteral("管理员帐号 %1 已建立").arg(BLLAccount::firstAdministratorName()), this);
        accept();
        break;
    case BLLAccount::AdminSetup::AlreadyPresent:
        // Another workstation was quicker; its accounts are used.
        accept();
        break;
    // On failure the dialog stays open, so the user can try again or cancel.
    case BLLAccount::AdminSetup::Failed:
        MsgBox::warn(QStringLiteral("管理员帐号建立失败"), this);
        break;
    }
}
