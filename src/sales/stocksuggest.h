#pragma once
// The stock at hand while a part number is typed into an order grid: the
// stock items whose part number (or replacement part number) starts with the
// typed text, in a list under the cell (part number, brand, package, date
// code, location, quantity). Picking one hands the item to the window; typing
// on goes into the cell as before and the list follows the text. The items
// come from the stock store (prefix search, a limited number of rows).
#include "model/modelsimpleic.h"

#include <QObject>
#include <functional>

class QCompleter;
class QStandardItemModel;
class QTreeView;
class TExcelGrid;

class TStockSuggest : public QObject
{
    Q_OBJECT
public:
    // The most items offered at once.
    static constexpr int Limit = 20;
    // The fewest characters typed before stock is looked up.
    static constexpr int MinimumText = 2;

    TStockSuggest(TExcelGrid *grid, QObject *parent = nullptr);

    // The text of the part-number cell of row changed by typing: offers the
    // matching items under that cell, or hides the list when there are none.
    void Offer(int row, const QString &text);
    void Hide();
    // The item picked from the list (the window fills its row with it).
    std::function<void(int row, const TModelsimpleIC &item)> OnPicked;

    QTreeView *List() const { return m_list; }
    const TModelsimpleICList &Items() const { return m_items; }
    // Picks the offered item at index, as a click or Enter on it does.
    bool Pick(int index);

protected:
    // Enter on an item picks it (and goes no further); Escape closes the list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TExcelGrid *m_grid;
    QCompleter *m_completer;
    QStandardItemModel *m_model;
    QTreeView *m_list;
    TModelsimpleICList m_items;
    int m_row = -1;
    QString m_text;
};
