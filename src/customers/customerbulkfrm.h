#pragma once
// Bulk entry of partners: "粘贴录入客户资料" (TCustomerPasteFrm, pasted cells)
// and "导入客户供应商资料" (TCustomerImportFrm, .xls, .xlsx or .csv files).
// Both store every row or none.
#include "ui/baseform.h"
#include "model/modelcustomer.h"

#include <QList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TExcelGrid;

// One partner to add, with the row number the user knows it by.
struct TCustomerBulkRow {
    int rowNumber = 0;
    TModelcustomer value;
};

struct TCustomerBulkResult {
    bool ok = false;
    int stored = 0;         // partners that reached the database
    int failedRow = 0;      // row number of the failing row (0: none)
    bool cancelled = false; // the user cancelled: nothing stored
    QString reason;
};

// Adds the partners of the kind in one transaction. A row fails when its code
// or name is blank, its code repeats an earlier row's or is already taken for
// the kind, or the database refuses it; then nothing is stored.
// progress hears (rows stored, rows) and may cancel (nothing stored, cancelled).
TCustomerBulkResult AddCustomerRows(const QList<TCustomerBulkRow> &rows, int kind,
                                    const std::function<bool(int, int)> &progress = {});
// The message of a failed bulk entry, naming the row and the reason.
QString BulkFailureText(const TCustomerBulkResult &r);

class TCustomerPasteFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerPasteFrm(QWidget *parent = nullptr);
    int CustomType = 1;
    TExcelGrid *ExcelGrid1;
    QPushButton *btnSubmit;     // "确定提交"
    QPushButton *btnReset;      // "重置数据"
    QPushButton *btnClose;      // "关闭"
    // Rows of the grid whose code or name is not blank (grid row numbers from 1).
    QList<TCustomerBulkRow> gridRows() const;

public slots:
    void btnSubmitClick();
    void btnResetClick();

protected:
    void FormShow() override;
};

class TCustomerImportFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerImportFrm(QWidget *parent = nullptr);
    int customertype = 1;
    // "编码", "公司名称", "联系人", "电话", "传真", "网址", "地址", "邮编",
    // "主营", "简介", "备注", "银行", "帐号", in this order.
    QList<QCheckBox *> fieldChecks;
    QLineEdit *FileEdit;
    QPushButton *btnBrowse;     // "浏览"
    QPushButton *btnImport;     // "导入"

public slots:
    void btnBrowseClick();
    void btnImportClick();

protected:
    void FormShow() override;
};
