#pragma once
// One bar of a statistics chart: its label and its value.
#include <QList>
#include <QString>

struct TchartItem {
    QString DispTxt;        // the group's label
    double DispValue = 0;   // the group's value
};

using TchartItemList = QList<TchartItem>;
