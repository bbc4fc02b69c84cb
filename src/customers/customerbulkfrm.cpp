/*
 * Turns rows of partner fields into TModelcustomer values and hands them all to AddCustomerRows,
 * which stores them as one strict batch. The rows come either from a paste grid or from a
 * spreadsheet file. Both forms map grid columns or import checkboxes to fields in BulkField order
 * through setField, which trims each value. Each row keeps the number the user sees, so a fault
 * index from the batch becomes a grid or sheet row in BulkFailureText. A TWorkProgress reports the
 * batch and lets the user cancel; success is logged and the form accepted.
 */
#include "customerbulkfrm.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "ui/msgbox.h"
#include "controls/excelgrid.h"
#include "controls/workprogress.h"
#include "customers/bllcustomer.h"
#include "customers/customerwindows.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The partner fields in the order of the paste grid and of the import boxes.
enum BulkField { FCode, FName, FLinkMan, FPhone, FFax, FHomepage, FAddress, FPostcode, FBusiness, FIntro, FRemark,
                 // FieldCount closes the enum and gives the column and checkbox count (13);
                 // kBulkTitles must stay in the same order.
                 FBank, FAccount, FieldCount };

const char *const kBulkTitles[FieldCount] = {"编码", "公司名称", "联系人", "电话", "传真", "网址", "地址",
                                             "邮编", "主营", "简介", "备注", "银行", "帐号"};

// Trims text and writes it to the member named by field; an index outside the enum changes
// nothing.
void setField(TModelcustomer &v, int field, const QString &text)
{
    const QString t = text.trimmed();
    switch (field) {
    case FCode: v.CompanyCode = t; break;
    case FName: v.CompanyName = t; break;
    case FLinkMan: v.LinkMan = t; break;
    case FPhone: v.Phone = t; break;
    case FFax: v.Fax = t; break;
    case FHomepage: v.Homepage = t; break;
    case FAddress: v.Address = t; break;
    case FPostcode: v.Postcode = t; break;
    case FBusiness: v.PrimaryBusiness = t; break;
    case FIntro: v.Introduction = t; break;
    case FRemark: v.Remark = t; break;
    case FBank: v.Bank = t; break;
    case FAccount: v.BankCount = t; break;
    default: break;
    }
}
}

TCustomerBulkResult AddCustomerRows(const QList<TCustomerBulkRow> &rows, int kind,
                                    const std::function<bool(int, int)> &progress)
{
    // The guid is cleared and the kind forced on every row, so each stored row is a new record of
    // kind, whatever its input held.
    TModelcustomerList values;
    values.reserve(rows.size());
    for (const TCustomerBulkRow &row : rows) {
        TModelcustomer v = row.value;
        v.CustomerGuid.clear();
        v.CustomerType = kind;
        values << v;
    }
    TCustomerBulkResult r;
    TCustomerBatchFault fault;
    if (BllCustomer().AddCustomersStrict(values, &fault, progress)) {
        r.ok = true;
        r.stored = int(values.size());
        return r;
    }
    // fault.index is a position in rows and is mapped back to the user's row number. For example,
    // index 0 of a paste whose first filled grid row is 3 reports row 3. An index outside rows
    // gives 0, which BulkFailureText leaves out.
    r.failedRow = fault.index >= 0 && fault.index < rows.size() ? rows.at(fault.index).rowNumber : 0;
    switch (fault.kind) {
    case TCustomerBatchFault::BlankCode: r.reason = QStringLiteral("编码必须输入"); break;
    case TCustomerBatchFault::BlankName: r.reason = QStringLiteral("名称必须输入"); break;
    case TCustomerBatchFault::Repeated: r.reason = QStringLiteral("编码“%1”与前面的行重复").arg(fault.code); break;
    case TCustomerBatchFault::Taken: r.reason = QStringLiteral("编码“%1”已经存在").arg(fault.code); break;
    case TCustomerBatchFault::Cancelled:
        r.cancelled = true;
        r.reason = QStringLiteral("已取消");
        break;
    // Refused, Failed and None all fall back to the generic database message.
    case TCustomerBatchFault::Refused:
    case TCustomerBatchFault::Failed:
    case TCustomerBatchFault::None: r.reason = QStringLiteral("写入数据库失败"); break;
    }
    return r;
}

