/*
 * The goods-flow query window. It builds a one-row filter bar over the flow records: a product
 * field kind with its keyword, the source location, the target location and a day range. Criteria
 * turns that bar into the TFlowCriteria that Query passes to BllStockLD().QryFlow. "新增" clears the
 * TLiuaddform entry window and runs it, delete removes the current record through DelFlow by its
 * id, and export writes out the shown list. Query sets m_queried only after a successful query,
 * and FormShow checks it before querying again.
 */
#include "finance/liuzform.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "finance/liuaddform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TLiuzform::TLiuzform(QWidget *parent)
    : TFinanceListForm(QStringLiteral("Liuzform"), QStringLiteral("货物流动查询"), QStringLiteral("Liudongqry"), parent)
{
    // Criteria casts the current index straight to TFlowCriteria::Field, so these items must stay
    // in that enum's order.
    ProductType = makeCombo(QStringLiteral("ProductType"), {QStringLiteral("型号"), QStringLiteral("品牌"),
                                                             QStringLiteral("封装"), QStringLiteral("年份")});
    ProductType->setMinimumWidth(70);
    edtProductor = new QLineEdit(FilterPanel);
    edtProductor->setObjectName(QStringLiteral("edtProductor"));
    edtStoreLocation = new QLineEdit(FilterPanel);
    edtStoreLocation->setObjectName(QStringLiteral("edtStoreLocation"));
    edtTargetLocation = new QLineEdit(FilterPanel);
    edtTargetLocation->setObjectName(QStringLiteral("edtTargetLocation"));
    datetime1 = makeDate(QStringLiteral("datetime1"));
    datetime2 = makeDate(QStringLiteral("datetime2"));

    addFilter(0, 0, QStringLiteral("按产品："), ProductType);
    // The keyword box goes in column 2, right after the product kind.
    filters()->addWidget(edtProductor, 0, 2);
    queryOnEnter(edtProductor);
    // The keyword box sits beside its kind; the next pairs start one column on.
    auto pair = [this](int col, const QString &caption, QWidget *w) {
        // Each pair takes two columns: a right-aligned caption in col and its box in col + 1. The
        // starts 3, 5, 7 and 9 therefore lay the four pairs out with no gaps, and Enter in any of
        // their boxes runs the query.
        auto *l = new QLabel(caption, FilterPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        filters()->addWidget(l, 0, col);
        filters()->addWidget(w, 0, col + 1);
        queryOnEnter(w);
    };
    pair(3, QStringLiteral("原位置："), edtStoreLocation);
    pair(5, QStringLiteral("目标位置："), edtTargetLocation);
    pair(7, QStringLiteral("日期："), datetime1);
    pair(9, QStringLiteral("至"), datetime2);
    // Find goes in column 11, after the last pair (columns 9–10). Column 12 takes the spare width
    // so the filters stay packed to the left.
    filters()->addWidget(BtnFind, 0, 11);
    filters()->setColumnStretch(12, 1);

    addRecordButtons();

    const QString day = QStringLiteral("yyyy-MM-dd");
    setListColumns({{QStringLiteral("Pmodel"), QStringLiteral("型号"), {}, 130},
                    {QStringLiteral("PProductor"), QStringLiteral("品牌"), {}, 80},
                    {QStringLiteral("PPackage"), QStringLiteral("封装"), {}, 70},
                    {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 60},
                    {QStringLiteral("CompanyCode"), QStringLiteral("编码"), {}, 70},
                    {QStringLiteral("PQuantity"), QStringLiteral("数量"), {}, 80, 0},
                    {QStringLiteral("Pprice"), QStringLiteral("单价"), {}, 70, -1, 4},
                    {QStringLiteral("TotalCount"), QStringLiteral("金额"), {}, 90, 2, 2},
                    {QStringLiteral("StoreLocation"), QStringLiteral("原位置"), {}, 70},
                    {QStringLiteral("TargetLocation"), QStringLiteral("目标位置"), {}, 70},
                    {QStringLiteral("DeliveryDate"), QStringLiteral("发货日期"), day, 90},
                    {QStringLiteral("Username"), QStringLiteral("操作员"), {}, 70},
                    {QStringLiteral("CreateTime"), QStringLiteral("制单日期"), QStringLiteral("yyyy-MM-dd HH:mm:ss"), 140},
                    {QStringLiteral("Description"), QStringLiteral("备注"), {}, 150},
                    {QStringLiteral("Customer"), QStringLiteral("客户"), {}, 150},
                    {QStringLiteral("Linkman"), QStringLiteral("联系人"), {}, 70},
                    {QStringLiteral("Tel"), QStringLiteral("电话"), {}, 100},
                    {QStringLiteral("Fax"), QStringLiteral("传真"), {}, 100},
                    {QStringLiteral("Address"), QStringLiteral("地址"), {}, 200}});
    restoreLayout();
}

void TLiuzform::FormShow()
{
    // When embedded and already queried once, showing the form again keeps the user's filters and
    // rows. A top-level window always resets them.
    if (!isWindow() && m_queried)
        return;
    // The range is the last seven days: shown on the 10th, it runs from the 3rd to the 10th.
    datetime1->setDate(QDate::currentDate().addDays(-7));
    datetime2->setDate(QDate::currentDate());
    Query();
}

TFlowCriteria TLiuzform::Criteria() const
{
    TFlowCriteria c;
    // A combo with no selection reports -1, which falls back to field 0.
    c.field = TFlowCriteria::Field(qMax(0, ProductType->currentIndex()));
    c.keyword = edtProductor->text();
    c.storeLocation = edtStoreLocation->text();
    c.targetLocation = edtTargetLocation->text();
    dayRange(datetime1, datetime2, &c.fromDay, &c.toDay);
    return c;
}

void TLiuzform::Query()
{
    TPoolQuery q;
    // A failed query empties the list and leaves m_queried unchanged, so an embedded form with no
    // successful query yet queries again the next time it is shown.
    if (!BllStockLD().QryFlow(Criteria(), &q)) {
        showNoRows();
        return;
    }
    m_queried = true;
    showRows(q);
}

void TLiuzform::btnAddClick()
{
    // The entry window is looked up in the registry on first use and then kept. When none exists,
    // the click does nothing.
    if (!Liuaddform)
        Liuaddform = Windows::find<TLiuaddform>();
    if (!Liuaddform)
        return;
    // ClearAll runs before each run, so every new registration starts with an empty header, 10
    // empty rows and today's delivery date.
    Liuaddform->ClearAll();
    runEntry(Liuaddform);
}

void TLiuzform::btndeleteClick()
{
    deleteCurrent([](int id) { return BllStockLD().DelFlow(id); }, QStringLiteral("删除货物流动"));
}

void TLiuzform::btnoutputClick()
{
    exportList(QStringLiteral("导出货物流动"));
}
