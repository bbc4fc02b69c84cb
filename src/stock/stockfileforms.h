#pragma once
// Stock in and out as files, and clearing: "库存导入" (TStockImportForm, with
// its template), "库存导出" (TStock_OutputForm: the stock of chosen
// suppliers in one of four layouts, 40 000 rows per file) and "库存清除"
// (TStock_CleanForm).
#include "ui/baseform.h"
#include "bllsimpleic.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct TImportTable;

// ------------------------------------------------------------------ import

// The import template's one line.
QString StockImportTemplateTitle();
// The lines of an import table laid out as the template: a record counts
// when its part number (column 0) and quantity (column 3) are not blank;
// quantity and prices are taken when they are numbers, else 0.
struct TStockImportLines {
    TModelsimpleICList items;
    int total = 0;
    QStringList problems;   // "第 n 行：..." (n: the file's row, the titles being row 1)
};
TStockImportLines StockImportLines(const TImportTable &table);

class TStockImportForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStockImportForm(QWidget *parent = nullptr);

    QLineEdit *Filepathedit;
    QPushButton *btnBrowse;     // "浏览"
    QLabel *lblTemplate;        // "下载导入模板"
    QLabel *lblNote;
    QPushButton *btnImport;     // "确定导入"
    QPushButton *btnClose;      // "关闭"

    // Writes the template to the file (".CSV" added to a name without an
    // extension); the name written, empty when it failed.
    static QString SaveTemplate(const QString &chosen);

public slots:
    void btnBrowseClick();
    void lblTemplateClick();
    void btnImportClick();

protected:
    void FormShow() override;
    void done(int r) override;
};

// ------------------------------------------------------------------ export

// The layouts of the export; visible columns only.
enum class StockExportFormat { Zelko, ICNet, ShengMing, Hqew };
struct TStockExportLayout {
    QStringList titles;
    QStringList fields;     // columns of ic
};
TStockExportLayout StockExportLayout(StockExportFormat format);

// Writes the rows of the criteria in the layout into folder as 1.CSV, 2.CSV,
// ... with at most rowsPerFile data rows each (every file starting with the
// header line). "Zelko" is UTF-8 with a byte-order mark, the websites'
// layouts are in the Chinese code page (GB18030). Returns the files written
// (empty when there was no row); error receives the reason of a failure.
struct TStockExportResult {
    QStringList files;
    int rows = 0;
    bool cancelled = false;
    QString error;
};
TStockExportResult WriteStockExport(const QString &folder, StockExportFormat format, const TStockCriteria &criteria,
                                    int rowsPerFile = 40000,
                                    const std::function<bool(int done, int total)> &progress = {});

// The source and target code lists with their four move buttons, shared by
// the export and clear windows.
class TCodePicker : public QWidget
{
    Q_OBJECT
public:
    TCodePicker(const QString &targetTitle, QWidget *parent = nullptr);
    QLineEdit *edtFind;         // "快速定位"
    QListWidget *lstSource;     // "供应商编码"
    QListWidget *lstTarget;
    QPushButton *btnSelect;     // ">> 选择"
    QPushButton *btnSelectAll;  // ">> 全选"
    QPushButton *btnRemove;     // "<< 移除"
    QPushButton *btnClear;      // "<< 清空"
    void Fill(const QStringList &codes);
    QStringList Chosen() const;
};

class TStock_OutputForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStock_OutputForm(QWidget *parent = nullptr);

    TCodePicker *picker;
    QCheckBox *chkNoZero;       // "零库存不导出"
    QCheckBox *chkAll;          // "全部库存"
    QComboBox *cbbFormat;       // "Zelko", "IC交易网", "盛明网", "华强网"
    QPushButton *btnExport;     // "导出"

    // Asks for the folder the files go to ("" when cancelled); tests answer.
    static void SetFolderChooser(std::function<QString(QWidget *)> chooser);

public slots:
    void btnExportClick();

protected:
    void FormShow() override;
};

// ------------------------------------------------------------------ clear

class TStock_CleanForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStock_CleanForm(QWidget *parent = nullptr);

    QDateTimeEdit *dtpFrom;
    QDateTimeEdit *dtpTo;
    QCheckBox *chkAll;          // "全部库存"
    TCodePicker *picker;
    QPushButton *btnClean;      // "清 除"

    TStockCriteria Criteria() const;

public slots:
    void btnCleanClick();

protected:
    void FormShow() override;
};
