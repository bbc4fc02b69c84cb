#pragma once
// The frame every list window shares: the filter panel on top ("Panel1"),
// the list title, the list (a query model) with its sum footer, an optional
// detail panel under a splitter, and the bar of the count and the buttons
// ("Panel2"). The frame keeps the grid's layout in "gridfile.ini", hides the
// columns a user may not see (their values are left out by the store's
// SQL), shows a query's rows sorted as the header says with their sums and
// count, exports the list as shown, and empties itself when another
// operator logs in.
#include "ui/baseform.h"
#include "ui/changes.h"
#include "controls/querytablemodel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QVBoxLayout;
class TFilterPanel;
class TGridFooter;
class TPoolQuery;

// The rows of a list: numbers of the chosen columns with fixed decimals (or
// as they are), aligned right; sorting and sums use the numbers themselves.
class TListTableModel : public TQueryTableModel
{
    Q_OBJECT
public:
    using TQueryTableModel::TQueryTableModel;
    // Decimals of the numbers of a column (-2: as they are, -1: not formatted).
    void setDecimals(int column, int decimals) { m_decimals[column] = decimals; }
    // The text of a number shown "as it is" (default: up to four decimals).
    std::function<QString(double)> numberText;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QHash<int, int> m_decimals;
};

// A button drawn at the right of one column's cells ("…" and the like):
// clicking it runs the work with the row; enabled says whether it is drawn
// enabled (the work decides itself whether it does anything).
class TCellButtonDelegate : public QStyledItemDelegate
{
public:
    TCellButtonDelegate(int column, const QString &text, int width, std::function<void(int row)> clicked,
                        std::function<bool()> enabled, QObject *parent);
    QRect buttonRect(const QRect &cell) const;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_column;
    QString m_text;
    int m_width;
    std::function<void(int)> m_clicked;
    std::function<bool()> m_enabled;
};

class TListWindow : public Tbaseform
{
    Q_OBJECT
public:
    // For the decimals of a column and of its sum.
    static constexpr int Plain = -1;     // numbers not formatted / no sum
    static constexpr int AsIs = -2;     // numbers as they are (up to four decimals)

    // A list column: field, title, date format (date-time columns), width,
    // decimals of its footer sum, decimals its numbers are shown with, and
    // the data privilege a user needs to see it ("": everyone).
    struct ListColumn {
        QString field = QString();
        QString title = QString();
        QString dateFormat = QString();
        int width = 90;
        int sumDecimals = Plain;
        int decimals = Plain;
        QString right = QString();
    };

    TListWindow(const QString &name, const QString &caption, const QString &layoutSection,
                QWidget *parent = nullptr);
    ~TListWindow() override;

    // The list's columns (index by field name, -1 when not listed).
    int ColumnOf(const QString &field) const;
    // The model row of the current grid row, -1 when there is none.
    int CurrentRow() const;
    // The model rows of the selection in grid order (in the order they were
    // selected when the window asks so); the current row when none is selected.
    QList<int> SelectedRows() const;
    // The footer text of a list column.
    QString FooterText(int column) const;
    // The lines of the export (header first): the visible columns as shown.
    QList<QStringList> ExportLines() const;
    // The section of "gridfile.ini" that keeps the list's layout.
    QString LayoutSection() const { return m_section; }
    void SaveLayout() const;

