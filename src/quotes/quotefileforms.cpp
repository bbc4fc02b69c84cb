/*
 * Builds three dialogs around quote records: importing them from a file, exporting them to a file,
 * and choosing between the two. On import, ImportFile reads the chosen file into a TImportTable
 * while driving the progress bar, and QuoteImportLines turns its rows into customer quote lines
 * stamped with the logged-in user and company. Those lines are handed to BllQuotePrice in a single
 * AddQuotePriceList call, and the counts are then logged and shown. On export, the combo boxes and
 * dates become a TQuoteCriteria, and the query result is turned into text rows under the export
 * title before ListExport::Run. The import template is read from the program's resources, both to
 * offer it for download and to derive its title line.
 */
#include "quotefileforms.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "quotes/bllquoteprice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

// The template lives in the program's resources (outside any namespace, as
// the resource initialiser requires).
static QByteArray quoteTemplateBytes()
{
    // Runs on every call before the file is opened, so the resource is registered whichever
    // caller, title or download, comes first.
    Q_INIT_RESOURCE(quotes);
    QFile f(QStringLiteral(":/quotes/quoteimport.csv"));
    // An empty array when the resource cannot be opened, which SaveTemplate treats as a failure
    // and which makes the title empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// Columns of an import file.
enum ImportColumn { IModel, IQuantity, IProductor, IPackage, IProductDate, IPrice, ICode, ILinkman, IPhone, IRemark };

// The import message lists at most this many rejected rows and then ends with "……".
constexpr int kShownProblems = 10;

}

// ------------------------------------------------------------------ import lines

QString QuoteImportTemplateTitle()
{
    QString text = QString::fromUtf8(quoteTemplateBytes());
    // A leading byte-order mark in the decoded text is dropped, and trimming removes the trailing
    // newline, so the title begins with the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.trimmed();
}

// Each table row ends either as a line in out.lines or as one count in out.faulty. Only rows
// rejected by CheckQuotePrice also get a message in out.problems.
TQuoteImportLines QuoteImportLines(const TImportTable &table)
{
    TQuoteImportLines out;
    const int columns = table.columnCount();
    // Columns past the table's width read as empty, so a narrow file gives blank optional fields
    // instead of reads outside the table. The minimum column count is checked only by
    // btnImportClick.
    auto cell = [&](int row, int col) { return col < columns ? table.text(row, col).trimmed() : QString(); };
    for (int i = 0; i < table.rowCount(); ++i) {
        const QString model = cell(i, IModel);
        const QString quantity = cell(i, IQuantity);
        // "-" or "1e" are typing, not quantities.
        if (model.isEmpty() || !IsFloatText(quantity)) {
            ++out.faulty;
            continue;
        }
        TModelQuotePrice v;
        v.PModel = model;
        v.PQuantity = quantity.toDouble();
        v.PProductor = cell(i, IProductor);
        v.PPackage = cell(i, IPackage);
        v.PProductDate = cell(i, IProductDate);
        v.QuotePrice = cell(i, IPrice);
        v.CompanyCode = cell(i, ICode);
        v.Linkman = cell(i, ILinkman);
        v.Phone = cell(i, IPhone);
        v.Remark = cell(i, IRemark);
        // The adding user, the quoting company, the contact and the phone come from the session
        // globals and not from the file, and every imported line is a customer quote.
        v.AddUserID = CurrentUserID;
        v.AddUserName = CurrentUserName;
        v.UpdateUserID = CurrentUserID;
        v.BaoCmpCode = CompanyCode;
        v.BaoLinkMan = CurrentUserName;
        v.BaoPhone = CompanyTel;
        v.QuoteType = QuoteKind::Customer;
        const QString problem = BllQuotePrice::CheckQuotePrice(v);
        if (!problem.isEmpty()) {
            ++out.faulty;
            // The row is reported as i + 2, so i = 0 is shown as "第 2 行".
            out.problems << QStringLiteral("第 %1 行：%2").arg(i + 2).arg(problem);
            continue;
        }
        out.lines << v;
    }
    return out;
}

