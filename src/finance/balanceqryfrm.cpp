#include "finance/balanceqryfrm.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "finance/balancemmfrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TBalanceQryFrm::TBalanceQryFrm(QWidget *parent)
    : TFinanceListForm(QStringLiteral("BalanceQryFrm"), QStringLiteral("财务余额管理"), QStringLiteral("Balanceqry"),
                       parent)
{
    edtaddress = new QLineEdit(FilterPanel);
    edtaddress->setObjectName(QStringLiteral("edtaddress"));
    datetime1 = makeDate(QStringLiteral("datetime1"));
    datetime2 = makeDate(QStringLiteral("datetime2"));
    EdtSeller = makeCombo(QStringLiteral("EdtSeller"), {AllText()});
    BtnFind = new QPushButton(QStringLiteral("查询"), FilterPanel);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setAutoDefault(false);
    setTag(BtnFind);

    addFilter(0, 0, QStringLiteral("交易地点："), edtaddress);
    addFilter(0, 1, QStringLiteral("交易日期："), datetime1);
    addFilter(0, 2, QStringLiteral("至"), datetime2);
    addFilter(0, 3, QStringLiteral("制单人："), EdtSeller);
    filters()->addWidget(BtnFind, 0, 8);
    filters()->setColumnStretch(9, 1);

    btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btndelete = addButton(QStringLiteral("btndelete"), QStringLiteral("删除"));
    btnoutput = addButton(QStringLiteral("btnoutput"), QStringLiteral("导出"));

    setListColumns({{QStringLiteral("TradeDate"), QStringLiteral("交易日期"), QStringLiteral("yyyy-MM-dd"), 100},
                    {QStringLiteral("TradeAddress"), QStringLiteral("交易地点"), {}, 160},
                    {QStringLiteral("Recv"), QStringLiteral("收入金额"), {}, 110, 2, 2},
                    {QStringLiteral("Pay"), QStringLiteral("支出金额"), {}, 110, 2, 2},
                    {QStringLiteral("Balance"), QStringLiteral("余额"), {}, 110, 2, 2},
                    {QStringLiteral("Username"), QStringLiteral("制单人"), {}, 80},
                    {QStringLiteral("CreateTime"), QStringLiteral("制单日期"), QStringLiteral("yyyy-MM-dd HH:mm:ss"), 140},
                    {QStringLiteral("remark"), QStringLiteral("备注"), {}, 260}});
    connect(BtnFind, &QPushButton::clicked, this, &TBalanceQryFrm::BtnFindClick);
    connect(btnAdd, &QPushButton::clicked, this, &TBalanceQryFrm::btnAddClick);
    connect(btndelete, &QPushButton::clicked, this, &TBalanceQryFrm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TBalanceQryFrm::btnoutputClick);
    connect(EdtSeller, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling && isVisible())
            Query();
    });
    restoreLayout();
}

void TBalanceQryFrm::FormShow()
{
    if (!isWindow() && m_queried)
        return;
    m_filling = true;
    fillUsers(EdtSeller);
    m_filling = false;
    datetime1->setDate(QDate::currentDate().addDays(-7));
    datetime2->setDate(QDate::currentDate());
    Query();
}

TBalanceCriteria TBalanceQryFrm::Criteria() const
{
    TBalanceCriteria c;
    c.place = edtaddress->text();
    dayRange(datetime1, datetime2, &c.fromDay, &c.toDay);
    c.userName = optionText(EdtSeller);
    return c;
}

void TBalanceQryFrm::Query()
{
    TPoolQuery q;
    if (!BllBalance().QryBalance(Criteria(), &q)) {
        showNoRows();
        return;
    }
    m_queried = true;
    showRows(q);
}

void TBalanceQryFrm::btnAddClick()
{
    if (!BalancemmFrm)
        BalancemmFrm = Windows::find<TbalancemmFrm>();
    if (BalancemmFrm && Windows::runModal(BalancemmFrm) == QDialog::Accepted)
        Query();
}

void TBalanceQryFrm::btndeleteClick()
{
    const int row = CurrentRow();
    if (row < 0 || !confirmDelete())
        return;
    const int id = Store::readInt(model->value(row, QStringLiteral("ID")));
    const QString old = rowText(row);
    if (!BllBalance().DelBalance(id)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("删除失败"), this);
        return;
    }
    BllOperateLog().AddLog(QStringLiteral("删除余额"), old, QString(), 3, 1);
    Query();
}

void TBalanceQryFrm::btnoutputClick()
{
    exportList(QStringLiteral("导出余额"));
}
