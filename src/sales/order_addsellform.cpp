#include "order_addsellform.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/storerules.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/veledit.h"
#include "controls/vellabeledit.h"
#include "customers/bllcustomer.h"
#include "customers/chosecustomerform.h"
#include "finance/bllrecvmm.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "sales/bllsellhistory.h"
#include "sales/printmemo.h"
#include "sales/sellentrycalc.h"
#include "sales/stocksuggest.h"
#include "stock/bllsimpleic.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SellEntry;

static_assert(TOrder_AddSellForm::ColLineKey == SellEntry::ColumnCount, "the line key follows the visible columns");

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

struct GridColumnDef {
    int width;
    bool readOnly;
    THorzAlign align;
};

const GridColumnDef kColumns[ColumnCount] = {
    {110, false, haLeft},  {70, false, haLeft},   {70, false, haLeft},  {52, false, haLeft},  {42, false, haLeft},
    {62, false, haRight},  {66, false, haRight},  {62, false, haRight}, {76, true, haRight},  {76, true, haRight},
    {60, false, haLeft},   {96, false, haLeft},   {64, false, haLeft},  {84, false, haLeft},  {68, true, haRight},
};

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->addItems(items);
    c->setMinimumContentsLength(6);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

TMyedit *moneyEdit(QWidget *parent, const char *name)
{
    auto *e = new TMyedit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetMustDigital(true);
    e->setMinimumWidth(90);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QDateTimeEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new QDateTimeEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(kDateFormat);
    d->setCalendarPopup(true);
    d->setMinimumWidth(110);
    return d;
}

// A red "*" after a required box.
QWidget *required(QWidget *parent, QWidget *box, QWidget *extra = nullptr)
{
    auto *holder = new QWidget(parent);
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(box, 1);
    if (extra)
        h->addWidget(extra);
    auto *star = new QLabel(QStringLiteral("*"), holder);
    star->setStyleSheet(QStringLiteral("color: red;"));
    h->addWidget(star);
    return holder;
}

QString comboText(const QComboBox *c)
{
    return c->currentText().trimmed();
}

void setComboText(QComboBox *c, const QString &text)
{
    if (c->isEditable()) {
        c->setEditText(text);
        return;
    }
    // A blank value stays blank: nobody is chosen in its place.
    if (text.isEmpty()) {
        c->setCurrentIndex(-1);
        return;
    }
    int i = c->findText(text);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

void setCode(QComboBox *c, int code)
{
    c->setCurrentIndex(code >= 1 && code <= c->count() ? code - 1 : 0);
}

QString saveFailure(const TOrderResult &r)
{
    switch (r.error) {
    case TOrderError::NoLines:
        return QStringLiteral("没有一条合规则的库存");
    case TOrderError::NotFound:
        return QStringLiteral("该销售单已被删除");
    case TOrderError::DuplicateCode:
        return QStringLiteral("销售单号已被使用");
    default:
        return QStringLiteral("数据库没有完成保存，销售单和库存都没有变动");
    }
}

} // namespace

// ------------------------------------------------------------------ construction

TOrder_AddSellForm::TOrder_AddSellForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Order_AddSellForm"));
    setWindowTitle(QStringLiteral("销售单"));
    EnsureGridFontSubstitutes();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);

    auto *headerPanel = new QFrame(this);
    headerPanel->setObjectName(QStringLiteral("pnlHeader"));
    headerPanel->setFrameShape(QFrame::StyledPanel);
    auto *hg = new QGridLayout(headerPanel);
    hg->setContentsMargins(8, 6, 8, 6);
    hg->setHorizontalSpacing(6);
    hg->setVerticalSpacing(6);
    buildHeader(hg);
    main->addWidget(headerPanel);

    auto *customerPanel = new QFrame(this);
    customerPanel->setObjectName(QStringLiteral("pnlCustomer"));
    customerPanel->setFrameShape(QFrame::StyledPanel);
    auto *cg = new QGridLayout(customerPanel);
    cg->setContentsMargins(8, 6, 8, 6);
    cg->setHorizontalSpacing(6);
    cg->setVerticalSpacing(6);
    buildCustomer(cg);
    main->addWidget(customerPanel);

    buildGrid();
    main->addWidget(ExcelGrid1, 1);
    buildBottom(main);

    resize(1180, 700);
    ClearAllData();
}

void TOrder_AddSellForm::buildHeader(QGridLayout *g)
{
    QWidget *p = g->parentWidget();
    edtordernum = lineEdit(p, "edtordernum");
    edtordernum->setMinimumWidth(140);
    edtSellDate = dateEdit(p, "edtSellDate");
    Edtstatus = combo(p, "Edtstatus", {QStringLiteral("已出库"), QStringLiteral("未出库")}, false);
    edtreleaseType = combo(p, "edtreleaseType",
                           {QStringLiteral("销售送货"), QStringLiteral("客户自提"), QStringLiteral("货运")}, true);
    edtSendman = combo(p, "edtSendman", {}, true);
    edtSeller = combo(p, "edtSeller", {}, false);
    edtOrderdate = dateEdit(p, "edtOrderdate");
    EdtDeliverdate = dateEdit(p, "EdtDeliverdate");
    edtDeposit = moneyEdit(p, "edtDeposit");

    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("销售单号："), edtordernum},   {QStringLiteral("出库日期："), edtSellDate},
        {QStringLiteral("状态："), Edtstatus},          {QStringLiteral("发货方式："), edtreleaseType},
        {QStringLiteral("送货人："), edtSendman},       {QStringLiteral("销售人员："), edtSeller},
        {QStringLiteral("订单日期："), edtOrderdate},   {QStringLiteral("交货日期："), EdtDeliverdate},
        {QStringLiteral("客户定金："), edtDeposit},
    };
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / 5, col = (i % 5) * 2;
        g->addWidget(caption(p, fields.at(i).first, fields.at(i).second), row, col);
        g->addWidget(fields.at(i).second, row, col + 1);
    }
    for (int c = 1; c < 10; c += 2)
        g->setColumnStretch(c, 1);
}

