#include "finance/financelistform.h"

#include "accounts/blloperatelog.h"
#include "ui/msgbox.h"
#include "ui/windows.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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
    : TListWindow(name, caption, layoutSection, parent)
{
    resize(1100, 600);
    FilterPanel = filterPanel();
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    BtnFind = filterPanel()->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);
    connect(BtnFind, &QPushButton::clicked, this, &TFinanceListForm::BtnFindClick);

    auto *listModel = new TListTableModel(this);
    model = listModel;
    DBGridEh1 = makeList(QStringLiteral("DBGridEh1"), listModel);
    footer = m_footer;
    lblCount = m_count;

    DetailPanel = makeDetailPanel(3, 1);
    auto *details = new TListTableModel(this);
    detailModel = details;
    DetailGrid = NewGrid(DetailPanel, QStringLiteral("DetailGrid"));
    DetailGrid->setModel(details);
    detailFooter = new TGridFooter(DetailGrid, DetailPanel);
    auto *dl = new QVBoxLayout(DetailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(0);
    dl->addWidget(DetailGrid, 1);
    dl->addWidget(detailFooter);
    layOut(caption);
}

void TFinanceListForm::setDetailColumns(const QList<ListColumn> &columns)
{
    m_detailColumns = columns;
    setColumns(DetailGrid, static_cast<TListTableModel *>(detailModel), columns);
}

void TFinanceListForm::showDetail(TPoolQuery &q)
{
    detailModel->setRows(q);
    showSums(detailFooter, DetailGrid, static_cast<TListTableModel *>(detailModel), m_detailColumns);
    DetailPanel->show();
}

void TFinanceListForm::hideDetail()
{
    detailModel->clear();
    detailFooter->clear();
    DetailPanel->hide();
}

void TFinanceListForm::currentRowChanged(int row)
{
    if (row < 0 || !loadDetail(row))
        hideDetail();
}

QGridLayout *TFinanceListForm::filters() const
{
    return filterPanel()->grid();
}

void TFinanceListForm::addFilter(int row, int col, const QString &caption, QWidget *control)
{
    QLabel *l = filterPanel()->caption(caption);
    l->setBuddy(control);
    filters()->addWidget(l, row, col * 2);
    filters()->addWidget(control, row, col * 2 + 1);
    queryOnEnter(control);
}

QDateEdit *TFinanceListForm::makeDate(const QString &name)
{
    return filterPanel()->date(name);
}

QComboBox *TFinanceListForm::makeCombo(const QString &name, const QStringList &items)
{
    QComboBox *b = filterPanel()->combo(name, items);
    b->setMinimumWidth(90);
    return b;
}

void TFinanceListForm::fillUsers(QComboBox *box)
{
    TListWindow::fillUsers(box, AllText());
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

void TFinanceListForm::addRecordButtons()
{
    btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btndelete = addButton(QStringLiteral("btndelete"), QStringLiteral("删除"));
    btnoutput = addButton(QStringLiteral("btnoutput"), QStringLiteral("导出"));
    connect(btnAdd, &QPushButton::clicked, this, &TFinanceListForm::btnAddClick);
    connect(btndelete, &QPushButton::clicked, this, &TFinanceListForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TFinanceListForm::btnoutputClick);
}

void TFinanceListForm::runEntry(QDialog *entry)
{
    if (entry && Windows::runModal(entry) == QDialog::Accepted)
        Query();
}

bool TFinanceListForm::deleteCurrent(const std::function<bool(int)> &remove, const QString &logTitle)
{
    const int row = CurrentRow();
    if (row < 0 || !confirmDelete())
        return false;
    const int id = Store::readInt(model->value(row, QStringLiteral("ID")));
    const QString old = rowText(row);
    if (!remove(id)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("删除失败"), this);
        return false;
    }
    BllOperateLog().AddLog(logTitle, old, QString(), 3, 1);
    Query();
    return true;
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
