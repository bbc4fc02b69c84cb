/*
 * Provides the base of list windows, together with a delegate that draws a small button inside one
 * column and a model that formats numeric columns. TListWindow builds a filter panel and a bottom
 * row with a count label and buttons. makeList then adds a read-only, sortable grid with a sums
 * footer, and layOut arranges these parts, optionally in a splitter with a detail panel. layOut
 * also restores the saved column layout and hides columns the user has no right to see. Query
 * results arrive through showRows, which reapplies the header's sort marker, the rights and the
 * count. The layout is saved on close and on destruction, but only once it was read.
 */
#include "ui/listwindow.h"

#include "accounts/bllaccount.h"
#include "app/querypool.h"
#include "app/record.h"
#include "app/store.h"
#include "controls/amounttext.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "ui/listexport.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// ------------------------------------------------------------------ cell button

TCellButtonDelegate::TCellButtonDelegate(int column, const QString &text, int width, std::function<void(int)> clicked,
                                         std::function<bool()> enabled, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_column(column)
    , m_text(text)
    , m_width(width)
    , m_clicked(std::move(clicked))
    , m_enabled(std::move(enabled))
{
}

// The button sits at the right edge of the cell and is inset 2 pixels at top and bottom. For a
// cell whose right edge is x=99 and a width of 16, it covers x=82 to 97.
QRect TCellButtonDelegate::buttonRect(const QRect &cell) const
{
    return QRect(cell.right() - m_width - 1, cell.top() + 2, m_width, cell.height() - 4);
}

void TCellButtonDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != m_column) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    // The cell text is narrowed by the button width plus 2, so it does not run under the button.
    o.rect.adjust(0, 0, -(m_width + 2), 0);
    QStyledItemDelegate::paint(p, o, index);
    QStyleOptionButton b;
    b.rect = buttonRect(option.rect);
    b.text = m_text;
    // Without an enabled callback the button is always drawn enabled; otherwise its state follows
    // the callback at each paint.
    b.state = !m_enabled || m_enabled() ? QStyle::State_Enabled : QStyle::State_None;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
}

QSize TCellButtonDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == m_column)
        s.rwidth() += m_width + 4;
    return s;
}

bool TCellButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Only a mouse release inside the button area of the button column counts. Returning true
    // keeps the view from handling that release further.
    if (event->type() == QEvent::MouseButtonRelease && index.column() == m_column
        && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        m_clicked(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ------------------------------------------------------------------ model

QVariant TListTableModel::data(const QModelIndex &index, int role) const
{
    // Columns without a decimals entry count as Plain and are left entirely to the base model.
    const int decimals = index.isValid() ? m_decimals.value(index.column(), TListWindow::Plain) : TListWindow::Plain;
    if (decimals != TListWindow::Plain && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        const QVariant v = value(index.row(), columns().value(index.column()).field);
        bool number = false;
        const double d = v.toDouble(&number);
        // Null or non-numeric values fall through to the base model unformatted and keep its
        // alignment.
        if (!v.isNull() && number) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // Money with two decimals and unit prices with up to four, by the cents rule.
            if (decimals == 2)
                return AmountText::money(d);
            if (decimals == 4)
                return AmountText::price(d);
            // Any other count of zero or more is rounded by Store::amount and then printed with
            // exactly that many decimals.
            if (decimals >= 0)
                return QString::number(Store::amount(d), 'f', decimals);
            // A column whose decimals value is neither Plain nor zero or more uses the model's
            // numberText callback when it is set, or else Store::amountText.
            return numberText ? numberText(d) : Store::amountText(d);
        }
    }
    return TQueryTableModel::data(index, role);
}

// ------------------------------------------------------------------ window

TListWindow::TListWindow(const QString &name, const QString &caption, const QString &layoutSection, QWidget *parent)
    : Tbaseform(parent)
    , m_section(layoutSection)
    , m_countText(QStringLiteral("共 %1 条"))
{
    setObjectName(name);
    setWindowTitle(caption);
    m_filterPanel = new TFilterPanel(this);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("Panel2"));
    m_buttons = new QHBoxLayout(m_bottom);
    m_buttons->setContentsMargins(4, 2, 4, 2);
    m_count = new QLabel(m_bottom);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_count->setMinimumWidth(90);
    m_buttons->addWidget(m_count);
    m_buttons->addStretch();

    // Another operator sees nothing of the last one's list.
    follow(Windows::Change::Operator, [this] {
        if (m_model) {
            m_model->clear();
            m_count->setText(m_countText.arg(0));
        }
    });
}

