#include "purchase/orderaddstockform.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/storerules.h"
#include "controls/excelgrid.h"
#include "controls/numberfilter.h"
#include "controls/veledit.h"
#include "customers/bllcustomer.h"
#include "model/modelcustomer.h"
#include "orders/bllinstockorder.h"
#include "orders/ordertotals.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PurchaseCalc;
using PurchaseCalc::Entry::KeptPrices;

namespace {

const char *const kTitles[] = {"型号*", "品牌", "封装", "数量*", "年份", "包装", "进价",
                               "定价",  "金额", "含税金额", "位置", "Mark", "备注", "描述"};
const int kWidths[] = {130, 80, 70, 70, 60, 60, 70, 70, 80, 80, 70, 70, 110, 110};

QStringList payMethods()
{
    return {QStringLiteral("现金"), QStringLiteral("银行转帐"), QStringLiteral("支票"), QStringLiteral("其他")};
}

QStringList currencies()
{
    return {QStringLiteral("人民币"), QStringLiteral("美元"), QStringLiteral("港元"), QStringLiteral("其他")};
}

QStringList payStatuses()
{
    return {QStringLiteral("全付"), QStringLiteral("未付"), QStringLiteral("未全付")};
}

void selectCode(QComboBox *box, int code)
{
    box->setCurrentIndex(code >= 1 && code <= box->count() ? code - 1 : 0);
}

int codeOf(const QComboBox *box)
{
    return qMax(0, box->currentIndex()) + 1;
}

}

