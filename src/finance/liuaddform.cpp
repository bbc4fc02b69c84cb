#include "finance/liuaddform.h"

#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/storerules.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "customers/bllcustomer.h"
#include "finance/bllstockld.h"
#include "finance/financeentry.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kTitles[] = {"型号*", "品牌", "封装", "年份", "供应商编码", "数量*", "单价", "原位置", "目标位置", "备注"};
const int kWidths[] = {140, 90, 80, 70, 90, 80, 80, 90, 90, 180};
}

TLiuaddform::TLiuaddform(QWidget *parent)
    : TFinanceEntryWindow(parent)
{
    setObjectName(QStringLiteral("Liuaddform"));
    setWindowTitle(QStringLiteral("货物流动登记"));
    resize(1000, 520);

    auto edit = [this](const QString &name) { return NewLineEdit(name); };
    EdtCode = edit(QStringLiteral("EdtCode"));
    btnChoose = NewChooserButton(QStringLiteral("btnChoose"), QStringLiteral("..."), QStringLiteral("选择客户"));
    edtName = edit(QStringLiteral("edtName"));
    EdtMan = edit(QStringLiteral("EdtMan"));
    EdtTel = edit(QStringLiteral("EdtTel"));
    EdtFax = edit(QStringLiteral("EdtFax"));
    edtaddress = edit(QStringLiteral("edtaddress"));
    dtpDelivery = new QDateEdit(this);
    dtpDelivery->setObjectName(QStringLiteral("dtpDelivery"));
    dtpDelivery->setCalendarPopup(true);
    dtpDelivery->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    auto put = [&](int row, int col, const QString &caption, QWidget *w) { PutField(head, row, col, caption, w); };
    put(0, 0, QStringLiteral("客户编码："), PartnerCodeRow(EdtCode, btnChoose));
    put(0, 1, QStringLiteral("客户名称："), edtName);
    put(0, 2, QStringLiteral("联系人："), EdtMan);
    put(1, 0, QStringLiteral("联系电话："), EdtTel);
    put(1, 1, QStringLiteral("传真："), EdtFax);
    put(1, 2, QStringLiteral("发货日期："), dtpDelivery);
    put(2, 0, QStringLiteral("地址："), edtaddress);
    head->removeWidget(edtaddress);
    head->addWidget(edtaddress, 2, 1, 1, 5);
    for (int c : {1, 3, 5})
        head->setColumnStretch(c, 1);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(ColCount);
    for (int c = 0; c < ColCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(kTitles[c]));
        col->SetWidth(kWidths[c]);
        if (c == ColQuantity || c == ColPrice)
            col->SetHorzAlign(haRight);
    }
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetRowCount(DefaultRows);
    NumberFilter::Install(ExcelGrid1, QList<int>{ColQuantity, ColPrice},
                          [](const QString &after, QChar ch) { return FinanceEntry::NumberCharAllowed(after, ch); });
    ExcelGrid1->OnCellChange = [this](QObject *, int, int, QString &) {
        if (!m_filling)
            m_dirty = true;
    };

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行；没有目标位置的货物只从原位置出库"), this));
    bottom->addStretch();
    for (QPushButton *b : {btnOK, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottom);

    for (QLineEdit *e : {EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress})
        connect(e, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    connect(EdtCode, &QLineEdit::textChanged, this, &TLiuaddform::lookUpCustomer);
    connect(btnChoose, &QToolButton::clicked, this, &TLiuaddform::btnChooseClick);
    connect(btnOK, &QPushButton::clicked, this, &TLiuaddform::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &TLiuaddform::reject);
    ClearAll();
}

void TLiuaddform::FormShow()
{
    EdtCode->setFocus();
}

void TLiuaddform::ClearAll()
{
    m_filling = true;
    for (QLineEdit *e : {EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress})
        e->clear();
    dtpDelivery->setDate(QDate::currentDate());
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    m_sourceItems.clear();
    ExcelGrid1->SetRowCount(DefaultRows);
    m_filling = false;
    m_dirty = false;
}

void TLiuaddform::SetStockRows(const TModelsimpleICList &items)
{
    ClearAll();
    m_filling = true;
    const bool listPrice = HasDataPrivilege(DataRight::SeeListPrice);
    ExcelGrid1->SetRowCount(qMax(int(DefaultRows), int(items.size()) + 1));
    for (int r = 0; r < items.size(); ++r) {
        const TModelsimpleIC &v = items.at(r);
        ExcelGrid1->SetCells(ColModel, r, v.PModel);
        ExcelGrid1->SetCells(ColProductor, r, v.PProductor);
        ExcelGrid1->SetCells(ColPackage, r, v.PPackage);
        ExcelGrid1->SetCells(ColProductDate, r, v.PProductDate);
        ExcelGrid1->SetCells(ColCompanyCode, r, v.CompanyCode);
        ExcelGrid1->SetCells(ColQuantity, r, FinanceEntry::NumberText(v.PQuantity));
        ExcelGrid1->SetCells(ColPrice, r, FinanceEntry::NumberText(listPrice ? v.PPrice : 0));
        ExcelGrid1->SetCells(ColLocation, r, v.StoreLocation);
    }
    m_sourceItems = items;
    m_filling = false;
    m_dirty = false;
}

void TLiuaddform::lookUpCustomer(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    // A code that names no customer empties the boxes.
    const TModelcustomer m = BllCustomer().GetCustomerByCode(c, 1);
    edtName->setText(m.CompanyName);
    EdtMan->setText(m.LinkMan);
    EdtTel->setText(m.Phone);
    EdtFax->setText(m.Fax);
    edtaddress->setText(m.Address);
}

void TLiuaddform::btnChooseClick()
{
    if (ChoosePartnerInto(EdtCode, CustomerKind::Customer))
        m_dirty = true;
}

bool TLiuaddform::GridFlows(TModelStockLDList *out, QString *error) const
{
    out->clear();
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QString model = ExcelGrid1->Cells(ColModel, r).trimmed();
        if (model.isEmpty())
            continue;
        bool okQ = false, okP = false;
        TModelStockLD f;
        f.PQuantity = FinanceEntry::Number(ExcelGrid1->Cells(ColQuantity, r), &okQ);
        f.Pprice = FinanceEntry::Number(ExcelGrid1->Cells(ColPrice, r), &okP);
        if (!okQ || !okP) {
            *error = QStringLiteral("第%1行的%2不是数字").arg(r + 1).arg(!okQ ? QStringLiteral("数量") : QStringLiteral("单价"));
            return false;
        }
        if (Store::amount(f.PQuantity) == 0)
            continue;
        f.Pmodel = model;
        f.PProductor = ExcelGrid1->Cells(ColProductor, r);
        f.PPackage = ExcelGrid1->Cells(ColPackage, r);
        f.PProductDate = ExcelGrid1->Cells(ColProductDate, r);
        f.CompanyCode = ExcelGrid1->Cells(ColCompanyCode, r);
        f.StoreLocation = ExcelGrid1->Cells(ColLocation, r);
        f.TargetLocation = ExcelGrid1->Cells(ColTarget, r).trimmed();
        f.Description = ExcelGrid1->Cells(ColRemark, r);
        f.Customer = edtName->text();
        f.Linkman = EdtMan->text();
        f.Tel = EdtTel->text();
        f.Fax = EdtFax->text();
        f.Address = edtaddress->text();
        f.DeliveryDate = dtpDelivery->date().startOfDay();
        *out << f;
    }
    return true;
}