TListWindow::~TListWindow()
{
    // Saving here covers windows destroyed without a hide event; SaveLayout itself skips a layout
    // that was never read.
    SaveLayout();
}

void TListWindow::follow(Windows::Change change, std::function<void()> work)
{
    Windows::follow(this, change, std::move(work));
}

QTableView *TListWindow::NewGrid(QWidget *parent, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    // The grid is read-only, with whole-row, multi-row selection. The vertical header is hidden
    // and its rows are fixed at 22 pixels.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->horizontalHeader()->setHighlightSections(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}

QTableView *TListWindow::makeList(const QString &gridName, TListTableModel *model, const QList<ListColumn> &columns)
{
    m_model = model;
    QTableView *g = NewGrid(this, gridName);
    g->setModel(model);
    g->setSortingEnabled(true);
    // A sort section of -1 means no column is sorted at first. Rows keep their query order until
    // the user clicks a header or a restored layout brings back a marker.
    g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    g->horizontalHeader()->setSectionsMovable(true);
    m_grid = g;
    m_footer = new TGridFooter(g, this);
    m_footer->setFixedHeight(m_footer->sizeHint().height());
    setListColumns(columns);

    // The detail is announced only when the row number really changes, so moving within the same
    // row does not reload it.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = CurrentRow();
        if (row == m_detailRow)
            return;
        m_detailRow = row;
        currentRowChanged(row);
    });
    // After a reset the old row number means nothing. The detail is cleared with -1 and the sums
    // are recomputed for the new rows.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_detailRow = -1;
        currentRowChanged(-1);
        updateFooter();
    });
    // After a layout change such as a sort, the same row number can hold another record, so the
    // current row is announced again without the equality check.
    connect(model, &QAbstractItemModel::layoutChanged, this, &TListWindow::resetCurrent);
    return g;
}

void TListWindow::setColumns(QTableView *grid, TListTableModel *model, const QList<ListColumn> &columns)
{
    // Widths and decimals are set by index, so grid column c always matches columns[c].
    QList<TQueryTableModel::Column> cols;
    for (const ListColumn &c : columns)
        cols << TQueryTableModel::Column{c.field, c.title, c.dateFormat};
    model->setColumns(cols);
    for (int c = 0; c < columns.size(); ++c) {
        grid->setColumnWidth(c, columns.at(c).width);
        model->setDecimals(c, columns.at(c).decimals);
    }
}

void TListWindow::setListColumns(const QList<ListColumn> &columns)
{
    m_columns = columns;
    setColumns(m_grid, m_model, columns);
    // A list without sums has no footer.
    m_footer->setVisible(std::any_of(columns.cbegin(), columns.cend(),
                                     [](const ListColumn &c) { return c.sumDecimals != Plain; }));
}

void TListWindow::restoreLayout()
{
    // Without a section nothing is restored. m_layoutRead then stays false, so SaveLayout never
    // writes either.
    if (m_section.isEmpty())
        return;
    // The field names let the restored layout be matched to the current columns.
    GridLayoutFile::Restore(m_grid, m_section, m_model->fieldNames());
    m_layoutRead = true;
}

void TListWindow::resetCurrent()
{
    m_detailRow = CurrentRow();
    currentRowChanged(m_detailRow);
}

