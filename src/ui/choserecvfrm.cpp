/*
 * Lets the user pick one user name from every account user and confirm the choice. FormShow
 * refills the combo box each time the form is shown, btnOKClick asks for confirmation before it
 * accepts, and callers read ChosenName after the dialog closes. Choserecvfrm hands out one shared
 * instance through the window registry.
 */
#include "ui/choserecvfrm.h"

#include "accounts/bllaccount.h"
#include "ui/windows.h"
#include "ui/msgbox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tchoserecvfrm::Tchoserecvfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("choserecvfrm"));
    setWindowTitle(QStringLiteral("选择用户"));
    lblNote = new QLabel(QStringLiteral("需要调拨给哪一个用户，请选择她的用户名"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    EdtSeller = new QComboBox(this);
    EdtSeller->setObjectName(QStringLiteral("EdtSeller"));
    EdtSeller->setMinimumWidth(180);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *l = new QVBoxLayout(this);
    l->addWidget(lblNote);
    l->addWidget(EdtSeller);
    l->addSpacing(8);
    l->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &Tchoserecvfrm::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString Tchoserecvfrm::ChosenName() const
{
    // Trimmed, so an empty list or a blank entry both give an empty name.
    return EdtSeller->currentText().trimmed();
}

void Tchoserecvfrm::FormShow()
{
    // Clearing first keeps repeated shows from stacking the same names twice.
    EdtSeller->clear();
    EdtSeller->addItems(BLLAccount().GetUserNameList());
    // Index -1 leaves the box blank when there are no users, so ChosenName returns empty.
    EdtSeller->setCurrentIndex(EdtSeller->count() > 0 ? 0 : -1);
}

void Tchoserecvfrm::btnOKClick()
{
    // With no name, OK does nothing and the dialog stays open without a message.
    if (ChosenName().isEmpty())
        return;
    // A "no" answer also leaves the dialog open.
    if (MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确实要分配给该用户吗？"), this))
        accept();
}

Tchoserecvfrm *Choserecvfrm()
{
    // Later calls return the registered window, so the list and selection are rebuilt only by
    // FormShow.
    if (auto *w = Windows::find<Tchoserecvfrm>())
        return w;
    auto *w = new Tchoserecvfrm(Windows::parentWidget());
    Windows::add(w);
    return w;
}
