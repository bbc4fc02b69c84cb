#pragma once
// "销售单": the sales order entry window, in its three modes (new, change,
// view). It holds the order header, the customer and payment terms and the
// order lines in the entry grid, keeps the amounts, the receivable and the
// receipt status up to date while the user types, and saves the order through
// the order store's units of work (order, stock movements, shortage records
// and log entry in one transaction).
#include "ui/entrywindow.h"
#include "model/modelsellorder.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QCalendarWidget;
class QComboBox;
class QGridLayout;
class QVBoxLayout;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QToolButton;
class TExcelGrid;
class TMyedit;
class TStockSuggest;
struct TModelsimpleIC;
class TVelLabelEdit;

class TOrder_AddSellForm : public TEntryWindow
{
    Q_OBJECT
public:
    explicit TOrder_AddSellForm(QWidget *parent = nullptr);

    // Modes (opertype).
    enum TOperType { OTAdd = 0, OTModi = 1, OTLook = 2 };
    // The grid has one hidden column after the visible ones: the key of the
    // stored line a row shows (change and view mode), so that a changed
    // order is compared line by line by key, whatever rows were inserted or
    // deleted in between.
    static constexpr int ColLineKey = 15;
    static constexpr int InitialRows = 3;

    // ---- state set by the openers
    int opertype = OTAdd;
    // The order as loaded (change and view mode).
    TModelSellOrderEx OldSellstockEx;
    // Sum of the line amounts with tax.
    double totalmoney = 0;
    // Creation time of the loaded order.
    QDateTime Createdate;

    // ---- header
    QLineEdit *edtordernum;         // "销售单号："
    QDateTimeEdit *edtSellDate;     // "出库日期："
    QComboBox *Edtstatus;           // "状态：" "已出库", "未出库"
    QComboBox *edtreleaseType;      // "发货方式：" (editable)
    QComboBox *edtSendman;          // "送货人：" (editable, user names)
    QComboBox *edtSeller;           // "销售人员：" (user names)
    QDateTimeEdit *edtOrderdate;    // "订单日期："
    QDateTimeEdit *EdtDeliverdate;  // "交货日期："
    TMyedit *edtDeposit;            // "客户定金："

    // ---- customer and payment
    QLineEdit *EdtCode;             // "客户编码：" *
    QToolButton *btnChoseCustomer;  // the button in the code box: the customer chooser
    QLineEdit *edtName;             // "客户名称：" *
    QLineEdit *EdtMan;              // "联系人："
    QLineEdit *EdtTel;              // "联系电话："
    QLineEdit *EdtFax;              // "传真："
    QLineEdit *edtaddress;          // "地址："
    QComboBox *Boxpaytype;          // "收款方式："
    QComboBox *BoxMoneyType;        // "收款币种："
    QComboBox *BoxPayStatus;        // "收款状态："
    TMyedit *EdtPayed;              // "已收货款："
    TMyedit *EdtRate;               // "税率："
    TMyedit *EdtFreight;            // "运费："
    TMyedit *EdtOthermoney;         // "其他费用："
    QPlainTextEdit *Remark;         // "备注："
    QComboBox *edtReceMoneyman;     // "收款人：" (editable, user names)
    TMyedit *edtneed;               // "应收：" (computed)
    TVelLabelEdit *lbledtGetMoneydate;  // "预收款日期："
    QCalendarWidget *datetimepick;  // shown while the payment date box has the focus
    QLabel *lblNote;                // "说明：按向下↓方向键可以添加新行"
    QLabel *lblReplace;             // "什么是替代型号？  "
    QLabel *lblhistory;             // the historical price (only with "1005")

    // ---- lines
    TExcelGrid *ExcelGrid1;

    // ---- bottom
    QLabel *lblCountMoney;          // "金额：" + totalmoney
    QLabel *lblRowError;            // names the rows whose numbers cannot be read
    QLabel *lblRefund;              // "应退：" + what returns left to pay back (hidden when nothing)
    QLabel *lblNoCost;              // names the lines without a cost price
    QPushButton *BtnSubmit;         // "保存并打印" / "修改" in view mode
    QPushButton *BtnClose;          // "关闭"
    QPushButton *btnpreview;        // "销售单打印" (printing)
    QPushButton *btnPrintMenu;      // "▲": the print menu at the mouse
    QMenu *pmPrint;
    QAction *actHetongPrint;        // "销售合同打印" (printing)
    QAction *actHetongSet;          // "销售合同设置" (printing)
    QPushButton *btnExpress;        // "打印快递单" (printing)
    QPlainTextEdit *printmemo;      // remarks printed under the order ("printtxt.txt")

