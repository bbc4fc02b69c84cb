/*
 * Stock file work: importing a spreadsheet or CSV into stock, exporting stock to CSV files, and
 * clearing stock by time range and supplier code. Import reads the file into a TImportTable, and
 * StockImportLines turns its rows into stock items and problem notes. BllStockMaint then stores
 * them in one AddAll call with a cancellable progress callback. Export picks columns with
 * StockExportLayout, filtered by the user's data privileges, and WriteStockExport runs one query
 * and splits the rows into numbered CSV files. The export and clear windows share TCodePicker, a
 * two-list picker of supplier codes that is refilled from stock on each show.
 */
#include "stockfileforms.h"

#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/csvfile.h"
#include "app/datamodule.h"
#include "app/fileio.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/workprogress.h"
#include "bllstockmaint.h"
#include "stockgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QStringEncoder>
#include <QUrl>
#include <QVBoxLayout>

using namespace StockGrid;

namespace {

// Turns off autoDefault so that Enter in a field does not press a focused button of the dialog.
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Optional folder chooser shared by all export windows. While it is empty, btnExportClick falls
// back to QFileDialog.
std::function<QString(QWidget *)> &folderChooser()
{
    static std::function<QString(QWidget *)> chooser;
    return chooser;
}

// Numeric export fields are read as amounts and written through NumberText, the same form used in
// log text.
QString numberText(const QVariant &v)
{
    return NumberText(Store::readAmount(v));
}

} // namespace

// ------------------------------------------------------------------ import

QString StockImportTemplateTitle()
{
    // Thirteen columns whose order matches the indexes StockImportLines reads, 0 to 12. The two
    // starred columns are required.
    return QStringLiteral("*型号,品牌,封装,*数量,年份,包装,进价,定价,位置,Marking,备注,描述,编码");
}

// Turns table rows into stock items. Rows with every cell blank are skipped and not counted, and
// every other row adds to total. A row without a model or a quantity becomes a problem line and is
// skipped. Problems are numbered r + 2, so table row 0 is reported as 第2行. Cells past column 12
// are ignored.
TStockImportLines StockImportLines(const TImportTable &table)
{
    TStockImportLines out;
    for (int r = 0; r < table.rowCount(); ++r) {
        auto cell = [&](int c) { return table.text(r, c).trimmed(); };
        bool any = false;
        // The scan stops at the first non-blank cell.
        for (int c = 0; c < table.columnCount() && !any; ++c)
            any = !cell(c).isEmpty();
        if (!any)
            continue;
        ++out.total;
        if (cell(0).isEmpty() || cell(3).isEmpty()) {
            out.problems << QStringLiteral("第%1行：%2").arg(r + 2).arg(cell(0).isEmpty() ? QStringLiteral("型号为空")
                                                                                      : QStringLiteral("数量为空"));
            continue;
        }
        // Cells that fail ValidNumber become 0 without a problem note, quantity included: a
        // quantity of abc imports as 0.
        auto number = [&](int c) { return ValidNumber(cell(c)) ? Number(cell(c)) : 0.0; };
        TModelsimpleIC v;   // a new GUID when stored
        v.PModel = cell(0);
        v.PProductor = cell(1);
        v.PPackage = cell(2);
        v.PQuantity = number(3);
        v.PProductDate = cell(4);
        v.Packaging = cell(5);
        v.PCostPrice = number(6);
        v.PPrice = number(7);
        v.StoreLocation = cell(8);
        v.Marking = cell(9);
        v.PMemo = cell(10);
        v.Description = cell(11);
        v.CompanyCode = cell(12);
        v.AddUserID = CurrentUserID;
        v.UpdateUserID = CurrentUserID;
        out.items << v;
    }
    return out;
}