TOrder_addStockForm::TOrder_addStockForm(QWidget *parent)
    : TEntryWindow(parent)
{
    setObjectName(QStringLiteral("Order_addStockForm"));
    setWindowTitle(QStringLiteral("入库单"));
    resize(1180, 640);

    auto edit = [this](const QString &name) { return NewLineEdit(name); };
    auto money = [this](const QString &name) {
        auto *e = new TMyedit(this);
        e->setObjectName(name);
        e->SetMustDigital(true);
        return e;
    };
    auto combo = [this](const QString &name, const QStringList &items) {
        auto *b = new QComboBox(this);
        b->setObjectName(name);
        b->addItems(items);
        return b;
    };
    edtordernum = edit(QStringLiteral("edtordernum"));
    edtordernum->setReadOnly(true);
    edtOrderDate = new QDateEdit(this);
    edtOrderDate->setObjectName(QStringLiteral("edtOrderDate"));
    edtOrderDate->setCalendarPopup(true);
    edtOrderDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtBuyer = combo(QStringLiteral("EdtBuyer"), {});
    EdtCode = edit(QStringLiteral("EdtCode"));
    btnChoose = NewChooserButton(QStringLiteral("btnChoose"), QStringLiteral("..."), QStringLiteral("选择供应商"));
    edtName = edit(QStringLiteral("edtName"));
    EdtMan = edit(QStringLiteral("EdtMan"));
    EdtTel = edit(QStringLiteral("EdtTel"));
    EdtFax = edit(QStringLiteral("EdtFax"));
    edtaddress = edit(QStringLiteral("edtaddress"));
    SetPartnerBoxes(EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress);
    EdtReceiver = edit(QStringLiteral("EdtReceiver"));
    Boxpaytype = combo(QStringLiteral("Boxpaytype"), payMethods());
    BoxMoneyType = combo(QStringLiteral("BoxMoneyType"), currencies());
    BoxPayStatus = combo(QStringLiteral("BoxPayStatus"), payStatuses());
    EdtPayed = money(QStringLiteral("EdtPayed"));
    EdtRate = money(QStringLiteral("EdtRate"));
    EdtFreight = money(QStringLiteral("EdtFreight"));
    EdtOthermoney = money(QStringLiteral("EdtOthermoney"));
    EdtMemo = edit(QStringLiteral("EdtMemo"));

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(4);
    auto put = [&](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        PutField(head, row, col, caption, w, span);
    };
    QWidget *codeBox = PartnerCodeRow(EdtCode, btnChoose);
    put(0, 0, QStringLiteral("入库单号："), edtordernum);
    put(0, 1, QStringLiteral("入库日期："), edtOrderDate);
    put(0, 2, QStringLiteral("采购员："), EdtBuyer);
    put(1, 0, QStringLiteral("*供应商编码："), codeBox);
    put(1, 1, QStringLiteral("*供应商名称："), edtName);
    put(1, 2, QStringLiteral("供应商联系人："), EdtMan);
    put(1, 3, QStringLiteral("联系电话："), EdtTel);
    put(2, 0, QStringLiteral("传真："), EdtFax);
    put(2, 1, QStringLiteral("地址："), edtaddress, 2);
    put(2, 3, QStringLiteral("收货人："), EdtReceiver);
    put(3, 0, QStringLiteral("支付方式："), Boxpaytype);
    put(3, 1, QStringLiteral("支付币种："), BoxMoneyType);
    put(3, 2, QStringLiteral("付款状态："), BoxPayStatus);
    put(3, 3, QStringLiteral("已付货款："), EdtPayed);
    put(4, 0, QStringLiteral("税率："), EdtRate);
    put(4, 1, QStringLiteral("运费："), EdtFreight);
    put(4, 2, QStringLiteral("其他费用："), EdtOthermoney);
    put(4, 3, QStringLiteral("备注："), EdtMemo);
    for (int c : {1, 3, 5, 7})
        head->setColumnStretch(c, 1);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(Col::ColCount);
    for (int c = 0; c < Col::ColCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(kTitles[c]));
        col->SetWidth(kWidths[c]);
        if (c == Col::ColQuantity || (c >= Col::ColCost && c <= Col::ColTaxAmount))
            col->SetHorzAlign(haRight);
    }
    for (int c : {int(Col::ColAmount), int(Col::ColTaxAmount)}) {
        ExcelGrid1->Columns()->Items(c)->SetReadOnly(true);
        ExcelGrid1->Columns()->Items(c)->SetColor(QColor(0xF0, 0xF0, 0xF0));
    }
    ExcelGrid1->Columns()->Items(Col::ColModel)->SetFontColor(Qt::blue);
    for (auto [c, kind] : {std::pair{Col::ColCost, TValueKind::Price}, {Col::ColPrice, TValueKind::Price}, {Col::ColAmount, TValueKind::Money}, {Col::ColTaxAmount, TValueKind::Money}})
        ExcelGrid1->Columns()->Items(c)->SetKind(kind);
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetGutterKind(gkNumber);
    ExcelGrid1->SetRowCount(DefaultRows);
    NumberFilter::Install(ExcelGrid1,
                          [](int col) { return col == Col::ColQuantity || (col >= Col::ColCost && col <= Col::ColTaxAmount); },
                          [](const QString &after, QChar ch) { return numberCharAllowed(after, ch); });
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &value) {
        if (m_filling)
            return;
        if (col == Col::ColQuantity || col == Col::ColCost)
            recalcRow(row, col, value);
    };
    ExcelGrid1->OnDeleteRow = [this](QObject *, int) { Recalculate(); };

    lblCountMoney = new QLabel(QStringLiteral("金额："), this);
    lblCountMoney->setObjectName(QStringLiteral("lblCountMoney"));
    lblCountMoney->setMinimumWidth(160);
    BtnSubmit = new QPushButton(QStringLiteral("保存"), this);
    BtnSubmit->setObjectName(QStringLiteral("BtnSubmit"));
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto *bottom = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    bottom->addWidget(note);
    bottom->addStretch();
    bottom->addWidget(lblCountMoney);
    for (QPushButton *b : {BtnSubmit, BtnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottom);

    connect(EdtCode, &QLineEdit::textChanged, this, &TOrder_addStockForm::lookUpSupplier);
    connect(EdtRate, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            Recalculate();
    });
    connect(btnChoose, &QToolButton::clicked, this, &TOrder_addStockForm::btnChooseClick);
    connect(BtnSubmit, &QPushButton::clicked, this, &TOrder_addStockForm::BtnSubmitClick);
    connect(BtnClose, &QPushButton::clicked, this, &TOrder_addStockForm::reject);
    ClearAllData();
}

// ------------------------------------------------------------------ rights

bool TOrder_addStockForm::CostVisible() const
{
    return HasDataPrivilege(DataRight::SeeCostPrice);
}

bool TOrder_addStockForm::PriceVisible() const
{
    return HasDataPrivilege(DataRight::SeeListPrice);
}

