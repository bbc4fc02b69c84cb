#pragma once
// "收款记录查询": the receipts taken at the sales desk, with the lines of a
// receipt's order in the detail panel.
#include "finance/bllrecvmm.h"
#include "finance/financelistform.h"

class QLineEdit;

class TRecvQryFrm : public TFinanceListForm
{
    Q_OBJECT
public:
    explicit TRecvQryFrm(QWidget *parent = nullptr);

    QLineEdit *edtordercode;    // "销售单号："
    QLineEdit *edtcustomer;     // "客户："
    QDateEdit *datetime1;       // "日期："
    QDateEdit *datetime2;       // "至"
    QComboBox *EdtSeller;       // "操作员："
    QComboBox *Boxpaytype;      // "支付方式："
    QComboBox *BoxMoneyType;    // "支付币种："

    // The criteria of the filters as they are now.
    TRecvCriteria Criteria() const;
    void Query() override;

protected:
    void FormShow() override;
    bool loadDetail(int row) override;
};
