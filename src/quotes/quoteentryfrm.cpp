#include "quoteentryfrm.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/gridtext.h"
#include "customers/bllcustomer.h"
#include "stock/bllsimpleic.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Accepts a text while it is still the typing of a number ("-", "12.", "0.5").
class TNumericInputValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return input.isEmpty() || IsNumericInput(input) ? Acceptable : Invalid;
    }
};

struct GridColumnDef {
    const char *customerTitle;
    const char *ownTitle;
    int width;
};

const GridColumnDef kGridColumns[TQuoteEntryForm::ColumnCount] = {
    {"型号*", "型号*", 80}, {"订量*", "订量", 60}, {"品牌", "品牌", 80},   {"封装", "封装", 80},
    {"年份", "年份", 60},   {"期望价", "期望价", 60}, {"报价", "报价*", 60}, {"备注", "备注", 100},
    {"货期", "货期", 60},   {"评级", "评级", 60},
};

const char *const kLookupTitles[TQuoteEntryForm::LookupColumnCount] = {"型号", "品牌", "封装", "年份", "售价", "数量"};

QLineEdit *box(QWidget *parent, const char *name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (width > 0)
        e->setMinimumWidth(width);
    return e;
}

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// ------------------------------------------------------------------ TQuoteEntryForm

TQuoteEntryForm::TQuoteEntryForm(int kind, QWidget *parent)
    : TEntryWindow(parent), m_kind(kind)
{
    const bool customer = kind == QuoteKind::Customer;
    resize(960, 600);

    // ---- partner
    grpParty = new QGroupBox(customer ? QStringLiteral("客户资料") : QStringLiteral("供应商资料"), this);
    grpParty->setObjectName(QStringLiteral("grpParty"));
    edtcode = box(grpParty, "edtcode", 120);
    btnPick = NewChooserButton(QStringLiteral("btnPick"), QStringLiteral("…"),
                               customer ? QStringLiteral("选择客户") : QStringLiteral("选择供应商"));
    lbllinkman = box(grpParty, "lbllinkman", 100);
    lbltel = box(grpParty, "lbltel", 120);
    auto *party = new QHBoxLayout(grpParty);
    party->addWidget(caption(grpParty, customer ? QStringLiteral("客户编码：") : QStringLiteral("供应商编码："), edtcode));
    party->addWidget(edtcode);
    party->addWidget(btnPick);
    party->addSpacing(12);
    party->addWidget(caption(grpParty, QStringLiteral("联系人："), lbllinkman));
    party->addWidget(lbllinkman);
    party->addSpacing(12);
    party->addWidget(caption(grpParty, QStringLiteral("联系电话："), lbltel));
    party->addWidget(lbltel);
    party->addStretch();

    // ---- quick entry
    auto *quick = new QGroupBox(QStringLiteral("快速录入"), this);
    quick->setObjectName(QStringLiteral("grpQuick"));
    lblpmodel = box(quick, "lblpmodel", 120);
    btnLookup = NewChooserButton(QStringLiteral("btnLookup"), QStringLiteral("…"), QStringLiteral("在库存中查找型号"));
    lblproductor = box(quick, "lblproductor");
    lblpackage = box(quick, "lblpackage");
    lblproductdate = box(quick, "lblproductdate");
    lblquantity = box(quick, "lblquantity");
    lblexpectprice = box(quick, "lblexpectprice");
    lblprice = box(quick, "lblprice");
    lblremark = box(quick, "lblremark");
    lblhuoqi = box(quick, "lblhuoqi");
    for (QLineEdit *e : {lblquantity, lblexpectprice, lblprice})
        e->setValidator(new TNumericInputValidator(e));
    ComboBox1 = new QComboBox(quick);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("诚信"), QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")});
    ComboBox1->setCurrentIndex(0);
    btnAddLine = new QPushButton(QStringLiteral("◆"), quick);
    btnAddLine->setObjectName(QStringLiteral("btnAddLine"));
    btnAddLine->setToolTip(QStringLiteral("添加询报价记录"));
    btnAddLine->setAutoDefault(false);
    auto *q = new QGridLayout(quick);
    PutField(q, 0, 0, QStringLiteral("型号："), PartnerCodeRow(lblpmodel, btnLookup));
    PutField(q, 0, 1, QStringLiteral("品牌："), lblproductor);
    PutField(q, 0, 2, QStringLiteral("封装："), lblpackage);
    PutField(q, 0, 3, QStringLiteral("年份："), lblproductdate);
    PutField(q, 0, 4, QStringLiteral("订量："), lblquantity);
    PutField(q, 1, 0, QStringLiteral("期望价："), lblexpectprice);
    PutField(q, 1, 1, QStringLiteral("报价："), lblprice);
    PutField(q, 1, 2, QStringLiteral("备注："), lblremark);
    PutField(q, 1, 3, QStringLiteral("货期："), lblhuoqi);
    q->addWidget(caption(quick, QStringLiteral("等级："), ComboBox1), 1, 8);
    auto *level = new QHBoxLayout;
    level->addWidget(ComboBox1, 1);
    level->addWidget(btnAddLine);
    q->addLayout(level, 1, 9);
    for (int c : {1, 3, 5, 7, 9})
        q->setColumnStretch(c, 1);

    // ---- stock look-up: floats under the model box while it has rows
    lookupModel = new QStandardItemModel(0, LookupColumnCount, this);
    for (int c = 0; c < LookupColumnCount; ++c)
        lookupModel->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kLookupTitles[c]));
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(lookupModel);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->hide();
    lookupTimer = new QTimer(this);
    lookupTimer->setSingleShot(true);
    lookupTimer->setInterval(TypingPauseMs);

    // ---- entry grid
    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        col->SetTitle(QString::fromUtf8(customer ? kGridColumns[c].customerTitle : kGridColumns[c].ownTitle));
        col->SetWidth(kGridColumns[c].width);
    }
    ExcelGrid1->Columns()->Items(ColModel)->SetColor(QColor(0xFF, 0xD5, 0xBF)); // $BFD5FF
    for (int c : {ColExpectPrice, ColPrice})
        ExcelGrid1->Columns()->Items(c)->SetKind(TValueKind::Price);
    ExcelGrid1->SetGutterKind(gkNumber);
    ExcelGrid1->SetAutoAddRow(false);
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetSender(ExcelGrid1);

    // ---- buttons
    btnsave = new QPushButton(QStringLiteral("保存询报价"), this);
    btnsave->setObjectName(QStringLiteral("btnsave"));
    setTag(btnsave);
    btnclose = new QPushButton(QStringLiteral("关闭"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    for (QPushButton *b : {btnsave, btnclose})
        b->setAutoDefault(false);
    bottomBar = new QHBoxLayout;
    bottomBar->addStretch();
    bottomBar->addWidget(btnsave);
    bottomBar->addWidget(btnclose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(grpParty);
    main->addWidget(quick);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottomBar);

    connect(lblpmodel, &QLineEdit::textChanged, this, &TQuoteEntryForm::modelTextChanged);
    connect(lookupTimer, &QTimer::timeout, this, &TQuoteEntryForm::RunLookup);
    connect(btnLookup, &QToolButton::clicked, this, &TQuoteEntryForm::RunLookup);
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { LookupPick(i.row()); });
    connect(btnAddLine, &QPushButton::clicked, this, &TQuoteEntryForm::btnAddLineClick);
    connect(edtcode, &QLineEdit::textChanged, this, &TQuoteEntryForm::codeChanged);
    connect(btnPick, &QToolButton::clicked, this, &TQuoteEntryForm::btnPickClick);
    connect(btnsave, &QPushButton::clicked, this, &TQuoteEntryForm::btnsaveClick);
    connect(btnclose, &QPushButton::clicked, this, &QDialog::reject);
    lblpmodel->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    ExcelGrid1->OnCellChange = [this](QObject *, int col, int row, QString &text) { gridCellChange(col, row, text); };
    ExcelGrid1->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers shift) { gridKeyDown(key, shift); };
}

