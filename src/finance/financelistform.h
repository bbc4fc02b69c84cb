#pragma once
// The common frame of the finance list windows (receipts, payments,
// balances, goods flow): the list window with filters laid out in caption
// and control pairs, and an optional detail list of the current row with
// its own sums.
#include "ui/listwindow.h"

#include <QDate>
#include <QList>
#include <functional>

class QComboBox;
class QDialog;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTableView;
class TGridFooter;
class TPoolQuery;

class TFinanceListForm : public TListWindow
{
    Q_OBJECT
public:
    TFinanceListForm(const QString &name, const QString &caption, const QString &layoutSection,
                     QWidget *parent = nullptr);

    QWidget *FilterPanel;
    QTableView *DBGridEh1;
    TQueryTableModel *model;
    TGridFooter *footer;
    QWidget *DetailPanel;       // hidden until a row has details
    QTableView *DetailGrid;
    TQueryTableModel *detailModel;
    TGridFooter *detailFooter;
    QLabel *lblCount;           // "共 n 条"
    QPushButton *BtnFind;       // "查询" (the window places it)
    // "新增", "删除", "导出" of the windows that keep records (addRecordButtons).
    QPushButton *btnAdd = nullptr;
    QPushButton *btndelete = nullptr;
    QPushButton *btnoutput = nullptr;

    // Runs the query of the filters (the "查询" button; Enter in a filter does the same).
    virtual void Query() = 0;

    // Texts of the option boxes.
    static const QString &AllText();     // "所有"
    static QStringList PayMethods();     // "现金", "银行转帐", "支票", "其他"
    static QStringList Currencies();     // "人民币", "美元", "港元", "其他"

public slots:
    void BtnFindClick() { Query(); }
    // The work of the record buttons.
    virtual void btnAddClick() {}
    virtual void btndeleteClick() {}
    virtual void btnoutputClick() {}

protected:
    // "新增", "删除" and "导出" in the bottom bar.
    void addRecordButtons();
    // Shows the entry window of "新增"; its saving lists again.
    void runEntry(QDialog *entry);
    // Deletes the record of the current row ("ID") after the question, logs
    // its old values under logTitle and lists again; false when nothing was deleted.
    bool deleteCurrent(const std::function<bool(int id)> &remove, const QString &logTitle);
    // Whether the list was queried (a docked list brought back keeps it).
    bool m_queried = false;

    void setDetailColumns(const QList<ListColumn> &columns);
    // Shows the fetched detail rows of q (emptied) and their sums.
    void showDetail(TPoolQuery &q);
    void hideDetail();

    // Filter panel helpers: a caption and a control at (row, column pair).
    QGridLayout *filters() const;
    void addFilter(int row, int col, const QString &caption, QWidget *control);
    QDateEdit *makeDate(const QString &name);
    QComboBox *makeCombo(const QString &name, const QStringList &items);
    // The user combo: "所有" and every user name, "所有" chosen.
    void fillUsers(QComboBox *box);
    // The text of an option box, blank for "所有".
    static QString optionText(const QComboBox *box);
    // The two days of a range when they differ (a range of one day, as the
    // pickers start, filters nothing), else invalid days.
    static void dayRange(const QDateEdit *from, const QDateEdit *to, QDate *fromDay, QDate *toDay);

    // The detail of a model row; false when it has none (the panel closes).
    virtual bool loadDetail(int row) { Q_UNUSED(row); return false; }

    // Asks "确定要删除吗？" (caption "提示"); true on yes.
    bool confirmDelete();
    // "title=text;..." of a list row (what a deletion logs as the old data).
    QString rowText(int row) const;

    void runQuery() override { Query(); }
    void currentRowChanged(int row) override;

private:
    QList<ListColumn> m_detailColumns;
};
