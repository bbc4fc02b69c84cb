#include "initadminfrm.h"

#include "app/msgbox.h"
#include "app/utils.h"
#include "bllaccount.h"

#include <QFormLayout>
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
    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {OkBtn, CancelBtn})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密码："), pwdedt);
    form->addRow(QStringLiteral("确认密码："), Confirmpwdedt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addWidget(intro);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TInitAdminFrm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Confirmpwdedt, &QLineEdit::returnPressed, this, &TInitAdminFrm::OkBtnClick);
}

void TInitAdminFrm::OkBtnClick()
{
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
    switch (BLLAccount().CreateFirstAdministrator(MD5OfText(pwdedt->text()))) {
    case BLLAccount::AdminSetup::Created:
        MsgBox::info(QStringLiteral("管理员帐号 %1 已建立").arg(BLLAccount::firstAdministratorName()), this);
        accept();
        break;
    case BLLAccount::AdminSetup::AlreadyPresent:
        // Another workstation was quicker; its accounts are used.
        accept();
        break;
    case BLLAccount::AdminSetup::Failed:
        MsgBox::warn(QStringLiteral("管理员帐号建立失败"), this);
        break;
    }
}
