/*
 * Shortage records: TStock_lackForm lists them by date range, by a keyword in one of four product
 * fields and by operator. It deletes the selected ones by GUID and turns a selection into purchase
 * lines through RestockLines and LackRestockLines. TStock_LackAddForm collects rows typed into its
 * grid for one customer and stores them in a single AddAll call. The customer fields come from a
 * lookup callback, and the code can come from a chooser callback; both sit in function-local
 * statics shared by every instance and set through the static setters. Until they are set, a typed
 * code clears the customer fields and the choose button does nothing.
 */
#include "lackforms.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/querypool.h"
#include "controls/excelgrid.h"
#include "controls/filterpanel.h"
#include "stockgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace StockGrid;

namespace {

// Turns off autoDefault so that focusing the button inside a dialog does not make it the default
// button that Enter presses while the user types in an editor.
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// One callback for all add forms, empty until SetCustomerLookup is called; edtcodeChange tests it
// before calling it.
TStock_LackAddForm::CustomerLookup &lookupFn()
{
    static TStock_LackAddForm::CustomerLookup fn;
    return fn;
}

// Same storage for the customer chooser; btnChooseClick returns at once while it is empty.
TStock_LackAddForm::CustomerChooser &chooserFn()
{
    static TStock_LackAddForm::CustomerChooser fn;
    return fn;
}

// Label and value pairs run together with no separator, e.g. model ABC and brand XY give
// 型号ABC品牌XY封装..., and empty values leave labels adjacent. Used only for operation log text.
QString describeLack(const TModelICLack &r)
{
    return QStringLiteral("型号") + r.PModel + QStringLiteral("品牌") + r.PProductor + QStringLiteral("封装")
           + r.PPackage + QStringLiteral("年份") + r.PProductDate + QStringLiteral("包装") + r.Packaging;
}

} // namespace

// Builds one purchase line per record, in the given order, reading price visibility once for the
// whole call. The supplier code is a last-wins scan: of the records whose LackType is 1 and whose
// trimmed CompanyCode is not blank, the last one sets it. Records saved by the add form have
// LackType 0 and never set it. With no such record the caller's string is set to empty.
TModelInstockOrderDetailList LackRestockLines(const TModelICLackList &records, QString *supplierCode)
{
    TModelInstockOrderDetailList lines;
    QString code;
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const bool price = HasDataPrivilege(DataRight::SeeListPrice);
    for (const TModelICLack &r : records) {
        TModelInstockOrderDetail d;
        d.PModel = r.PModel;
        d.PProductor = r.PProductor;
        d.PPackage = r.PPackage;
        // A stored quantity may be negative, but a line always orders the magnitude, so -5 becomes
        // 5.
        d.PQuantity = std::fabs(r.PQuantity);
        d.PProductDate = r.PProductDate;
        d.Packaging = r.Packaging;
        // Without the privilege the price is written as 0 rather than copied, so a hidden value
        // never reaches the purchase line.
        d.PCostPrice = cost ? r.PCostPrice : 0;
        d.PPrice = price ? r.Pprice : 0;
        d.PMemo = r.Remark;
        lines << d;
        // A record opened by a sale carries the stock item's supplier code.
        if (r.LackType == 1 && !r.CompanyCode.trimmed().isEmpty())
            code = r.CompanyCode.trimmed();
    }
    // A null pointer is accepted when the caller needs only the lines.
    if (supplierCode)
        *supplierCode = code;
    return lines;
}

// ------------------------------------------------------------------ TStock_lackForm