QWidget *TListWindow::makeDetailPanel(int listStretch, int detailStretch)
{
    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("DetailPanel"));
    m_detail->hide();
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // The panel starts hidden and the stretch factors are only stored here. layOut applies both
    // when it places the splitter, so this must run before layOut.
    m_splitter->setChildrenCollapsible(false);
    m_listStretch = listStretch;
    m_detailStretch = detailStretch;
    return m_detail;
}

QPushButton *TListWindow::addButton(const QString &name, const QString &caption, bool governed)
{
    auto *b = new QPushButton(caption, m_bottom);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (governed)
        setTag(b);
    // Each button is added after the stretch, so buttons line up to the right of the count label
    // in the order they are added.
    m_buttons->addWidget(b);
    return b;
}

QLabel *TListWindow::layOut(const QString &title)
{
    QLabel *caption = title.isEmpty() ? nullptr : NewListTitle(title, this);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(m_filterPanel);
    if (caption)
        main->addWidget(caption);
    // The splitter exists only when makeDetailPanel ran; otherwise the grid and footer go straight
    // into the main layout.
    if (m_splitter) {
        auto *listHost = new QWidget(this);
        auto *ll = new QVBoxLayout(listHost);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(0);
        ll->addWidget(m_grid, 1);
        ll->addWidget(m_footer);
        m_splitter->addWidget(listHost);
        m_splitter->addWidget(m_detail);
        m_splitter->setStretchFactor(0, m_listStretch);
        m_splitter->setStretchFactor(1, m_detailStretch);
        main->addWidget(m_splitter, 1);
    } else {
        main->addWidget(m_grid, 1);
        main->addWidget(m_footer);
    }
    main->addWidget(m_bottom);
    // The rights are applied after the restore, so a restored layout cannot show a column the user
    // has no right to see.
    if (!m_columns.isEmpty())
        restoreLayout();
    applyColumnRights();
    return caption;
}

void TListWindow::setCellButton(const QString &field, std::function<void(int)> clicked, std::function<bool()> enabled)
{
    // An unknown field gives -1, and then the delegate matches no column. The delegate replaces
    // the grid's delegate for every column, but other columns paint as usual.
    m_buttonColumn = ColumnOf(field);
    m_grid->setItemDelegate(new TCellButtonDelegate(m_buttonColumn, QStringLiteral("…"), 16, std::move(clicked),
                                                    std::move(enabled), m_grid));
}

bool TListWindow::isCellButton(const QModelIndex &index) const
{
    return m_buttonColumn >= 0 && index.column() == m_buttonColumn;
}

void TListWindow::placeFilters(int row, const QList<QWidget *> &widgets)
{
    // A null entry leaves its filter-grid column empty.
    for (int c = 0; c < widgets.size(); ++c)
        if (QWidget *w = widgets.at(c))
            m_filterPanel->grid()->addWidget(w, row, c);
}

QLabel *TListWindow::caption(const QString &text) const
{
    return m_filterPanel->caption(text);
}

void TListWindow::queryOnEnter(QWidget *control)
{
    control->installEventFilter(this);
}

bool TListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on direct children of the filter panel are handled here. Enter runs the
    // query unless a FindButton exists and is disabled, and the key is swallowed in both cases.
    if (event->type() == QEvent::KeyPress && watched->parent() == m_filterPanel) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!FindButton || FindButton->isEnabled())
                runQuery();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

void TListWindow::SaveLayout() const
{
    // The layout is written only after it was read, and only while the grid exists and the model
    // has columns.
    if (m_layoutRead && m_grid && m_model->columnCount() > 0)
        GridLayoutFile::Save(m_grid, m_section, m_model->fieldNames());
}

void TListWindow::hideEvent(QHideEvent *event)
{
    // A closed list (not one hidden with its tab or window) keeps its layout
    // even when the program does not end normally.
    if (isHidden())
        SaveLayout();
    Tbaseform::hideEvent(event);
}