// ------------------------------------------------------------------ TQuotePriceImportForm

TQuotePriceImportForm::TQuotePriceImportForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("QuotePriceImportForm"));
    setWindowTitle(QStringLiteral("导入询报价"));
    resize(560, 240);
    auto *main = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("说明：1、文件的列须与导入模板相同（带*的列必填，数量须为数字）\n"
                                           "2、只接受扩展名为 xls、xlsx 或 csv 的文件"),
                            this);
    hint->setWordWrap(true);
    main->addWidget(hint);
    Filepathedit = new QLineEdit(this);
    Filepathedit->setObjectName(QStringLiteral("Filepathedit"));
    btnBrowse = new QPushButton(QStringLiteral("浏览"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("文件："), this));
    file->addWidget(Filepathedit, 1);
    file->addWidget(btnBrowse);
    main->addLayout(file);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    main->addWidget(progress);
    main->addStretch();
    // Any activated link on this label, whatever its href, runs lblTemplateClick.
    lblTemplate = new QLabel(QStringLiteral("<a href=\"template\">下载导入模板  </a>"), this);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    btnImport = new QPushButton(QStringLiteral("确定导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblTemplate);
    bottom->addStretch();
    bottom->addWidget(btnImport);
    bottom->addWidget(btnClose);
    main->addLayout(bottom);
    // With auto-default off, a focused button does not become the dialog's default, so Enter in
    // the path box presses none of them.
    for (QPushButton *b : {btnBrowse, btnImport, btnClose})
        b->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &TQuotePriceImportForm::btnBrowseClick);
    connect(lblTemplate, &QLabel::linkActivated, this, &TQuotePriceImportForm::lblTemplateClick);
    connect(btnImport, &QPushButton::clicked, this, &TQuotePriceImportForm::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on each showing and clears the path and bar left by the previous import.
void TQuotePriceImportForm::FormShow()
{
    Filepathedit->clear();
    progress->setValue(0);
    BllOperateLog().AddLog(QStringLiteral("进入询报价文件方式导入窗体"), QString(), QString(), 0, 1);
}

void TQuotePriceImportForm::btnBrowseClick()
{
    const QString f =
        Windows::chooseOpenFile(this, QStringLiteral("Excel文件 (*.xls *.XLS *.xlsx *.XLSX *.csv *.CSV)"));
    if (!f.isEmpty())
        Filepathedit->setText(f);
}

// Returns the name actually written, which comes from ListExport::FileName and may differ from
// chosen. It returns empty on a blank choice, a missing template, or a failure to open, to write
// every byte or to commit. QSaveFile replaces the target only on commit.
QString TQuotePriceImportForm::SaveTemplate(const QString &chosen)
{
    if (chosen.trimmed().isEmpty())
        return {};
    const QString name = ListExport::FileName(chosen);
    const QByteArray bytes = quoteTemplateBytes();
    QSaveFile f(name);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return {};
    return name;
}

void TQuotePriceImportForm::lblTemplateClick()
{
    const QString chosen = Windows::chooseSaveFile(this, QStringLiteral("CSV文件 (*.csv)"));
    if (chosen.isEmpty())
        return;
    // The dialog reports the written name, not the one the user typed.
    const QString written = SaveTemplate(chosen);
    if (written.isEmpty())
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("模板文件保存失败"), this);
    else
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("模板已保存到：") + written, this);
}