TQuoteHandOver TQuoteEntryForm::HandOver() const
{
    return {};
}

void TQuoteEntryForm::FormShow()
{
    hideLookup();
}

bool TQuoteEntryForm::LookupShown() const
{
    return !DBGridEh1->isHidden();
}

// ---- stock look-up

void TQuoteEntryForm::modelTextChanged(const QString &text)
{
    if (m_picking)
        return;
    lookupTimer->stop();
    if (text.trimmed().size() <= 2) {
        lblproductor->clear();
        lblpackage->clear();
        lblproductdate->clear();
        hideLookup();
        return;
    }
    lookupTimer->start();
}

void TQuoteEntryForm::RunLookup()
{
    lookupTimer->stop();
    const QString key = lblpmodel->text().trimmed();
    lookupModel->removeRows(0, lookupModel->rowCount());
    if (key.size() <= 2) {
        hideLookup();
        return;
    }
    TStockCriteria c;
    c.models = {key};
    c.match = TStockCriteria::Match::Contains;
    TPoolQuery *q = BllSimpleIC().Qrystock(
        LookupRows,
        {QStringLiteral("PModel"), QStringLiteral("PProductor"), QStringLiteral("PPackage"),
         QStringLiteral("PProductDate"), QStringLiteral("PPrice"), QStringLiteral("PQuantity")},
        c);
    if (!q)
        return;
    // The list price only for those who may see it.
    const bool seePrice = HasDataPrivilege(DataRight::SeeListPrice);
    for (int r = 0; r < q->recordCount(); ++r) {
        const Store::Row row(*q, r);
        QList<QStandardItem *> items;
        items << new QStandardItem(row.text(QStringLiteral("PModel")))
              << new QStandardItem(row.text(QStringLiteral("PProductor")))
              << new QStandardItem(row.text(QStringLiteral("PPackage")))
              << new QStandardItem(row.text(QStringLiteral("PProductDate")))
              << new QStandardItem(seePrice ? CellText(row.amount(QStringLiteral("PPrice"))) : QString())
              << new QStandardItem(CellText(row.amount(QStringLiteral("PQuantity"))));
        lookupModel->appendRow(items);
    }
    q->close();
    DBGridEh1->setColumnHidden(LkPrice, !seePrice);
    if (lookupModel->rowCount() == 0) {
        hideLookup();
        return;
    }
    placeLookup();
    DBGridEh1->show();
    DBGridEh1->raise();
    DBGridEh1->selectRow(0);
}