TStockImportForm::TStockImportForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("StockImportForm"));
    setWindowTitle(QStringLiteral("库存导入"));
    resize(560, 180);
    auto *lblPath = new QLabel(QStringLiteral("库存文件路径："), this);
    Filepathedit = new QLineEdit(this);
    Filepathedit->setObjectName(QStringLiteral("Filepathedit"));
    btnBrowse = newButton(this, QStringLiteral("btnBrowse"), QStringLiteral("浏览"));
    // The href exists only so the label emits linkActivated; lblTemplateClick ignores the link
    // itself.
    lblTemplate = new QLabel(QStringLiteral("<a href=\"#\">下载导入模板</a>"), this);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    lblNote = new QLabel(QStringLiteral("备注：导入文件数据列没有数据时，请留空列  "), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    btnImport = newButton(this, QStringLiteral("btnImport"), QStringLiteral("确定导入"));
    btnClose = newButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));

    auto *path = new QHBoxLayout;
    path->addWidget(lblPath);
    path->addWidget(Filepathedit, 1);
    path->addWidget(btnBrowse);
    auto *links = new QHBoxLayout;
    links->addWidget(lblTemplate);
    links->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblNote);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(path);
    main->addLayout(links);
    main->addStretch();
    main->addLayout(buttons);
    connect(btnBrowse, &QPushButton::clicked, this, &TStockImportForm::btnBrowseClick);
    connect(lblTemplate, &QLabel::linkActivated, this, &TStockImportForm::lblTemplateClick);
    connect(btnImport, &QPushButton::clicked, this, &TStockImportForm::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &TStockImportForm::reject);
}

// Each show clears the last path and logs entry. done logs exit on every way of closing.
void TStockImportForm::FormShow()
{
    Filepathedit->clear();
    BllOperateLog().AddLog(QStringLiteral("进入库存导入"), QString(), QString(), 0, 1);
}

void TStockImportForm::done(int r)
{
    Tbaseform::done(r);
    BllOperateLog().AddLog(QStringLiteral("退出库存导入"), QString(), QString(), 0, 1);
}

// Writes the template header as one UTF-8 line with a byte order mark and CRLF. Blank input
// returns empty text without writing. The name actually written comes from ListExport::FileName,
// and that name is returned. QSaveFile replaces the target only on commit, so a failed write
// leaves any existing file unchanged. Every failure returns empty text.
QString TStockImportForm::SaveTemplate(const QString &chosen)
{
    if (chosen.trimmed().isEmpty())
        return {};
    const QString name = ListExport::FileName(chosen);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = utf8.encode(StockImportTemplateTitle() + QStringLiteral("\r\n"));
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return {};
    return name;
}

void TStockImportForm::btnBrowseClick()
{
    const QString name = Windows::chooseOpenFile(this, QStringLiteral("Excel文件 (*.xls *.xlsx *.csv *.Xls *.Csv)"));
    if (!name.isEmpty())
        Filepathedit->setText(name);
}

void TStockImportForm::lblTemplateClick()
{
    const QString chosen = Windows::chooseSaveFile(this, QStringLiteral("CSV文件 (*.csv)"));
    if (chosen.isEmpty())
        return;
    const QString written = SaveTemplate(chosen);
    if (written.isEmpty())
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("模板文件保存失败"), this);
    else
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("模板已保存到：") + written, this);
}

