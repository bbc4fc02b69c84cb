#pragma once
// The two enquiry entry windows: "记录客户询报价" (TQuotePriceInputFrm, a
// customer's enquiry, optionally quoted at once and optionally handed to a
// colleague) and "记录我的询报价" (TquotemypriceFrm, the company's own enquiry
// to a supplier with the supplier's prices). Both share the entry grid, the
// quick-entry boxes with the stock look-up and the partner boxes.
#include "ui/entrywindow.h"
#include "model/modelquoteprice.h"
#include "quotes/bllquoteprice.h"

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class QToolButton;
class TExcelGrid;

// What the grid of an entry window holds: the lines to store and the rows
// that cannot become lines. Wholly blank rows are neither.
struct TQuoteGridLines {
    TModelQuotePriceList lines;
    QList<int> lineRows;        // grid row of each line
    int faulty = 0;             // rows without their required values
    int total() const { return int(lines.size()) + faulty; }
};

class TQuoteEntryForm : public TEntryWindow
{
    Q_OBJECT
public:
    // Columns of the entry grid.
    enum Column {
        ColModel, ColQuantity, ColProductor, ColPackage, ColProductDate, ColExpectPrice, ColPrice, ColRemark,
        ColHuoqi, ColLevel, ColumnCount
    };
    // Columns of the stock look-up grid.
    enum LookupColumn { LkModel, LkProductor, LkPackage, LkProductDate, LkPrice, LkQuantity, LookupColumnCount };
    static constexpr int LookupRows = 5;
    // The look-up runs once typing in the model box has paused this long.
    static constexpr int TypingPauseMs = 300;

    // kind: QuoteKind::Customer or QuoteKind::Own.
    TQuoteEntryForm(int kind, QWidget *parent = nullptr);
    int Kind() const { return m_kind; }

    // ---- partner
    QGroupBox *grpParty;        // "客户资料" / "供应商资料"
    QLineEdit *edtcode;
    QToolButton *btnPick;       // the partner chooser
    QLineEdit *lbllinkman;
    QLineEdit *lbltel;

    // ---- quick entry
    QLineEdit *lblpmodel;
    QToolButton *btnLookup;     // the look-up at once
    QLineEdit *lblproductor;
    QLineEdit *lblpackage;
    QLineEdit *lblproductdate;
    QLineEdit *lblquantity;
    QLineEdit *lblexpectprice;
    QLineEdit *lblprice;
    QLineEdit *lblremark;
    QLineEdit *lblhuoqi;
    QComboBox *ComboBox1;       // "诚信", "高", "中", "低"
    QPushButton *btnAddLine;    // "◆"
    QTableView *DBGridEh1;      // stock look-up, hidden until it has rows
    QStandardItemModel *lookupModel;
    QTimer *lookupTimer;

    // ---- grid and buttons
    TExcelGrid *ExcelGrid1;
    QPushButton *btnsave;       // "保存询报价"
    QPushButton *btnclose;      // "关闭"

    // Appends a grid row with the values in column order (missing ones blank).
    void AddGridRow(const QStringList &values);
    // Whether any grid cell holds text.
    bool HasGridText() const;
    // The grid as lines of this window's kind, with the enquiring and quoting
    // parties and the current user filled in.
    TQuoteGridLines GridLines() const;
    // Whether the look-up grid is shown.
    bool LookupShown() const;

public slots:
    void btnAddLineClick();
    // Runs the stock look-up for the model box now.
    void RunLookup();
    // Takes the look-up row into the boxes.
    void LookupPick(int row);
    void btnPickClick();
    void btnsaveClick();

protected:
    void FormShow() override;
    // Closing empties the grid; typed lines are not lost unasked (HasUnsavedChanges).
    void done(int r) override;
    bool HasUnsavedChanges() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    void EntrySaved() override;
    QString ConfirmCaption() const override { return QStringLiteral("提示"); }
    QString SavedMessage() const override { return m_totals; }
    bool eventFilter(QObject *watched, QEvent *event) override;

    // What differs between the two windows.
    virtual QString LogOnSave() const = 0;
    // Whether a row with these cells becomes a line (else it is faulty).
    virtual bool RowComplete(const QString &model, const QString &quantity, const QString &price) const = 0;
    // The party and hand-over part of a line; the window's own checks before
    // saving (false: nothing is saved, the window said why).
    virtual void FillParties(TModelQuotePrice &line) const = 0;
    virtual bool CheckBeforeSave() { return true; }
    virtual TQuoteHandOver HandOver() const;
    virtual void ClearOnClose() {}

    // The bottom bar: the windows put their own controls before the buttons.
    QHBoxLayout *bottomBar;

private:
    void modelTextChanged(const QString &text);
    void codeChanged(const QString &text);
    void hideLookup();
    void placeLookup();
    void gridCellChange(int col, int row, QString &text);
    void gridKeyDown(int &key, Qt::KeyboardModifiers shift);
    // The lines being saved (between their checks and the store) and the
    // count message of the save.
    TQuoteGridLines m_grid;
    QString m_totals;

    int m_kind;
    bool m_picking = false;
};

// "记录客户询报价".
class TQuotePriceInputFrm : public TQuoteEntryForm
{
    Q_OBJECT
public:
    explicit TQuotePriceInputFrm(QWidget *parent = nullptr);

    enum TOperType { OTAdd, OTmodi, OTLook };
    // Saving works in OTAdd only; closing sets it back to OTAdd.
    TOperType opertype = OTAdd;

    QComboBox *cbbWho;          // "询价发送给：": "不发送", then the colleagues (UserID as item data)

protected:
    void FormShow() override;
    QString LogOnSave() const override;
    bool RowComplete(const QString &model, const QString &quantity, const QString &price) const override;
    void FillParties(TModelQuotePrice &line) const override;
    bool CheckBeforeSave() override;
    TQuoteHandOver HandOver() const override;
    void ClearOnClose() override;
};

// "记录我的询报价".
class TquotemypriceFrm : public TQuoteEntryForm
{
    Q_OBJECT
public:
    explicit TquotemypriceFrm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
    QString LogOnSave() const override;
    bool RowComplete(const QString &model, const QString &quantity, const QString &price) const override;
    void FillParties(TModelQuotePrice &line) const override;
};