void TQuoteEntryForm::placeLookup()
{
    const QPoint at = lblpmodel->mapTo(this, QPoint(0, lblpmodel->height()));
    const int w = qMin(460, width() - at.x() - 4);
    const int h = DBGridEh1->horizontalHeader()->sizeHint().height() + LookupRows * 22 + 4;
    DBGridEh1->setGeometry(at.x(), at.y(), qMax(w, 200), h);
}

void TQuoteEntryForm::hideLookup()
{
    lookupTimer->stop();
    DBGridEh1->hide();
    lookupModel->removeRows(0, lookupModel->rowCount());
}

void TQuoteEntryForm::LookupPick(int row)
{
    if (row < 0 || row >= lookupModel->rowCount())
        return;
    auto cell = [&](int c) { return lookupModel->item(row, c) ? lookupModel->item(row, c)->text() : QString(); };
    m_picking = true;
    lblpmodel->setText(cell(LkModel));
    m_picking = false;
    lblproductor->setText(cell(LkProductor));
    lblpackage->setText(cell(LkPackage));
    lblproductdate->setText(cell(LkProductDate));
    const bool customer = m_kind == QuoteKind::Customer;
    if (HasDataPrivilege(DataRight::SeeListPrice))
        (customer ? lblprice : lblexpectprice)->setText(cell(LkPrice));
    hideLookup();
    (customer ? lblexpectprice : lblprice)->setFocus();
}

