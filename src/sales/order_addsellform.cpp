/*
 * Builds the sales order entry window and wires its widgets: the header grid, the customer and
 * payment grid, the line grid with its hidden key column, and a bottom bar with the total, the row
 * warnings and the buttons. The constructor runs the build steps in layout order and only then
 * calls ClearAllData, so every widget pointer exists before the window is reset. Typing in the
 * payment boxes, and inserting or deleting grid rows, calls Recalculate unless m_loading is set,
 * so filling the window from code does not recompute halfway through. Stock picks from the
 * suggestion list arrive through FillRowFromStock, and the print menu items get their work later
 * through SetMenuAction.
 */
#include "order_addsellform.h"
#include "order_addsellform_p.h"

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
#include "controls/numberfilter.h"
#include "controls/veledit.h"
#include "controls/vellabeledit.h"
#include "customers/bllcustomer.h"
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
using namespace SellFormParts;

// The hidden key column sits at index ColumnCount, right after the visible columns. The assert
// ties the header's constant to that count, so the per-column loop in buildGrid never styles the
// key column as a visible one.
static_assert(TOrder_AddSellForm::ColLineKey == SellEntry::ColumnCount, "the line key follows the visible columns");

namespace {

// Layout of one visible grid column. Columns marked readOnly also get a grey background in
// buildGrid.
struct GridColumnDef {
    int width;
    bool readOnly;
    THorzAlign align;
};

// Holds one entry per visible column, in column order. Indices 8, 9 and 14 are read-only, and all
// the others can be typed into.
const GridColumnDef kColumns[ColumnCount] = {
    {110, false, haLeft},  {70, false, haLeft},   {70, false, haLeft},  {52, false, haLeft},  {42, false, haLeft},
    {62, false, haRight},  {66, false, haRight},  {62, false, haRight}, {76, true, haRight},  {76, true, haRight},
    {60, false, haLeft},   {96, false, haLeft},   {64, false, haLeft},  {84, false, haLeft},  {68, true, haRight},
};

// Makes a right-aligned caption whose buddy is the box, so the caption's mnemonic moves the focus
// to that box.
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

// All lists get the same minimum content width, so short item lists do not shrink the boxes out of
// line in the grid layout.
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

// Makes a right-aligned edit that accepts digits only. A caller that needs other text, as edtneed
// does, turns SetMustDigital back off.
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
    // Only the box takes the stretch. The optional extra widget, such as the customer chooser
    // button, sits between the box and the star.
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

} // namespace

namespace SellFormParts {

QString comboText(const QComboBox *c)
{
    return c->currentText().trimmed();
}

// An editable list takes the text as it is. A fixed list selects the matching item and appends the
// text when it is missing. For example, a stored seller no longer among the user names still
// shows, as a new last item.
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

// Maps a 1-based stored code onto an index. Code 3 on a three-item list selects index 2. Codes 0,
// negative, or past the count (4 here) fall back to index 0.
void setCode(QComboBox *c, int code)
{
    c->setCurrentIndex(code >= 1 && code <= c->count() ? code - 1 : 0);
}

// Turns a failed store result into the message shown to the user. Any error not listed gets the
// general text saying that neither the order nor the stock changed.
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

}

// ------------------------------------------------------------------ construction

