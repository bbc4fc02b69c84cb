#pragma once
// "销售利润统计": the profit groups of the sales desk as a bar chart, one
// bar per group in the order given, each in its own colour with its value
// on top, and a legend that lists every group with its value.
#include "ui/baseform.h"
#include "model/modelchartitem.h"

class QCheckBox;
class QChart;
class QChartView;
class QBarSeries;
class QLabel;

class TTee_SellMoneyForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TTee_SellMoneyForm(QWidget *parent = nullptr);

    // Shown as the chart's title when the window is shown.
    QString title;
    // The groups shown (DispItems); emptied when the window closes.
    TchartItemList ditems;

    QChartView *Chart1;
    QBarSeries *Series1;
    QLabel *lblNote;            // "备注：利润＝(销售价－进价)*销售数量"
    QCheckBox *chk3D;           // "三维立体显示": bars drawn raised, with light and shade

    // Replaces the bars by one per item, in list order.
    void DispItems(const TchartItemList &list);
    void ClearItems();
    // A click on a legend entry hides or shows its bar (the entry's box is
    // empty while the bar is hidden).
    void SetItemShown(int index, bool shown);
    bool ItemShown(int index) const;
    // The legend's text of an item: its label and its value.
    static QString LegendText(const TchartItem &item);
    QChart *chart() const;

protected:
    void FormShow() override;
    void done(int r) override;

private:
    void applyLook();
};
