#pragma once
// "财务余额管理": the balance entries.
#include "finance/bllbalance.h"
#include "finance/financelistform.h"

class QLineEdit;
class TbalancemmFrm;

class TBalanceQryFrm : public TFinanceListForm
{
    Q_OBJECT
public:
    explicit TBalanceQryFrm(QWidget *parent = nullptr);

    QLineEdit *edtaddress;      // "交易地点："
    QDateEdit *datetime1;       // "交易日期："
    QDateEdit *datetime2;       // "至"
    QComboBox *EdtSeller;       // "制单人：" (a change runs the query)

    // The entry window "新增" opens (the installation sets it).
    TbalancemmFrm *BalancemmFrm = nullptr;

    TBalanceCriteria Criteria() const;
    void Query() override;

public slots:
    void btnAddClick() override;
    void btndeleteClick() override;
    void btnoutputClick() override;

protected:
    void FormShow() override;

private:
    bool m_filling = false;
};
