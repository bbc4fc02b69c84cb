#include "purchase/orderqrystockform.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "model/modelpaymm.h"
#include "model/modelsellorder.h"
#include "orders/bllinstockorder.h"
#include "purchase/orderaddstockform.h"
#include "purchase/orderpasteforms.h"
#include "purchase/purchasecalc.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Col = TListWindow::ListColumn;
constexpr int AsIs = TListWindow::AsIs;

// The amounts are purchase price x quantity: they go with the purchase price.
const QList<Col> &listColumns()
{
    static const QList<Col> columns{
        {QStringLiteral("InStockDate"), QStringLiteral("入库日期"), QStringLiteral("yyyy-MM-dd"), 90},
        {QStringLiteral("OrderCode"), QStringLiteral("入库单号"), {}, 130},
        {QStringLiteral("CompanyCode"), QStringLiteral("编码"), {}, 90},
        {QStringLiteral("CompanyName"), QStringLiteral("供应商"), {}, 150},
        {QStringLiteral("pmodel"), QStringLiteral("型号"), {}, 130},
        {QStringLiteral("pproductor"), QStringLiteral("品牌"), {}, 80},
        {QStringLiteral("Ppackage"), QStringLiteral("封装"), {}, 70},
        {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 60},
        {QStringLiteral("pquantity"), QStringLiteral("数量"), {}, 80, AsIs, AsIs},
        {QStringLiteral("Pcostprice"), QStringLiteral("进价"), {}, 80, TListWindow::Plain, 4, DataRight::SeeCostPrice},
        {QStringLiteral("pprice"), QStringLiteral("定价"), {}, 80, TListWindow::Plain, 4, DataRight::SeeListPrice},
        {QStringLiteral("payamount"), QStringLiteral("金额"), {}, 100, 2, 2, DataRight::SeeCostPrice},
        {QStringLiteral("paytaxamount"), QStringLiteral("含税金额"), {}, 100, 2, 2, DataRight::SeeCostPrice},
        {QStringLiteral("Storelocation"), QStringLiteral("位置"), {}, 70},
        {QStringLiteral("BuyerUserName"), QStringLiteral("采购"), {}, 70},
        {QStringLiteral("AddUserName"), QStringLiteral("操作员"), {}, 70},
    };
    return columns;
}

TOrder_QrystockForm::SupplierDetailsFn &supplierDetails()
{
    static TOrder_QrystockForm::SupplierDetailsFn fn;
    return fn;
}

}

// ------------------------------------------------------------------ window

void TOrder_QrystockForm::SetSupplierDetails(SupplierDetailsFn fn)
{
    supplierDetails() = std::move(fn);
}

TOrder_QrystockForm::TOrder_QrystockForm(QWidget *parent)
    : TListWindow(QStringLiteral("Order_QrystockForm"), QStringLiteral("采购管理"), QLatin1String(LayoutSection), parent)
{
    // Purchase orders stored by any window show at once.
    follow(Windows::Change::Purchases, [this] {
        if (shownBefore())
            Query();
    });
    resize(1200, 640);

    TFilterPanel *panel = filterPanel();
    QGridLayout *filters = panel->grid();
    edtordercode = panel->edit(QStringLiteral("edtordercode"));
    edtProductor = panel->edit(QStringLiteral("edtProductor"));
    ProductType = panel->combo(QStringLiteral("ProductType"), {QStringLiteral("型号"), QStringLiteral("品牌"),
                                                               QStringLiteral("封装"), QStringLiteral("年份")});
    edtProvider = panel->edit(QStringLiteral("edtProvider"));
    ProviderType = panel->combo(QStringLiteral("ProviderType"),
                                {QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("地址"),
                                 QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("传真")});
    datetime1 = panel->date(QStringLiteral("datetime1"));
    datetime2 = panel->date(QStringLiteral("datetime2"));
    PayStatus = panel->combo(QStringLiteral("PayStatus"), {QStringLiteral("全部"), QStringLiteral("已付全"),
                                                           QStringLiteral("未付"), QStringLiteral("未付全")});
    EdtBuyer = panel->combo(QStringLiteral("EdtBuyer"), {QStringLiteral("所有")});
    EdtBuyer->setMinimumWidth(90);
    BtnFind = FindButton = panel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);

    placeFilters(0, {caption(QStringLiteral("单据号：")), edtordercode, caption(QStringLiteral("按产品：")), edtProductor,
                     ProductType, caption(QStringLiteral("供应商：")), edtProvider, ProviderType});
    placeFilters(1, {caption(QStringLiteral("日期：")), datetime1, caption(QStringLiteral("至")), datetime2,
                     caption(QStringLiteral("付款状态：")), PayStatus, caption(QStringLiteral("采购员：")), EdtBuyer, BtnFind});
    filters->setColumnStretch(9, 1);

    model = new TListTableModel(this);
    DBGridEh1 = makeList(QStringLiteral("DBGridEh1"), model, listColumns());
    footer = m_footer;
    lblCount = m_count;
    setCellButton(
        QStringLiteral("CompanyCode"),
        [this](int row) { ShowSupplier(Store::readText(model->value(row, QStringLiteral("CompanyCode")))); },
        [] { return bool(supplierDetails()); });

    DetailPanel = makeDetailPanel(3, 2);
    lblDetail = new QLabel(DetailPanel);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setWordWrap(true);
    lblDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailModel = new QStandardItemModel(this);
    DetailGrid = NewGrid(DetailPanel, QStringLiteral("DetailGrid"));
    DetailGrid->setModel(detailModel);
    auto *dl = new QVBoxLayout(DetailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(2);
    dl->addWidget(lblDetail);
    dl->addWidget(DetailGrid, 1);

    btndelete = addButton(QStringLiteral("btndelete"), QStringLiteral("删除入库单"));
    btnmodify = addButton(QStringLiteral("btnmodify"), QStringLiteral("修改"));
    btnoutput = addButton(QStringLiteral("btnoutput"), QStringLiteral("导出"));
    btnadd = addButton(QStringLiteral("btnadd"), QStringLiteral("新增入库单"));
    btnimport = addButton(QStringLiteral("btnimport"), QStringLiteral("批量增入库单"));
    btnPaymoney = addButton(QStringLiteral("btnPaymoney"), QStringLiteral("付款"));
    layOut(QStringLiteral("入库单列表"));

    connect(BtnFind, &QPushButton::clicked, this, &TOrder_QrystockForm::BtnFindClick);
    connect(btnadd, &QPushButton::clicked, this, &TOrder_QrystockForm::btnaddClick);
    connect(btnmodify, &QPushButton::clicked, this, &TOrder_QrystockForm::btnmodifyClick);
    connect(btndelete, &QPushButton::clicked, this, &TOrder_QrystockForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TOrder_QrystockForm::btnoutputClick);
    connect(btnimport, &QPushButton::clicked, this, &TOrder_QrystockForm::btnimportClick);
    connect(btnPaymoney, &QPushButton::clicked, this, &TOrder_QrystockForm::btnPaymoneyClick);
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && btnmodify->isEnabled())
            btnmodifyClick();
    });
}

