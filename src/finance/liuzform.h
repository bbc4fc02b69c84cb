#pragma once
// "货物流动查询": the goods-flow records.
#include "finance/bllstockld.h"
#include "finance/financelistform.h"

class QLineEdit;
class TLiuaddform;

class TLiuzform : public TFinanceListForm
{
    Q_OBJECT
public:
    explicit TLiuzform(QWidget *parent = nullptr);

    QComboBox *ProductType;         // "型号", "品牌", "封装", "年份"
    QLineEdit *edtProductor;        // the keyword ("产品：")
    QLineEdit *edtStoreLocation;    // "原位置："
    QLineEdit *edtTargetLocation;   // "目标位置："
    QDateEdit *datetime1;
    QDateEdit *datetime2;

    // The entry window "新增" opens (the installation sets it).
    TLiuaddform *Liuaddform = nullptr;

    TFlowCriteria Criteria() const;
    void Query() override;

public slots:
    void btnAddClick() override;
    void btndeleteClick() override;
    void btnoutputClick() override;

protected:
    void FormShow() override;
};
