#pragma once
// The common frame of the finance list windows (receipts, payments,
// balances, goods flow): the list window with filters laid out in caption
// and control pairs, and an optional detail list of the current row with
// its own sums.
#include "ui/listwindow.h"

#include <QDate>
#include <QList>

class QComboBox;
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

    // Runs the query of the filters (the "查询" button; Enter in a filter does the same).
    virtual void Query() = 0;

    // Texts of the option boxes.
    static const QString &AllText();     // "所有"
    static QStringList PayMethods();     // "现金", "银行转帐", "支票", "其他"
    static QStringList Currencies();     // "人民币", "美元", "港元", "其他"

protected:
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