void TOrder_QrystockForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (shownBefore() && !isWindow()) {
        applyColumnRights();
        return;
    }
    setShown(true);
    fillUsers(EdtBuyer, QStringLiteral("所有"));
    datetime2->setDate(QDate::currentDate());
    BllOperateLog().AddLog(QStringLiteral("进入入库单查询"), QString(), QString(), 0, 1);
    Query();
}

TInStockQryCriteria TOrder_QrystockForm::Criteria() const
{
    TInStockQryCriteria c;
    c.orderCode = edtordercode->text();
    c.payStatus = PayStatus->currentIndex() > 0 ? PayStatus->currentIndex() : 0;
    c.buyer = EdtBuyer->currentIndex() > 0 ? EdtBuyer->currentText() : QString();
    c.productField = TInStockQryCriteria::ProductField(qMax(0, ProductType->currentIndex()));
    c.product = edtProductor->text();
    c.providerField = TInStockQryCriteria::ProviderField(qMax(0, ProviderType->currentIndex()));
    c.provider = edtProvider->text();
    if (datetime1->date() != datetime2->date()) {
        c.fromDay = qMin(datetime1->date(), datetime2->date());
        c.toDay = qMax(datetime1->date(), datetime2->date());
    }
    return c;
}

void TOrder_QrystockForm::Query()
{
    const TInStockQryCriteria c = Criteria();
    TPoolQuery q;
    if (!BllInStockQry().Query(c, &q)) {
        showNoRows();
        return;
    }
    showRows(q);
    BllOperateLog().AddLog(QStringLiteral("执行入库单查询"), QString(), c.describe(), 0, 1);
}

void TOrder_QrystockForm::BtnFindClick()
{
    Query();
}

void TOrder_QrystockForm::ShowSupplier(const QString &companyCode)
{
    const QString code = companyCode.trimmed();
    if (code.isEmpty())
        return;
    if (!HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看供应商资料的权限"), this);
        return;
    }
    if (supplierDetails())
        supplierDetails()(code);
}

// ------------------------------------------------------------------ detail