    // A read-only grid of whole rows, as the lists have them.
    static QTableView *NewGrid(QWidget *parent, const QString &name);

protected:
    // ---- building (in the derived constructor)
    TFilterPanel *filterPanel() const { return m_filterPanel; }
    // Places a row of the filter panel from its first column on; a null
    // leaves a column free.
    void placeFilters(int row, const QList<QWidget *> &widgets);
    // The caption before a filter box.
    QLabel *caption(const QString &text) const;
    // The filter texts whose Enter runs the query (the panel's edit boxes do already).
    void queryOnEnter(QWidget *control);
    // The list: its grid (named), model and columns; the footer under it.
    QTableView *makeList(const QString &gridName, TListTableModel *model, const QList<ListColumn> &columns = {});
    // The columns of the list (when they were not given to makeList).
    void setListColumns(const QList<ListColumn> &columns);
    // Reads the layout back (layOut does when the columns are known).
    void restoreLayout();
    // Gives a grid and its model the columns (titles, widths, decimals).
    static void setColumns(QTableView *grid, TListTableModel *model, const QList<ListColumn> &columns);
    // The sums of the columns that have one and are shown, "合计：" first.
    static void showSums(TGridFooter *footer, const QTableView *grid, const TListTableModel *model,
                         const QList<ListColumn> &columns);
    // The panel under the list, behind a splitter ("splitter"); hidden until shown.
    QWidget *makeDetailPanel(int listStretch, int detailStretch);
    // A button of the bottom bar; governed buttons follow the function privileges.
    QPushButton *addButton(const QString &name, const QString &caption, bool governed = true);
    QHBoxLayout *buttonBar() const { return m_buttons; }
    // Places filter panel, title ("lblCaption"), list (and detail) and the
    // bottom bar (call once, after makeList); the title label, null without one.
    QLabel *layOut(const QString &title);
    // A "…" button at the right of a column's cells: clicking it runs the work
    // with the row; enabled says whether the button is drawn enabled.
    void setCellButton(const QString &field, std::function<void(int row)> clicked,
                       std::function<bool()> enabled = {});
    bool isCellButton(const QModelIndex &index) const;
    // The text of the count label ("%1": the rows).
    void setCountText(const QString &text) { m_countText = text; }
    // SelectedRows in the order the rows were selected.
    void setSelectionOrder(bool clicked) { m_clickOrder = clicked; }
    // Lists again when the change is announced.
    void follow(Windows::Change change, std::function<void()> work);

    // ---- showing rows
    // Shows the fetched rows of q (emptied): sorted as the header says,
    // columns the user may not see hidden, sums and count.
    void showRows(TPoolQuery &q);
    // An empty list ("共 0 条").
    void showNoRows();
    // Hides the columns whose data privilege the user lacks; the sums follow.
    void applyColumnRights();
    // The sums of the footer; windows add their own texts after calling it.
    virtual void updateFooter();
    // The detail of the current row changed (-1: none): windows with a
    // detail panel show it.
    virtual void currentRowChanged(int row) { Q_UNUSED(row); }
    // Looks at the current row again (after the list was sorted or changed).
    void resetCurrent();

    // ---- filters
    // The user combo: the "all" text and every user name, keeping the choice.
    static void fillUsers(QComboBox *box, const QString &allText);
    // Whether the window was shown before (a docked tab brought back keeps
    // its filters and list).
    bool shownBefore() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }

    // ---- export
    // Exports the list as shown and logs it (title, criteria); nothing without rows.
    void exportList(const QString &logTitle, const QString &logText = QString());

    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Runs the query of the filters (Enter in a filter box does the same).
    virtual void runQuery() = 0;
    // The button whose state decides whether Enter may query (null: always).
    QPushButton *FindButton = nullptr;

    QTableView *m_grid = nullptr;
    TListTableModel *m_model = nullptr;
    TGridFooter *m_footer = nullptr;
    QWidget *m_detail = nullptr;
    QLabel *m_count = nullptr;
    QList<ListColumn> m_columns;

private:
    TFilterPanel *m_filterPanel;
    QHBoxLayout *m_buttons;
    QWidget *m_bottom;
    QSplitter *m_splitter = nullptr;
    QString m_section;
    QString m_countText;
    int m_detailRow = -1;
    int m_listStretch = 1;
    int m_detailStretch = 1;
    int m_buttonColumn = -1;
    bool m_shown = false;
    bool m_clickOrder = false;
    bool m_layoutRead = false;
};