// Checks the path, reads the file with progress, checks the column count, builds the items and
// stores them.
void TStockImportForm::btnImportClick()
{
    const QString name = Filepathedit->text().trimmed();
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("库存文件不存在"), this);
        return;
    }
    btnImport->setEnabled(false);
    setWindowTitle(QStringLiteral("正在导入库存..."));
    // Its destructor runs on every return below, so the button is enabled again and the title
    // restored however the import ends.
    struct Restore {
        TStockImportForm *f;
        ~Restore()
        {
            f->setWindowTitle(QStringLiteral("库存导入"));
            f->btnImport->setEnabled(true);
        }
    } restore{this};

    TWorkProgress busy(this, QStringLiteral("库存导入"), QStringLiteral("正在读取第%1/%2行"));
    TImportTable table;
    QString error;
    // The extension is upper-cased, so .Csv and .csv are treated alike. A file with any other
    // extension is not read at all; the table then stays as constructed, and the column check
    // below decides.
    const QString ext = QFileInfo(name).suffix().toUpper();
    const bool known = ext == QLatin1String("XLS") || ext == QLatin1String("XLSX") || ext == QLatin1String("CSV");
    if (known && !ImportFile(name, table, busy.fileStep(), &error)) {
        busy.finish();
        // Cancellation takes precedence in the message, then a missing error text, then the
        // reader's own error.
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     busy.cancelled()    ? QStringLiteral("已取消导入，没有保存任何记录")
                     : error.isEmpty() ? QStringLiteral("无法读取库存文件")
                                       : error,
                     this);
        return;
    }
    // Thirteen columns are needed because StockImportLines reads up to index 12. A table with 12
    // or fewer is refused before any row is parsed.
    if (table.columnCount() <= 12) {
        busy.finish();
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("导入文件的数据列小于模板文件列"), this);
        return;
    }
    setWindowTitle(QStringLiteral("正在导入库存......"));
    TStockImportLines lines = StockImportLines(table);
    // With no usable row, the report shows the row total, zero imported, and every problem line.
    if (lines.items.isEmpty()) {
        busy.finish();
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("没有可以导入的记录\n") + CountReport(lines.total, 0, lines.problems), this);
        return;
    }
    busy.setLabel(QStringLiteral("正在保存第%1/%2行"));
    bool cancelled = false;
    // The callback passes AddAll's progress to the dialog. Its return value goes back to AddAll,
    // and a false return is remembered as a cancel, which selects the message below.
    const bool stored = BllStockMaint().AddAll(lines.items, [&](int done, int total) {
        cancelled = !busy.update(done, total);
        return !cancelled;
    });
    busy.finish();
    if (!stored) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     cancelled ? QStringLiteral("已取消导入，没有保存任何记录")
                               : QStringLiteral("导入失败，没有保存任何记录"),
                     this);
        return;
    }
    // The log gets the counts of rows seen, stored and refused; the user sees the same report with
    // the problem lines.
    const QString counts = CountMessage(lines.total, int(lines.items.size()), int(lines.problems.size()));
    BllOperateLog().AddLog(QStringLiteral("库存导入完成"), QString(), counts, 0, 1);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 CountReport(lines.total, int(lines.items.size()), lines.problems), this);
}

// ------------------------------------------------------------------ export

TStockExportLayout StockExportLayout(StockExportFormat format)
{
    // Column lists per format: the title written in the header and the stock field queried. Two
    // formats share one list of six columns.
    struct Col {
        const char *title;
        const char *field;
    };
    QList<Col> cols;
    switch (format) {
    case StockExportFormat::Zelko:
        cols = {{"型号", "PModel"},       {"生产厂商", "PProductor"}, {"封装", "PPackage"},
                {"数量", "PQuantity"},    {"批号", "PProductDate"},   {"包装", "Packaging"},
                {"成本价", "PCostPrice"}, {"销售价", "PPrice"},       {"仓库位置", "StoreLocation"},
                {"Mark", "Marking"},      {"备注", "PMemo"},          {"描述", "Description"},
                {"编码", "CompanyCode"}};
        break;
    case StockExportFormat::ICNet:
    case StockExportFormat::ShengMing:
        cols = {{"型号", "PModel"},   {"数量", "PQuantity"},    {"厂家", "PProductor"},
                {"封装", "PPackage"}, {"批号", "PProductDate"}, {"备注说明", "PMemo"}};
        break;
    case StockExportFormat::Hqew:
        cols = {{"型号", "PModel"},          {"生产厂商", "PProductor"},      {"批号", "PProductDate"},
                {"封装", "PPackage"},        {"数量", "PQuantity"},           {"销售价", "PPrice"},
                {"交易说明", "Description"}, {"仓库位置", "StoreLocation"},   {"供应商及电话", "CompanyCode"},
                {"成本价", "PCostPrice"},    {"备注", "PMemo"}};
        break;
    }
    TStockExportLayout out;
    // Columns whose field the user may not see are dropped from both lists together, so titles and
    // fields stay parallel. For example, without the cost price privilege the first format exports
    // 12 columns instead of 13.
    for (const Col &c : cols) {
        const QString f = QLatin1String(c.field);
        if ((f == QLatin1String("PCostPrice") && !HasDataPrivilege(DataRight::SeeCostPrice))
            || (f == QLatin1String("PPrice") && !HasDataPrivilege(DataRight::SeeListPrice))
            || (f == QLatin1String("Description") && !HasDataPrivilege(DataRight::SeeStockDescription))
            || (f == QLatin1String("CompanyCode") && !HasDataPrivilege(DataRight::SeeSupplierDetails)))
            continue;
        out.titles << QString::fromUtf8(c.title);
        out.fields << f;
    }
    return out;
}

