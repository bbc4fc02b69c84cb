#include "placeholdermainform.h"

#include "app/globals.h"

#include <QLabel>
#include <QStatusBar>

TPlaceholderMainForm::TPlaceholderMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("ZelkoIC库存管理"));
    resize(900, 600);
    lblWelcome = new QLabel(this);
    lblWelcome->setAlignment(Qt::AlignCenter);
    QFont f = lblWelcome->font();
    f.setPointSize(16);
    lblWelcome->setFont(f);
    setCentralWidget(lblWelcome);
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(QStringLiteral("ZelkoIC库存管理"), this);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    refresh();
}

void TPlaceholderMainForm::refresh()
{
    lblWelcome->setText(QStringLiteral("当前登录帐号：%1").arg(CurrentUserName));
    StatusPanel0->setText(QStringLiteral("当前登录帐号：") + CurrentUserName);
}