TStock_lackForm::TStock_lackForm(QWidget *parent)
    : TListWindow(QStringLiteral("Stock_lackForm"), QStringLiteral("缺货记录查询管理"), QStringLiteral("Lackqry"), parent)
{
    resize(1200, 600);

    TFilterPanel *panel = filterPanel();
    dtpFrom = panel->date(QStringLiteral("dtpFrom"));
    // Fixed initial start date. Only dtpTo is reset on each show, so a start date the user changes
    // stays until the window is rebuilt.
    dtpFrom->setDate(QDate(2010, 4, 26));
    dtpTo = panel->date(QStringLiteral("dtpTo"));
    edtKey = panel->edit(QStringLiteral("edtKey"));
    // The item order matters: Criteria casts the current index to TLackCriteria::Field, clamped to
    // 0..3.
    cbbField = panel->combo(QStringLiteral("cbbField"), {QStringLiteral("型号"), QStringLiteral("品牌"),
                                                         QStringLiteral("封装"), QStringLiteral("年份")});
    // Left empty here; FormShow fills it on each show, with 全部 at index 0.
    cbbUser = panel->combo(QStringLiteral("cbbUser"), {});
    cbbUser->setMinimumWidth(100);
    btnQuery = FindButton = panel->button(QStringLiteral("btnQuery"), QStringLiteral("查询"));
    // The ten filter widgets go in row 0, columns 0 to 9. The stretch on column 10 then keeps them
    // packed to the left.
    int col = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{panel->caption(QStringLiteral("日期：")), dtpFrom,
                                                        panel->caption(QStringLiteral("至")), dtpTo,
                                                        panel->caption(QStringLiteral("按产品：")), edtKey, cbbField,
                                                        panel->caption(QStringLiteral("操作员：")), cbbUser, btnQuery})
        panel->grid()->addWidget(w, 0, col++);
    panel->grid()->setColumnStretch(col, 1);

    // "定价" only for those who may see list prices; expected and quoted
    // prices are read for the restock lines, not listed.
    const QString time = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    model = new TListTableModel(this);
    DBGrid1 = makeList(QStringLiteral("DBGrid1"), model,
                       {{QStringLiteral("pmodel"), QStringLiteral("型号"), {}, 100},
                        {QStringLiteral("pproductor"), QStringLiteral("品牌"), {}, 100},
                        {QStringLiteral("Ppackage"), QStringLiteral("封装"), {}, 100},
                        {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}, 100},
                        {QStringLiteral("pquantity"), QStringLiteral("数量"), {}, 100},
                        {QStringLiteral("pprice"), QStringLiteral("定价"), {}, 100, Plain, Plain, DataRight::SeeListPrice},
                        {QStringLiteral("ExpectPrice"), QStringLiteral("期望价"), {}, 100},
                        {QStringLiteral("QuotePrice"), QStringLiteral("报价"), {}, 100},
                        {QStringLiteral("packaging"), QStringLiteral("包装"), {}, 100},
                        {QStringLiteral("remark"), QStringLiteral("备注"), {}, 100},
                        {QStringLiteral("companycode"), QStringLiteral("编码"), {}, 100},
                        {QStringLiteral("companyname"), QStringLiteral("名称"), {}, 100},
                        {QStringLiteral("linkman"), QStringLiteral("联系人"), {}, 100},
                        {QStringLiteral("Createtime"), QStringLiteral("时间"), time, 100},
                        {QStringLiteral("lacklevel"), QStringLiteral("级别"), {}, 100},
                        {QStringLiteral("AddUsername"), QStringLiteral("操作员"), {}, 100}});
    // Hiding affects only the view. The model keeps these values, and SelectedRecords still reads
    // them.
    for (const char *hidden : {"ExpectPrice", "QuotePrice"})
        DBGrid1->setColumnHidden(ColumnOf(QLatin1String(hidden)), true);
    m_count->hide();

    btndelete = addButton(QStringLiteral("btndelete"), QStringLiteral("删除"));
    btnmodify = addButton(QStringLiteral("btnmodify"), QStringLiteral("补货入库"));
    btnadd = addButton(QStringLiteral("btnadd"), QStringLiteral("新增缺货记录"));
    SetPending(btnmodify, true);
    lblCaption = layOut(QStringLiteral("缺货记录列表"));

    connect(btnQuery, &QPushButton::clicked, this, &TStock_lackForm::btnQueryClick);
    connect(btndelete, &QPushButton::clicked, this, &TStock_lackForm::btndeleteClick);
    connect(btnadd, &QPushButton::clicked, this, &TStock_lackForm::btnaddClick);
}

// Runs on every show. The user list is rebuilt so new accounts appear, and the end date moves to
// today. The entry log is written only once per opening, because hideEvent clears the flag set
// here when the tab is closed. Column rights are applied each time so the 定价 column follows the
// current privileges.
void TStock_lackForm::FormShow()
{
    fillUsers(cbbUser, QStringLiteral("全部"));
    dtpTo->setDate(QDate::currentDate());
    if (!shownBefore()) {
        setShown(true);
        BllOperateLog().AddLog(QStringLiteral("进入缺货记录管理"), QString(), QString(), 0, 1);
    }
    applyColumnRights();
}