void TQuotePriceImportForm::btnImportClick()
{
    const QString name = Filepathedit->text().trimmed();
    // Both the existence of the file and its extension are checked before anything is read.
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("请选择要导入的文件"), this);
        return;
    }
    const QString ext = QFileInfo(name).suffix().toUpper();
    if (ext != QLatin1String("XLS") && ext != QLatin1String("XLSX") && ext != QLatin1String("CSV")) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("只能导入扩展名为 xls、xlsx 或 csv 的文件"),
                     this);
        return;
    }
    // The guard's destructor re-enables the button on every return below, including each error
    // path.
    btnImport->setEnabled(false);
    struct Enable {
        QPushButton *b;
        ~Enable() { b->setEnabled(true); }
    } enableAgain{btnImport};

    progress->setRange(0, 100);
    progress->setValue(0);
    TImportTable table;
    QString error;
    const bool read = ImportFile(
        name, table,
        [this](qint64 done, qint64 total) {
            // The percentage is capped at 100: done = 50 and total = 200 give 25. A total of 0
            // leaves the bar where it was.
            if (total > 0)
                progress->setValue(int(qMin<qint64>(100, done * 100 / total)));
            // Repaints the bar while reading without letting clicks or keys reach the windows. The
            // callback always returns true.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        },
        &error);
    if (!read) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     error.isEmpty() ? QStringLiteral("无法读取导入文件") : error, this);
        return;
    }
    // Checked here because QuoteImportLines pads short rows with blanks and would not reject a
    // file that is too narrow.
    if (table.columnCount() < QuoteImportMinColumns) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("导入文件的数据列小于模板文件列"), this);
        return;
    }
    TQuoteImportLines lines = QuoteImportLines(table);
    // Events are processed once more so the busy bar is painted before the blocking store call.
    progress->setRange(0, 0);    // storing: one unit, no steps to show
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString storeError;
    // All accepted lines go to the store in one call. On failure the bar returns to 0, and the
    // message tells the user that no record was saved.
    const bool stored = BllQuotePrice().AddQuotePriceList(lines.lines, &storeError);
    progress->setRange(0, 100);
    progress->setValue(stored ? 100 : 0);
    if (!stored) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     QStringLiteral("导入失败，没有保存任何记录：") + storeError, this);
        return;
    }
    // For example, 7 accepted lines and 3 faulty rows show 正确的记录数：7 and 异常记录数：3 next to the total.
    const QString totals = QStringLiteral("记录总数：%1 正确的记录数：%2 异常记录数：%3")
                               .arg(lines.total())
                               .arg(lines.lines.size())
                               .arg(lines.faulty);
    BllOperateLog().AddLog(QStringLiteral("询报价文件方式导入完成"), QString(), totals, 1, 1);
    QString shown = totals;
    // Rows skipped for a missing model or a non-numeric quantity add to the faulty count but are
    // not listed. With 12 problems, the first 10 are shown and then "……".
    if (!lines.problems.isEmpty()) {
        shown += QStringLiteral("\n\n以下记录的内容过长，没有导入：\n")
                 + QStringList(lines.problems.mid(0, kShownProblems)).join(QLatin1Char('\n'));
        if (lines.problems.size() > kShownProblems)
            shown += QStringLiteral("\n……");
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), shown, this);
}

// ------------------------------------------------------------------ TQuotePriceOutputForm