void TOrder_AddSellForm::buildCustomer(QGridLayout *g)
{
    QWidget *p = g->parentWidget();
    EdtCode = lineEdit(p, "EdtCode");
    EdtCode->setMinimumWidth(100);
    btnChoseCustomer = new QToolButton(p);
    btnChoseCustomer->setObjectName(QStringLiteral("btnChoseCustomer"));
    btnChoseCustomer->setText(QStringLiteral("…"));
    btnChoseCustomer->setToolTip(QStringLiteral("选择客户"));
    edtName = lineEdit(p, "edtName");
    EdtMan = lineEdit(p, "EdtMan");
    EdtTel = lineEdit(p, "EdtTel");
    EdtFax = lineEdit(p, "EdtFax");
    edtaddress = lineEdit(p, "edtaddress");
    Boxpaytype = combo(p, "Boxpaytype",
                       {QStringLiteral("现金"), QStringLiteral("银行转帐"), QStringLiteral("支票"), QStringLiteral("其他")},
                       false);
    BoxMoneyType = combo(p, "BoxMoneyType",
                         {QStringLiteral("人民币"), QStringLiteral("美元"), QStringLiteral("港元"), QStringLiteral("其他")},
                         false);
    BoxPayStatus = combo(p, "BoxPayStatus", {QStringLiteral("全收"), QStringLiteral("未收"), QStringLiteral("未全收")},
                         false);
    EdtPayed = moneyEdit(p, "EdtPayed");
    EdtRate = moneyEdit(p, "EdtRate");
    EdtFreight = moneyEdit(p, "EdtFreight");
    EdtOthermoney = moneyEdit(p, "EdtOthermoney");
    edtReceMoneyman = combo(p, "edtReceMoneyman", {}, true);
    edtneed = moneyEdit(p, "edtneed");
    edtneed->SetMustDigital(false);
    edtneed->setReadOnly(true);
    edtneed->setEnabled(false);
    // Computed, not typed, yet it reads as clearly as the boxes around it.
    QPalette needPalette = edtneed->palette();
    needPalette.setColor(QPalette::Disabled, QPalette::Text, needPalette.color(QPalette::Active, QPalette::Text));
    edtneed->setPalette(needPalette);
    lbledtGetMoneydate = new TVelLabelEdit(p);
    lbledtGetMoneydate->setObjectName(QStringLiteral("lbledtGetMoneydate"));
    lbledtGetMoneydate->EditLabel()->setText(QStringLiteral("预收款日期："));
    lbledtGetMoneydate->SetLabelPosition(lpLeft);
    lbledtGetMoneydate->setReadOnly(true);
    lbledtGetMoneydate->setToolTip(QStringLiteral("到达该日期还没有收款，将自动提醒"));
    lbledtGetMoneydate->setMinimumWidth(100);
    Remark = new QPlainTextEdit(p);
    Remark->setObjectName(QStringLiteral("Remark"));
    Remark->setTabChangesFocus(true);
    Remark->setFixedHeight(QFontMetrics(Remark->font()).lineSpacing() * 2 + 12);

    // Row 0: code, name, contact, telephone.
    g->addWidget(caption(p, QStringLiteral("客户编码："), EdtCode), 0, 0);
    g->addWidget(required(p, EdtCode, btnChoseCustomer), 0, 1);
    g->addWidget(caption(p, QStringLiteral("客户名称："), edtName), 0, 2);
    g->addWidget(required(p, edtName), 0, 3, 1, 3);
    g->addWidget(caption(p, QStringLiteral("联系人："), EdtMan), 0, 6);
    g->addWidget(EdtMan, 0, 7);
    g->addWidget(caption(p, QStringLiteral("联系电话："), EdtTel), 0, 8);
    g->addWidget(EdtTel, 0, 9);
    // Row 1: fax, address, collector.
    g->addWidget(caption(p, QStringLiteral("传真："), EdtFax), 1, 0);
    g->addWidget(EdtFax, 1, 1);
    g->addWidget(caption(p, QStringLiteral("地址："), edtaddress), 1, 2);
    g->addWidget(edtaddress, 1, 3, 1, 5);
    g->addWidget(caption(p, QStringLiteral("收款人："), edtReceMoneyman), 1, 8);
    g->addWidget(edtReceMoneyman, 1, 9);
    // Row 2: payment terms.
    const QList<QPair<QString, QWidget *>> terms = {
        {QStringLiteral("收款方式："), Boxpaytype}, {QStringLiteral("收款币种："), BoxMoneyType},
        {QStringLiteral("收款状态："), BoxPayStatus}, {QStringLiteral("已收货款："), EdtPayed},
        {QStringLiteral("税率："), EdtRate},        {QStringLiteral("运费："), EdtFreight},
        {QStringLiteral("其他费用："), EdtOthermoney}, {QStringLiteral("应收："), edtneed},
    };
    for (int i = 0; i < terms.size(); ++i) {
        const int row = 2 + i / 5, col = (i % 5) * 2;
        g->addWidget(caption(p, terms.at(i).first, terms.at(i).second), row, col);
        g->addWidget(terms.at(i).second, row, col + 1);
    }
    // The payment date box draws its own caption on its left.
    g->addItem(new QSpacerItem(lbledtGetMoneydate->EditLabel()->sizeHint().width() + 4, 1), 3, 6);
    g->addWidget(lbledtGetMoneydate, 3, 7);
    lblRefund = new QLabel(p);
    lblRefund->setObjectName(QStringLiteral("lblRefund"));
    lblRefund->setStyleSheet(QStringLiteral("color: red;"));
    lblRefund->hide();
    g->addWidget(lblRefund, 3, 8, 1, 2);
    // Row 4: remark.
    auto *remarkCaption = caption(p, QStringLiteral("备注："), Remark);
    remarkCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(remarkCaption, 4, 0);
    g->addWidget(Remark, 4, 1, 1, 9);
    // Row 5: the notes and the historical price.
    lblNote = new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行"), p);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblReplace = new QLabel(QStringLiteral("什么是替代型号？  "), p);
    lblReplace->setObjectName(QStringLiteral("lblReplace"));
    lblReplace->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblReplace->setCursor(Qt::PointingHandCursor);
    lblReplace->installEventFilter(this);
    auto *historyCaption = new QLabel(QStringLiteral("历史价格："), p);
    historyCaption->setObjectName(QStringLiteral("lblhistorycaption"));
    lblhistory = new QLabel(p);
    lblhistory->setObjectName(QStringLiteral("lblhistory"));
    lblhistory->setMinimumWidth(90);
    lblhistory->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto *notes = new QHBoxLayout;
    notes->setSpacing(12);
    notes->addWidget(lblNote);
    notes->addWidget(lblReplace);
    notes->addStretch();
    notes->addWidget(historyCaption);
    notes->addWidget(lblhistory);
    g->addLayout(notes, 5, 0, 1, 10);
    for (int c = 1; c < 10; c += 2)
        g->setColumnStretch(c, 1);

    // The calendar of the payment date, floating over the window.
    datetimepick = new QCalendarWidget(this);
    datetimepick->setObjectName(QStringLiteral("datetimepick"));
    datetimepick->setGridVisible(true);
    datetimepick->hide();
    datetimepick->installEventFilter(this);
    lbledtGetMoneydate->installEventFilter(this);

    connect(EdtCode, &QLineEdit::textChanged, this, &TOrder_AddSellForm::codeChanged);
    connect(btnChoseCustomer, &QToolButton::clicked, this, &TOrder_AddSellForm::btnChoseCustomerClick);
    for (TMyedit *e : {EdtPayed, EdtRate, EdtFreight, EdtOthermoney}) {
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                Recalculate();
        });
        connect(e, &QLineEdit::textEdited, this, [this, e] { moneyEdited(e); });
    }
    connect(BoxPayStatus, &QComboBox::activated, this, &TOrder_AddSellForm::payStatusChosen);
    connect(datetimepick, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        lbledtGetMoneydate->setText(d.toString(kDateFormat));
        showCalendar(false);
    });
    connect(datetimepick, &QCalendarWidget::activated, this, [this](const QDate &d) {
        lbledtGetMoneydate->setText(d.toString(kDateFormat));
        showCalendar(false);
    });
}

