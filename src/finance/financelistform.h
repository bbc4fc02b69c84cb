#pragma once
// The common frame of the finance list windows (receipts, payments,
// balances, goods flow): a filter panel, the list with its sum footer, an
// optional detail panel of the current row and a button bar. The list keeps
// its column layout in "gridfile.ini" under the window's section.
#include "ui/baseform.h"
#include "controls/querytablemodel.h"

#include <QDate>
#include <QHash>
#include <QList>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTableView;
class TGridFooter;
class TPoolQuery;

// The rows of a finance list: amounts shown with fixed decimals and aligned
// right; sorting and sums use the numbers themselves.
class TFinanceTableModel : public TQueryTableModel
{
    Q_OBJECT
public:
    using TQueryTableModel::TQueryTableModel;
    // Decimals of the numbers of a column (-1: as they are).
    void setDecimals(int column, int decimals) { m_decimals[column] = decimals; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QHash<int, int> m_decimals;
};

class TFinanceListForm : public Tbaseform
{
    Q_OBJECT
public:
    // A list column: field, title, date format (date-time columns), width,
    // whether the footer shows its sum (decimals of the sum, -1: none), and
    // the fixed decimals its numbers are shown with (-1: as they are).
    struct ListColumn {
        QString field;
        QString title;
        QString dateFormat;
        int width = 90;
        int sumDecimals = -1;
        int decimals = -1;
    };

    TFinanceListForm(const QString &name, const QString &caption, const QString &layoutSection,
                     QWidget *parent = nullptr);
    ~TFinanceListForm() override;

    QWidget *FilterPanel;
    QTableView *DBGridEh1;
    TQueryTableModel *model;
    TGridFooter *footer;
    QWidget *DetailPanel;       // hidden until a row has details
    QTableView *DetailGrid;
    TQueryTableModel *detailModel;
    TGridFooter *detailFooter;
    QLabel *lblCount;           // "共 n 条"

    // The section of "gridfile.ini" that keeps the list's layout.
    QString LayoutSection() const { return m_section; }
    void SaveLayout() const;
    // The model row of the current grid row, -1 when there is none.
    int CurrentRow() const;
    // The footer text of a list column.
    QString FooterText(int column) const;
    // The list's columns (index by field name, -1 when not listed).
    int ColumnOf(const QString &field) const;
    // Runs the query of the filters (the "查询" button; Enter in a filter does the same).
    virtual void Query() = 0;

    // Texts of the option boxes.
    static const QString &AllText();     // "所有"
    static QStringList PayMethods();     // "现金", "银行转帐", "支票", "其他"
    static QStringList Currencies();     // "人民币", "美元", "港元", "其他"

protected:
    void setListColumns(const QList<ListColumn> &columns);
    void setDetailColumns(const QList<ListColumn> &columns);
    // Shows the fetched rows of q and their sums (q is emptied).
    void showRows(TPoolQuery &q);
    void showDetail(TPoolQuery &q);
    void hideDetail();
    // Reads the layout back (call at the end of the derived constructor).
    void restoreLayout();

    // Filter panel helpers: a caption and a control at (row, column pair).
    QGridLayout *filters() const { return m_filters; }
    void addFilter(int row, int col, const QString &caption, QWidget *control);
    QDateEdit *makeDate(const QString &name);
    QComboBox *makeCombo(const QString &name, const QStringList &items);
    // Enter in the control runs Query().
    void queryOnEnter(QWidget *control);
    // The user combo: "所有" and every user name, "所有" chosen.
    void fillUsers(QComboBox *box);
    // The text of an option box, blank for "所有".
    static QString optionText(const QComboBox *box);
    // The two days of a range when they differ (a range of one day, as the
    // pickers start, filters nothing), else invalid days.
    static void dayRange(const QDateEdit *from, const QDateEdit *to, QDate *fromDay, QDate *toDay);

    QHBoxLayout *buttonBar() const { return m_buttons; }
    QPushButton *addButton(const QString &name, const QString &caption, bool governed = true);

    // The detail of a model row; false when it has none (the panel closes).
    virtual bool loadDetail(int row) { Q_UNUSED(row); return false; }

    // Exports the list as shown (visible columns) and logs it under title.
    void exportList(const QString &logTitle);
    // Asks "确定要删除吗？" (caption "提示"); true on yes.
    bool confirmDelete();
    // "title=text;..." of a list row (what a deletion logs as the old data).
    QString rowText(int row) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateFooter(TGridFooter *f, const TPoolQuery &q, const QList<ListColumn> &cols);
    void currentChanged();

    QString m_section;
    QList<ListColumn> m_columns;
    QList<ListColumn> m_detailColumns;
    QGridLayout *m_filters;
    QHBoxLayout *m_buttons;
    int m_detailRow = -1;
};
