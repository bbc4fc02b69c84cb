#pragma once
// "入库单": enters a new purchase (stock-in) order or changes one. Saving goes
// through the order store's units of work: a new order gets the day's next
// "RK" number and adds its lines to stock; a changed order moves stock by the
// differences only; each is one transaction with its log entry.
//
// Prices follow the data privileges: the purchase price column (进价) and the
// amounts made from it are shown only with "1001", the list price (定价) only
// with "1002"; when an order is changed, 进价 is changeable only with "1003"
// and 定价 only with "1004". A price the user may not see or change keeps the
// value stored with its line (a new line gets 0).
#include "ui/entrywindow.h"
#include "model/modelinstockorder.h"
#include "purchase/purchasecalc.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TExcelGrid;
class TMyedit;

class TOrder_addStockForm : public TEntryWindow
{
    Q_OBJECT
public:
    using Col = PurchaseCalc::Entry::Col;
    static constexpr int DefaultRows = 3;

    explicit TOrder_addStockForm(QWidget *parent = nullptr);

    // 0 = new order, 1 = change OldInstockEx.
    int opertype = 0;
    // The order as loaded for a change; emptied when the window closes.
    TModelInstockEx OldInstockEx;

    // ---- header
    QLineEdit *edtordernum;     // "入库单号："
    QDateEdit *edtOrderDate;    // "入库日期："
    QComboBox *EdtBuyer;        // "采购员：" (user names)
    QLineEdit *EdtCode;         // "供应商编码：" *
    QToolButton *btnChoose;     // its button: the supplier chooser
    QLineEdit *edtName;         // "供应商名称：" *
    QLineEdit *EdtMan;          // "供应商联系人："
    QLineEdit *EdtTel;          // "联系电话："
    QLineEdit *EdtFax;          // "传真："
    QLineEdit *edtaddress;      // "地址："
    QLineEdit *EdtReceiver;     // "收货人："
    QComboBox *Boxpaytype;      // "支付方式："
    QComboBox *BoxMoneyType;    // "支付币种："
    QComboBox *BoxPayStatus;    // "付款状态："
    TMyedit *EdtPayed;          // "已付货款："
    TMyedit *EdtRate;           // "税率："
    TMyedit *EdtFreight;        // "运费："
    TMyedit *EdtOthermoney;     // "其他费用："
    QLineEdit *EdtMemo;         // "备注："

    // ---- lines and bottom
    TExcelGrid *ExcelGrid1;
    QLabel *lblCountMoney;      // "金额：" + sum of 含税金额
    QPushButton *BtnSubmit;     // "保存"
    QPushButton *BtnClose;      // "关闭"

    // Empties the boxes, selects the first item of every option box, clears
    // the grid to 3 rows.
    void ClearAllData();
    // Fills the header and the grid from the order (prices only where the
    // user may see them); rows remember their line.
    void Dispdata(const TModelInstockEx &order);

    // Prepares a new order (mode 0): cleared, the next number, today.
    void PrepareNew();
    // Prepares a change of the stored order (mode 1); false when it does not exist.
    bool PrepareChange(const QString &inStockGuid);
    // A new order with these lines (part number, brand, package, quantity,
    // date code, packing, prices the user may see, location, marking,
    // remark, description) and the supplier code.
    void PrepareNewWithLines(const TModelInstockOrderDetailList &lines, const QString &supplierCode);

    // Recomputes the amounts of every row and the sum.
    void Recalculate();
    // The order as the window would save it; false with the message shown
    // (and the focus on the fault) when something is missing or unreadable.
    bool BuildOrder(TModelInstockEx *order, bool showMessages = true);

    // Whether the columns are shown / changeable for the current user and mode.
    bool CostVisible() const;
    bool PriceVisible() const;

public slots:
    void BtnSubmitClick();
    void btnChooseClick();

protected:
    void FormShow() override;
    QString EntrySnapshot() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    void EntrySaved() override;
    void done(int r) override;

private:
    void applyPriceRights();
    void lookUpSupplier(const QString &code);
    // Writes a line into a grid row (prices only where the user may see them).
    void showLine(int row, const TModelInstockOrderDetail &line, bool cost, bool price);
    void recalcRow(int row, int changedCol = -1, const QString &changedValue = QString());
    QStringList rowCells(int row) const;
    PurchaseCalc::Entry::KeptPrices keptPrices(int row) const;
    const TModelInstockOrderDetail *loadedLine(int row) const;
    void fillUsers(const QString &chosen);

    bool m_filling = false;
    // The order being saved (between its checks and the store).
    TModelInstockEx m_saved;
};