void TOrder_AddSellForm::buildGrid()
{
    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetSender(ExcelGrid1);
    ExcelGrid1->SetColCount(ColLineKey + 1);
    for (int c = 0; c < ColumnCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(columnTitle(c));
        col->SetWidth(kColumns[c].width);
        col->SetReadOnly(kColumns[c].readOnly);
        col->SetHorzAlign(kColumns[c].align);
        if (kColumns[c].readOnly)
            col->SetColor(QColor(0xF2, 0xF2, 0xF2));
    }
    TColumn *key = ExcelGrid1->Columns()->Items(ColLineKey);
    key->SetTitle(QStringLiteral("行键"));
    key->SetVisible(false);
    key->SetReadOnly(true);
    ExcelGrid1->Columns()->Items(ColModel)->SetColor(QColor(0xFF, 0xD5, 0xBF));
    for (auto [c, kind] : {std::pair{ColCost, TValueKind::Price}, {ColPrice, TValueKind::Price}, {ColTaxPrice, TValueKind::Price}, {ColAmount, TValueKind::Money}, {ColTaxAmount, TValueKind::Money}})
        ExcelGrid1->Columns()->Items(c)->SetKind(kind);
    ExcelGrid1->SetAlternateColor(QColor(0xA6, 0xCA, 0xF0));
    ExcelGrid1->SetGridColor(QColor(0x00, 0x80, 0x00));
    ExcelGrid1->SetHeaderColor(QColor(0xC0, 0xDC, 0xC0));
    ExcelGrid1->SetHeaderDarkColor(QColor(0x00, 0x80, 0x80));
    ExcelGrid1->SetGutterKind(gkNumber);
    ExcelGrid1->SetGutterWidth(28);
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetDefRowHeight(20);
    ExcelGrid1->setMinimumHeight(150);
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &text) { gridCellChange(col, row, text); };
    ExcelGrid1->OnFilterChar = [this](QObject *, int col, int, QChar ch, bool &allowed) {
        gridFilterChar(col, ch, allowed);
    };
    ExcelGrid1->OnDrawCell = [this](QObject *, QPainter *p, int c, int r, const QRect &rc, bool &handled) {
        paintRow(p, c, r, rc, handled);
    };
    ExcelGrid1->OnKeyDown = [this](QObject *, int &, Qt::KeyboardModifiers) {
        QMetaObject::invokeMethod(this, &TOrder_AddSellForm::ShowHistoryPrice, Qt::QueuedConnection);
    };
    ExcelGrid1->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ShowHistoryPrice();
    };
    ExcelGrid1->OnDeleteRow = [this](QObject *, int) {
        if (!m_loading)
            Recalculate();
    };
    ExcelGrid1->OnInsertRow = [this](QObject *, int) {
        if (!m_loading)
            Recalculate();
    };
    m_stockSuggest = new TStockSuggest(ExcelGrid1, this);
    m_stockSuggest->OnPicked = [this](int row, const TModelsimpleIC &item) { FillRowFromStock(row, item); };
}

void TOrder_AddSellForm::FillRowFromStock(int row, const TModelsimpleIC &item)
{
    if (row < 0 || row >= ExcelGrid1->RowCount() || opertype == OTLook)
        return;
    QStringList cells = RowCells(row);
    cells[ColModel] = item.PModel;
    cells[ColProductor] = item.PProductor;
    cells[ColPackage] = item.PPackage;
    cells[ColProductDate] = item.PProductDate;
    cells[ColUnit] = item.Punit;
    cells[ColCost] = numberText(item.PCostPrice); // travels hidden without "1001"
    cells[ColPrice] = numberText(HasDataPrivilege(DataRight::SeeListPrice) ? item.PPrice : 0);
    cells[ColQuantity] = numberText(item.PQuantity);
    cells[ColLocate] = item.StoreLocation;
    cells[ColRemark] = item.PMemo;
    cells[ColCode] = item.CompanyCode;
    ExcelGrid1->CloseEditing();
    for (int c = 0; c < ColumnCount; ++c)
        ExcelGrid1->SetCells(c, row, cells.at(c));
    ExcelGrid1->SetRow(row);
    ExcelGrid1->SetCol(ColQuantity);
    Recalculate();
}

void TOrder_AddSellForm::buildBottom(QVBoxLayout *main)
{
    lblCountMoney = new QLabel(QStringLiteral("金额：0"), this);
    lblCountMoney->setObjectName(QStringLiteral("lblCountMoney"));
    QFont f = lblCountMoney->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblCountMoney->setFont(f);
    lblCountMoney->setMinimumWidth(160);
    lblRowError = new QLabel(this);
    lblRowError->setObjectName(QStringLiteral("lblRowError"));
    lblRowError->setStyleSheet(QStringLiteral("color: red;"));
    lblRowError->hide();
    lblNoCost = new QLabel(this);
    lblNoCost->setObjectName(QStringLiteral("lblNoCost"));
    lblNoCost->setStyleSheet(QStringLiteral("color: #b05000;"));
    lblNoCost->hide();

    BtnSubmit = new QPushButton(QStringLiteral("保存并打印"), this);
    BtnSubmit->setObjectName(QStringLiteral("BtnSubmit"));
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    btnpreview = new QPushButton(QStringLiteral("销售单打印"), this);
    btnpreview->setObjectName(QStringLiteral("btnpreview"));
    btnPrintMenu = new QPushButton(QStringLiteral("▲"), this);
    btnPrintMenu->setObjectName(QStringLiteral("btnPrintMenu"));
    btnPrintMenu->setFixedWidth(btnPrintMenu->fontMetrics().horizontalAdvance(QStringLiteral("▲")) + 20);
    btnPrintMenu->setToolTip(QStringLiteral("销售合同"));
    btnExpress = new QPushButton(QStringLiteral("打印快递单"), this);
    btnExpress->setObjectName(QStringLiteral("btnExpress"));
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    actHetongPrint = pmPrint->addAction(QStringLiteral("销售合同打印"));
    actHetongPrint->setObjectName(QStringLiteral("actHetongPrint"));
    actHetongSet = pmPrint->addAction(QStringLiteral("销售合同设置"));
    actHetongSet->setObjectName(QStringLiteral("actHetongSet"));
    btnpreview->setMenu(nullptr);
    for (QPushButton *b : {BtnSubmit, BtnClose, btnpreview, btnPrintMenu, btnExpress})
        b->setAutoDefault(false);
    // The printing is brought by the print windows.
    SetPending(btnpreview, true);
    SetPending(btnExpress, true);
    SetMenuAction(actHetongPrint, {});
    SetMenuAction(actHetongSet, {});

    printmemo = new QPlainTextEdit(this);
    printmemo->setObjectName(QStringLiteral("printmemo"));
    printmemo->setTabChangesFocus(true);
    printmemo->setFixedHeight(QFontMetrics(printmemo->font()).lineSpacing() * 2 + 12);
    printmemo->setToolTip(QStringLiteral("打印在销售单下方的说明"));

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(printmemo, 1);
    auto *right = new QVBoxLayout;
    auto *money = new QHBoxLayout;
    money->addWidget(lblRowError);
    money->addWidget(lblNoCost);
    money->addStretch();
    money->addWidget(lblCountMoney);
    right->addLayout(money);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(BtnSubmit);
    buttons->addWidget(btnpreview);
    buttons->addWidget(btnPrintMenu);
    buttons->addWidget(btnExpress);
    buttons->addWidget(BtnClose);
    right->addLayout(buttons);
    row->addLayout(right);
    main->addLayout(row);

    connect(BtnSubmit, &QPushButton::clicked, this, &TOrder_AddSellForm::BtnSubmitClick);
    connect(BtnClose, &QPushButton::clicked, this, &TOrder_AddSellForm::BtnCloseClick);
    connect(btnPrintMenu, &QPushButton::clicked, this, [this] { pmPrint->popup(QCursor::pos()); });
}

