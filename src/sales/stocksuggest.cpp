#include "stocksuggest.h"

#include "controls/excelgrid.h"
#include "sales/sellentrycalc.h"
#include "stock/bllsimpleic.h"

#include <QCompleter>
#include <QFontMetrics>

#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

TStockSuggest::TStockSuggest(TExcelGrid *grid, QObject *parent)
    : QObject(parent), m_grid(grid)
{
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"),
                                        QStringLiteral("年份"), QStringLiteral("位置"), QStringLiteral("数量")});
    m_list = new QTreeView;
    m_list->setObjectName(QStringLiteral("StockSuggestList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_completer = new QCompleter(m_model, this);
    // The store has chosen the items already: all of them are shown.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    m_completer->setPopup(m_list);      // the completer owns the list from now on
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { Pick(index.siblingAtColumn(0).data(Qt::UserRole).toInt()); });
    // Before the completer's own filter: Enter must not reach the grid too.
    m_list->installEventFilter(this);
}

bool TStockSuggest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = m_list->currentIndex();
            if (current.isValid()) {
                Pick(current.siblingAtColumn(0).data(Qt::UserRole).toInt());
                return true;
            }
        } else if (key == Qt::Key_Escape) {
            Hide();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TStockSuggest::Offer(int row, const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.size() < MinimumText) {
        Hide();
        return;
    }
    if (row == m_row && typed == m_text && m_list->isVisible())
        return;
    m_row = row;
    m_text = typed;
    TStockCriteria criteria;
    criteria.models = {typed};
    criteria.match = TStockCriteria::Match::Prefix;
    criteria.limit = Limit;
    m_items = BllSimpleIC().GetList(criteria);
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < m_items.size(); ++i) {
        const TModelsimpleIC &ic = m_items.at(i);
        QList<QStandardItem *> cells;
        for (const QString &t : {ic.PModel, ic.PProductor, ic.PPackage, ic.PProductDate, ic.StoreLocation,
                                 SellEntry::numberText(ic.PQuantity)})
            cells << new QStandardItem(t);
        cells.first()->setData(i, Qt::UserRole);
        cells.last()->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(cells);
    }
    if (m_items.isEmpty()) {
        Hide();
        return;
    }
    // Under the cell, on whichever takes the keys: the grid or its editor.
    QWidget *target = m_grid->EditorOpen() && m_grid->Editor() ? static_cast<QWidget *>(m_grid->Editor())
                                                               : static_cast<QWidget *>(m_grid);
    QRect cell = m_grid->CellRect(m_grid->Col(), row);
    cell.moveTopLeft(m_grid->viewport()->mapTo(m_grid, cell.topLeft()));
    if (target != m_grid)
        cell = target->rect();
    m_completer->setWidget(target);
    m_completer->setCompletionPrefix(QString());
    // Wide enough for every column of the longest item.
    int width = 0;
    const QFontMetrics fm(m_list->font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int column = fm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m_model->rowCount(); ++r)
            column = std::max(column, fm.horizontalAdvance(m_model->item(r, c)->text()));
        width += column + 20;
    }
    cell.setWidth(std::max(cell.width(), width + 24));
    m_completer->complete(cell);
}

void TStockSuggest::Hide()
{
    if (m_list->isVisible())
        m_list->hide();
    m_row = -1;
    m_text.clear();
}

bool TStockSuggest::Pick(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    const TModelsimpleIC item = m_items.at(index);
    const int row = m_row;
    Hide();
    if (OnPicked && row >= 0)
        OnPicked(row, item);
    return true;
}
