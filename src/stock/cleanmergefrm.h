#pragma once
// "库存整理合并": the columns that, besides the part number, decide which
// neighbouring stock rows are merged.
#include "ui/baseform.h"
#include "bllstockqry.h"

class QCheckBox;
class QPushButton;

class TCleanMergeFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCleanMergeFrm(QWidget *parent = nullptr);

    QCheckBox *chkModel;        // "型号": always checked, disabled
    QCheckBox *chkProductor;    // "品牌"
    QCheckBox *chkPackage;      // "封装"
    QCheckBox *chkProductDate;  // "年份"
    QCheckBox *chkCompanyCode;  // "编码"
    QCheckBox *chkLocation;     // "仓库位置"
    QPushButton *btnOK;
    QPushButton *btnCancel;

    TStockTidyOptions Options() const;
};