void TOrder_AddSellForm::SetMenuAction(QAction *item, std::function<void()> action)
{
    if (!item)
        return;
    QObject::disconnect(item, &QAction::triggered, this, nullptr);
    item->setEnabled(bool(action));
    item->setToolTip(action ? QString() : NotYetText());
    item->setStatusTip(item->toolTip());
    if (action)
        connect(item, &QAction::triggered, this, [action] { action(); });
}

// ------------------------------------------------------------------ opening

void TOrder_AddSellForm::ClearAllData()
{
    m_loading = true;
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtordernum, edtDeposit, EdtCode, edtName, EdtMan, EdtTel,
                                                          EdtFax, edtaddress, EdtPayed, EdtRate, EdtFreight,
                                                          EdtOthermoney, edtneed, lbledtGetMoneydate})
        e->clear();
    Remark->clear();
    lblRefund->hide();
    for (QComboBox *c : {Edtstatus, edtreleaseType, edtSeller, Boxpaytype, BoxMoneyType, BoxPayStatus}) {
        c->setCurrentIndex(0);
        if (c->isEditable())
            c->setEditText(c->count() > 0 ? c->itemText(0) : QString());
    }
    // Nobody delivers or collects until somebody is chosen.
    for (QComboBox *c : {edtSendman, edtReceMoneyman})
        c->setEditText(QString());
    lblhistory->clear();
    showCalendar(false);
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(InitialRows);
    ExcelGrid1->SetCol(0);
    ExcelGrid1->SetRow(0);
    OldSellstockEx = TModelSellOrderEx();
    Createdate = QDateTime();
    totalmoney = 0;
    m_badRows.clear();
    m_lookedUp.clear();
    m_history.clear();
    m_historyCustomer.clear();
    if (m_stockSuggest)
        m_stockSuggest->Hide();
    lblCountMoney->setText(QStringLiteral("金额：0"));
    lblRowError->hide();
    lblNoCost->hide();
    m_loadedCells.clear();
    m_loading = false;
}

void TOrder_AddSellForm::Dispdata(const TModelSellOrderEx &order)
{
    m_loading = true;
    OldSellstockEx = order;
    edtordernum->setText(order.OrderCode);
    setDate(edtSellDate, order.SalesDate);
    setCode(Edtstatus, order.SalesStatus);
    setComboText(edtreleaseType, order.ReleaseMethod);
    setComboText(edtSendman, order.Deliveryman);
    setComboText(edtSeller, order.SalesUserName);
    setDate(edtOrderdate, order.OrderDate);
    setDate(EdtDeliverdate, order.Deliverdate);
    edtDeposit->setText(numberText(order.DepositAmount));
    EdtCode->setText(order.CompanyCode);
    edtName->setText(order.CompanyName);
    EdtMan->setText(order.Linkman);
    EdtTel->setText(order.Phone);
    EdtFax->setText(order.Fax);
    edtaddress->setText(order.Address);
    setCode(BoxPayStatus, order.PayStatus);
    setCode(Boxpaytype, order.PayMethod);
    setCode(BoxMoneyType, order.PayCurrency);
    EdtPayed->setText(numberText(order.PayAmount));
    EdtRate->setText(numberText(order.TaxRate));
    EdtFreight->setText(numberText(order.CarriageAmount));
    EdtOthermoney->setText(numberText(order.OthersAmount));
    setComboText(edtReceMoneyman, order.ReceMoneyman);
    edtneed->setText(numberText(order.NeedPay));
    // Returns brought the receivable below what was received.
    const double refund = OrderTotals::refund(order.PayAmount, order.NeedPay);
    lblRefund->setText(QStringLiteral("应退：") + QString::number(refund, 'f', 2));
    lblRefund->setVisible(refund > 0);
    lbledtGetMoneydate->setText(order.recvmoneydate.isValid() ? order.recvmoneydate.toString(kDateFormat) : QString());
    Remark->setPlainText(order.Remark);

    // Cost and sale price travel with every row; the columns a user may not
    // see are hidden (applyColumnRights), never emptied.
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(int(order.Stocks.size()));
    m_loadedCells.clear();
    for (int r = 0; r < order.Stocks.size(); ++r) {
        const TModelSellOrderDetail &d = order.Stocks.at(r);
        const QStringList cells = {d.PModel,
                                   d.PProductor,
                                   d.PPackage,
                                   d.PProductDate,
                                   d.Punit,
                                   numberText(d.PCostPrice),
                                   numberText(ImpliedPrice(d)),
                                   numberText(d.PQuantity),
                                   numberText(d.PaymentAmount),
                                   numberText(d.PaymentTaxAmount),
                                   d.StoreLocation,
                                   d.PRemark,
                                   d.CompanyCode,
                                   d.PModelReplace};
        for (int c = 0; c < cells.size(); ++c)
            ExcelGrid1->SetCells(c, r, cells.at(c));
        ExcelGrid1->SetCells(ColLineKey, r, d.SalesOrderDetailGUID);
        m_loadedCells.insert(d.SalesOrderDetailGUID.trimmed().toUpper(), cells);
    }
    Createdate = order.CreateTime;
    m_lookedUp.clear();
    m_loading = false;
}

void TOrder_AddSellForm::AddGridRow(const QStringList &cells)
{
    // After the last row that holds anything; blank rows there are used first.
    int last = -1;
    for (int i = 0; i < ExcelGrid1->RowCount(); ++i)
        if (hasInput(RowCells(i)) || !ExcelGrid1->Cells(ColLineKey, i).isEmpty())
            last = i;
    const int r = last + 1 < ExcelGrid1->RowCount() ? last + 1 : ExcelGrid1->AddRow();
    for (int c = 0; c < cells.size() && c < ColumnCount; ++c)
        ExcelGrid1->SetCells(c, r, cells.at(c));
    if (!m_loading)
        Recalculate();
}

bool TOrder_AddSellForm::ReleaseForReuse()
{
    if (!isVisible())
        return true;
    reject();
    if (isVisible()) {
        raise();
        activateWindow();
        return false;
    }
    return true;
}

void TOrder_AddSellForm::fillUserLists()
{
    const QStringList names = BLLAccount().GetUserNameList();
    for (QComboBox *c : {edtSendman, edtSeller, edtReceMoneyman}) {
        const QString keep = comboText(c);
        c->clear();
        c->addItems(names);
        setComboText(c, keep);
    }
}

