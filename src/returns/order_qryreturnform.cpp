#include "returns/order_qryreturnform.h"

#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "returns/order_addreturnform.h"
#include "returns/returncalc.h"
#include "returns/returndetailform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using Col = TListWindow::ListColumn;
constexpr int Plain = TListWindow::Plain;

// Unit price and amounts only with "1005".
const QList<Col> &listColumns()
{
    static const QList<Col> columns{
        {QStringLiteral("CreateTime"), QStringLiteral("退货日期"), QStringLiteral("yyyy-MM-dd HH:mm:ss"), 140},
        {QStringLiteral("OrderCode"), QStringLiteral("销售单号"), {}, 130},
        {QStringLiteral("CompanyCode"), QStringLiteral("客户编码"), {}, 80},
        {QStringLiteral("CompanyName"), QStringLiteral("客户名称"), {}, 150},
        {QStringLiteral("PModel"), QStringLiteral("型号"), {}, 130},
        {QStringLiteral("PProductor"), QStringLiteral("品牌"), {}, 80},
        {QStringLiteral("PPackage"), QStringLiteral("封装"), {}, 70},
        {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 60},
        {QStringLiteral("PQuantity"), QStringLiteral("退货量"), {}, 70, Plain, TListWindow::AsIs},
        {QStringLiteral("Punit"), QStringLiteral("单位"), {}, 50},
        {QStringLiteral("Pprice"), QStringLiteral("单价"), {}, 80, Plain, 4, DataRight::SeeSalePrice},
        {QStringLiteral("Amount"), QStringLiteral("金额"), {}, 100, 2, 2, DataRight::SeeSalePrice},
        {QStringLiteral("Remark"), QStringLiteral("退货原因"), {}, 160},
        {QStringLiteral("SalesUserName"), QStringLiteral("销售员"), {}, 70},
        {QStringLiteral("AddUserName"), QStringLiteral("操作员"), {}, 70},
    };
    return columns;
}

} // namespace

TOrder_QryReturnForm::TOrder_QryReturnForm(QWidget *parent)
    : TListWindow(QStringLiteral("Order_QryReturnForm"), QStringLiteral("退货记录查询管理"),
                  QLatin1String(LayoutSection), parent)
{
    resize(1200, 620);

    TFilterPanel *panel = filterPanel();
    QGridLayout *filters = panel->grid();
    edtordercode = panel->edit(QStringLiteral("edtordercode"));
    edtProductor = panel->edit(QStringLiteral("edtProductor"));
    ProductType = panel->combo(QStringLiteral("ProductType"), {QStringLiteral("型号"), QStringLiteral("品牌"),
                                                               QStringLiteral("封装"), QStringLiteral("年份")});
    edtCustomer = panel->edit(QStringLiteral("edtCustomer"));
    CustomerType = panel->combo(QStringLiteral("CustomerType"), {QStringLiteral("客户编码"), QStringLiteral("客户名称")});
    EdtSeller = panel->combo(QStringLiteral("EdtSeller"), {QStringLiteral("所有")});
    EdtSeller->setMinimumWidth(90);
    datetime1 = panel->date(QStringLiteral("datetime1"));
    datetime2 = panel->date(QStringLiteral("datetime2"));
    BtnFind = FindButton = panel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);

    placeFilters(0, {caption(QStringLiteral("销售单号：")), edtordercode, caption(QStringLiteral("按产品：")), edtProductor,
                     ProductType, caption(QStringLiteral("客户：")), edtCustomer, CustomerType});
    placeFilters(1, {caption(QStringLiteral("日期：")), datetime1, caption(QStringLiteral("至")), datetime2, nullptr,
                     caption(QStringLiteral("销售员：")), EdtSeller, BtnFind});
    filters->setColumnStretch(8, 1);

    model = new TListTableModel(this);
    model->numberText = ReturnCalc::numberText;
    DBGridEh1 = makeList(QStringLiteral("DBGridEh1"), model, listColumns());
    footer = m_footer;
    lblCount = m_count;

    btnadd = addButton(QStringLiteral("btnadd"), QStringLiteral("新增退货"), false);
    btndelete = addButton(QStringLiteral("btndelete"), QStringLiteral("删除"));
    btnoutput = addButton(QStringLiteral("btnoutput"), QStringLiteral("导出"));
    btnimport = addButton(QStringLiteral("btnimport"), QStringLiteral("历史退货详情"));
    layOut(QStringLiteral("退货记录列表"));

    connect(BtnFind, &QPushButton::clicked, this, &TOrder_QryReturnForm::BtnFindClick);
    connect(btnadd, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnaddClick);
    connect(btndelete, &QPushButton::clicked, this, &TOrder_QryReturnForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnoutputClick);
    connect(btnimport, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnimportClick);
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && btnimport->isEnabled())
            btnimportClick();
    });
}