void TOrder_addStockForm::applyPriceRights()
{
    const bool cost = CostVisible();
    const bool price = PriceVisible();
    TColumns *cols = ExcelGrid1->Columns();
    cols->Items(Col::ColCost)->SetVisible(cost);
    cols->Items(Col::ColAmount)->SetVisible(cost);
    cols->Items(Col::ColTaxAmount)->SetVisible(cost);
    cols->Items(Col::ColPrice)->SetVisible(price);
    // A stored order's prices change only with the privileges to change them.
    const bool change = opertype == 1;
    const bool costFixed = !cost || (change && !HasDataPrivilege(DataRight::EditCostPrice));
    const bool priceFixed = !price || (change && !HasDataPrivilege(DataRight::EditListPrice));
    cols->Items(Col::ColCost)->SetReadOnly(costFixed);
    cols->Items(Col::ColPrice)->SetReadOnly(priceFixed);
    const QColor fixed(0xF0, 0xF0, 0xF0);
    cols->Items(Col::ColCost)->SetColor(costFixed ? fixed : QColor(Qt::white));
    cols->Items(Col::ColPrice)->SetColor(priceFixed ? fixed : QColor(Qt::white));
    lblCountMoney->setVisible(cost);
}

const TModelInstockOrderDetail *TOrder_addStockForm::loadedLine(int row) const
{
    if (opertype != 1 || row < 0 || row >= ExcelGrid1->RowCount())
        return nullptr;
    const TCellObject k = ExcelGrid1->Objects(Col::ColModel, row);
    if (k <= 0 || k > OldInstockEx.Stocks.size())
        return nullptr;
    return &OldInstockEx.Stocks.at(int(k - 1));
}

KeptPrices TOrder_addStockForm::keptPrices(int row) const
{
    KeptPrices k;
    const TColumns *cols = ExcelGrid1->Columns();
    const TModelInstockOrderDetail *line = loadedLine(row);
    // A column the user may not use: the stored price of the row's line, 0 for a new line.
    if (!cols->Items(Col::ColCost)->Visible() || cols->Items(Col::ColCost)->ReadOnly())
        k.cost = line ? line->PCostPrice : 0.0;
    if (!cols->Items(Col::ColPrice)->Visible() || cols->Items(Col::ColPrice)->ReadOnly())
        k.price = line ? line->PPrice : 0.0;
    return k;
}

// ------------------------------------------------------------------ filling

void TOrder_addStockForm::fillUsers(const QString &chosen)
{
    EdtBuyer->clear();
    EdtBuyer->addItems(BLLAccount().GetUserNameList());
    if (!chosen.trimmed().isEmpty() && EdtBuyer->findText(chosen.trimmed()) < 0)
        EdtBuyer->addItem(chosen.trimmed());
    EdtBuyer->setCurrentIndex(chosen.trimmed().isEmpty() ? -1 : EdtBuyer->findText(chosen.trimmed()));
}

void TOrder_addStockForm::ClearAllData()
{
    m_filling = true;
    for (QLineEdit *e : {edtordernum, EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress, EdtReceiver,
                         static_cast<QLineEdit *>(EdtPayed), static_cast<QLineEdit *>(EdtRate),
                         static_cast<QLineEdit *>(EdtFreight), static_cast<QLineEdit *>(EdtOthermoney), EdtMemo})
        e->clear();
    for (QComboBox *b : {Boxpaytype, BoxMoneyType, BoxPayStatus})
        b->setCurrentIndex(0);
    EdtBuyer->setCurrentIndex(-1);
    edtOrderDate->setDate(QDate::currentDate());
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetRowCount(DefaultRows);
    lblCountMoney->setText(QStringLiteral("金额："));
    m_filling = false;
}