QList<TFlowSource> TLiuaddform::GridSources() const
{
    QList<TFlowSource> out;
    for (int r = 0; r < m_sourceItems.size() && r < ExcelGrid1->RowCount(); ++r) {
        const TModelsimpleIC &v = m_sourceItems.at(r);
        const auto same = [&](int col, const QString &value) {
            return Store::text(ExcelGrid1->Cells(col, r)) == Store::text(value);
        };
        if (v.ICGUID.isEmpty() || !same(ColModel, v.PModel) || !same(ColProductor, v.PProductor)
            || !same(ColPackage, v.PPackage) || !same(ColProductDate, v.PProductDate)
            || !same(ColCompanyCode, v.CompanyCode) || !same(ColLocation, v.StoreLocation))
            continue;
        out << TFlowSource{v.ICGUID, BllStockLD::ItemFingerprint(v)};
    }
    return out;
}

bool TLiuaddform::ValidateEntry(QString *question)
{
    QString error;
    if (!GridFlows(&m_pending, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), error, this);
        return false;
    }
    if (m_pending.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("没有一条合规则的记录"), this);
        return false;
    }
    *question = QStringLiteral("确定要执行货物流动吗？");
    return true;
}

bool TLiuaddform::StoreEntry()
{
    bool changed = false;
    if (!BllStockLD().AddFlows(m_pending, flowFault, GridSources(), &changed)) {
        // Everything typed stays.
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     changed ? Store::changedMeanwhile()
                             : QStringLiteral("货物流动登记失败，库存和货物流动记录都没有改变"),
                     this);
        return false;
    }
    m_dirty = false;
    return true;
}

void TLiuaddform::btnOKClick()
{
    SaveEntry(true);
}
