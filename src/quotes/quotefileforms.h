#pragma once
// Enquiries in and out as files: "导入询报价" (TQuotePriceImportForm: customer
// enquiries from .xls, .xlsx or .csv files laid out as the import template),
// "询报价导出" (TQuotePriceOutputForm: lines with their quotes to a CSV file)
// and the small choice between the two that the main window's
// "询报价导入导出" shows.
#include "ui/baseform.h"
#include "model/modelquoteprice.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
struct TImportTable;

// The lines an import table gives: columns *型号, *数量, 品牌, 封装, 年份, 报价,
// 客户编码, 联系人, 电话, 备注 (the later ones may be missing). A row counts when
// its part number is not blank and its quantity is a number; a row whose
// text does not fit its column is faulty too, and its reason is kept.
struct TQuoteImportLines {
    TModelQuotePriceList lines;
    int faulty = 0;
    QStringList problems;       // "第 n 行：..." (n: the file's row, the titles being row 1)
    int total() const { return int(lines.size()) + faulty; }
};
TQuoteImportLines QuoteImportLines(const TImportTable &table);

// The template's titles and the number of columns a file needs at least.
QString QuoteImportTemplateTitle();
constexpr int QuoteImportMinColumns = 7;

class TQuotePriceImportForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TQuotePriceImportForm(QWidget *parent = nullptr);

    QLineEdit *Filepathedit;
    QPushButton *btnBrowse;     // "浏览"
    QLabel *lblTemplate;        // "下载导入模板  "
    QPushButton *btnImport;     // "确定导入"
    QPushButton *btnClose;      // "关闭"
    QProgressBar *progress;

    // Writes the import template to the file (".CSV" added to a name
    // without extension); the name written, empty when it failed.
    static QString SaveTemplate(const QString &chosen);

public slots:
    void btnBrowseClick();
    void lblTemplateClick();
    void btnImportClick();

protected:
    void FormShow() override;
};

class TQuotePriceOutputForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TQuotePriceOutputForm(QWidget *parent = nullptr);

    QComboBox *Manbox;          // "全部" + the user names
    QComboBox *StatusBox;       // "全部", "已报价", "未报价"
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QPushButton *btnExport;     // "导出"
    QPushButton *btnClose;      // "关闭"

public slots:
    void btnExportClick();

protected:
    void FormShow() override;
};

// "询报价导入导出": which of the two windows to open.
class TQuoteIOChoiceForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TQuoteIOChoiceForm(QWidget *parent = nullptr);
    enum Choice { ChooseImport, ChooseExport };
    QListWidget *lstChoice;     // "询报价导入", "询报价导出"
    QPushButton *btnOK;         // "确定"
    QPushButton *btnCancel;     // "取消"
    Choice chosen() const;

protected:
    void FormShow() override;
};