void TOrder_addStockForm::showLine(int r, const TModelInstockOrderDetail &d, bool cost, bool price)
{
    ExcelGrid1->SetCells(Col::ColModel, r, d.PModel);
    ExcelGrid1->SetCells(Col::ColProductor, r, d.PProductor);
    ExcelGrid1->SetCells(Col::ColPackage, r, d.PPackage);
    ExcelGrid1->SetCells(Col::ColQuantity, r, numberText(d.PQuantity));
    ExcelGrid1->SetCells(Col::ColProductDate, r, d.PProductDate);
    ExcelGrid1->SetCells(Col::ColPackaging, r, d.Packaging);
    ExcelGrid1->SetCells(Col::ColCost, r, cost ? numberText(d.PCostPrice) : QString());
    ExcelGrid1->SetCells(Col::ColPrice, r, price ? numberText(d.PPrice) : QString());
    ExcelGrid1->SetCells(Col::ColLocation, r, d.StoreLocation);
    ExcelGrid1->SetCells(Col::ColMark, r, d.Marking);
    ExcelGrid1->SetCells(Col::ColRemark, r, d.PMemo);
    ExcelGrid1->SetCells(Col::ColDescript, r, d.Description);
}

void TOrder_addStockForm::Dispdata(const TModelInstockEx &order)
{
    m_filling = true;
    edtordernum->setText(order.OrderCode);
    edtOrderDate->setDate(order.InStockDate.isValid() ? order.InStockDate.date() : QDate::currentDate());
    fillUsers(order.BuyerUserName);
    ShowPartnerOf(order);
    EdtReceiver->setText(order.ReceiveMan);
    selectCode(Boxpaytype, order.PayMethod);
    selectCode(BoxMoneyType, order.PayCurrency);
    selectCode(BoxPayStatus, order.PayStatus);
    EdtPayed->setText(numberText(order.PayAmount));
    EdtRate->setText(numberText(order.TaxRate));
    EdtFreight->setText(numberText(order.CarriageAmount));
    EdtOthermoney->setText(numberText(order.OthersAmount));
    EdtMemo->setText(order.Remark);
    const bool cost = CostVisible();
    const bool price = PriceVisible();
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetRowCount(qMax(int(DefaultRows), int(order.Stocks.size())));
    for (int r = 0; r < order.Stocks.size(); ++r) {
        showLine(r, order.Stocks.at(r), cost, price);
        ExcelGrid1->SetObjects(Col::ColModel, r, r + 1);
    }
    m_filling = false;
    Recalculate();
}

void TOrder_addStockForm::PrepareNew()
{
    opertype = 0;
    OldInstockEx = TModelInstockEx();
    ClearAllData();
    applyPriceRights();
    fillUsers(QString());
    edtordernum->setText(BllInStockOrder().NextOrderNum());
    edtOrderDate->setDate(QDate::currentDate());
    TakeSnapshot();
}

bool TOrder_addStockForm::PrepareChange(const QString &inStockGuid)
{
    const TModelInstockEx order = BllInStockOrder().GetOrder(inStockGuid);
    if (order.InStockGUID.isEmpty())
        return false;
    opertype = 1;
    OldInstockEx = order;
    ClearAllData();
    applyPriceRights();
    Dispdata(order);
    TakeSnapshot();
    return true;
}

void TOrder_addStockForm::PrepareNewWithLines(const TModelInstockOrderDetailList &lines, const QString &supplierCode)
{
    PrepareNew();
    m_filling = true;
    const bool cost = CostVisible();
    const bool price = PriceVisible();
    ExcelGrid1->SetRowCount(qMax(int(DefaultRows), int(lines.size()) + 1));
    for (int r = 0; r < lines.size(); ++r)
        showLine(r, lines.at(r), cost, price);
    m_filling = false;
    // The supplier's name and contact come with the code.
    EdtCode->setText(supplierCode.trimmed());
    Recalculate();
    // What was handed over counts as typed: closing asks before it is lost.
    ForgetSnapshot();
}

void TOrder_addStockForm::lookUpSupplier(const QString &code)
{
    if (m_filling)
        return;
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    const TModelcustomer m = BllCustomer().GetCustomerByCode(c, 2);
    if (m.CompanyCode.trimmed().isEmpty() && m.CompanyName.trimmed().isEmpty())
        return;
    edtName->setText(m.CompanyName);
    EdtMan->setText(m.LinkMan);
    EdtTel->setText(m.Phone);
    EdtFax->setText(m.Fax);
    edtaddress->setText(m.Address);
}

void TOrder_addStockForm::btnChooseClick()
{
    ChoosePartnerInto(EdtCode, CustomerKind::Supplier);
}

// ------------------------------------------------------------------ amounts

QStringList TOrder_addStockForm::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < Col::ColCount; ++c)
        cells << ExcelGrid1->Cells(c, row);
    return cells;
}

