#include "finance/financelistform.h"

#include "accounts/bllaccount.h"
#include "ui/listexport.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QTableView *makeGrid(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setSortingEnabled(true);
    g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    g->horizontalHeader()->setHighlightSections(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}

QList<TQueryTableModel::Column> modelColumns(const QList<TFinanceListForm::ListColumn> &cols)
{
    QList<TQueryTableModel::Column> out;
    for (const auto &c : cols)
        out << TQueryTableModel::Column{c.field, c.title, c.dateFormat};
    return out;
}

} // namespace

QVariant TFinanceTableModel::data(const QModelIndex &index, int role) const
{
    const int decimals = index.isValid() ? m_decimals.value(index.column(), -1) : -1;
    if (decimals >= 0 && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        const QVariant v = value(index.row(), columns().value(index.column()).field);
        bool number = false;
        const double d = v.toDouble(&number);
        if (!v.isNull() && number) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return decimals == 2 ? AmountText::money(d) : decimals == 4 ? AmountText::price(d) : QString::number(Store::amount(d), 'f', decimals);
        }
    }
    return TQueryTableModel::data(index, role);
}

const QString &TFinanceListForm::AllText()
{
    static const QString all = QStringLiteral("所有");
    return all;
}

QStringList TFinanceListForm::PayMethods()
{
    return {QStringLiteral("现金"), QStringLiteral("银行转帐"), QStringLiteral("支票"), QStringLiteral("其他")};
}

QStringList TFinanceListForm::Currencies()
{
    return {QStringLiteral("人民币"), QStringLiteral("美元"), QStringLiteral("港元"), QStringLiteral("其他")};
}

TFinanceListForm::TFinanceListForm(const QString &name, const QString &caption, const QString &layoutSection,
                                   QWidget *parent)
    : Tbaseform(parent)
    , m_section(layoutSection)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(1100, 600);

    FilterPanel = new QWidget(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    m_filters = new QGridLayout(FilterPanel);
    m_filters->setContentsMargins(4, 4, 4, 4);
    m_filters->setHorizontalSpacing(6);
    m_filters->setVerticalSpacing(4);

    auto *caption_ = NewListTitle(caption, this);

    model = new TFinanceTableModel(this);
    DBGridEh1 = makeGrid(this, QStringLiteral("DBGridEh1"), model);
    footer = new TGridFooter(DBGridEh1, this);

    DetailPanel = new QWidget(this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    detailModel = new TFinanceTableModel(this);
    DetailGrid = makeGrid(DetailPanel, QStringLiteral("DetailGrid"), detailModel);
    DetailGrid->setSortingEnabled(false);
    detailFooter = new TGridFooter(DetailGrid, DetailPanel);
    auto *dl = new QVBoxLayout(DetailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(0);
    dl->addWidget(DetailGrid, 1);
    dl->addWidget(detailFooter);
    DetailPanel->hide();

    auto *listHost = new QWidget(this);
    auto *ll = new QVBoxLayout(listHost);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(DBGridEh1, 1);
    ll->addWidget(footer);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(listHost);
    split->addWidget(DetailPanel);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    m_buttons = new QHBoxLayout(bottom);
    m_buttons->setContentsMargins(4, 2, 4, 2);
    lblCount = new QLabel(bottom);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    m_buttons->addWidget(lblCount);
    m_buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(FilterPanel);
    main->addWidget(caption_);
    main->addWidget(split, 1);
    main->addWidget(bottom);

    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFinanceListForm::currentChanged);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_detailRow = -1;
        hideDetail();
    });
}

TFinanceListForm::~TFinanceListForm()
{
    SaveLayout();
}

void TFinanceListForm::SaveLayout() const
{
    if (model->columnCount() > 0)
        GridLayoutFile::Save(DBGridEh1, m_section, model->fieldNames());
}

void TFinanceListForm::restoreLayout()
{
    GridLayoutFile::Restore(DBGridEh1, m_section, model->fieldNames());
}

void TFinanceListForm::hideEvent(QHideEvent *event)
{
    // A closed list (not one hidden with its tab or window) keeps its layout
    // even when the program does not end normally.
    if (isHidden())
        SaveLayout();
    Tbaseform::hideEvent(event);
}

void TFinanceListForm::setListColumns(const QList<ListColumn> &columns)
{
    m_columns = columns;
    model->setColumns(modelColumns(columns));
    for (int c = 0; c < columns.size(); ++c) {
        DBGridEh1->setColumnWidth(c, columns.at(c).width);
        static_cast<TFinanceTableModel *>(model)->setDecimals(c, columns.at(c).decimals);
    }
}