// Only a non-spontaneous hide that leaves the window itself hidden counts as leaving; a minimised
// main window gives a spontaneous hide and is ignored. shownBefore keeps the exit log from being
// written without a matching entry. Clearing the model drops the old results, so the next opening
// starts empty.
void TStock_lackForm::hideEvent(QHideEvent *event)
{
    TListWindow::hideEvent(event);
    // Closing the tab hides the window itself (not only the tab page).
    if (shownBefore() && isHidden() && !event->spontaneous()) {
        setShown(false);
        model->clear();
        BllOperateLog().AddLog(QStringLiteral("退出缺货记录管理"), QString(), QString(), 0, 1);
    }
}

// Builds the filter from the widgets. An unselected field combo (index -1) is clamped to 0, the
// model field. The keyword is trimmed and passed even when empty. A user name is set only for a
// real user, since index 0 is 全部.
TLackCriteria TStock_lackForm::Criteria() const
{
    TLackCriteria c;
    c.field = TLackCriteria::Field(qBound(0, cbbField->currentIndex(), 3));
    c.text = edtKey->text().trimmed();
    if (cbbUser->currentIndex() > 0)
        c.userName = cbbUser->currentText();
    const QDateTime from = dtpFrom->date().startOfDay();
    const QDateTime to = dtpTo->date().endOfDay();
    // The bounds run from the start of the first day to the end of the last, so for valid dates
    // they always differ. Choosing one day for both gives 00:00:00.000 to 23:59:59.999 of that
    // day. Only bounds that compare equal leave the range unset.
    if (from != to) {
        c.from = from;
        c.to = to;
    }
    return c;
}

void TStock_lackForm::btnQueryClick()
{
    // A null query means the read failed: the list keeps its old rows and nothing is logged.
    TPoolQuery *q = BllICLackQry().Query(Criteria());
    if (!q)
        return;
    showRows(*q);
    q->close();
    // The log records the keyword as typed, untrimmed, and the user combo text, 全部 included.
    BllOperateLog().AddLog(QStringLiteral("缺货管理缺货查询"), QString(),
                           QStringLiteral("产品关键字：") + edtKey->text() + QStringLiteral(" 操作员：")
                               + cbbUser->currentText(),
                           0, 1);
}

// Rows come in the selection model's order, not sorted by row. Each row is read by field name,
// including fields with no visible column such as lackguid, lacktype and Pcostprice.
TModelICLackList TStock_lackForm::SelectedRecords() const
{
    TModelICLackList out;
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    for (int r : rows) {
        TModelICLack v;
        // Both helpers capture the loop's row by reference, so they read the row being built.
        auto text = [&](const char *f) { return Store::readText(model->value(r, QLatin1String(f))); };
        auto num = [&](const char *f) { return Store::readAmount(model->value(r, QLatin1String(f))); };
        v.LackID = Store::readInt(model->value(r, QStringLiteral("lackid")));
        v.LackGuid = text("lackguid");
        v.PModel = text("pmodel");
        v.PProductor = text("pproductor");
        v.PPackage = text("Ppackage");
        v.PProductDate = text("PProductDate");
        v.PQuantity = num("pquantity");
        v.PCostPrice = num("Pcostprice");
        v.Pprice = num("pprice");
        v.ExpectPrice = num("ExpectPrice");
        v.QuotePrice = num("QuotePrice");
        v.Packaging = text("packaging");
        v.Remark = text("remark");
        v.LackLevel = text("lacklevel");
        v.CompanyCode = text("companycode");
        v.CompanyName = text("companyname");
        v.LinkMan = text("linkman");
        v.AddUsername = text("AddUsername");
        // In LackRestockLines, LackType decides whether CompanyCode is taken as a supplier code.
        v.LackType = Store::readInt(model->value(r, QStringLiteral("lacktype")));
        v.ICGUID = text("ICGUID");
        out << v;
    }
    return out;
}

