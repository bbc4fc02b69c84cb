#include "returns/returndetailform.h"

#include "accounts/blloperatelog.h"
#include "returns/bllsalereturn.h"
#include "returns/returncalc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TReturnDetailForm::TReturnDetailForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("ReturnDetailForm"));
    setWindowTitle(QStringLiteral("历史退货详情"));

    lblCaption = new QLabel(QStringLiteral("历史退货记录详情"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    lblNumber = new QLabel(this);
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    auto *top = new QHBoxLayout;
    top->addWidget(lblCaption);
    top->addWidget(lblNumber);
    top->addStretch();

    model = new QStandardItemModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addLayout(top);
    main->addWidget(DBGridEh1, 1);
    main->addLayout(bottom);
    resize(760, 400);
}

void TReturnDetailForm::LoadData()
{
    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("退货日期"), QStringLiteral("退货型号"), QStringLiteral("品牌"),
                                      QStringLiteral("退货量"), QStringLiteral("操作人"), QStringLiteral("退货原因")});
    const QString code = ordercode.trimmed();
    lblNumber->setText(QStringLiteral("(销售单号：") + code + QLatin1Char(')'));
    if (code.isEmpty())
        return;
    TSellReturnCriteria c;
    c.orderCode = code;
    for (const TModelSellReturn &r : BLLsaleReturn().Getlist(c)) {
        QList<QStandardItem *> items{new QStandardItem(r.CreateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                                     new QStandardItem(r.PModel),
                                     new QStandardItem(r.PProductor),
                                     new QStandardItem(ReturnCalc::numberText(r.PQuantity)),
                                     new QStandardItem(r.AddUserName),
                                     new QStandardItem(r.Remark)};
        items.at(3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow(items);
    }
    DBGridEh1->setColumnWidth(0, 140);
    DBGridEh1->setColumnWidth(1, 140);
    DBGridEh1->setColumnWidth(2, 90);
    DBGridEh1->setColumnWidth(3, 70);
    DBGridEh1->setColumnWidth(4, 80);
}

void TReturnDetailForm::FormShow()
{
    LoadData();
    BllOperateLog().AddLog(QStringLiteral("进入查看销售退货详情"), QString(),
                           QStringLiteral("销售单号:") + ordercode.trimmed(), 0, 1);
}