void TOrder_QrystockForm::currentRowChanged(int row)
{
    detailModel->clear();
    const QString guid = row >= 0 ? Store::readText(model->value(row, QStringLiteral("InStockGUID"))) : QString();
    const TModelInstockEx o = guid.isEmpty() ? TModelInstockEx() : BllInStockOrder().GetOrder(guid);
    if (o.InStockGUID.isEmpty()) {
        DetailPanel->hide();
        return;
    }
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const bool price = HasDataPrivilege(DataRight::SeeListPrice);
    using PurchaseCalc::numberText;
    QStringList parts{QStringLiteral("入库单号：") + o.OrderCode,
                      QStringLiteral("供应商：") + o.CompanyCode + QLatin1Char(' ') + o.CompanyName,
                      QStringLiteral("联系人：") + o.Linkman,
                      QStringLiteral("电话：") + o.Phone,
                      QStringLiteral("传真：") + o.Fax,
                      QStringLiteral("地址：") + o.Address,
                      QStringLiteral("收货人：") + o.ReceiveMan,
                      QStringLiteral("采购员：") + o.BuyerUserName,
                      QStringLiteral("付款状态：") + OrderCodes::paymentStatusText(o.PayStatus),
                      QStringLiteral("支付方式：") + OrderCodes::payMethodText(o.PayMethod),
                      QStringLiteral("币种：") + OrderCodes::currencyText(o.PayCurrency),
                      QStringLiteral("已付货款：") + numberText(o.PayAmount),
                      QStringLiteral("税率：") + numberText(o.TaxRate),
                      QStringLiteral("运费：") + numberText(o.CarriageAmount),
                      QStringLiteral("其他费用：") + numberText(o.OthersAmount)};
    if (!o.Remark.isEmpty())
        parts << QStringLiteral("备注：") + o.Remark;
    lblDetail->setText(parts.join(QStringLiteral("    ")));

    QStringList titles{QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量"),
                       QStringLiteral("年份"), QStringLiteral("包装")};
    if (cost)
        titles << QStringLiteral("进价");
    if (price)
        titles << QStringLiteral("定价");
    if (cost)
        titles << QStringLiteral("金额") << QStringLiteral("含税金额");
    titles << QStringLiteral("位置") << QStringLiteral("Mark") << QStringLiteral("备注") << QStringLiteral("描述");
    detailModel->setHorizontalHeaderLabels(titles);
    for (const TModelInstockOrderDetail &d : o.Stocks) {
        QStringList v{d.PModel, d.PProductor, d.PPackage, numberText(d.PQuantity), d.PProductDate, d.Packaging};
        if (cost)
            v << numberText(d.PCostPrice);
        if (price)
            v << numberText(d.PPrice);
        if (cost)
            v << QString::number(d.PayAmount, 'f', 2) << QString::number(d.PayTaxAmount, 'f', 2);
        v << d.StoreLocation << d.Marking << d.PMemo << d.Description;
        QList<QStandardItem *> items;
        for (int i = 0; i < v.size(); ++i) {
            auto *item = new QStandardItem(v.at(i));
            // Quantity and the prices and amounts after the packing.
            if (i == 3 || (i >= 6 && i < v.size() - 4))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        detailModel->appendRow(items);
    }
    DetailPanel->show();
}

// ------------------------------------------------------------------ actions

TOrder_addStockForm *TOrder_QrystockForm::entry()
{
    if (!EntryForm)
        EntryForm = Windows::find<TOrder_addStockForm>();
    return EntryForm;
}

void TOrder_QrystockForm::btnaddClick()
{
    TOrder_addStockForm *f = entry();
    if (!f)
        return;
    f->PrepareNew();
    if (Windows::runModal(f) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btnmodifyClick()
{
    const int row = CurrentRow();
    TOrder_addStockForm *f = entry();
    if (row < 0 || !f)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("InStockGUID")));
    if (!f->PrepareChange(guid)) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该入库单已经不存在"), this);
        Query();
        return;
    }
    if (Windows::runModal(f) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btndeleteClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("InStockGUID")));
    const QString code = Store::readText(model->value(row, QStringLiteral("OrderCode")));
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("您确定要删除入库单") + code + QStringLiteral("吗？"),
                      this))
        return;
    const TOrderResult r = BllInStockOrder().DeleteInStockOrder(guid);
    Query();
    if (!r.ok) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     r.error == TOrderError::NotFound ? QStringLiteral("该入库单已经不存在")
                                                      : QStringLiteral("删除失败，入库单和库存都没有改变"),
                     this);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("删除完成"), this);
}

void TOrder_QrystockForm::btnoutputClick()
{
    exportList(QStringLiteral("导出入库单完成"), Criteria().describe());
}

void TOrder_QrystockForm::btnimportClick()
{
    if (!PasteForm)
        PasteForm = Windows::find<TOrderinstockpasteForm>();
    if (!PasteForm)
        return;
    if (Windows::runModal(PasteForm) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btnPaymoneyClick()
{
    // The payment window of the finance windows, found in the registry by
    // its name: it takes the rows (SetRows) and is shown.
    auto *pay = qobject_cast<QDialog *>(Windows::find(QStringLiteral("PaymmFrm")));
    if (!pay || model->rowCount() == 0)
        return;
    // One payment per selected order, for the whole order as it is stored
    // now; prices and amounts go over only for those who may see them.
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const BllInStockOrder orders;
    QStringList codes;
    TModelPaymmList rows;
    for (int r : SelectedRows()) {
        const QString code = Store::readText(model->value(r, QStringLiteral("OrderCode")));
        if (code.isEmpty() || codes.contains(code, Qt::CaseInsensitive))
            continue;
        codes << code;
        const TModelInstockEx order = orders.GetOrderByCode(code);
        if (!order.InStockGUID.isEmpty())
            rows << PurchaseCalc::paymentOf(order, cost);
    }
    if (rows.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("该入库单已经不存在"), this);
        Query();
        return;
    }
    if (QMetaObject::invokeMethod(pay, "SetRows", Qt::DirectConnection, Q_ARG(TModelPaymmList, rows)))
        Windows::runModal(pay);
}