void TOrder_AddSellForm::FormShow()
{
    m_loading = true;
    showCalendar(false);
    if (opertype == OTModi || opertype == OTLook) {
        BllOperateLog().AddLog(QStringLiteral("进入修改销售单") + OldSellstockEx.OrderCode, QString(), QString(), 0, 1);
    } else {
        BllOperateLog().AddLog(QStringLiteral("进入新增销售单"), QString(), QString(), 0, 1);
        edtordernum->setText(BllSellOrder().NextOrderNum());
        const QDateTime now = QDateTime::currentDateTime();
        setDate(edtSellDate, now);
        setDate(edtOrderdate, now);
        setDate(EdtDeliverdate, now);
        EdtRate->setText(QStringLiteral("0"));
        lbledtGetMoneydate->setText(QDate::currentDate().addDays(7).toString(kDateFormat));
    }
    fillUserLists();
    if (opertype == OTAdd)
        setComboText(edtSeller, CurrentUserName);
    setEntryEnabled(opertype != OTLook);
    BtnSubmit->setText(opertype == OTLook ? QStringLiteral("修改") : QStringLiteral("保存并打印"));
    // Changing a stored order needs the sales query's "修改".
    BtnSubmit->setEnabled(opertype != OTLook || HasRight(QStringLiteral("Order_QrySellFormbtnmodify")));
    applyColumnRights();
    if (const std::optional<QString> memo = PrintMemo::load())
        printmemo->setPlainText(*memo);
    else if (printmemo->toPlainText().trimmed().isEmpty())
        printmemo->setPlainText(PrintMemo::defaultText());
    m_loading = false;
    Recalculate();
    takeSnapshot();
    if (opertype != OTLook)
        (EdtCode->text().trimmed().isEmpty() ? static_cast<QWidget *>(EdtCode) : ExcelGrid1)->setFocus();
}

void TOrder_AddSellForm::setEntryEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             edtordernum, edtSellDate, Edtstatus, edtreleaseType, edtSendman, edtSeller, edtOrderdate, EdtDeliverdate,
             edtDeposit, EdtCode, btnChoseCustomer, edtName, EdtMan, EdtTel, EdtFax, edtaddress, Boxpaytype,
             BoxMoneyType, BoxPayStatus, EdtPayed, EdtRate, EdtFreight, EdtOthermoney, Remark, edtReceMoneyman,
             lbledtGetMoneydate, printmemo})
        w->setEnabled(enabled);
    // The grid stays scrollable in view mode; it only takes no input.
    ExcelGrid1->SetReadOnly(!enabled);
    edtordernum->setReadOnly(true);
    edtneed->setEnabled(false);
    if (enabled && (opertype == OTModi || opertype == OTLook)) {
        // A shipped order keeps its status; a fully received one its receipt status.
        Edtstatus->setEnabled(OldSellstockEx.SalesStatus > OrderCodes::Shipped);
        // Money received changes only through receipts ("收款" of the sales desk).
        BoxPayStatus->setEnabled(false);
        EdtPayed->setEnabled(false);
    }
}

void TOrder_AddSellForm::applyColumnRights()
{
    // Hidden columns keep their cells (the cost and price of each line go
    // with it to the store) but are neither drawn, copied nor pasted into.
    ExcelGrid1->Columns()->Items(ColCost)->SetVisible(HasDataPrivilege(DataRight::SeeCostPrice));
    const bool seePrice = HasDataPrivilege(DataRight::SeeSalePrice);
    for (int c : {int(ColPrice), int(ColAmount), int(ColTaxAmount), int(ColTaxPrice)})
        ExcelGrid1->Columns()->Items(c)->SetVisible(seePrice);
    ExcelGrid1->Columns()->Items(ColPrice)->SetReadOnly(!HasDataPrivilege(DataRight::EditSalePrice));
    lblhistory->setVisible(HasDataPrivilege(DataRight::SeeSalePrice));
    if (QLabel *c = findChild<QLabel *>(QStringLiteral("lblhistorycaption")))
        c->setVisible(lblhistory->isVisibleTo(this));
}

// ------------------------------------------------------------------ amounts

QString TOrder_AddSellForm::cellAt(int c, int r) const
{
    if (c == m_pendingCol && r == m_pendingRow)
        return m_pendingText;
    return ExcelGrid1->Cells(c, r);
}

QStringList TOrder_AddSellForm::RowCells(int row) const
{
    QStringList cells;
    cells.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        cells << cellAt(c, row);
    return cells;
}

void TOrder_AddSellForm::Recalculate()
{
    const double rate = money(EdtRate->text());
    QList<int> bad;
    QStringList noCost;
    double lines = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        RowAmounts a = rowAmounts(cells, rate);
        if (const TModelSellOrderDetail *was = untouchedLine(r, cells)) {
            a.amount = numberText(was->PaymentAmount);
            a.taxAmountValue = was->PaymentTaxAmount;
            a.taxAmount = numberText(was->PaymentTaxAmount);
        }
        if (a.unreadable)
            bad << r;
        if (isLine(cells) && cells.at(ColCost).trimmed().isEmpty())
            noCost << QString::number(r + 1);
        lines += a.taxAmountValue;
        ExcelGrid1->SetCells(ColAmount, r, a.amount);
        ExcelGrid1->SetCells(ColTaxAmount, r, a.taxAmount);
        ExcelGrid1->SetCells(ColTaxPrice, r, a.taxPrice);
    }
    totalmoney = RoundFloat(4, lines);
    const double need = receivable(totalmoney, EdtFreight->text(), EdtOthermoney->text());
    edtneed->setText(numberText(need));
    lblCountMoney->setText(QStringLiteral("金额：") + numberText(totalmoney));
    setCode(BoxPayStatus, receiptStatus(EdtPayed->text(), need));
    if (bad != m_badRows) {
        m_badRows = bad;
        ExcelGrid1->viewport()->update();
    }
    if (m_badRows.isEmpty()) {
        lblRowError->hide();
    } else {
        QStringList rows;
        for (int r : m_badRows)
            rows << QString::number(r + 1);
        lblRowError->setText(QStringLiteral("第%1行的数字无法识别").arg(rows.join(QStringLiteral("、"))));
        lblRowError->show();
    }
    lblNoCost->setText(noCost.isEmpty() ? QString()
                                        : QStringLiteral("第%1行没有进价，利润将按进价0计算")
                                              .arg(noCost.join(QStringLiteral("、"))));
    lblNoCost->setVisible(!noCost.isEmpty());
}

const TModelSellOrderDetail *TOrder_AddSellForm::untouchedLine(int row, const QStringList &cells) const
{
    const QString key = ExcelGrid1->Cells(ColLineKey, row).trimmed().toUpper();
    const auto it = m_loadedCells.constFind(key);
    if (key.isEmpty() || it == m_loadedCells.constEnd()
        || Store::amount(money(EdtRate->text())) != Store::amount(OldSellstockEx.TaxRate))
        return nullptr;
    for (int c = 0; c < it->size(); ++c)
        if (cells.value(c).trimmed() != it->at(c).trimmed() && c != ColAmount && c != ColTaxAmount)
            return nullptr;
    for (const TModelSellOrderDetail &d : OldSellstockEx.Stocks)
        if (d.SalesOrderDetailGUID.trimmed().toUpper() == key)
            return &d;
    return nullptr;
}

