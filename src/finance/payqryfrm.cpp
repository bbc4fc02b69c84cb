/*
 * The payment list window. Two rows of filters become a TPayCriteria for BllPaymm().QryPay. When a
 * payment names a purchase order, loadDetail shows that order's in-stock lines, and the cost and
 * list-price columns are shown only to users with the matching data privilege. "新增" clears the
 * TPaymmFrm entry window and runs it, delete goes through DelPay by record id, and export writes
 * out the list.
 */
#include "finance/payqryfrm.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "finance/paymmfrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TPayQryFrm::TPayQryFrm(QWidget *parent)
    : TFinanceListForm(QStringLiteral("PayQryFrm"), QStringLiteral("支付记录查询"), QStringLiteral("payqry"), parent)
{
    edtproduct = new QLineEdit(FilterPanel);
    edtproduct->setObjectName(QStringLiteral("edtproduct"));
    edtprovider = new QLineEdit(FilterPanel);
    edtprovider->setObjectName(QStringLiteral("edtprovider"));
    datetime1 = makeDate(QStringLiteral("datetime1"));
    datetime2 = makeDate(QStringLiteral("datetime2"));
    // This combo starts with only the "all" item. FormShow adds the users each time it resets the
    // filters.
    EdtSeller = makeCombo(QStringLiteral("EdtSeller"), {AllText()});
    // The "all" item comes first, at index 0, ahead of the pay methods and currencies.
    Boxpaytype = makeCombo(QStringLiteral("Boxpaytype"), QStringList{AllText()} + PayMethods());
    BoxMoneyType = makeCombo(QStringLiteral("BoxMoneyType"), QStringList{AllText()} + Currencies());

    addFilter(0, 0, QStringLiteral("产品："), edtproduct);
    addFilter(0, 1, QStringLiteral("支付对象："), edtprovider);
    addFilter(0, 2, QStringLiteral("日期："), datetime1);
    addFilter(0, 3, QStringLiteral("至"), datetime2);
    addFilter(1, 0, QStringLiteral("操作员："), EdtSeller);
    addFilter(1, 1, QStringLiteral("支付类型："), Boxpaytype);
    addFilter(1, 2, QStringLiteral("支付币种："), BoxMoneyType);
    // Find sits at the end of the second filter row, and column 8 takes the spare width.
    filters()->addWidget(BtnFind, 1, 7);
    filters()->setColumnStretch(8, 1);

    addRecordButtons();

    setListColumns({{QStringLiteral("Pmodel"), QStringLiteral("产品名称"), {}, 150},
                    {QStringLiteral("Pquantity"), QStringLiteral("数量"), {}, 80},
                    {QStringLiteral("Pprice"), QStringLiteral("单价"), {}, 80, -1, 4, DataRight::SeeCostPrice},
                    {QStringLiteral("TotalAmount"), QStringLiteral("金额"), {}, 100, 2, 2},
                    {QStringLiteral("Provider"), QStringLiteral("支付对象"), {}, 180},
                    {QStringLiteral("Username"), QStringLiteral("操作员"), {}, 80},
                    {QStringLiteral("CreateTime"), QStringLiteral("操作时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss"), 140},
                    {QStringLiteral("PayMethod"), QStringLiteral("支付类型"), {}, 80},
                    {QStringLiteral("paycurrency"), QStringLiteral("支付币种"), {}, 80},
                    {QStringLiteral("remark"), QStringLiteral("备注"), {}, 200}});
    // loadDetail decides on each load whether PCostPrice, PPrice and PayAmount are visible.
    setDetailColumns({{QStringLiteral("InStockDate"), QStringLiteral("入库日期"), QStringLiteral("yyyy-MM-dd"), 100},
                      {QStringLiteral("PModel"), QStringLiteral("型号"), {}, 130},
                      {QStringLiteral("PProductor"), QStringLiteral("品牌"), {}, 90},
                      {QStringLiteral("PPackage"), QStringLiteral("封装"), {}, 80},
                      {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 70},
                      {QStringLiteral("PQuantity"), QStringLiteral("数量"), {}, 80, 0},
                      {QStringLiteral("PCostPrice"), QStringLiteral("进价"), {}, 80, -1, 4},
                      {QStringLiteral("PPrice"), QStringLiteral("定价"), {}, 80, -1, 4},
                      {QStringLiteral("PayAmount"), QStringLiteral("金额"), {}, 90, 2, 2},
                      {QStringLiteral("BuyerUserName"), QStringLiteral("采购"), {}, 80},
                      {QStringLiteral("AddUserName"), QStringLiteral("操作员"), {}, 80}});
    restoreLayout();
}

void TPayQryFrm::FormShow()
{
    // An embedded form that has already queried keeps its filters on a later show. Otherwise the
    // users are refilled and the range reset.
    if (!isWindow() && m_queried)
        return;
    fillUsers(EdtSeller);
    // The default range is the last 30 days up to today.
    datetime1->setDate(QDate::currentDate().addDays(-30));
    datetime2->setDate(QDate::currentDate());
    Query();
}

TPayCriteria TPayQryFrm::Criteria() const
{
    TPayCriteria c;
    c.product = edtproduct->text();
    c.provider = edtprovider->text();
    dayRange(datetime1, datetime2, &c.fromDay, &c.toDay);
    c.userName = optionText(EdtSeller);
    c.payMethod = optionText(Boxpaytype);
    c.payCurrency = optionText(BoxMoneyType);
    return c;
}

void TPayQryFrm::Query()
{
    TPoolQuery q;
    if (!BllPaymm().QryPay(Criteria(), &q)) {
        showNoRows();
        return;
    }
    m_queried = true;
    showRows(q);
}

bool TPayQryFrm::loadDetail(int row)
{
    // The order number comes from the list row. A payment without one has no detail, and
    // loadDetail returns false.
    const QString code = Store::readText(model->value(row, QStringLiteral("OrderCode"))).trimmed();
    if (code.isEmpty())
        return false;
    TPoolQuery q;
    // A failed query also returns false, and so does an order with no in-stock lines.
    if (!BllPaymm().GetInstockLines(code, &q) || q.isEmpty())
        return false;
    // Visibility is set again on every load. PCostPrice and PayAmount need SeeCostPrice, and
    // PPrice needs SeeListPrice.
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    DetailGrid->setColumnHidden(detailModel->fieldNames().indexOf(QStringLiteral("PCostPrice")), !cost);
    DetailGrid->setColumnHidden(detailModel->fieldNames().indexOf(QStringLiteral("PayAmount")), !cost);
    DetailGrid->setColumnHidden(detailModel->fieldNames().indexOf(QStringLiteral("PPrice")),
                                !HasDataPrivilege(DataRight::SeeListPrice));
    showDetail(q);
    return true;
}

void TPayQryFrm::btnAddClick()
{
    // The entry window is looked up once and then kept. When the registry has none, the click does
    // nothing.
    if (!PaymmFrm)
        PaymmFrm = Windows::find<TPaymmFrm>();
    if (!PaymmFrm)
        return;
    // ClearRows also drops the order codes and fingerprints left from any earlier fill.
    PaymmFrm->ClearRows();
    runEntry(PaymmFrm);
}

void TPayQryFrm::btndeleteClick()
{
    deleteCurrent([](int id) { return BllPaymm().DelPay(id); }, QStringLiteral("删除支付"));
}

void TPayQryFrm::btnoutputClick()
{
    exportList(QStringLiteral("导出支付"));
}