bool TQuoteEntryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblpmodel) {
        if (event->type() == QEvent::FocusOut) {
            QWidget *to = QApplication::focusWidget();
            if (to != DBGridEh1 && !DBGridEh1->isAncestorOf(to))
                hideLookup();
        } else if (event->type() == QEvent::KeyPress && LookupShown()
                   && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            DBGridEh1->setFocus();
            return true;
        }
    } else if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LookupPick(DBGridEh1->currentIndex().row());
            return true;
        }
        if (key == Qt::Key_Escape) {
            hideLookup();
            lblpmodel->setFocus();
            return true;
        }
    }
    return TEntryWindow::eventFilter(watched, event);
}

// ---- quick entry and partner

void TQuoteEntryForm::AddGridRow(const QStringList &values)
{
    const int r = ExcelGrid1->AddRow();
    for (int c = 0; c < ColumnCount && c < values.size(); ++c)
        ExcelGrid1->SetCells(c, r, values.at(c));
}

void TQuoteEntryForm::btnAddLineClick()
{
    const bool customer = m_kind == QuoteKind::Customer;
    if (customer) {
        for (QLineEdit *e : {lblpmodel, lblquantity})
            if (e->text().trimmed().isEmpty()) {
                e->setFocus();
                return;
            }
    } else if (lblpmodel->text().trimmed().isEmpty() || lblprice->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("型号和报价为必填"), this);
        return;
    }
    ExcelGrid1->CloseEditing();
    AddGridRow({lblpmodel->text().trimmed(), lblquantity->text().trimmed(), lblproductor->text().trimmed(),
                lblpackage->text().trimmed(), lblproductdate->text().trimmed(), lblexpectprice->text().trimmed(),
                lblprice->text().trimmed(), lblremark->text().trimmed(), lblhuoqi->text().trimmed(),
                ComboBox1->currentText()});
    hideLookup();
    // The quick-entry row is ready for the next line.
    for (QLineEdit *e : {lblpmodel, lblproductor, lblpackage, lblproductdate, lblquantity, lblexpectprice, lblprice,
                         lblremark, lblhuoqi})
        e->clear();
    lblpmodel->setFocus();
}

void TQuoteEntryForm::codeChanged(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    const TModelcustomer partner = BllCustomer().GetCustomerByCode(code, m_kind);
    if (partner.CustomerGuid.isEmpty())
        return;
    lbllinkman->setText(partner.LinkMan);
    lbltel->setText(partner.Phone);
}

void TQuoteEntryForm::btnPickClick()
{
    ChoosePartnerInto(edtcode, m_kind);
}

// ---- grid

void TQuoteEntryForm::gridCellChange(int col, int, QString &text)
{
    if (col == ColQuantity && m_kind == QuoteKind::Customer && !text.trimmed().isEmpty() && !IsFloatText(text))
        text = QStringLiteral("0");
}

void TQuoteEntryForm::gridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Pasting a list makes room for it: the grid has no rows of its own to paste into.
    if (key != Qt::Key_V || !(shift & Qt::ControlModifier) || ExcelGrid1->ReadOnly())
        return;
    const QClipboard *clip = QGuiApplication::clipboard();
    const int lines = clip ? int(GridText::Parse(clip->text()).size()) : 0;
    if (lines == 0)
        return;
    const bool empty = ExcelGrid1->RowCount() == 0;
    const int start = empty ? 0 : qMax(ExcelGrid1->Row(), 0);
    if (start + lines > ExcelGrid1->RowCount())
        ExcelGrid1->SetRowCount(start + lines);
    if (empty) {
        ExcelGrid1->SetCol(0);
        ExcelGrid1->SetRow(0);
    }
}