void TOrder_addStockForm::recalcRow(int row, int changedCol, const QString &changedValue)
{
    QStringList cells = rowCells(row);
    if (changedCol >= 0)
        cells[changedCol] = changedValue;
    bool okRate = false;
    const double rate = number(EdtRate->text(), &okRate);
    const auto kept = keptPrices(row);
    const Entry::ShownAmounts s = Entry::shownAmounts(cells.at(Col::ColQuantity), cells.at(Col::ColCost), kept.cost,
                                                      okRate ? rate : 0);
    const bool was = m_filling;
    m_filling = true;
    ExcelGrid1->SetCells(Col::ColAmount, row, s.amount);
    ExcelGrid1->SetCells(Col::ColTaxAmount, row, s.taxAmount);
    m_filling = was;
    if (changedCol >= 0) {
        // The sum over the rows as they are now, this row's new amounts included.
        double sum = 0;
        for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
            bool ok = false;
            const QString t = ExcelGrid1->Cells(Col::ColTaxAmount, r);
            const double v = number(t, &ok);
            if (ok)
                sum += v;
        }
        lblCountMoney->setText(QStringLiteral("金额：") + numberText(sum));
    }
}

void TOrder_addStockForm::Recalculate()
{
    double sum = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        recalcRow(r);
        bool ok = false;
        const double v = number(ExcelGrid1->Cells(Col::ColTaxAmount, r), &ok);
        if (ok)
            sum += v;
    }
    lblCountMoney->setText(QStringLiteral("金额：") + numberText(sum));
}

// ------------------------------------------------------------------ saving

bool TOrder_addStockForm::BuildOrder(TModelInstockEx *order, bool showMessages)
{
    ExcelGrid1->CloseEditing();
    auto refuse = [&](QWidget *focus, const QString &text) {
        if (showMessages) {
            if (focus)
                focus->setFocus();
            MsgBox::show(MsgBox::Info, QStringLiteral("提示"), text, this);
        }
        return false;
    };
    if (EdtCode->text().trimmed().isEmpty())
        return refuse(EdtCode, QStringLiteral("供应商编码必须输入"));
    if (edtName->text().trimmed().isEmpty())
        return refuse(edtName, QStringLiteral("供应商名称必须输入"));
    if (edtordernum->text().trimmed().isEmpty())
        return refuse(edtordernum, QStringLiteral("入库单号必须输入"));
    struct Money {
        TMyedit *box;
        const char *name;
        double value = 0;
    } money[] = {{EdtPayed, "已付货款"}, {EdtRate, "税率"}, {EdtFreight, "运费"}, {EdtOthermoney, "其他费用"}};
    for (Money &m : money) {
        bool ok = false;
        m.value = number(m.box->text(), &ok);
        if (!ok)
            return refuse(m.box, QString::fromUtf8(m.name) + QStringLiteral("必须是数字"));
    }

    TModelInstockEx o;
    if (opertype == 1)
        static_cast<TModelInstockOrder &>(o) = OldInstockEx;
    o.OrderCode = edtordernum->text().trimmed();
    o.CompanyCode = EdtCode->text().trimmed();
    o.CompanyName = edtName->text().trimmed();
    o.Linkman = EdtMan->text();
    o.Phone = EdtTel->text();
    o.Fax = EdtFax->text();
    o.Address = edtaddress->text();
    const QDate day = edtOrderDate->date();
    // A changed order keeps the time of its date unless the day was changed.
    if (opertype == 1 && OldInstockEx.InStockDate.isValid() && OldInstockEx.InStockDate.date() == day)
        o.InStockDate = OldInstockEx.InStockDate;
    else
        o.InStockDate = day == QDate::currentDate() ? QDateTime::currentDateTime() : day.startOfDay();
    o.BuyerUserName = EdtBuyer->currentText().trimmed();
    o.PayStatus = codeOf(BoxPayStatus);
    o.PayCurrency = codeOf(BoxMoneyType);
    o.PayMethod = codeOf(Boxpaytype);
    o.PayAmount = money[0].value;
    o.TaxRate = money[1].value;
    o.CarriageAmount = money[2].value;
    o.OthersAmount = money[3].value;
    o.ReceiveMan = EdtReceiver->text();
    o.Remark = EdtMemo->text();

    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        TModelInstockOrderDetail d;
        if (const TModelInstockOrderDetail *was = loadedLine(r))
            d = *was;
        QString fault;
        switch (Entry::readRow(rowCells(r), keptPrices(r), o.TaxRate, &d, &fault)) {
        case Entry::RowKind::Skipped:
            break;
        case Entry::RowKind::Fault:
            if (showMessages) {
                ExcelGrid1->SetCol(fault == QStringLiteral("数量") ? Col::ColQuantity
                                   : fault == QStringLiteral("进价") ? Col::ColCost
                                                                    : Col::ColPrice);
                ExcelGrid1->SetRow(r);
                ExcelGrid1->setFocus();
                MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                             QStringLiteral("第%1行的%2不是数字，无法计算金额").arg(r + 1).arg(fault), this);
            }
            return false;
        case Entry::RowKind::Line:
            d.CompanyCode = o.CompanyCode;
            o.Stocks << d;
            break;
        }
    }
    *order = o;
    return true;
}