TOrder_AddSellForm::TOrder_AddSellForm(QWidget *parent)
    : TEntryWindow(parent)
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

    // The grid is created inside buildGrid, so it has to be built before it is added to the
    // layout.
    buildGrid();
    main->addWidget(ExcelGrid1, 1);
    buildBottom(main);

    resize(1180, 700);
    // Comes last because it resets every box and the grid, and all of them must already exist.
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

    // Laid out five fields per row, each taking a caption column followed by a box column.
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("销售单号："), edtordernum},   {QStringLiteral("出库日期："), edtSellDate},
        {QStringLiteral("状态："), Edtstatus},          {QStringLiteral("发货方式："), edtreleaseType},
        {QStringLiteral("送货人："), edtSendman},       {QStringLiteral("销售人员："), edtSeller},
        {QStringLiteral("订单日期："), edtOrderdate},   {QStringLiteral("交货日期："), EdtDeliverdate},
        {QStringLiteral("客户定金："), edtDeposit},
    };
    for (int i = 0; i < fields.size(); ++i) {
        // For example, i = 7 (the delivery date) gives row 1, caption column 4 and box column 5.
        const int row = i / 5, col = (i % 5) * 2;
        g->addWidget(caption(p, fields.at(i).first, fields.at(i).second), row, col);
        g->addWidget(fields.at(i).second, row, col + 1);
    }
    // Only the box columns stretch, so the captions keep their natural width.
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
    SetPartnerBoxes(EdtCode, edtName, EdtMan, EdtTel, EdtFax, edtaddress);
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
    // The layout holds the wrapper returned by required, which carries the code box, the chooser
    // button and the star, not the code box itself.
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
        // The terms start at row 2. Eight terms fill row 2 and columns 0 to 5 of row 3; for
        // example, i = 7 (edtneed) lands at row 3, box column 5. That leaves columns 6 to 9 of row
        // 3 for the payment date and the refund label.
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
    // A QLabel emits no click signal, so its events are routed to this window's eventFilter.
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
    // The date box is watched as well as the calendar, so the window sees the box's events through
    // eventFilter.
    lbledtGetMoneydate->installEventFilter(this);

    // Runs on every change of the code, including text set from code.
    connect(EdtCode, &QLineEdit::textChanged, this, &TOrder_AddSellForm::codeChanged);
    connect(btnChoseCustomer, &QToolButton::clicked, this, &TOrder_AddSellForm::btnChoseCustomerClick);
    for (TMyedit *e : {EdtPayed, EdtRate, EdtFreight, EdtOthermoney}) {
        // textChanged also fires on text set from code, which is why m_loading guards the
        // recalculation while an order is being filled in.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                Recalculate();
        });
        // textEdited fires only on user typing, so moneyEdited never sees values the window writes
        // itself.
        connect(e, &QLineEdit::textEdited, this, [this, e] { moneyEdited(e); });
    }
    // activated fires only on a user's choice, not on setCurrentIndex calls made from code.
    connect(BoxPayStatus, &QComboBox::activated, this, &TOrder_AddSellForm::payStatusChosen);
    // A mouse click on a day and Enter or a double-click (activated) do the same thing: write the
    // date in kDateFormat and hide the calendar.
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
    // Sets the visible columns plus the one hidden key column.
    ExcelGrid1->SetColCount(ColLineKey + 1);
    for (int c = 0; c < ColumnCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(columnTitle(c));
        col->SetWidth(kColumns[c].width);
        col->SetReadOnly(kColumns[c].readOnly);
        col->SetHorzAlign(kColumns[c].align);
        // Read-only columns are tinted grey so users can tell they cannot type there.
        if (kColumns[c].readOnly)
            col->SetColor(QColor(0xF2, 0xF2, 0xF2));
    }
    TColumn *key = ExcelGrid1->Columns()->Items(ColLineKey);
    key->SetTitle(QStringLiteral("行键"));
    key->SetVisible(false);
    key->SetReadOnly(true);
    ExcelGrid1->Columns()->Items(ColModel)->SetColor(QColor(0xFF, 0xD5, 0xBF));
    // The price columns and the amount columns get different value kinds for the grid's number
    // handling.
    for (auto [c, kind] : {std::pair{ColCost, TValueKind::Price}, {ColPrice, TValueKind::Price}, {ColTaxPrice, TValueKind::Price}, {ColAmount, TValueKind::Money}, {ColTaxAmount, TValueKind::Money}})
        ExcelGrid1->Columns()->Items(c)->SetKind(kind);
    ExcelGrid1->SetAlternateColor(QColor(0xA6, 0xCA, 0xF0));
    StyleEntryGrid(ExcelGrid1);
    ExcelGrid1->SetHeaderDarkColor(QColor(0x00, 0x80, 0x80));
    // Lets the grid append a row by itself, which the note under the customer panel points users
    // to.
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->setMinimumHeight(150);
    // The text is passed by reference, so gridCellChange can see and change the value before the
    // grid stores it.
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &text) { gridCellChange(col, row, text); };
    // Numbers only from the cost price to the amount with tax.
    NumberFilter::Install(ExcelGrid1, [](int col) { return col >= ColCost && col <= ColTaxAmount; },
                          [](const QString &after, QChar) { return NumberFilter::AllowedLoose(after); });
    ExcelGrid1->OnDrawCell = [this](QObject *, QPainter *p, int c, int r, const QRect &rc, bool &handled) {
        paintRow(p, c, r, rc, handled);
    };
    ExcelGrid1->OnKeyDown = [this](QObject *, int &, Qt::KeyboardModifiers) {
        // Queued so it runs after the grid has finished with the key, and reads the row that the
        // key left current.
        QMetaObject::invokeMethod(this, &TOrder_AddSellForm::ShowHistoryPrice, Qt::QueuedConnection);
    };
    // A mouse press updates the history at once, with no queueing.
    ExcelGrid1->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ShowHistoryPrice();
    };
    // Row deletes and inserts change the total, so both recompute, except while an order is being
    // loaded.
    ExcelGrid1->OnDeleteRow = [this](QObject *, int) {
        if (!m_loading)
            Recalculate();
    };
    ExcelGrid1->OnInsertRow = [this](QObject *, int) {
        if (!m_loading)
            Recalculate();
    };
    // Attaches the part number suggestions to the grid; a picked item fills its row through
    // FillRowFromStock.
    m_stockSuggest = new TStockSuggest(ExcelGrid1, this);
    m_stockSuggest->OnPicked = [this](int row, const TModelsimpleIC &item) { FillRowFromStock(row, item); };
}