bool TQuoteEntryForm::HasGridText() const
{
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        for (int c = 0; c < ColumnCount; ++c)
            if (!ExcelGrid1->Cells(c, r).trimmed().isEmpty())
                return true;
    return false;
}

TQuoteGridLines TQuoteEntryForm::GridLines() const
{
    TQuoteGridLines out;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        QStringList cells;
        bool blank = true;
        for (int c = 0; c < ColumnCount; ++c) {
            cells << ExcelGrid1->Cells(c, r).trimmed();
            blank = blank && cells.last().isEmpty();
        }
        if (blank)
            continue;
        if (!RowComplete(cells.at(ColModel), cells.at(ColQuantity), cells.at(ColPrice))) {
            ++out.faulty;
            continue;
        }
        TModelQuotePrice v;
        v.PModel = cells.at(ColModel);
        v.PQuantity = IsFloatText(cells.at(ColQuantity)) ? cells.at(ColQuantity).toDouble() : 0;
        v.PProductor = cells.at(ColProductor);
        v.PPackage = cells.at(ColPackage);
        v.PProductDate = cells.at(ColProductDate);
        v.ExpectPrice = cells.at(ColExpectPrice);
        v.QuotePrice = cells.at(ColPrice);
        v.Remark = cells.at(ColRemark);
        v.huoqi = cells.at(ColHuoqi);
        v.OrderLevel = cells.at(ColLevel);
        v.AddUserID = CurrentUserID;
        v.AddUserName = CurrentUserName;
        v.UpdateUserID = CurrentUserID;
        v.QuoteType = qint16(m_kind);
        FillParties(v);
        out.lines << v;
        out.lineRows << r;
    }
    return out;
}

// ---- saving and closing

void TQuoteEntryForm::btnsaveClick()
{
    if (!btnsave->isEnabled())
        return;
    SaveEntry(true);
}

bool TQuoteEntryForm::ValidateEntry(QString *question)
{
    if (!CheckBeforeSave())
        return false;
    const QString who = m_kind == QuoteKind::Customer ? QStringLiteral("联系人") : QStringLiteral("供应商联系人");
    if (lbllinkman->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("请输入") + who, this);
        lbllinkman->setFocus();
        return false;
    }
    if (lbltel->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("请输入联系电话"), this);
        lbltel->setFocus();
        return false;
    }
    // The partner boxes first, so that their message does not name a grid row.
    TModelQuotePrice probe;
    probe.QuotePrice = m_kind == QuoteKind::Own ? QStringLiteral("1") : QString();
    FillParties(probe);
    QString problem = BllQuotePrice::CheckQuotePrice(probe);
    if (!problem.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), problem, this);
        edtcode->setFocus();
        return false;
    }
    TQuoteGridLines grid = GridLines();
    if (grid.total() == 0) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("请先录入询报价记录"), this);
        lblpmodel->setFocus();
        return false;
    }
    for (int i = 0; i < grid.lines.size(); ++i) {
        problem = BllQuotePrice::CheckQuotePrice(grid.lines.at(i));
        if (!problem.isEmpty()) {
            const int r = grid.lineRows.at(i);
            MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                         QStringLiteral("第 %1 行：%2").arg(r + 1).arg(problem), this);
            ExcelGrid1->SetRow(r);
            ExcelGrid1->setFocus();
            return false;
        }
    }
    m_grid = grid;
    *question = QStringLiteral("请问您确定要保存吗?");
    return true;
}

bool TQuoteEntryForm::StoreEntry()
{
    QString error;
    if (!BllQuotePrice().AddQuotePriceList(m_grid.lines, HandOver(), &error)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("保存失败：") + error, this);
        return false;
    }
    m_totals = QStringLiteral("记录总数：%1 正确的记录数：%2 异常记录数：%3")
                   .arg(m_grid.total())
                   .arg(m_grid.lines.size())
                   .arg(m_grid.faulty);
    BllOperateLog().AddLog(LogOnSave(), QString(), m_totals, 1, 1);
    Windows::announce(Windows::Change::Enquiries);
    return true;
}

