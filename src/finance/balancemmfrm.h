#pragma once
// "增加账户余额": one balance entry (income, expense and the balance the
// maker states).
#include "finance/financeentry.h"
#include "model/modelbalance.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TVelLabelEdit;

class TbalancemmFrm : public TFinanceEntryWindow
{
    Q_OBJECT
public:
    explicit TbalancemmFrm(QWidget *parent = nullptr);

    QDateEdit *dtpTradeDate;    // "交易日期："
    QLineEdit *edtaddress;      // "交易地点："
    TVelLabelEdit *edtrecv;     // "收入金额："
    TVelLabelEdit *edtpay;      // "支出金额："
    TVelLabelEdit *edtbalance;  // "余额："
    QComboBox *EdtSeller;       // "制单人：" (only administrators choose)
    QDateEdit *dtpCreateDate;   // "制单日期："
    QPlainTextEdit *mmoremark;  // "备注："
    QPushButton *btnOK;         // "确定"
    QPushButton *btnClose;      // "关闭 &C"

    // Empties the boxes; both dates today, the maker the logged-in user.
    void ClearAll();
    // The entry as the boxes hold it now.
    TModelBalance Entry() const;

public slots:
    void btnOKClick();

protected:
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    QString SavedMessage() const override { return QString(); }
    void FormShow() override;

private:
    bool m_clearing = false;
};
