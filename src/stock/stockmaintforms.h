#pragma once
// The stock maintenance windows filled by the stock query window or opened
// by the main window: "库存编辑" (TStockTypeInputForm: paste-in of new stock
// or change of handed-over items), "设置库存预警" (TStock_WarnForm),
// "库存拆分" (Tfrm_stocksplit) and "库存合并" (Tfrm_stockmerge).
#include "ui/baseform.h"
#include "bllstockmaint.h"

#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TExcelGrid;

class TStockTypeInputForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStockTypeInputForm(QWidget *parent = nullptr);

    static constexpr int MaxRows = 60000;
    static constexpr int DefaultRows = 10;

    // 0: new stock (paste-in); 1: change of the items in Oldlist.
    int opertype = 0;
    // Mode 1: the stored item of each grid row (row i: Oldlist[i]).
    TModelsimpleICList Oldlist;

    QLabel *lblNote;
    TExcelGrid *ExcelGrid1;
    QPushButton *SaveBtn;       // "保存"
    QPushButton *btnReset;      // "重置" (mode 0) / "关闭" (mode 1)
    QMenu *gridMenu;
    QAction *actAddRow, *actDelRow, *actInsertRow, *actCopy, *actPaste;

    // Prepares mode 0 with an empty grid.
    void StartNew();
    // Prepares mode 1 with one row per item.
    void StartChange(const TModelsimpleICList &items);

    // Pastes clipboard-style text at the current cell (with progress for
    // long texts); the grid never grows past MaxRows.
    void PasteText(const QString &text);

    // The outcome of the last save, for the caller.
    int savedCount = 0;

    // Test hook: called with the items stored so far and the total.
    BllStockMaint::Progress saveProgress;

    bool HasUnsavedChanges() const override;

public slots:
    void SaveBtnClick();
    void btnResetClick();

protected:
    void FormShow() override;
    bool SaveChanges() override;
    void done(int r) override;

private:
    bool save();
    QList<QStringList> snapshot() const;
    void fitColumns();
    void applyMode();
    QList<QStringList> m_snapshot;
    bool m_saving = false;
};

class TStock_WarnForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStock_WarnForm(QWidget *parent = nullptr);

    TModelsimpleICList Oldlist;
    QLabel *lblNote;
    TExcelGrid *ExcelGrid1;
    QPushButton *btnSave;       // "保存"

    enum Column { ColModel, ColProductor, ColPackage, ColQuantity, ColWarn, ColDate, ColPacking, ColCost, ColPrice,
                  ColUnit, ColLocation, ColMarking, ColCompanyCode, ColumnCount };
    void SetItems(const TModelsimpleICList &items);

public slots:
    void btnSaveClick();

protected:
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override;
    void done(int r) override;

private:
    bool save();
    QStringList m_snapshot;
};

// The 14 columns of the split and merge grids.
enum SplitColumn { SpModel, SpProductor, SpPackage, SpQuantity, SpDate, SpPacking, SpCost, SpPrice, SpUnit,
                   SpLocation, SpMarking, SpMemo, SpDescription, SpCompanyCode, SplitColumnCount };

// The split and merge windows: the stock items above, the result below, and
// "保存" and "关闭".
class TStockTwoGridForm : public Tbaseform
{
    Q_OBJECT
public:
    TExcelGrid *ExcelGrid1;     // the items as stored
    QLabel *lblAfter;           // "  拆分后" / "  合并后"
    TExcelGrid *ExcelGrid2;     // the result
    QPushButton *btnSave;       // "保存"
    QPushButton *btnClose;      // "关闭"

    BllStockMaint::Fault fault;

public slots:
    void btnSaveClick();

protected:
    // resultBelow: the result grid takes the free height (the split's
    // parts), else the items' grid does (the merge's items).
    TStockTwoGridForm(QWidget *parent, const QString &name, const QString &title, const QString &after,
                      bool resultBelow);
    bool SaveChanges() override;
    virtual bool save() = 0;
};

class Tfrm_stocksplit : public TStockTwoGridForm
{
    Q_OBJECT
public:
    explicit Tfrm_stocksplit(QWidget *parent = nullptr);

    TModelsimpleIC oldstock;

    void SetItem(const TModelsimpleIC &item);
    // Caps the parts' quantities: one above the item's quantity, or one that
    // takes the running total above it, becomes "0".
    void CapQuantities();

protected:
    bool HasUnsavedChanges() const override;

private:
    bool save() override;
};

class Tfrm_stockmerge : public TStockTwoGridForm
{
    Q_OBJECT
public:
    explicit Tfrm_stockmerge(QWidget *parent = nullptr);

    TModelsimpleICList ollist;

    // The items; the result row starts from focused.
    void SetItems(const TModelsimpleICList &items, const TModelsimpleIC &focused);
    // The result's quantity: the sum of the items' quantities (each item once).
    void UpdateSum();

protected:
    void FormShow() override;
    bool HasUnsavedChanges() const override;
    void done(int r) override;

private:
    bool save() override;
    QString m_priceGuid;
    TModelsimpleIC m_start;     // what the result row started from
    QStringList m_snapshot;     // the result row as filled in
    bool m_saved = false;
};