    // ---- what openers call
    // Empties every box, selects the first item of every list, clears the
    // grid to InitialRows rows and forgets the loaded order.
    void ClearAllData();
    // Fills the window from a stored order (change and view mode).
    void Dispdata(const TModelSellOrderEx &order);
    // Appends a grid row with the cells in column order (a full first row of
    // blank cells is used before a new row is added).
    void AddGridRow(const QStringList &cells);
    // Whether the window may be used for another order now: true when it is
    // hidden, or once its unsaved order was saved or discarded (the user is
    // asked); false when the user keeps it.
    bool ReleaseForReuse();

    // ---- amounts
    // Amounts of every row, the sum, the receivable and the receipt status.
    void Recalculate();
    // The cells of a grid row (ColumnCount texts).
    QStringList RowCells(int row) const;
    // Rows whose numbers cannot be read (0-based), as of the last recalculation.
    QList<int> UnreadableRows() const { return m_badRows; }
    // The price a stored line shows: its price, or, for a line stored with
    // an amount but without a price, the amount per piece.
    static double ImpliedPrice(const TModelSellOrderDetail &line);

    // ---- the order
    // The order as the window shows it (header and the rows that are lines);
    // skipped: rows with input that are not lines. Stored lines the user did
    // not touch are sent as loaded; a stored line's cost stays when the user
    // may not see it or left its cell blank.
    TModelSellOrderEx BuildOrder(int *skipped = nullptr) const;
    // The checks before printing without saving: customer code and name
    // (messages, focus), a new number in new mode, readable rows and at least
    // one line. False when something is missing; the user was told.
    bool PrepareOrderForPrint(TModelSellOrderEx &order);
    // Whether something typed is not saved (view mode: never).
    bool Unsaved() const { return HasUnsavedChanges(); }
    // ---- stock at hand
    // The stock items offered while a part number is typed.
    TStockSuggest *StockSuggest() const { return m_stockSuggest; }
    // Fills the row with a stock item as the stock query's "生成销售单"
    // does; a cost the user may not see is kept for the line, not shown.
    void FillRowFromStock(int row, const TModelsimpleIC &item);

    // ---- printing (brought by the printing windows)
    // Prints the saved order before the window closes ("保存并打印").
    using OrderPrinter = std::function<void(TOrder_AddSellForm *form, const TModelSellOrderEx &order)>;
    void SetOrderPrinter(OrderPrinter printer) { m_printer = std::move(printer); }
    // A menu item of "▲": disabled with "此功能尚未开放" until it has its work.
    void SetMenuAction(QAction *item, std::function<void()> action);

signals:
    // A new or changed order was stored (after the commit).
    void OrderSaved(const QString &orderGuid, const QString &orderCode);

public slots:
    void BtnSubmitClick();
    void BtnCloseClick();
    void btnChoseCustomerClick();
    void lblReplaceClick();
    // Shows the historical price of the grid's current row and, when the
    // row's price reads as 0, writes it into the price cell.
    void ShowHistoryPrice();

protected:
    void FormShow() override;
    void done(int r) override;
    bool HasUnsavedChanges() const override;
    QString EntrySnapshot() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    void EntrySaved() override;
    void CloseSaved() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QGridLayout *g);
    void buildCustomer(QGridLayout *g);
    void buildGrid();
    void buildBottom(QVBoxLayout *main);
    void setEntryEnabled(bool enabled);
    void fillUserLists();
    void applyColumnRights();
    QString cellAt(int c, int r) const;
    // The loaded line a row shows when the user has not changed it (and the
    // tax rate is as loaded); null otherwise.
    const TModelSellOrderDetail *untouchedLine(int row, const QStringList &cells) const;
    void gridCellChange(int col, int row, QString &text);
    void paintRow(QPainter *p, int c, int r, const QRect &rc, bool &handled);
    void moneyEdited(QObject *box);
    void payStatusChosen(int index);
    void codeChanged(const QString &text);
    std::optional<double> historyPrice(const QString &model);
    void showCalendar(bool show);
    // After a save: the window holds the stored order (change mode); order
    // becomes the order as stored.
    void holdStored(TModelSellOrderEx &order);
    bool checkCustomer();
    bool checkRows();
    QDateTime pickDate(const QDateTimeEdit *edit) const;
    void setDate(QDateTimeEdit *edit, const QDateTime &value);

    bool m_loading = false;
    // The order being saved (between its checks and the store).
    TModelSellOrderEx m_saved;
    QList<int> m_badRows;
    // The cells each loaded line was shown with, by line key (upper case).
    QHash<QString, QStringList> m_loadedCells;
    // What the last customer look-up filled in (name, contact, phone, fax,
    // address), so that a code matching nobody clears only that.
    QStringList m_lookedUp;
    // Historical prices of the shown customer by part number (upper case).
    QString m_historyCustomer;
    QHash<QString, std::optional<double>> m_history;
    // A cell value on its way into the grid (the grid stores it after the
    // change event).
    int m_pendingCol = -1, m_pendingRow = -1;
    QString m_pendingText;
    OrderPrinter m_printer;
    TStockSuggest *m_stockSuggest = nullptr;
};