TQuotePriceOutputForm::TQuotePriceOutputForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("QuotePriceOutputForm"));
    setWindowTitle(QStringLiteral("询报价导出"));
    resize(420, 220);
    Manbox = new QComboBox(this);
    Manbox->setObjectName(QStringLiteral("Manbox"));
    StatusBox = new QComboBox(this);
    StatusBox->setObjectName(QStringLiteral("StatusBox"));
    StatusBox->addItems({QStringLiteral("全部"), QStringLiteral("已报价"), QStringLiteral("未报价")});
    dtpFrom = new QDateEdit(QDate::currentDate(), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setToolTip(QStringLiteral("两个日期相同时不按日期筛选"));
    }
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
    form->addWidget(Manbox, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("状态："), this), 1, 0);
    form->addWidget(StatusBox, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("日期："), this), 2, 0);
    form->addWidget(dtpFrom, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("至"), this), 2, 2);
    form->addWidget(dtpTo, 2, 3);
    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch();
    main->addLayout(bottom);
    for (QPushButton *b : {btnExport, btnClose})
        b->setAutoDefault(false);
    connect(btnExport, &QPushButton::clicked, this, &TQuotePriceOutputForm::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Item 0 is "全部" and the user names follow, so btnExportClick filters by operator only when the
// index is above 0.
void TQuotePriceOutputForm::FormShow()
{
    Manbox->clear();
    Manbox->addItem(QStringLiteral("全部"));
    Manbox->addItems(BLLAccount().GetUserNameList());
    Manbox->setCurrentIndex(0);
    StatusBox->setCurrentIndex(0);
    BllOperateLog().AddLog(QStringLiteral("进入询报价导出窗体"), QString(), QString(), 0, 1);
}

void TQuotePriceOutputForm::btnExportClick()
{
    TQuoteCriteria c;
    // Index 0, "全部", means no status filter, 1 means quoted and 2 means not quoted.
    c.status = StatusBox->currentIndex() == 1   ? TQuoteCriteria::Status::Quoted
               : StatusBox->currentIndex() == 2 ? TQuoteCriteria::Status::NotQuoted
                                                : TQuoteCriteria::Status::All;
    if (Manbox->currentIndex() > 0)
        c.addUserName = Manbox->currentText();
    const QDate from = dtpFrom->date(), to = dtpTo->date();
    // Equal dates mean no date filter. Otherwise the range is put in order, so from the 5th to the
    // 1st becomes the 1st to the 5th.
    const bool ranged = from != to;
    if (ranged)
        c.setDays(qMin(from, to), qMax(from, to));

    TPoolQuery q;
    if (!BllQuotePrice().QryQuoteExport(c, &q))
        return;     // the database error has been shown
    if (q.recordCount() == 0) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有符合条件的数据"), this);
        return;
    }
    QList<QStringList> lines;
    // The first line is the export title split at commas. Data fields follow in the order of the
    // query, not matched by name against the title.
    lines << BllQuotePrice::ExportTitle().split(QLatin1Char(','));
    const int fields = q.fieldCount();
    for (int r = 0; r < q.recordCount(); ++r) {
        const Store::Row row(q, r);
        QStringList line;
        for (int f = 0; f < fields; ++f) {
            const QString name = q.fieldName(f);
            // PQuantity, in any letter case, is written as an amount and fields ending in "Time"
            // as date-times. All other fields are written as plain text.
            if (name.compare(QLatin1String("PQuantity"), Qt::CaseInsensitive) == 0)
                line << CellText(row.amount(name));
            else if (name.endsWith(QLatin1String("Time"), Qt::CaseInsensitive))
                line << CellText(row.dateTime(name));
            else
                line << row.text(name);
        }
        lines << line;
    }
    // The query is closed before the export dialog runs, since every value is already copied into
    // lines.
    q.close();

    // The log records the shown texts of both boxes and, only when a range was applied, its
    // ordered dates.
    QString log = QStringLiteral("状态=") + StatusBox->currentText() + QStringLiteral("  操作员=") + Manbox->currentText();
    if (ranged)
        log += QStringLiteral("  日期范围：") + qMin(from, to).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(',')
               + qMax(from, to).toString(QStringLiteral("yyyy-MM-dd"));
    ListExport::Options options;
    options.logTitle = QStringLiteral("询报价导出完毕");
    options.logText = log;
    ListExport::Run(this, lines, options);
}

// ------------------------------------------------------------------ TQuoteIOChoiceForm

TQuoteIOChoiceForm::TQuoteIOChoiceForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("QuoteIOChoiceForm"));
    setWindowTitle(QStringLiteral("询报价导入导出"));
    resize(260, 180);
    lstChoice = new QListWidget(this);
    lstChoice->setObjectName(QStringLiteral("lstChoice"));
    lstChoice->addItems({QStringLiteral("询报价导入"), QStringLiteral("询报价导出")});
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lstChoice, 1);
    main->addLayout(bottom);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts just like OK, with the clicked row already current.
    connect(lstChoice, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TQuoteIOChoiceForm::FormShow()
{
    // Selecting the first row makes import the default answer.
    lstChoice->setCurrentRow(0);
    lstChoice->setFocus();
}

TQuoteIOChoiceForm::Choice TQuoteIOChoiceForm::chosen() const
{
    // Row 1 is export. Any other row, including -1 when nothing is selected, is taken as import.
    return lstChoice->currentRow() == 1 ? ChooseExport : ChooseImport;
}
