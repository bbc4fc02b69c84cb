/*
 * Builds the receipt query list, with filter widgets above a list grid of receipts and a detail
 * grid of order lines, both fed by BllRecvmm. FormShow fills the operator box, sets a 30-day date
 * range ending today and runs Query. Query turns the filters into a TRecvCriteria through Criteria
 * and shows the rows, marking the form as queried. loadDetail reads the selected row's OrderCode,
 * fetches that order's lines, and hides the price columns from users without the SeeSalePrice data
 * right.
 */
#include "finance/recvqryfrm.h"

#include "app/querypool.h"
#include "app/store.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TRecvQryFrm::TRecvQryFrm(QWidget *parent)
    : TFinanceListForm(QStringLiteral("RecvQryFrm"), QStringLiteral("收款记录查询"), QStringLiteral("Recvqry"),
                       parent)
{
    edtordercode = new QLineEdit(FilterPanel);
    edtordercode->setObjectName(QStringLiteral("edtordercode"));
    edtcustomer = new QLineEdit(FilterPanel);
    edtcustomer->setObjectName(QStringLiteral("edtcustomer"));
    datetime1 = makeDate(QStringLiteral("datetime1"));
    datetime2 = makeDate(QStringLiteral("datetime2"));
    EdtSeller = makeCombo(QStringLiteral("EdtSeller"), {AllText()});
    Boxpaytype = makeCombo(QStringLiteral("Boxpaytype"), QStringList{AllText()} + PayMethods());
    BoxMoneyType = makeCombo(QStringLiteral("BoxMoneyType"), QStringList{AllText()} + Currencies());

    addFilter(0, 0, QStringLiteral("销售单号："), edtordercode);
    addFilter(0, 1, QStringLiteral("客户："), edtcustomer);
    addFilter(0, 2, QStringLiteral("日期："), datetime1);
    addFilter(0, 3, QStringLiteral("至"), datetime2);
    addFilter(1, 0, QStringLiteral("操作员："), EdtSeller);
    addFilter(1, 1, QStringLiteral("支付方式："), Boxpaytype);
    addFilter(1, 2, QStringLiteral("支付币种："), BoxMoneyType);
    // The find button sits in the second filter row, after the three filters there. Stretching
    // column 8 takes up the spare width, so the filter columns keep their natural size.
    filters()->addWidget(BtnFind, 1, 7);
    filters()->setColumnStretch(8, 1);

    const QString time = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    setListColumns({{QStringLiteral("Customer"), QStringLiteral("客户名称"), {}, 180},
                    {QStringLiteral("OrderCode"), QStringLiteral("销售单号"), {}, 130},
                    {QStringLiteral("TotalAmount"), QStringLiteral("单据金额"), {}, 90, -1, 2},
                    {QStringLiteral("Recved"), QStringLiteral("已收金额"), {}, 90, -1, 2},
                    {QStringLiteral("RecvMM"), QStringLiteral("本次收款额"), {}, 100, 2, 2},
                    {QStringLiteral("Username"), QStringLiteral("操作员"), {}, 80},
                    {QStringLiteral("CreateTime"), QStringLiteral("操作时间"), time, 140},
                    {QStringLiteral("PayMethod"), QStringLiteral("支付方式"), {}, 80},
                    {QStringLiteral("paycurrency"), QStringLiteral("支付币种"), {}, 80},
                    {QStringLiteral("remark"), QStringLiteral("备注"), {}, 200}});
    setDetailColumns({{QStringLiteral("CreateTime"), QStringLiteral("开单日期"), QStringLiteral("yyyy-MM-dd"), 100},
                      {QStringLiteral("PModel"), QStringLiteral("型号"), {}, 130},
                      {QStringLiteral("PProductor"), QStringLiteral("品牌"), {}, 90},
                      {QStringLiteral("PPackage"), QStringLiteral("封装"), {}, 80},
                      {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 70},
                      {QStringLiteral("PQuantity"), QStringLiteral("数量"), {}, 80, 0},
                      {QStringLiteral("PPrice"), QStringLiteral("单价"), {}, 80, -1, 4},
                      {QStringLiteral("PaymentTaxAmount"), QStringLiteral("金额"), {}, 90, 2, 2},
                      {QStringLiteral("SalesUserName"), QStringLiteral("销售员"), {}, 80},
                      {QStringLiteral("AddUserName"), QStringLiteral("操作员"), {}, 80}});
    restoreLayout();
}

// Runs on every show. The early return keeps a docked form's state, but a floating window is reset
// to the default range and queried again.
void TRecvQryFrm::FormShow()
{
    // A docked list brought forward again keeps its rows and filters.
    if (!isWindow() && m_queried)
        return;
    fillUsers(EdtSeller);
    // With today as the end, datetime1 starts 30 days earlier, so the first query covers 31 days
    // counting both ends.
    datetime1->setDate(QDate::currentDate().addDays(-30));
    datetime2->setDate(QDate::currentDate());
    Query();
}

TRecvCriteria TRecvQryFrm::Criteria() const
{
    TRecvCriteria c;
    c.orderCode = edtordercode->text();
    c.customer = edtcustomer->text();
    // The two date edits become the fromDay and toDay bounds of the criteria.
    dayRange(datetime1, datetime2, &c.fromDay, &c.toDay);
    c.userName = optionText(EdtSeller);
    c.payMethod = optionText(Boxpaytype);
    c.payCurrency = optionText(BoxMoneyType);
    return c;
}

void TRecvQryFrm::Query()
{
    TPoolQuery q;
    // When the query fails, m_queried stays as it was. A form whose first query failed therefore
    // queries again the next time it is shown.
    if (!BllRecvmm().QryRecv(Criteria(), &q)) {
        showNoRows();
        return;
    }
    m_queried = true;
    showRows(q);
}

bool TRecvQryFrm::loadDetail(int row)
{
    // A row without an order number has no lines to show, so the detail is reported as not loaded.
    const QString code = Store::readText(model->value(row, QStringLiteral("OrderCode"))).trimmed();
    if (code.isEmpty())
        return false;
    TPoolQuery q;
    if (!BllRecvmm().GetOrderLines(code, &q) || q.isEmpty())
        return false;
    // Hides or shows both the unit price and amount columns on every load, so a change of rights
    // takes effect at the next selection.
    const bool prices = HasDataPrivilege(DataRight::SeeSalePrice);
    for (const char *f : {"PPrice", "PaymentTaxAmount"}) {
        const int c = detailModel->fieldNames().indexOf(QLatin1String(f));
        DetailGrid->setColumnHidden(c, !prices);
    }
    showDetail(q);
    return true;
}