// Runs one query for the layout's fields and writes the rows as CSV files of at most rowsPerFile
// rows each. The files are named 1.CSV, 2.CSV and so on in folder, replacing files of the same
// name. The result carries the row count, the files written, and either an error text or the
// cancelled flag.
TStockExportResult WriteStockExport(const QString &folder, StockExportFormat format, const TStockCriteria &criteria,
                                    int rowsPerFile, const std::function<bool(int done, int total)> &progress)
{
    TStockExportResult result;
    const TStockExportLayout layout = StockExportLayout(format);
    // Fields are requested in layout order, so query column c is layout.fields[c] and matches the
    // title at c.
    TPoolQuery *q = BllSimpleIC().Qrystock(0, layout.fields, criteria);
    if (!q || !q->isOpen()) {
        if (q)
            q->close();
        result.error = QStringLiteral("读取库存失败");
        return result;
    }
    const int n = q->recordCount();
    result.rows = n;
    const bool zelko = format == StockExportFormat::Zelko;
    // Flags the three numeric fields per column, so each cell is formatted by its type.
    QList<bool> numeric;
    for (const QString &f : layout.fields)
        numeric << (f == QLatin1String("PQuantity") || f == QLatin1String("PCostPrice") || f == QLatin1String("PPrice"));
    // The websites read plain RFC 4180 fields; spreadsheets also need the
    // formula guard.
    auto field = [zelko](const QString &t) {
        if (zelko)
            return csv::field(t);
        // The other formats quote a value only when it holds a comma, a quote or a line break,
        // doubling inner quotes: a"b becomes "a""b".
        const bool quote = t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"'))
                           || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'));
        if (!quote)
            return t;
        QString s = t;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    auto lineOf = [&](const QStringList &cells) {
        QStringList out;
        for (const QString &c : cells)
            out << field(c);
        return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    const QString header = lineOf(layout.titles);
    // Each file gets at least one row, and the part count rounds up: 90001 rows at 40000 per file
    // give 3 files of 40000, 40000 and 10001 rows. With no rows there are no parts, so no file is
    // written and files stays empty.
    const int per = qMax(1, rowsPerFile);
    const int parts = (n + per - 1) / per;
    for (int part = 0; part < parts; ++part) {
        QString text = header;
        const int from = part * per, to = qMin(n, from + per);
        for (int r = from; r < to; ++r) {
            // Progress is reported every 1000 rows, starting at row 0. A false return stops at
            // once, and files already committed stay on disk.
            if (progress && (r % 1000) == 0 && !progress(r, n)) {
                result.cancelled = true;
                q->close();
                return result;
            }
            QStringList cells;
            for (int c = 0; c < layout.fields.size(); ++c) {
                const QVariant v = q->value(r, c);
                cells << (numeric.at(c) ? numberText(v) : Store::readText(v));
            }
            text += lineOf(cells);
        }
        QByteArray bytes;
        // The first format is UTF-8 with a byte order mark. The others use GB18030 when that
        // encoder is available, otherwise plain UTF-8.
        if (zelko) {
            QStringEncoder enc(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
            bytes = enc.encode(text);
        } else {
            QStringEncoder enc("GB18030");
            bytes = enc.isValid() ? QByteArray(enc.encode(text)) : text.toUtf8();
        }
        const QString name = QDir(folder).filePath(QString::number(part + 1) + QStringLiteral(".CSV"));
        QSaveFile f(name);
        // A part that fails to write ends the export with an error naming it. The parts written
        // before it stay listed in files.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            result.error = QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(name);
            q->close();
            return result;
        }
        result.files << name;
    }
    q->close();
    // A final call at n of n reports the whole run as done.
    if (progress)
        progress(n, n);
    return result;
}

TCodePicker::TCodePicker(const QString &targetTitle, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picker"));
    auto *lblFind = new QLabel(QStringLiteral("快速定位"), this);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    auto *lblSource = new QLabel(QStringLiteral("供应商编码"), this);
    lstSource = new QListWidget(this);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    auto *lblTarget = new QLabel(targetTitle, this);
    lstTarget = new QListWidget(this);
    lstTarget->setObjectName(QStringLiteral("lstTarget"));
    btnSelect = newButton(this, QStringLiteral("btnSelect"), QStringLiteral(">> 选择"));
    btnSelectAll = newButton(this, QStringLiteral("btnSelectAll"), QStringLiteral(">> 全选"));
    btnRemove = newButton(this, QStringLiteral("btnRemove"), QStringLiteral("<< 移除"));
    btnClear = newButton(this, QStringLiteral("btnClear"), QStringLiteral("<< 清空"));
    auto *left = new QVBoxLayout;
    auto *find = new QHBoxLayout;
    find->addWidget(lblFind);
    find->addWidget(edtFind, 1);
    left->addLayout(find);
    left->addWidget(lblSource);
    left->addWidget(lstSource, 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {btnSelect, btnSelectAll, btnRemove, btnClear})
        middle->addWidget(b);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(lblTarget);
    right->addWidget(lstTarget, 1);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addLayout(left, 1);
    h->addLayout(middle);
    h->addLayout(right, 1);

    // Moves the current item, or all items, from one list to the other. The items are collected
    // before any is taken, because takeItem shifts the rows after it. Each moved item is appended
    // to the end of the other list as new text, and the old item is deleted.
    auto move = [](QListWidget *from, QListWidget *to, bool all) {
        QList<QListWidgetItem *> items;
        if (all)
            for (int i = 0; i < from->count(); ++i)
                items << from->item(i);
        else if (from->currentItem())
            items << from->currentItem();
        for (QListWidgetItem *it : items) {
            to->addItem(it->text());
            delete from->takeItem(from->row(it));
        }
    };
    connect(btnSelect, &QPushButton::clicked, this, [this, move] { move(lstSource, lstTarget, false); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this, move] { move(lstSource, lstTarget, true); });
    connect(btnRemove, &QPushButton::clicked, this, [this, move] { move(lstTarget, lstSource, false); });
    connect(btnClear, &QPushButton::clicked, this, [this, move] { move(lstTarget, lstSource, true); });
    // Quick find selects and scrolls to the first source code containing the trimmed text,
    // ignoring case. Blank text or no match leaves the selection as it was.
    connect(edtFind, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.trimmed().isEmpty())
            return;
        for (int i = 0; i < lstSource->count(); ++i)
            if (lstSource->item(i)->text().contains(t.trimmed(), Qt::CaseInsensitive)) {
                lstSource->setCurrentRow(i);
                lstSource->scrollToItem(lstSource->item(i));
                return;
            }
    });
}

