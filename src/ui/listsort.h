#pragma once
// Sorting the rows of a list model that keeps its own records: a stable
// sort by a three-way comparison, ascending or descending.
#include <QList>
#include <Qt>

#include <algorithm>

namespace ListSort {

// -1, 0 or 1 as a is before, with or after b.
template <class T>
int compare(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sorts rows stably; threeWay(a, b) gives a negative number, 0 or a
// positive number as a is before, with or after b in ascending order.
template <class Row, class ThreeWay>
void sortRows(QList<Row> &rows, Qt::SortOrder order, ThreeWay threeWay)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int c = threeWay(a, b);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

}