QString BulkFailureText(const TCustomerBulkResult &r)
{
    // For example, failedRow 4 with reason 名称必须输入 gives "第 4 行：名称必须输入。没有保存任何记录。"; with failedRow 0
    // only the reason and the tail appear.
    if (r.failedRow > 0)
        return QStringLiteral("第 %1 行：%2。没有保存任何记录。").arg(QString::number(r.failedRow), r.reason);
    return r.reason + QStringLiteral("。没有保存任何记录。");
}

// ------------------------------------------------------------------ TCustomerPasteFrm

TCustomerPasteFrm::TCustomerPasteFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CustomerPasteFrm"));
    setWindowTitle(QStringLiteral("粘贴录入客户资料"));
    resize(900, 420);
    ExcelGrid1 = new TExcelGrid(this);
    ExcelGrid1->setObjectName(QStringLiteral("ExcelGrid1"));
    ExcelGrid1->SetColCount(FieldCount);
    for (int c = 0; c < FieldCount; ++c) {
        TColumn *col = ExcelGrid1->Columns()->Items(c);
        // Code and name, the first two columns, get a * to mark them as required. Widths are 50
        // for code, 60 for name and 64 for the rest.
        col->SetTitle(QString::fromUtf8(kBulkTitles[c]) + (c <= FName ? QStringLiteral("*") : QString()));
        col->SetWidth(c == FCode ? 50 : (c == FName ? 60 : 64));
    }
    ExcelGrid1->SetAutoAddRow(true);
    ExcelGrid1->SetRowCount(5);
    btnSubmit = new QPushButton(QStringLiteral("确定提交"), this);
    btnSubmit->setObjectName(QStringLiteral("OkBtn"));
    btnReset = new QPushButton(QStringLiteral("重置数据"), this);
    btnReset->setObjectName(QStringLiteral("ResetBtn"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    setTag(btnSubmit);
    setTag(btnReset);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行"), this));
    bottom->addStretch();
    for (QPushButton *b : {btnSubmit, btnReset, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addWidget(ExcelGrid1, 1);
    main->addLayout(bottom);
    connect(btnSubmit, &QPushButton::clicked, this, &TCustomerPasteFrm::btnSubmitClick);
    connect(btnReset, &QPushButton::clicked, this, &TCustomerPasteFrm::btnResetClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomerPasteFrm::FormShow()
{
    setWindowTitle(CustomType == 2 ? QStringLiteral("粘贴录入供应商资料") : QStringLiteral("粘贴录入客户资料"));
    // Each showing starts from an empty grid.
    btnResetClick();
}

void TCustomerPasteFrm::btnResetClick()
{
    // Any open cell edit is ended before the grid is cleared. SetRowCount(0) followed by 5 removes
    // rows added by auto-add and leaves exactly five empty ones.
    ExcelGrid1->CloseEditing();
    ExcelGrid1->Clear();
    ExcelGrid1->SetRowCount(0);
    ExcelGrid1->SetRowCount(5);
}

QList<TCustomerBulkRow> TCustomerPasteFrm::gridRows() const
{
    QList<TCustomerBulkRow> rows;
    for (int r = 0; r < ExcelGrid1->RowCount(); ++r) {
        // A row counts only if its code or name has text. A row holding only a phone is skipped
        // silently; a row holding only a name is kept and later fails as a blank code.
        if (ExcelGrid1->Cells(FCode, r).trimmed().isEmpty() && ExcelGrid1->Cells(FName, r).trimmed().isEmpty())
            continue;
        TCustomerBulkRow row;
        // rowNumber counts from 1, as the user sees grid rows, so blank rows skipped above do not
        // shift the numbers of later rows.
        row.rowNumber = r + 1;
        for (int c = 0; c < FieldCount; ++c)
            setField(row.value, c, ExcelGrid1->Cells(c, r));
        rows << row;
    }
    return rows;
}

void TCustomerPasteFrm::btnSubmitClick()
{
    // Ends an open cell edit so the cell still being typed in is read as well.
    ExcelGrid1->CloseEditing();
    const QList<TCustomerBulkRow> rows = gridRows();
    TWorkProgress progress(this, QStringLiteral("保存"), QStringLiteral("正在保存第%1/%2行"));
    // progress.step() becomes the callback that hears (stored, total) and can cancel the batch.
    const TCustomerBulkResult r = AddCustomerRows(rows, CustomType, progress.step());
    progress.finish();
    // Cancellation is checked before ok, because a cancelled batch also has ok false.
    if (r.cancelled) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存已取消，没有保存任何记录。"), this);
        return;
    }
    if (!r.ok) {
        MsgBox::show(MsgBox::Error, QStringLiteral("警告"), QStringLiteral("保存失败：") + BulkFailureText(r), this);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("保存完成,共保存记录数：") + QString::number(r.stored) + QStringLiteral(" 条"), this);
    // Logged only after a successful save.
    BllOperateLog().AddLog(CustomType == 2 ? QStringLiteral("粘贴录入供应商资料") : QStringLiteral("粘贴录入客户资料"),
                           QString(), QString(), 1, 1);
    accept();
}

// ------------------------------------------------------------------ TCustomerImportFrm

TCustomerImportFrm::TCustomerImportFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CustomerImportFrm"));
    setWindowTitle(QStringLiteral("导入客户供应商资料"));
    resize(520, 300);
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("提示：1、你必须根据Excel文档中数据列的实际情况选择相应的字段"), this));
    main->addWidget(new QLabel(QStringLiteral("2、只接受扩展名为：CSV的文件或Xls的Excel文件"), this));
    auto *grid = new QGridLayout;
    for (int c = 0; c < FieldCount; ++c) {
        auto *chk = new QCheckBox(QString::fromUtf8(kBulkTitles[c]), this);
        chk->setObjectName(QStringLiteral("chk%1").arg(c + 1));
        // Code and name start ticked; the boxes are laid out five to a row.
        chk->setChecked(c <= FName);
        fieldChecks << chk;
        grid->addWidget(chk, c / 5, c % 5);
    }
    main->addLayout(grid);
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    btnBrowse = new QPushButton(QStringLiteral("浏览"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    auto *file = new QHBoxLayout;
    file->addWidget(FileEdit, 1);
    file->addWidget(btnBrowse);
    file->addWidget(btnImport);
    main->addLayout(file);
    main->addStretch();
    for (QPushButton *b : {btnBrowse, btnImport})
        b->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &TCustomerImportFrm::btnBrowseClick);
    connect(btnImport, &QPushButton::clicked, this, &TCustomerImportFrm::btnImportClick);
}

void TCustomerImportFrm::FormShow()
{
    // Only the title depends on customertype; the file name and ticked boxes carry over between
    // showings.
    setWindowTitle(customertype == 2 ? QStringLiteral("批量导入供应商资料") : QStringLiteral("批量导入客户资料"));
}

void TCustomerImportFrm::btnBrowseClick()
{
    const QString f =
        Windows::chooseOpenFile(this, QStringLiteral("Excel文件 (*.xls *.XLS *.xlsx *.XLSX *.csv *.CSV)"));
    if (!f.isEmpty())
        FileEdit->setText(f);
}

void TCustomerImportFrm::btnImportClick()
{
    const QString name = FileEdit->text().trimmed();
    // With no file name, the click does nothing.
    if (name.isEmpty())
        return;
    TImportTable table;
    // The suffix is compared in upper case, so only XLS, XLSX and CSV files are read. Any other
    // suffix skips ImportFile and leaves table empty, which ends below with the no-data message.
    const QString ext = QFileInfo(name).suffix().toUpper();
    QString why;
    TWorkProgress progress(this, QStringLiteral("导入"), QStringLiteral("正在读取第%1/%2行"));
    if ((ext == QLatin1String("XLS") || ext == QLatin1String("XLSX") || ext == QLatin1String("CSV"))
        && !ImportFile(name, table, progress.fileStep(), &why)) {
        progress.finish();
        if (progress.cancelled())
            MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("导入已取消，没有保存任何记录。"), this);
        else if (!why.isEmpty())
            MsgBox::show(MsgBox::Error, QStringLiteral("警告"), why, this);
        // A cancel or a reported reason ends the import; the progress window is finished before
        // any message is shown.
        if (progress.cancelled() || !why.isEmpty())
            return;
    }
    if (table.isEmpty()) {
        progress.finish();
        MsgBox::show(MsgBox::Error, QStringLiteral("警告"), QStringLiteral("导入的文件中无数据"), this);
        return;
    }
    // Counts the columns the file must have: every ticked box, plus code and name whether ticked
    // or not. For example, with only 联系人 and 电话 ticked and code and name unticked, 2 + 2 = 4
    // columns are needed.
    int ticked = 0;
    for (QCheckBox *c : fieldChecks)
        ticked += c->isChecked() ? 1 : 0;
    // Code and name always come from the first two columns.
    ticked += (fieldChecks[FCode]->isChecked() ? 0 : 1) + (fieldChecks[FName]->isChecked() ? 0 : 1);
    if (table.columnCount() < ticked) {
        progress.finish();
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("导入文件的数据列小于选择的列"), this);
        return;
    }
    QList<TCustomerBulkRow> rows;
    for (int i = 0; i < table.rowCount(); ++i) {
        TCustomerBulkRow row;
        row.rowNumber = i + 2;  // the spreadsheet's row: the first one holds the titles
        // Columns 0 and 1 always give code and name. Later columns go to the ticked fields in enum
        // order: with 电话 and 地址 ticked, column 2 is the phone and column 3 the address. Unticked
        // fields stay empty, and extra columns are ignored.
        setField(row.value, FCode, table.text(i, 0));
        setField(row.value, FName, table.text(i, 1));
        int col = 2;
        for (int f = FLinkMan; f < FieldCount && col < table.columnCount(); ++f) {
            if (!fieldChecks[f]->isChecked())
                continue;
            setField(row.value, f, table.text(i, col++));
        }
        rows << row;
    }
    // The same progress window is reused for the save phase, now counting stored rows.
    progress.setLabel(QStringLiteral("正在保存第%1/%2行"));
    const TCustomerBulkResult r = AddCustomerRows(rows, customertype, progress.step());
    progress.finish();
    if (r.cancelled) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("导入已取消，没有保存任何记录。"), this);
        return;
    }
    if (!r.ok) {
        MsgBox::show(MsgBox::Error, QStringLiteral("警告"), QStringLiteral("写入数据失败：") + BulkFailureText(r),
                     this);
        return;
    }
    // Every table row is passed to the batch, so on success the record total and the stored count
    // are equal.
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("文件导入完成，记录总数：") + QString::number(table.rowCount()) + QLatin1Char('\n')
                     + QStringLiteral("符合规则导入成功：") + QString::number(r.stored),
                 this);
    // Unlike the paste log, this entry also records the file name.
    BllOperateLog().AddLog(customertype == 2 ? QStringLiteral("导入供应商资料") : QStringLiteral("导入客户资料"),
                           QString(), name, 1, 1);
    accept();
}