// With no selection it returns empty at once. Nothing is logged and supplierCode is left
// untouched, unlike LackRestockLines, which always writes it.
TModelInstockOrderDetailList TStock_lackForm::RestockLines(QString *supplierCode) const
{
    const TModelICLackList records = SelectedRecords();
    if (records.isEmpty())
        return {};
    QString log;
    // Each description ends with ';', so the log lists the records in selection order.
    for (const TModelICLack &r : records)
        log += describeLack(r) + QLatin1Char(';');
    BllOperateLog().AddLog(QStringLiteral("执行缺货管理里的补货入库"), QString(), log, 0, 1);
    return LackRestockLines(records, supplierCode);
}

// Three guards come before deleting: rows listed, rows selected, and a confirmation. Records are
// deleted by LackGuid in one DelAll call. On failure the message says none were deleted and the
// list is not refreshed.
void TStock_lackForm::btndeleteClick()
{
    if (model->rowCount() == 0)
        return;
    const TModelICLackList records = SelectedRecords();
    if (records.isEmpty())
        return;
    if (!MsgBox::ask(QStringLiteral("您确定要删除吗？"), this))
        return;
    QStringList guids;
    QString log;
    for (const TModelICLack &r : records) {
        guids << r.LackGuid;
        // Descriptions are joined here without a separator, unlike in RestockLines.
        log += describeLack(r);
    }
    if (!BllICLackQry().DelAll(guids)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("删除失败，没有删除任何记录"), this);
        return;
    }
    BllOperateLog().AddLog(QStringLiteral("删除缺货记录"), log, QString(), 0, 1);
    // Re-running the query with the current filter refreshes the list and also writes a query log
    // entry.
    btnQueryClick();
}

// Windows::find gives the add window or null. After an accepted save the list is re-queried only
// if it already held rows, so an empty list stays empty.
void TStock_lackForm::btnaddClick()
{
    auto *add = Windows::find<TStock_LackAddForm>();
    if (!add)
        return;
    if (Windows::runModal(add) == QDialog::Accepted && model->rowCount() > 0)
        btnQueryClick();
}

// ------------------------------------------------------------------ TStock_LackAddForm

TStock_LackAddForm::TStock_LackAddForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Stock_LackAddForm"));
    setWindowTitle(QStringLiteral("添加缺货记录"));
    resize(1000, 520);

    // Small factory. Every customer field except the code is read-only and is filled only by
    // edtcodeChange.
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    edtcode = edit("edtcode", false);
    btnChoose = new QToolButton(this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    btnChoose->setText(QStringLiteral("..."));
    edtName = edit("edtName", true);
    edtLinkman = edit("edtLinkman", true);
    edtPhone = edit("edtPhone", true);
    edtFax = edit("edtFax", true);
    edtAddress = edit("edtAddress", true);
    auto *head = new QGridLayout;
    auto *code = new QHBoxLayout;
    code->addWidget(edtcode, 1);
    code->addWidget(btnChoose);
    head->addWidget(new QLabel(QStringLiteral("客户编码："), this), 0, 0);
    head->addLayout(code, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("客户名称："), this), 0, 2);
    head->addWidget(edtName, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("联系人："), this), 0, 4);
    head->addWidget(edtLinkman, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("联系电话："), this), 1, 0);
    head->addWidget(edtPhone, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("传真："), this), 1, 2);
    head->addWidget(edtFax, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("地址："), this), 1, 4);
    head->addWidget(edtAddress, 1, 5);

    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetGutterKind(gkNumber);
    ExcelGrid1->SetGutterWidth(36);
    // Titles and widths follow the Column enum order, which every Col index in this class relies
    // on. The asterisk marks the two columns that save requires.
    SetColumns(ExcelGrid1,
               {QStringLiteral("型号*"), QStringLiteral("数量*"), QStringLiteral("品牌"), QStringLiteral("封装"),
                QStringLiteral("年份"), QStringLiteral("包装"), QStringLiteral("期望价"), QStringLiteral("报价"),
                QStringLiteral("备注"), QStringLiteral("评级")},
               {110, 70, 80, 70, 60, 60, 70, 70, 160, 70});
    TColumn *modelCol = ExcelGrid1->Columns()->Items(ColModel);
    modelCol->SetColor(QColor(0xFF, 0xF8, 0xDC));
    modelCol->SetHint(QStringLiteral("双击可以选择型号"));
    ExcelGrid1->SetAutoAddRow(true);
    // Starts with 10 rows; FormShow and a successful save reset the grid to the same count.
    ExcelGrid1->SetRowCount(10);
    // Filtering applies to quantity and the two prices. save still checks each of them with
    // ValidNumber before storing.
    InstallNumberFilter(ExcelGrid1, {ColQuantity, ColExpect, ColQuote});
    // The level list is a child of the grid's viewport and floats over the 评级 cell instead of
    // acting as a cell editor; ShowLevelList places it.
    cbbLevel = new QComboBox(ExcelGrid1->viewport());
    cbbLevel->setObjectName(QStringLiteral("cbbLevel"));
    cbbLevel->addItems({QStringLiteral("诚信"), QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")});
    cbbLevel->hide();
    // activated fires only on a user pick, not on the setCurrentIndex in ShowLevelList. The row is
    // checked again because the grid may have changed since the list was shown.
    connect(cbbLevel, &QComboBox::activated, this, [this](int i) {
        if (m_levelRow >= 0 && m_levelRow < ExcelGrid1->RowCount())
            ExcelGrid1->UserSetCell(ColLevel, m_levelRow, cbbLevel->itemText(i));
        cbbLevel->hide();
        ExcelGrid1->setFocus();
    });
    // Entering the level column shows the list for that row, and moving to any other cell hides
    // it, so at most one list is visible.
    ExcelGrid1->OnColRowChanged = [this](QObject *, int col, int row) {
        if (col == ColLevel)
            ShowLevelList(row);
        else
            cbbLevel->hide();
    };

    btnsubmit = newButton(this, QStringLiteral("btnsubmit"), QStringLiteral("保存"));
    setTag(btnsubmit);
    btnClose = newButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnsubmit);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(buttons);

    // textChanged fires on every keystroke and on the setText in btnChooseClick, so the customer
    // fields follow the code as it is typed.
    connect(edtcode, &QLineEdit::textChanged, this, &TStock_LackAddForm::edtcodeChange);
    connect(btnChoose, &QToolButton::clicked, this, &TStock_LackAddForm::btnChooseClick);
    connect(btnsubmit, &QPushButton::clicked, this, &TStock_LackAddForm::btnsubmitClick);
    // Close is a plain reject. Rows typed but not saved are dropped at the next FormShow.
    connect(btnClose, &QPushButton::clicked, this, &TStock_LackAddForm::reject);
}