int TListWindow::ColumnOf(const QString &field) const
{
    // The first field that matches, ignoring case, wins; -1 when none does.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TListWindow::applyColumnRights()
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_columns.at(c).right.isEmpty())
            m_grid->setColumnHidden(c, !HasDataPrivilege(m_columns.at(c).right));
    updateFooter();
}

void TListWindow::updateFooter()
{
    if (m_footer)
        showSums(m_footer, m_grid, m_model, m_columns);
}

void TListWindow::showSums(TGridFooter *footer, const QTableView *grid, const TListTableModel *model,
                           const QList<ListColumn> &columns)
{
    footer->clear();
    if (columns.isEmpty())
        return;
    footer->setText(0, QStringLiteral("合计："));
    for (int c = 0; c < columns.size(); ++c) {
        const int decimals = columns.at(c).sumDecimals;
        // A hidden column gets no sum, so a user without the right sees no total for it either.
        if (decimals == Plain || grid->isColumnHidden(c))
            continue;
        // The stored amounts have four decimals: their sum is exact enough
        // in long double and is rounded once.
        long double sum = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            sum += Store::readAmount(model->value(r, columns.at(c).field));
        // Store::amount rounds the long double total once, instead of rounding each row.
        const double s = Store::amount(double(sum));
        // Two-decimal sums go through the footer's money format; the others follow the same rules
        // as the cells.
        if (decimals == 2)
            footer->setMoney(c, s);
        else
            footer->setText(c, decimals >= 0 ? QString::number(s, 'f', decimals)
                                             : (model->numberText ? model->numberText(s) : Store::amountText(s)));
    }
}

void TListWindow::showRows(TPoolQuery &q)
{
    m_model->setRows(q);
    // The rows follow the sort marker the user chose (or the layout brought back).
    const QHeaderView *h = m_grid->horizontalHeader();
    // The model is sorted again only when a marker is shown and its section is a valid column of
    // the new rows.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < m_model->columnCount())
        m_model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    // The rights are reapplied with the new rows, and applyColumnRights also refreshes the footer
    // sums.
    applyColumnRights();
    m_count->setText(m_countText.arg(m_model->rowCount()));
}

void TListWindow::showNoRows()
{
    m_model->clear();
    m_count->setText(m_countText.arg(0));
}

QString TListWindow::FooterText(int column) const
{
    return m_footer->text(column);
}

int TListWindow::CurrentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    // The result is -1 when there is no current index or the model is empty.
    return i.isValid() && m_model->rowCount() > 0 ? i.row() : -1;
}

QList<int> TListWindow::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    // Unless m_clickOrder is set, the rows come out ascending: selecting rows 5 and then 2 gives
    // [2, 5].
    if (!m_clickOrder)
        std::sort(rows.begin(), rows.end());
    // With nothing selected, the current row alone is returned, so actions still work on the row
    // under the cursor.
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

QList<QStringList> TListWindow::ExportLines() const
{
    return ListExport::VisibleLines(m_grid);
}

void TListWindow::exportList(const QString &logTitle, const QString &logText)
{
    // An empty list exports nothing and asks for no file.
    if (m_model->rowCount() == 0)
        return;
    ListExport::Options o;
    o.logTitle = logTitle;
    o.logText = logText;
    ListExport::Run(this, ExportLines(), o);
}

void TListWindow::fillUsers(QComboBox *box, const QString &allText)
{
    const QString chosen = box->currentText();
    // Signals are blocked while the box is refilled, so handlers never see the cleared box. The
    // previous choice comes back when it is still in the list; otherwise index 0, the all-users
    // text, is chosen.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(allText);
    box->addItems(BLLAccount().GetUserNameList());
    box->setCurrentIndex(qMax(0, box->findText(chosen)));
}