double TOrder_AddSellForm::ImpliedPrice(const TModelSellOrderDetail &line)
{
    // A pasted line may carry its amount without a price: the price is what
    // the amount comes to per piece, so that editing the line keeps it.
    if (Store::amount(line.PPrice) == 0 && Store::amount(line.PaymentAmount) != 0 && Store::amount(line.PQuantity) != 0)
        return Store::amount(line.PaymentAmount / line.PQuantity);
    return line.PPrice;
}

void TOrder_AddSellForm::moneyEdited(QObject *box)
{
    // Recalculate ran on the change already.
    if (box == EdtPayed || box == EdtRate || box == EdtFreight || box == EdtOthermoney) {
        const QString paid = EdtPayed->text().trimmed();
        if (!paid.isEmpty() && sameAmount(money(paid), money(edtneed->text())))
            lbledtGetMoneydate->setText(QDate::currentDate().toString(kDateFormat));
    }
}

void TOrder_AddSellForm::payStatusChosen(int index)
{
    if (index != OrderCodes::PaidFull - 1)
        return;
    EdtPayed->setText(edtneed->text());
    lbledtGetMoneydate->setText(QDate::currentDate().toString(kDateFormat));
}

// ------------------------------------------------------------------ grid

void TOrder_AddSellForm::gridCellChange(int col, int row, QString &text)
{
    if (m_loading || col >= ColumnCount)
        return;
    m_pendingCol = col;
    m_pendingRow = row;
    m_pendingText = text;
    Recalculate();
    // A part number being typed: the matching stock under the cell.
    if (col == ColModel && opertype != OTLook
        && (ExcelGrid1->EditorOpen() || !ExcelGrid1->TypingBuffer().isEmpty())) {
        const QString typed = text;
        QMetaObject::invokeMethod(
            this, [this, row, typed] { m_stockSuggest->Offer(row, typed); }, Qt::QueuedConnection);
    }
    if (col == ColModel && text.trimmed().size() > 2 && HasDataPrivilege(DataRight::SeeSalePrice)) {
        const std::optional<double> price = historyPrice(text.trimmed());
        if (lblhistory->isVisibleTo(this))
            lblhistory->setText(price ? numberText(*price) : QString());
    }
    m_pendingCol = m_pendingRow = -1;
    m_pendingText.clear();
}

void TOrder_AddSellForm::gridFilterChar(int col, QChar ch, bool &allowed)
{
    if (col < ColCost || col > ColTaxAmount)
        return;
    // The text the cell would have: the in-place editor's with the character
    // at its caret, or the typing buffer (the first character types over).
    QString text;
    if (ExcelGrid1->EditorOpen() && ExcelGrid1->Editor()) {
        const QLineEdit *e = ExcelGrid1->Editor();
        text = e->text();
        if (e->hasSelectedText())
            text.remove(e->selectionStart(), e->selectedText().size());
        text.insert(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(), ch);
    } else {
        text = ExcelGrid1->TypingBuffer() + ch;
    }
    allowed = IsFloatText(text + QLatin1Char('0'));
}