// Static: it replaces the callback for every add form, open or not.
void TStock_LackAddForm::SetCustomerLookup(CustomerLookup fn)
{
    lookupFn() = std::move(fn);
}

void TStock_LackAddForm::SetCustomerChooser(CustomerChooser fn)
{
    chooserFn() = std::move(fn);
}

// Rows outside the grid are ignored. The list takes the cell's rectangle but is at least 70 by 20
// pixels. A cell whose trimmed text is not one of the four levels, blank included, preselects
// index 0, 诚信. The row is remembered for the activated handler.
void TStock_LackAddForm::ShowLevelList(int row)
{
    if (row < 0 || row >= ExcelGrid1->RowCount())
        return;
    m_levelRow = row;
    const QRect rc = ExcelGrid1->CellRect(ColLevel, row);
    cbbLevel->setGeometry(rc.left(), rc.top(), qMax(rc.width(), 70), qMax(rc.height(), 20));
    const int i = cbbLevel->findText(ExcelGrid1->Cells(ColLevel, row).trimmed());
    cbbLevel->setCurrentIndex(qMax(0, i));
    cbbLevel->show();
    cbbLevel->raise();
}

// Each show hides a leftover level list and resets the grid to 10 empty rows; the customer fields
// keep their previous values.
void TStock_LackAddForm::FormShow()
{
    cbbLevel->hide();
    Reset(ExcelGrid1, 10);
}

// Closing the editor first commits the cell being typed into, so its text counts. Any row with
// content counts as unsaved, even one that save would skip. A customer code alone does not count.
bool TStock_LackAddForm::HasUnsavedChanges() const
{
    ExcelGrid1->CloseEditing();
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r)
        if (!RowBlank(ExcelGrid1, r))
            return true;
    return false;
}

// Saving through the base class keeps the window open, since only btnsubmitClick calls accept.
bool TStock_LackAddForm::SaveChanges()
{
    return save();
}