void TOrder_QryReturnForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (shownBefore() && !isWindow()) {
        applyColumnRights();
        return;
    }
    setShown(true);
    fillUsers(EdtSeller, QStringLiteral("所有"));
    datetime2->setDate(QDate::currentDate());
    Query();
}

TReturnQryCriteria TOrder_QryReturnForm::Criteria() const
{
    TReturnQryCriteria c;
    c.orderCode = edtordercode->text();
    c.productField = TReturnQryCriteria::ProductField(qBound(0, ProductType->currentIndex(), 3));
    c.product = edtProductor->text();
    c.customerField = CustomerType->currentIndex() == 1 ? TReturnQryCriteria::ByName : TReturnQryCriteria::ByCode;
    c.customer = edtCustomer->text();
    c.seller = EdtSeller->currentIndex() > 0 ? EdtSeller->currentText() : QString();
    if (datetime1->date() != datetime2->date()) {
        c.fromDay = qMin(datetime1->date(), datetime2->date());
        c.toDay = qMax(datetime1->date(), datetime2->date());
    }
    return c;
}

void TOrder_QryReturnForm::Query()
{
    TPoolQuery q;
    if (BLLsaleReturn().Query(Criteria(), &q))
        showRows(q);
    else
        showNoRows();
}

void TOrder_QryReturnForm::BtnFindClick()
{
    Query();
}

// ------------------------------------------------------------------ actions

void TOrder_QryReturnForm::btnaddClick()
{
    if (!AddForm)
        AddForm = Windows::find<TOrder_AddReturnForm>();
    if (!AddForm)
        return;
    AddForm->ClearAll();
    if (Windows::runModal(AddForm) == QDialog::Accepted)
        Query();
}

void TOrder_QryReturnForm::btndeleteClick()
{
    const int current = CurrentRow();
    const QList<int> rows = SelectedRows();
    if (current < 0 || rows.isEmpty())
        return;
    const QString code = Store::readText(model->value(current, QStringLiteral("OrderCode")));
    const QString text =
        (rows.size() == 1 ? QStringLiteral("确定要删除销售单%1的这条退货记录吗？").arg(code)
                          : QStringLiteral("确定要删除选中的%1条退货记录（当前行销售单%2）吗？").arg(rows.size()).arg(code))
        + QStringLiteral("\n删除退货记录不会恢复销售单的数量和应收金额，也不会改变库存。");
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), text, this))
        return;
    TModelSellReturnList del;
    for (int r : rows) {
        TModelSellReturn v;
        v.SalesReturnGUID = Store::readText(model->value(r, QStringLiteral("SalesReturnGUID")));
        v.CreateTime = Store::readDateTime(model->value(r, QStringLiteral("CreateTime")));
        v.OrderCode = Store::readText(model->value(r, QStringLiteral("OrderCode")));
        del << v;
    }
    const bool ok = BLLsaleReturn().DelReturns(del);
    Query();
    if (!ok)
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     QStringLiteral("删除失败，退货记录没有改变（可能已被别人删除）"), this);
}

void TOrder_QryReturnForm::btnoutputClick()
{
    QString text;
    for (int r = 0; r < model->rowCount(); ++r)
        text += QStringLiteral("退货日期") + model->cellText(r, 0) + QStringLiteral("销售单号") + model->cellText(r, 1)
                + QLatin1Char(';');
    exportList(QStringLiteral("导出退货记录"), text);
}

void TOrder_QryReturnForm::btnimportClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (!DetailForm)
        DetailForm = Windows::find<TReturnDetailForm>();
    if (!DetailForm)
        return;
    DetailForm->ordercode = Store::readText(model->value(row, QStringLiteral("OrderCode")));
    Windows::runModal(DetailForm);
}