// Replaces the source codes and empties both the chosen list and the search box, so earlier
// choices are dropped.
void TCodePicker::Fill(const QStringList &codes)
{
    lstSource->clear();
    lstTarget->clear();
    edtFind->clear();
    lstSource->addItems(codes);
}

// Codes in the order they appear in the chosen list.
QStringList TCodePicker::Chosen() const
{
    QStringList out;
    for (int i = 0; i < lstTarget->count(); ++i)
        out << lstTarget->item(i)->text();
    return out;
}

TStock_OutputForm::TStock_OutputForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Stock_OutputForm"));
    setWindowTitle(QStringLiteral("库存导出"));
    resize(620, 440);
    picker = new TCodePicker(QStringLiteral("要导出的供应商编码"), this);
    chkNoZero = new QCheckBox(QStringLiteral("零库存不导出"), this);
    chkNoZero->setObjectName(QStringLiteral("chkNoZero"));
    chkAll = new QCheckBox(QStringLiteral("全部库存"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    auto *lblFormat = new QLabel(QStringLiteral("设置导出格式："), this);
    cbbFormat = new QComboBox(this);
    cbbFormat->setObjectName(QStringLiteral("cbbFormat"));
    // Item order follows the StockExportFormat order, because btnExportClick casts the index to
    // the format.
    cbbFormat->addItems({QStringLiteral("Zelko"), QStringLiteral("IC交易网"), QStringLiteral("盛明网"),
                         QStringLiteral("华强网")});
    btnExport = newButton(this, QStringLiteral("btnExport"), QStringLiteral("导出"));
    auto *options = new QHBoxLayout;
    options->addWidget(chkNoZero);
    options->addWidget(chkAll);
    options->addSpacing(20);
    options->addWidget(lblFormat);
    options->addWidget(cbbFormat);
    options->addStretch();
    options->addWidget(btnExport);
    auto *main = new QVBoxLayout(this);
    main->addWidget(picker, 1);
    main->addLayout(options);
    connect(btnExport, &QPushButton::clicked, this, &TStock_OutputForm::btnExportClick);
}

void TStock_OutputForm::SetFolderChooser(std::function<QString(QWidget *)> chooser)
{
    folderChooser() = std::move(chooser);
}

// Each show resets the format and refills the picker, dropping codes chosen last time.
void TStock_OutputForm::FormShow()
{
    cbbFormat->setCurrentIndex(0);
    picker->Fill(BllSimpleIC().GetAllCompanyCode());
}

// Builds the criteria from the check boxes and the picker, asks for a folder, and runs
// WriteStockExport with 40000 rows per file. With 全部库存 checked the picker is ignored and no codes
// are set; otherwise at least one code must be chosen.
void TStock_OutputForm::btnExportClick()
{
    TStockCriteria criteria;
    QString log = QStringLiteral("全部库存;");
    if (!chkAll->isChecked()) {
        const QStringList codes = picker->Chosen();
        if (codes.isEmpty()) {
            MsgBox::show(MsgBox::Warn, QStringLiteral("提醒"), QStringLiteral("请选择需要导出的库存供应商编码"), this);
            return;
        }
        criteria.companyCodes = codes;
        log = QStringLiteral("要导出的供应商：") + codes.join(QLatin1Char(',')) + QLatin1Char(';');
    }
    if (chkNoZero->isChecked()) {
        criteria.positiveOnly = true;
        log += QStringLiteral("0库存不导出;");
    }
    // Clamped to 0..3, so the index is valid both for the enum and for the suffix table.
    const auto format = StockExportFormat(qBound(0, cbbFormat->currentIndex(), 3));
    static const char *const suffix[] = {"导出Zelko格式", "导出IC交易网格式", "导出维库格式", "导出华强网格式"};
    log += QString::fromUtf8(suffix[int(format)]);

    const QString folder = folderChooser()
                               ? folderChooser()(this)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("选择导出文件夹"),
                                                                   QDir::homePath());
    // A cancelled folder choice ends the export quietly.
    if (folder.trimmed().isEmpty())
        return;
    btnExport->setEnabled(false);
    TWorkProgress busy(this, QStringLiteral("库存导出"), QStringLiteral("正在导出第%1/%2行"));
    const TStockExportResult r = WriteStockExport(folder, format, criteria, 40000, busy.step());
    busy.finish();
    btnExport->setEnabled(true);
    // A cancelled export shows no message, and its partial files are not removed.
    if (r.cancelled)
        return;
    if (!r.error.isEmpty()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), r.error, this);
        return;
    }
    // No files means the query matched no rows.
    if (r.files.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有合符条件的库存"), this);
        return;
    }
    BllOperateLog().AddLog(QStringLiteral("库存导出，执行导出完成"), QString(),
                           log + QStringLiteral(";共%1条").arg(r.rows), 0, 1);
    // Said in words: a workstation without a file manager opens nothing.
    QStringList names;
    for (const QString &file : r.files)
        names << QFileInfo(file).fileName();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 QStringLiteral("库存导出完毕，共%1条库存，写入%2个文件（%3）到文件夹：\n%4")
                     .arg(r.rows)
                     .arg(r.files.size())
                     .arg(names.join(QStringLiteral("、")), QDir::toNativeSeparators(QDir(folder).absolutePath())),
                 this);
    // The folder is opened after the message, which has already named the files and the folder.
    OpenUrl(this, QUrl::fromLocalFile(QDir(folder).absolutePath()).toString());
}