void TOrder_AddSellForm::FillRowFromStock(int row, const TModelsimpleIC &item)
{
    // Ignores rows outside the grid and does nothing in view mode.
    if (row < 0 || row >= ExcelGrid1->RowCount() || opertype == OTLook)
        return;
    // Starts from the row's current cells, so any column the stock item does not set keeps its
    // text.
    QStringList cells = RowCells(row);
    cells[ColModel] = item.PModel;
    cells[ColProductor] = item.PProductor;
    cells[ColPackage] = item.PPackage;
    cells[ColProductDate] = item.PProductDate;
    cells[ColUnit] = item.Punit;
    cells[ColCost] = numberText(item.PCostPrice); // travels hidden without "1001"
    // The list price is shown only with the SeeListPrice right; otherwise the cell gets 0, and
    // ShowHistoryPrice may later write the historical price into it.
    cells[ColPrice] = numberText(HasDataPrivilege(DataRight::SeeListPrice) ? item.PPrice : 0);
    cells[ColQuantity] = numberText(item.PQuantity);
    cells[ColLocate] = item.StoreLocation;
    cells[ColRemark] = item.PMemo;
    cells[ColCode] = item.CompanyCode;
    // Ends any cell editing before the cells are replaced.
    ExcelGrid1->CloseEditing();
    for (int c = 0; c < ColumnCount; ++c)
        ExcelGrid1->SetCells(c, row, cells.at(c));
    // Moves the cursor to the quantity cell of the filled row, and Recalculate then refreshes the
    // amounts and the total.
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
    // The total is shown bold at 1.2 times the normal font size.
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
    // The preview button carries no menu; the contract print items are reached through the
    // separate ▲ button.
    btnpreview->setMenu(nullptr);
    // With autoDefault off, pressing Enter in a box or in the grid does not click one of these
    // buttons.
    for (QPushButton *b : {BtnSubmit, BtnClose, btnpreview, btnPrintMenu, btnExpress})
        b->setAutoDefault(false);
    // The printing is brought by the print windows.
    SetPending(btnpreview, true);
    SetPending(btnExpress, true);
    // An empty action leaves both contract items disabled, with the not-yet text as their tip,
    // until the print windows hand in their work.
    SetMenuAction(actHetongPrint, {});
    SetMenuAction(actHetongSet, {});

    printmemo = new QPlainTextEdit(this);
    printmemo->setObjectName(QStringLiteral("printmemo"));
    printmemo->setTabChangesFocus(true);
    // Sized to two text lines, like the remark box.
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
    // The print menu opens at the mouse position, not under the button.
    connect(btnPrintMenu, &QPushButton::clicked, this, [this] { pmPrint->popup(QCursor::pos()); });
}

void TOrder_AddSellForm::SetMenuAction(QAction *item, std::function<void()> action)
{
    if (!item)
        return;
    // Drops this window's earlier handler, so repeated calls replace the item's work instead of
    // adding to it.
    QObject::disconnect(item, &QAction::triggered, this, nullptr);
    // For example, SetMenuAction(actHetongSet, {}) leaves the item disabled with NotYetText as its
    // tip, while a non-empty function enables it and clears the tip. The status tip always copies
    // the tooltip.
    item->setEnabled(bool(action));
    item->setToolTip(action ? QString() : NotYetText());
    item->setStatusTip(item->toolTip());
    if (action)
        connect(item, &QAction::triggered, this, [action] { action(); });
}