void TFinanceListForm::setDetailColumns(const QList<ListColumn> &columns)
{
    m_detailColumns = columns;
    detailModel->setColumns(modelColumns(columns));
    for (int c = 0; c < columns.size(); ++c) {
        DetailGrid->setColumnWidth(c, columns.at(c).width);
        static_cast<TFinanceTableModel *>(detailModel)->setDecimals(c, columns.at(c).decimals);
    }
}

int TFinanceListForm::ColumnOf(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TFinanceListForm::updateFooter(TGridFooter *f, const TPoolQuery &q, const QList<ListColumn> &cols)
{
    f->clear();
    if (!cols.isEmpty())
        f->setText(0, QStringLiteral("合计："));
    for (int c = 0; c < cols.size(); ++c) {
        if (cols.at(c).sumDecimals < 0)
            continue;
        // The stored amounts have four decimals: their sum is exact enough
        // in long double and is rounded once.
        const int field = q.fieldIndex(cols.at(c).field);
        long double sum = 0;
        if (field >= 0)
            for (const QVariantList &row : q.rows())
                if (const QVariant &v = row.at(field); !v.isNull())
                    sum += v.toDouble();
        cols.at(c).sumDecimals == 2 ? f->setMoney(c, double(sum)) : f->setText(c, QString::number(Store::amount(double(sum)), 'f', cols.at(c).sumDecimals));
    }
}

QString TFinanceListForm::FooterText(int column) const
{
    return footer->text(column);
}

void TFinanceListForm::showRows(TPoolQuery &q)
{
    updateFooter(footer, q, m_columns);
    model->setRows(q);
    // The rows follow the sort marker the user chose (or the layout brought back).
    const QHeaderView *h = DBGridEh1->horizontalHeader();
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < model->columnCount())
        model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    lblCount->setText(QStringLiteral("共 %1 条").arg(model->rowCount()));
}

void TFinanceListForm::showDetail(TPoolQuery &q)
{
    updateFooter(detailFooter, q, m_detailColumns);
    detailModel->setRows(q);
    DetailPanel->show();
}

void TFinanceListForm::hideDetail()
{
    detailModel->clear();
    detailFooter->clear();
    DetailPanel->hide();
}

int TFinanceListForm::CurrentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFinanceListForm::currentChanged()
{
    const int row = CurrentRow();
    if (row == m_detailRow)
        return;
    m_detailRow = row;
    if (row < 0 || !loadDetail(row))
        hideDetail();
}

void TFinanceListForm::addFilter(int row, int col, const QString &caption, QWidget *control)
{
    auto *l = new QLabel(caption, FilterPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(control);
    m_filters->addWidget(l, row, col * 2);
    m_filters->addWidget(control, row, col * 2 + 1);
    queryOnEnter(control);
}

QDateEdit *TFinanceListForm::makeDate(const QString &name)
{
    auto *d = new QDateEdit(FilterPanel);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setDate(QDate::currentDate());
    return d;
}

QComboBox *TFinanceListForm::makeCombo(const QString &name, const QStringList &items)
{
    auto *b = new QComboBox(FilterPanel);
    b->setObjectName(name);
    b->addItems(items);
    b->setCurrentIndex(0);
    b->setMinimumWidth(90);
    return b;
}

void TFinanceListForm::queryOnEnter(QWidget *control)
{
    control->installEventFilter(this);
}

bool TFinanceListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->parent() == FilterPanel) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Query();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

void TFinanceListForm::fillUsers(QComboBox *box)
{
    box->clear();
    box->addItem(AllText());
    box->addItems(BLLAccount().GetUserNameList());
    box->setCurrentIndex(0);
}

QString TFinanceListForm::optionText(const QComboBox *box)
{
    const QString t = box->currentText().trimmed();
    return t == AllText() ? QString() : t;
}

void TFinanceListForm::dayRange(const QDateEdit *from, const QDateEdit *to, QDate *fromDay, QDate *toDay)
{
    if (from->date() != to->date()) {
        *fromDay = from->date();
        *toDay = to->date();
    } else {
        *fromDay = QDate();
        *toDay = QDate();
    }
}

QPushButton *TFinanceListForm::addButton(const QString &name, const QString &caption, bool governed)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (governed)
        setTag(b);
    m_buttons->addWidget(b);
    return b;
}

void TFinanceListForm::exportList(const QString &logTitle)
{
    if (model->rowCount() == 0)
        return;
    ListExport::Options o;
    o.logTitle = logTitle;
    ListExport::Run(this, ListExport::VisibleLines(DBGridEh1), o);
}

bool TFinanceListForm::confirmDelete()
{
    return MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), this);
}

QString TFinanceListForm::rowText(int row) const
{
    QStringList parts;
    for (int c = 0; c < model->columnCount(); ++c)
        parts << model->headerData(c, Qt::Horizontal).toString() + QLatin1Char('=') + model->cellText(row, c);
    return parts.join(QLatin1Char(';'));
}
