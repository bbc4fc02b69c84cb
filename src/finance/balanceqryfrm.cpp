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

    addFilter(0, 0, QStringLiteral("交易地点："), edtaddress);
    addFilter(0, 1, QStringLiteral("交易日期："), datetime1);
    addFilter(0, 2, QStringLiteral("至"), datetime2);
    addFilter(0, 3, QStringLiteral("制单人："), EdtSeller);
    filters()->addWidget(BtnFind, 0, 8);
    filters()->setColumnStretch(9, 1);

    addRecordButtons();

    setListColumns({{QStringLiteral("TradeDate"), QStringLiteral("交易日期"), QStringLiteral("yyyy-MM-dd"), 100},
                    {QStringLiteral("TradeAddress"), QStringLiteral("交易地点"), {}, 160},
                    {QStringLiteral("Recv"), QStringLiteral("收入金额"), {}, 110, 2, 2},
                    {QStringLiteral("Pay"), QStringLiteral("支出金额"), {}, 110, 2, 2},
                    {QStringLiteral("Balance"), QStringLiteral("余额"), {}, 110, 2, 2},
                    {QStringLiteral("Username"), QStringLiteral("制单人"), {}, 80},
                    {QStringLiteral("CreateTime"), QStringLiteral("制单日期"), QStringLiteral("yyyy-MM-dd HH:mm:ss"), 140},
                    {QStringLiteral("remark"), QStringLiteral("备注"), {}, 260}});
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
    runEntry(BalancemmFrm);
}

void TBalanceQryFrm::btndeleteClick()
{
    deleteCurrent([](int id) { return BllBalance().DelBalance(id); }, QStringLiteral("删除余额"));
}

void TBalanceQryFrm::btnoutputClick()
{
    exportList(QStringLiteral("导出余额"));
}