bool TOrder_addStockForm::ValidateEntry(QString *question)
{
    if (!BuildOrder(&m_saved))
        return false;
    if (m_saved.Stocks.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("没有一条合规则的库存"), this);
        return false;
    }
    int filled = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        if (!ExcelGrid1->Cells(Col::ColModel, r).trimmed().isEmpty())
            ++filled;
    *question = SaveQuestion(int(m_saved.Stocks.size()), filled > m_saved.Stocks.size());
    return true;
}

bool TOrder_addStockForm::StoreEntry()
{
    const TOrderResult r = opertype == 1 ? BllInStockOrder().SaveChangedInStockOrder(OldInstockEx, m_saved)
                                         : BllInStockOrder().SaveNewInStockOrder(m_saved);
    if (!r.ok) {
        // Everything typed stays; nothing was stored or moved.
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     r.error == TOrderError::NotFound  ? QStringLiteral("入库单已经不存在，保存失败")
                     : r.error == TOrderError::Changed ? Store::changedMeanwhile()
                                                       : QStringLiteral("保存失败"),
                     this);
        return false;
    }
    // From here on the window holds the order as stored, in change mode:
    // closing asks nothing, and saving again changes this order.
    if (!PrepareChange(m_saved.InStockGUID))
        edtordernum->setText(r.orderCode);
    return true;
}

void TOrder_addStockForm::EntrySaved()
{
    Windows::announce(Windows::Change::Purchases);
    Windows::announce(Windows::Change::Stock);
}

void TOrder_addStockForm::BtnSubmitClick()
{
    SaveEntry(true);
}

// ------------------------------------------------------------------ window

QString TOrder_addStockForm::EntrySnapshot() const
{
    QStringList parts;
    const QList<const QLineEdit *> edits{EdtCode,  edtName, EdtMan,     EdtTel,        EdtFax,  edtaddress,
                                         EdtReceiver, EdtPayed, EdtRate, EdtFreight, EdtOthermoney, EdtMemo};
    for (const QLineEdit *e : edits)
        parts << e->text();
    for (const QComboBox *b : {EdtBuyer, Boxpaytype, BoxMoneyType, BoxPayStatus})
        parts << b->currentText();
    parts << edtOrderDate->date().toString(Qt::ISODate);
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        QStringList row;
        bool any = false;
        for (int c = 0; c < Col::ColCount; ++c) {
            if (c == Col::ColAmount || c == Col::ColTaxAmount)
                continue;
            row << ExcelGrid1->Cells(c, r);
            any = any || !row.last().trimmed().isEmpty();
        }
        if (any)
            parts << QString::number(r) + row.join(QChar(0x1F));
    }
    return parts.join(QChar(0x1E));
}

void TOrder_addStockForm::FormShow()
{
    if (opertype == 1)
        BllOperateLog().AddLog(QStringLiteral("进入修改入库单") + OldInstockEx.OrderCode, QString(), QString(), 0, 1);
    else
        BllOperateLog().AddLog(QStringLiteral("进入新增入库单"), QString(), QString(), 0, 1);
    EdtCode->setFocus();
}

void TOrder_addStockForm::done(int r)
{
    Tbaseform::done(r);
    OldInstockEx = TModelInstockEx();
}
