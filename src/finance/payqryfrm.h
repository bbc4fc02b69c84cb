#pragma once
// "支付记录查询": the payments, with the lines of a payment's purchase order
// (when it names one) in the detail panel.
#include "finance/bllpaymm.h"
#include "finance/financelistform.h"

class QLineEdit;
class TPaymmFrm;

class TPayQryFrm : public TFinanceListForm
{
    Q_OBJECT
public:
    explicit TPayQryFrm(QWidget *parent = nullptr);

    QLineEdit *edtproduct;      // "产品："
    QLineEdit *edtprovider;     // "支付对象："
    QDateEdit *datetime1;
    QDateEdit *datetime2;
    QComboBox *EdtSeller;       // "操作员："
    QComboBox *Boxpaytype;      // "支付类型："
    QComboBox *BoxMoneyType;    // "支付币种："

    // The entry window "新增" opens (the installation sets it).
    TPaymmFrm *PaymmFrm = nullptr;

    TPayCriteria Criteria() const;
    void Query() override;

public slots:
    void btnAddClick() override;
    void btndeleteClick() override;
    void btnoutputClick() override;

protected:
    void FormShow() override;
    bool loadDetail(int row) override;
};
