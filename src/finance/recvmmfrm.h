#pragma once
// "销售收款": the receipt of money against one sales order. The sales desk
// opens it for an order (AskReceipt) and writes the receipt together with
// the order's received amount (BllRecvmm::Receive), or lets TakeReceipt do
// both.
#include "ui/entrywindow.h"
#include "model/modelrecvmm.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TVelLabelEdit;

class TrecvmmFrm : public TEntryWindow
{
    Q_OBJECT
public:
    explicit TrecvmmFrm(QWidget *parent = nullptr);

    QLabel *lblcustomer;        // "客户："
    QLabel *lblordercode;       // "销售单号："
    QLabel *lblneed;            // "合计金额：" (the receivable)
    QLabel *lblrecved;          // "已收金额："
    TVelLabelEdit *edtrecv;     // "本次收款："
    QPlainTextEdit *mmoremark;  // "备注："
    QComboBox *Boxpaytype;      // "收款方式："
    QComboBox *BoxMoneyType;    // "收款币种："
    QPushButton *btnOK;         // "确定"
    QPushButton *btnClose;      // "关闭 &C"

    // Fills the window for an order: customer, order number, receivable
    // (TotalAmount), received so far (Recved); the proposed amount is
    // receivable - received. PayMethod and paycurrency preselect their boxes
    // when they name one of their texts.
    void SetOrder(const TModelRecvmm &order);
    // The receipt as the window holds it now (for the logged-in user).
    TModelRecvmm Receipt() const;

    // SetOrder, show modally; the receipt to write when the user confirmed
    // it, nothing when he closed the window.
    std::optional<TModelRecvmm> AskReceipt(const TModelRecvmm &order);
    // AskReceipt, then the receipt and orderUpdate(amount) (the order's
    // relative update of its received amount) in one transaction.
    enum class Outcome { Cancelled, Saved, Failed };
    Outcome TakeReceipt(const TModelRecvmm &order, const std::function<bool(const TModelRecvmm &receipt)> &orderUpdate,
                        TModelRecvmm *written = nullptr);

public slots:
    // Checks the amount (above 0, not above receivable - received) and asks
    // "确定收款吗？"; closes with OK.
    void btnOKClick();

protected:
    void FormShow() override;
    // The receipt is written by the caller once the window is accepted.
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override { return true; }
    QString ConfirmCaption() const override { return QStringLiteral("提示"); }
    QString SavedMessage() const override { return QString(); }

private:
    TModelRecvmm m_order;
};
