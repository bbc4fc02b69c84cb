#include "changepwdfrm.h"

#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "bllaccount.h"
#include "blloperatelog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    e->setMinimumWidth(180);
    return e;
}
}

TChangePwdFrm::TChangePwdFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("ChangePwdFrm"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    pwdedt = passwordBox(this, QStringLiteral("pwdedt"));
    newpwdedt = passwordBox(this, QStringLiteral("newpwdedt"));
    Confirmpwdedt = passwordBox(this, QStringLiteral("Confirmpwdedt"));

    Submitbtn = new QPushButton(QStringLiteral("确认修改"), this);
    Submitbtn->setObjectName(QStringLiteral("Submitbtn"));
    setTag(Submitbtn);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {Submitbtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("原密码"), pwdedt);
    form->addRow(QStringLiteral("新密码"), newpwdedt);
    form->addRow(QStringLiteral("确认密码"), Confirmpwdedt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Submitbtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addSpacing(8);
    main->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(300, 160)));

    connect(Submitbtn, &QPushButton::clicked, this, &TChangePwdFrm::SubmitbtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the confirmation box confirms, as long as the user may confirm.
    connect(Confirmpwdedt, &QLineEdit::returnPressed, this, [this] {
        if (Submitbtn->isEnabled())
            SubmitbtnClick();
    });
}

void TChangePwdFrm::FormShow()
{
    pwdedt->clear();
    newpwdedt->clear();
    Confirmpwdedt->clear();
    pwdedt->setFocus();
}

void TChangePwdFrm::SubmitbtnClick()
{
    const QString newText = newpwdedt->text().trimmed();
    // The test is against the password of the login, also after an earlier
    // change in the same run.
    if (MD5OfText(pwdedt->text()).compare(CurrentUserPwd, Qt::CaseInsensitive) != 0) {
        MsgBox::info(QStringLiteral("原密码不正确"), this);
    } else if (newText != Confirmpwdedt->text().trimmed()) {
        MsgBox::info(QStringLiteral("两次密码必须相同"), this);
    } else if (newText.isEmpty()) {
        MsgBox::info(QStringLiteral("密码不能为空"), this);
    } else if (BLLAccount().ChangeUserPass(CurrentUserName, CurrentUserPwd, newpwdedt->text())) {
        BllOperateLog().AddLog(QStringLiteral("修改密码成功"), QString(), QString(), 2, 0);
        MsgBox::info(QStringLiteral("密码修改成功"), this);
        accept();
    } else {
        MsgBox::info(QStringLiteral("密码修改失败"), this);
    }
}