// ------------------------------------------------------------------ clear

TStock_CleanForm::TStock_CleanForm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Stock_CleanForm"));
    setWindowTitle(QStringLiteral("库存清除"));
    resize(620, 440);
    auto *lblRange = new QLabel(QStringLiteral("选择录入时间段"), this);
    // Both edits start on the same fixed day, covering it from 00:00:00 to 23:59:59.
    dtpFrom = new QDateTimeEdit(QDateTime(QDate(2010, 4, 29), QTime(0, 0, 0)), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateTimeEdit(QDateTime(QDate(2010, 4, 29), QTime(23, 59, 59)), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateTimeEdit *d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d->setCalendarPopup(true);
    }
    auto *lblTo = new QLabel(QStringLiteral(" 至 "), this);
    chkAll = new QCheckBox(QStringLiteral("全部库存"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    picker = new TCodePicker(QStringLiteral("要清除的供应商编码"), this);
    btnClean = newButton(this, QStringLiteral("btnclean"), QStringLiteral("清 除"));
    auto *range = new QHBoxLayout;
    range->addWidget(lblRange);
    range->addWidget(dtpFrom);
    range->addWidget(lblTo);
    range->addWidget(dtpTo);
    range->addWidget(chkAll);
    range->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClean);
    auto *main = new QVBoxLayout(this);
    main->addLayout(range);
    main->addWidget(picker, 1);
    main->addLayout(buttons);
    connect(btnClean, &QPushButton::clicked, this, &TStock_CleanForm::btnCleanClick);
}

void TStock_CleanForm::FormShow()
{
    // Refilled on each show, dropping earlier choices.
    picker->Fill(BllSimpleIC().GetAllCompanyCode());
}

// With 全部库存 checked the criteria keep their defaults: no time range and no codes. Otherwise the
// range and the chosen codes are set, and an empty choice is passed as an empty list.
TStockCriteria TStock_CleanForm::Criteria() const
{
    TStockCriteria c;
    if (chkAll->isChecked())
        return c;
    c.updatedFrom = dtpFrom->dateTime();
    QDateTime to = dtpTo->dateTime();
    // A range ending at a whole second ends at the last instant of it.
    to = to.addMSecs(999 - to.time().msec());
    // For example, an end of 23:59:59 shown in the edit becomes 23:59:59.999, so records stored
    // later in that second are still inside the range.
    c.updatedTo = to;
    c.companyCodes = picker->Chosen();
    return c;
}

// Two confirmations: one before counting, and one showing how many records will go. A negative
// count returns with no message here, and zero ends with 没有合符条件的库存.
void TStock_CleanForm::btnCleanClick()
{
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("请问您确定要清除吗？"), this))
        return;
    const TStockCriteria criteria = Criteria();
    const BllStockMaint maint;
    const int n = maint.Count(criteria);
    if (n < 0)
        return;
    if (n == 0) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有合符条件的库存"), this);
        return;
    }
    const QString what = chkAll->isChecked() ? QStringLiteral("全部库存") : QStringLiteral("符合条件的库存");
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("提示"),
                      QStringLiteral("将删除%1，共%2条记录，删除后不能恢复。确定要清除吗？").arg(what).arg(n), this))
        return;
    btnClean->setEnabled(false);
    // The block ends the progress dialog before the button is enabled again and the result is
    // shown.
    int deleted;
    {
        // One statement: nothing to count and nothing to stop half way.
        TWorkProgress busy(this, QStringLiteral("库存清除"), QStringLiteral("正在清除库存……"), false);
        busy.update(0, 0);
        deleted = maint.Clear(criteria);
    }
    btnClean->setEnabled(true);
    // A negative result means the clear failed, and the message says stock is unchanged.
    if (deleted < 0) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("清除失败，库存未改变"), this);
        return;
    }
    // The log lists the chosen codes, which are empty when all stock was cleared, and the deleted
    // count.
    BllOperateLog().AddLog(QStringLiteral("执行清除完成"), QString(),
                           QStringLiteral("供应商：") + criteria.companyCodes.join(QLatin1Char(','))
                               + QStringLiteral(";删除库存%1条").arg(deleted),
                           0, 1);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("清除完成"), this);
    // Codes whose stock was all deleted disappear from the refilled list.
    picker->Fill(BllSimpleIC().GetAllCompanyCode());
}