// A blank code, an unset lookup or an unknown code all fill the fields from a blank customer,
// which clears them. save then refuses because the name is blank.
void TStock_LackAddForm::edtcodeChange()
{
    const QString code = edtcode->text().trimmed();
    TModelcustomer c;
    if (!code.isEmpty() && lookupFn())
        c = lookupFn()(code);
    edtName->setText(c.CompanyName);
    edtLinkman->setText(c.LinkMan);
    edtPhone->setText(c.Phone);
    edtFax->setText(c.Fax);
    edtAddress->setText(c.Address);
}

// A cancelled chooser returns empty text, which leaves the current code. A chosen code goes
// through setText, which triggers edtcodeChange.
void TStock_LackAddForm::btnChooseClick()
{
    if (!chooserFn())
        return;
    const QString code = chooserFn()(this);
    if (!code.trimmed().isEmpty())
        edtcode->setText(code.trimmed());
}

void TStock_LackAddForm::btnsubmitClick()
{
    if (save())
        accept();
}

// Commits the open cell editor first, then checks the customer. A blank code only moves focus,
// with no message. A code the lookup did not resolve leaves the name blank and is refused with a
// warning.
bool TStock_LackAddForm::save()
{
    ExcelGrid1->CloseEditing();
    if (edtcode->text().trimmed().isEmpty()) {
        edtcode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("客户必须为您的真实客户"), this);
        edtcode->setFocus();
        return false;
    }
    TModelICLackList records;
    // Rows missing a model or a quantity are skipped silently, even if other cells hold content.
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        auto cell = [&](int c) { return ExcelGrid1->Cells(c, r).trimmed(); };
        if (cell(ColModel).isEmpty() || cell(ColQuantity).isEmpty())
            continue;
        // One invalid number anywhere aborts the whole save before anything is stored. The row is
        // reported 1-based, so grid row 2 appears as 第3行.
        for (int c : {ColQuantity, ColExpect, ColQuote})
            if (!cell(c).isEmpty() && !ValidNumber(cell(c))) {
                MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                             QStringLiteral("第%1行的“%2”不是数字，没有保存任何记录")
                                 .arg(r + 1)
                                 .arg(ExcelGrid1->Columns()->Items(c)->Title()),
                             this);
                return false;
            }
        TModelICLack v;
        v.PModel = cell(ColModel);
        v.PQuantity = Number(cell(ColQuantity));
        v.PProductor = cell(ColProductor);
        v.PPackage = cell(ColPackage);
        v.PProductDate = cell(ColDate);
        v.Packaging = cell(ColPacking);
        // Blank prices become 0. Quantity is never blank here, because such rows were skipped
        // above.
        v.ExpectPrice = cell(ColExpect).isEmpty() ? 0 : Number(cell(ColExpect));
        v.QuotePrice = cell(ColQuote).isEmpty() ? 0 : Number(cell(ColQuote));
        v.Remark = cell(ColRemark);
        v.LackLevel = cell(ColLevel);
        v.CompanyCode = edtcode->text().trimmed();
        v.CompanyName = edtName->text().trimmed();
        v.Address = edtAddress->text().trimmed();
        v.LinkMan = edtLinkman->text().trimmed();
        v.Phone = edtPhone->text().trimmed();
        v.Fax = edtFax->text().trimmed();
        v.AddUserid = CurrentUserID;
        v.AddUsername = CurrentUserName;
        v.CreateTime = QDateTime::currentDateTime();
        // Type 0 marks a record entered by hand, and LackRestockLines never takes its customer
        // code as a supplier.
        v.LackType = 0;
        records << v;
    }
    if (records.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("请至少录入一行型号和数量"), this);
        return false;
    }
    // All rows are stored in one AddAll call. On failure the grid is kept, so the user can retry.
    if (!BllICLackQry().AddAll(records)) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存失败"), this);
        return false;
    }
    // Only the last record is described in the log, however many rows were saved.
    const TModelICLack &last = records.last();
    BllOperateLog().AddLog(QStringLiteral("添加缺货记录完成"), QString(),
                           QStringLiteral("型号") + last.PModel + QStringLiteral("数量") + NumberText(last.PQuantity)
                               + QStringLiteral("客户编码") + last.CompanyCode + QStringLiteral("客户名称")
                               + last.CompanyName,
                           0, 1);
    // The grid is cleared only after a successful store, so a second click cannot save the same
    // rows again.
    Reset(ExcelGrid1, 10);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存成功"), this);
    return true;
}