void TQuoteEntryForm::EntrySaved()
{
    m_totals.clear();
}

bool TQuoteEntryForm::HasUnsavedChanges() const
{
    return HasGridText();
}

void TQuoteEntryForm::done(int r)
{
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    hideLookup();
    ClearOnClose();
    TEntryWindow::done(r);
}

// ------------------------------------------------------------------ TQuotePriceInputFrm

TQuotePriceInputFrm::TQuotePriceInputFrm(QWidget *parent)
    : TQuoteEntryForm(QuoteKind::Customer, parent)
{
    setObjectName(QStringLiteral("QuotePriceInputFrm"));
    setWindowTitle(QStringLiteral("记录客户询报价"));
    cbbWho = new QComboBox(this);
    cbbWho->setObjectName(QStringLiteral("cbbWho"));
    cbbWho->setMinimumWidth(120);
    bottomBar->insertWidget(0, new QLabel(QStringLiteral("询价发送给："), this));
    bottomBar->insertWidget(1, cbbWho);
}

void TQuotePriceInputFrm::FormShow()
{
    TQuoteEntryForm::FormShow();
    BllOperateLog().AddLog(QStringLiteral("进入询报价录入窗体"), QString(), QString(), 0, 1);
    cbbWho->clear();
    cbbWho->addItem(QStringLiteral("不发送"), 0);
    BLLAccount accounts;
    for (const QString &name : accounts.GetUserNameList()) {
        const std::optional<TmodelAccount> a = accounts.GetAccount(name);
        if (a && a->UserID != CurrentUserID)
            cbbWho->addItem(name, a->UserID);
    }
    cbbWho->setCurrentIndex(0);
}

QString TQuotePriceInputFrm::LogOnSave() const
{
    return QStringLiteral("记录客户询报价记录");
}

bool TQuotePriceInputFrm::RowComplete(const QString &model, const QString &quantity, const QString &) const
{
    return !model.isEmpty() && !quantity.isEmpty();
}

void TQuotePriceInputFrm::FillParties(TModelQuotePrice &line) const
{
    line.CompanyCode = edtcode->text().trimmed();
    line.Linkman = lbllinkman->text().trimmed();
    line.Phone = lbltel->text().trimmed();
    line.BaoCmpCode = CompanyCode;
    line.BaoLinkMan = CurrentUserName;
    line.BaoPhone = CompanyTel;
}

bool TQuotePriceInputFrm::CheckBeforeSave()
{
    return opertype == OTAdd;
}

TQuoteHandOver TQuotePriceInputFrm::HandOver() const
{
    return {cbbWho->currentData().toInt(), CurrentUserName};
}

void TQuotePriceInputFrm::ClearOnClose()
{
    opertype = OTAdd;
}

// ------------------------------------------------------------------ TquotemypriceFrm

TquotemypriceFrm::TquotemypriceFrm(QWidget *parent)
    : TQuoteEntryForm(QuoteKind::Own, parent)
{
    setObjectName(QStringLiteral("quotemypriceFrm"));
    setWindowTitle(QStringLiteral("记录我的询报价"));
}

void TquotemypriceFrm::FormShow()
{
    TQuoteEntryForm::FormShow();
}

QString TquotemypriceFrm::LogOnSave() const
{
    return QStringLiteral("记录我的询报价记录");
}

bool TquotemypriceFrm::RowComplete(const QString &model, const QString &, const QString &price) const
{
    // The supplier's price is what this window records: model and price are required.
    return !model.isEmpty() && !price.isEmpty();
}

void TquotemypriceFrm::FillParties(TModelQuotePrice &line) const
{
    line.CompanyCode = CompanyCode;
    line.Linkman = CurrentUserName;
    line.Phone = CompanyTel;
    line.BaoCmpCode = edtcode->text().trimmed();
    line.BaoLinkMan = lbllinkman->text().trimmed();
    line.BaoPhone = lbltel->text().trimmed();
}