void TOrder_AddSellForm::paintRow(QPainter *p, int c, int r, const QRect &rc, bool &handled)
{
    if (!m_badRows.contains(r))
        return;
    // A row whose numbers cannot be read stands out until it is corrected.
    p->fillRect(rc, QColor(255, 172, 172));
    p->setPen(ExcelGrid1->GridColor());
    p->setBrush(Qt::NoBrush);
    p->drawRect(rc.x(), rc.y(), rc.width() - 1, rc.height() - 1);
    const QString text = ExcelGrid1->Cells(c, r);
    if (!text.isEmpty()) {
        p->setPen(Qt::black);
        p->setFont(ExcelGrid1->Columns()->Items(c)->Font());
        const QRect inner = rc.adjusted(3, 0, -3, 0);
        const Qt::Alignment ha = ExcelGrid1->Columns()->Items(c)->HorzAlign() == haRight ? Qt::AlignRight : Qt::AlignLeft;
        p->drawText(inner, ha | Qt::AlignVCenter, p->fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
    handled = true;
}

std::optional<double> TOrder_AddSellForm::historyPrice(const QString &model)
{
    const QString customer = EdtCode->text().trimmed();
    if (customer.isEmpty() || model.isEmpty())
        return std::nullopt;
    if (customer.compare(m_historyCustomer, Qt::CaseInsensitive) != 0) {
        m_history.clear();
        m_historyCustomer = customer;
    }
    const QString key = model.toUpper();
    const auto it = m_history.constFind(key);
    if (it != m_history.constEnd())
        return *it;
    const std::optional<double> price = BllSellHistory().LastPrice(customer, model);
    m_history.insert(key, price);
    return price;
}

void TOrder_AddSellForm::ShowHistoryPrice()
{
    const int r = ExcelGrid1->Row();
    if (r < 0 || r >= ExcelGrid1->RowCount() || !HasDataPrivilege(DataRight::SeeSalePrice))
        return;
    const QString model = ExcelGrid1->Cells(ColModel, r).trimmed();
    if (model.size() <= 2) {
        lblhistory->clear();
        return;
    }
    const std::optional<double> price = historyPrice(model);
    lblhistory->setText(price ? numberText(*price) : QString());
    if (price && !ExcelGrid1->ReadOnly() && money(ExcelGrid1->Cells(ColPrice, r)) == 0) {
        ExcelGrid1->SetCells(ColPrice, r, numberText(*price));
        Recalculate();
    }
}

// ------------------------------------------------------------------ customer

void TOrder_AddSellForm::codeChanged(const QString &text)
{
    if (m_loading)
        return;
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    QList<QLineEdit *> boxes{edtName, EdtMan, EdtTel, EdtFax, edtaddress};
    const TModelcustomer c = BllCustomer().GetCustomerByCode(code, CustomerKind::Customer);
    if (c.CustomerGuid.isEmpty()) {
        // Nobody has this code (yet): what an earlier look-up filled in goes,
        // what the user typed stays.
        for (int i = 0; i < boxes.size() && i < m_lookedUp.size(); ++i)
            if (boxes.at(i)->text() == m_lookedUp.at(i))
                boxes.at(i)->clear();
        m_lookedUp.clear();
        return;
    }
    m_lookedUp = {c.CompanyName, c.LinkMan, c.Phone, c.Fax, c.Address};
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setText(m_lookedUp.at(i));
}

void TOrder_AddSellForm::btnChoseCustomerClick()
{
    auto *chooser = Windows::find<TChoseCustomerForm>();
    if (!chooser)
        return;
    chooser->CustomType = CustomerKind::Customer;
    chooser->currentcode.clear();
    if (Windows::runModal(chooser) == QDialog::Accepted && !chooser->currentcode.trimmed().isEmpty())
        EdtCode->setText(chooser->currentcode.trimmed());
}

void TOrder_AddSellForm::lblReplaceClick()
{
    MsgBox::show(MsgBox::Info, QStringLiteral("替代型号说明"),
                 QStringLiteral("当客户需要的产品型号是BU406，\n而库存中只有型号BU406_1，那么在出销售单时\n"
                                "BU406就是BU406_1的替代型号"),
                 this);
}

// ------------------------------------------------------------------ dates

void TOrder_AddSellForm::setDate(QDateTimeEdit *edit, const QDateTime &value)
{
    const QDateTime shown = value.isValid() ? value : QDateTime::currentDateTime();
    edit->setDateTime(shown);
    edit->setProperty("loadedValue", value);
    edit->setProperty("shownDate", shown.date());
}

QDateTime TOrder_AddSellForm::pickDate(const QDateTimeEdit *edit) const
{
    // A date the user left alone keeps its stored time of day (or stays empty).
    if (edit->date() == edit->property("shownDate").toDate())
        return edit->property("loadedValue").toDateTime();
    return QDateTime(edit->date(), edit->property("loadedValue").toDateTime().isValid()
                                       ? edit->property("loadedValue").toDateTime().time()
                                       : QTime::currentTime());
}

void TOrder_AddSellForm::showCalendar(bool show)
{
    if (!show) {
        datetimepick->hide();
        return;
    }
    const QDate current = QDate::fromString(lbledtGetMoneydate->text().trimmed(), kDateFormat);
    datetimepick->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    datetimepick->adjustSize();
    QPoint at = lbledtGetMoneydate->mapTo(this, QPoint(0, lbledtGetMoneydate->height() + 1));
    at.setX(qMin(at.x(), width() - datetimepick->width() - 4));
    datetimepick->move(qMax(at.x(), 0), at.y());
    datetimepick->show();
    datetimepick->raise();
}

bool TOrder_AddSellForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbledtGetMoneydate) {
        if (event->type() == QEvent::FocusIn && lbledtGetMoneydate->isEnabled()) {
            showCalendar(true);
        } else if (event->type() == QEvent::FocusOut) {
            QWidget *to = QApplication::focusWidget();
            if (to != datetimepick && !datetimepick->isAncestorOf(to))
                showCalendar(false);
        }
    } else if (watched == datetimepick && event->type() == QEvent::FocusOut) {
        QWidget *to = QApplication::focusWidget();
        if (to != lbledtGetMoneydate && !datetimepick->isAncestorOf(to))
            showCalendar(false);
    } else if (watched == lblReplace && event->type() == QEvent::MouseButtonRelease) {
        lblReplaceClick();
        return true;
    }
    return Tbaseform::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the order

TModelSellOrderEx TOrder_AddSellForm::BuildOrder(int *skipped) const
{
    TModelSellOrderEx o;
    const bool change = opertype != OTAdd;
    if (change) {
        o.SalesOrderGUID = OldSellstockEx.SalesOrderGUID;
        o.CreateTime = OldSellstockEx.CreateTime;
        o.AddUserID = OldSellstockEx.AddUserID;
        o.AddUserName = OldSellstockEx.AddUserName;
        o.WithoutStock = OldSellstockEx.WithoutStock;
    } else {
        o.CreateTime = QDateTime::currentDateTime();
        o.AddUserID = CurrentUserID;
        o.AddUserName = CurrentUserName;
    }
    o.OrderCode = edtordernum->text().trimmed();
    o.SalesDate = pickDate(edtSellDate);
    o.SalesStatus = Edtstatus->currentIndex() + 1;
    o.ReleaseMethod = comboText(edtreleaseType);
    o.Deliveryman = comboText(edtSendman);
    o.SalesUserID = 0;
    o.SalesUserName = comboText(edtSeller);
    o.OrderDate = pickDate(edtOrderdate);
    o.Deliverdate = pickDate(EdtDeliverdate);
    o.DepositAmount = money(edtDeposit->text());
    o.CompanyCode = EdtCode->text().trimmed();
    o.CompanyName = edtName->text().trimmed();
    o.Linkman = EdtMan->text().trimmed();
    o.Phone = EdtTel->text().trimmed();
    o.Fax = EdtFax->text().trimmed();
    o.Address = edtaddress->text().trimmed();
    o.PayStatus = BoxPayStatus->currentIndex() + 1;
    o.PayCurrency = BoxMoneyType->currentIndex() + 1;
    o.PayMethod = Boxpaytype->currentIndex() + 1;
    o.PayAmount = money(EdtPayed->text());
    o.TaxRate = money(EdtRate->text());
    o.CarriageAmount = money(EdtFreight->text());
    o.OthersAmount = money(EdtOthermoney->text());
    o.ReceMoneyman = comboText(edtReceMoneyman);
    o.recvmoneydate = QDate::fromString(lbledtGetMoneydate->text().trimmed(), kDateFormat);
    o.Remark = Remark->toPlainText();
    o.UpdateTime = QDateTime::currentDateTime();
    o.UpdateUserID = CurrentUserID;
    o.DataFrom = OrderCodes::FromEntry;

    const bool seeCost = HasDataPrivilege(DataRight::SeeCostPrice);
    QHash<QString, double> loadedCost;
    for (const TModelSellOrderDetail &d : OldSellstockEx.Stocks)
        loadedCost.insert(d.SalesOrderDetailGUID.toUpper(), d.PCostPrice);
    int skip = 0;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        if (!isLine(cells)) {
            if (hasInput(cells))
                ++skip;
            continue;
        }
        // A stored line the user did not touch goes back as it is stored.
        if (const TModelSellOrderDetail *was = change ? untouchedLine(r, cells) : nullptr) {
            TModelSellOrderDetail d = *was;
            d.SalesOrderGUID = o.SalesOrderGUID;
            o.Stocks << d;
            continue;
        }
        auto text = [&](int c) { return cells.at(c).trimmed(); };
        TModelSellOrderDetail d;
        d.PModel = text(ColModel);
        d.PProductor = text(ColProductor);
        d.PPackage = text(ColPackage);
        d.PProductDate = text(ColProductDate);
        d.Punit = text(ColUnit);
        d.PPrice = money(text(ColPrice));
        d.PQuantity = money(text(ColQuantity));
        // Amounts from the numbers, never from texts that may be stale.
        d.PaymentAmount = OrderTotals::amount(d.PPrice, d.PQuantity);
        d.PaymentTaxAmount = OrderTotals::taxAmount(d.PPrice, d.PQuantity, o.TaxRate);
        d.StoreLocation = text(ColLocate);
        d.PRemark = text(ColRemark);
        d.CompanyCode = text(ColCode);
        d.PModelReplace = text(ColReplace);
        if (change)
            d.SalesOrderDetailGUID = ExcelGrid1->Cells(ColLineKey, r).trimmed();
        // The cost travels in its cell, hidden from those who may not see it;
        // a stored line keeps its cost when the user may not change it or
        // left the cell blank.
        const QString lineKey = d.SalesOrderDetailGUID.toUpper();
        const QString cost = text(ColCost);
        d.PCostPrice = (!seeCost || cost.isEmpty()) && loadedCost.contains(lineKey) ? loadedCost.value(lineKey)
                                                                                     : money(cost);
        d.SalesOrderGUID = o.SalesOrderGUID;
        o.Stocks << d;
    }
    o.NeedPay = RoundFloat(4, OrderTotals::linesTotal(o.Stocks) + Store::amount(o.CarriageAmount)
                                  + Store::amount(o.OthersAmount));
    if (skipped)
        *skipped = skip;
    return o;
}

bool TOrder_AddSellForm::checkCustomer()
{
    auto missing = [this](QWidget *box, const QString &text) {
        box->setFocus();
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), text, this);
        return false;
    };
    if (EdtCode->text().trimmed().isEmpty())
        return missing(EdtCode, QStringLiteral("客户编码必须输入"));
    if (edtName->text().trimmed().isEmpty())
        return missing(edtName, QStringLiteral("客户名称必须输入"));
    return true;
}

bool TOrder_AddSellForm::checkRows()
{
    Recalculate();
    if (m_badRows.isEmpty())
        return true;
    const int r = m_badRows.first();
    ExcelGrid1->SetRow(r);
    ExcelGrid1->setFocus();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("第%1行的进价、售价或数量不是数字，请改正后再保存").arg(r + 1), this);
    return false;
}

bool TOrder_AddSellForm::PrepareOrderForPrint(TModelSellOrderEx &order)
{
    ExcelGrid1->CloseEditing();
    if (!checkCustomer())
        return false;
    if (opertype == OTAdd)
        edtordernum->setText(BllSellOrder().NextOrderNum());
    if (!checkRows())
        return false;
    order = BuildOrder();
    if (order.Stocks.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("没有一条合规则的库存"), this);
        return false;
    }
    return true;
}

void TOrder_AddSellForm::BtnSubmitClick()
{
    if (!BtnSubmit->isEnabled() || m_saving)
        return;
    if (opertype == OTLook) {
        if (!checkCustomer())
            return;
        // "修改": the order becomes editable; nothing is saved yet.
        opertype = OTModi;
        BtnSubmit->setText(QStringLiteral("保存并打印"));
        setEntryEnabled(true);
        takeSnapshot();
        return;
    }
    save(true);
}

bool TOrder_AddSellForm::save(bool confirm)
{
    if (opertype == OTLook)
        return false;
    ExcelGrid1->CloseEditing();
    if (!checkCustomer())
        return false;
    if (edtordernum->text().trimmed().isEmpty()) {
        edtordernum->setFocus();
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("销售单号必须输入"), this);
        return false;
    }
    if (!checkRows())
        return false;
    const bool isNew = opertype == OTAdd;
    if (isNew)
        edtordernum->setText(BllSellOrder().NextOrderNum());
    int skipped = 0;
    TModelSellOrderEx order = BuildOrder(&skipped);
    if (order.Stocks.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("没有一条合规则的库存"), this);
        return false;
    }
    if (confirm) {
        const QString question =
            skipped == 0 ? QStringLiteral("确定要保存吗？")
                         : QStringLiteral("合规则的库存条数为：%1，确定要保存吗？").arg(order.Stocks.size());
        if (!MsgBox::ask(question, this))
            return false;
    }

    m_saving = true;
    TOrderSaveOptions options;
    options.moveStock = BllSellOrder::SaleReducesStock();
    TOrderResult result;
    if (isNew) {
        // What is typed as received becomes the order's first receipt.
        result = BllRecvmm().SaveNewSellOrder(order, options, QStringLiteral("新增销售单"));
    } else {
        TModelSellOrderEx changed = order;
        result = BllSellOrder().SaveChangedSellOrder(OldSellstockEx, changed, options);
        if (result)
            order = changed;
    }
    m_saving = false;
    if (!result) {
        // Everything typed stays; nothing was stored or moved.
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     result.error == TOrderError::Changed ? Store::changedMeanwhile()
                                                          : QStringLiteral("保存失败：") + saveFailure(result),
                     this);
        return false;
    }
    holdStored(order);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存完毕"), this);
    emit OrderSaved(order.SalesOrderGUID, order.OrderCode);
    Windows::announce(Windows::Change::SellOrders);
    Windows::announce(Windows::Change::Stock);
    if (m_printer)
        m_printer(this, order);
    if (isVisible())
        accept();
    return true;
}

void TOrder_AddSellForm::holdStored(TModelSellOrderEx &order)
{
    // From here on the window shows the order as stored, in change mode: closing
    // asks nothing, and saving again changes this order instead of adding one.
    const TModelSellOrderEx stored = BllSellOrder().GetOrder(order.SalesOrderGUID);
    if (!stored.SalesOrderGUID.isEmpty())
        order = stored;
    opertype = OTModi;
    Dispdata(order);
    Recalculate();
    takeSnapshot();
}

// ------------------------------------------------------------------ closing

void TOrder_AddSellForm::BtnCloseClick()
{
    if (HasUnsavedChanges()) {
        reject();
        return;
    }
    if (MsgBox::ask(QStringLiteral("确定要关闭吗？"), this))
        QDialog::reject();
}

void TOrder_AddSellForm::reject()
{
    ExcelGrid1->CloseEditing();
    Tbaseform::reject();
}

QString TOrder_AddSellForm::snapshot() const
{
    QStringList parts;
    for (const QLineEdit *e : std::initializer_list<const QLineEdit *>{
             edtordernum, edtDeposit, EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress, EdtPayed, EdtRate,
             EdtFreight, EdtOthermoney, lbledtGetMoneydate})
        parts << e->text();
    for (const QComboBox *c : {Edtstatus, edtreleaseType, edtSendman, edtSeller, Boxpaytype, BoxMoneyType,
                               BoxPayStatus, edtReceMoneyman})
        parts << c->currentText();
    for (const QDateTimeEdit *d : {edtSellDate, edtOrderdate, EdtDeliverdate})
        parts << d->date().toString(kDateFormat);
    parts << Remark->toPlainText();
    parts << QString::number(ExcelGrid1->RowCount());
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        const QStringList cells = RowCells(r);
        if (hasInput(cells))
            parts << QString::number(r) + QLatin1Char(':') + cells.join(QLatin1Char('\t'))
                         + ExcelGrid1->Cells(ColLineKey, r);
    }
    return parts.join(QChar(0x1F));
}

void TOrder_AddSellForm::takeSnapshot()
{
    m_snapshot = snapshot();
}

bool TOrder_AddSellForm::HasUnsavedChanges() const
{
    if (opertype == OTLook || !isVisible())
        return false;
    if (opertype == OTAdd) {
        // Lines handed over by another window count as unsaved too.
        for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
            if (hasInput(RowCells(r)))
                return true;
    }
    return snapshot() != m_snapshot;
}

bool TOrder_AddSellForm::SaveChanges()
{
    return save(false);
}

void TOrder_AddSellForm::done(int r)
{
    showCalendar(false);
    ExcelGrid1->CloseEditing();
    if (!printmemo->toPlainText().trimmed().isEmpty() && !PrintMemo::save(printmemo->toPlainText()))
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("销售单说明没有保存到文件：") + PrintMemo::fileName(), this);
    Tbaseform::done(r);
    // The window is reused: what was shown is not kept.
    ClearAllData();
    opertype = OTAdd;
}
