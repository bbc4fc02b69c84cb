#include "sales/teesellmoneyform.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarLegendMarker>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLinearGradient>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

const char *const kDefaultTitle = "销售利润统计图";

QString valueText(double v)
{
    return QString::number(v, 'f', 2);
}

}

TTee_SellMoneyForm::TTee_SellMoneyForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Tee_SellMoneyForm"));
    setWindowTitle(QStringLiteral("销售利润统计"));

    auto *c = new QChart;
    c->setTitle(QString::fromUtf8(kDefaultTitle));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setAlignment(Qt::AlignRight);
    c->legend()->setShowToolTips(true);
    Series1 = new QBarSeries(c);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setLabelsVisible(true);
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series1->setLabelsFormat(QStringLiteral("@value"));
    Series1->setLabelsPrecision(10);
    c->addSeries(Series1);
    auto *categories = new QBarCategoryAxis(c);
    categories->append(QStringLiteral(" "));
    categories->setVisible(false);
    c->addAxis(categories, Qt::AlignBottom);
    Series1->attachAxis(categories);
    auto *values = new QValueAxis(c);
    values->setLabelFormat(QStringLiteral("%.2f"));
    c->addAxis(values, Qt::AlignLeft);
    Series1->attachAxis(values);

    Chart1 = new QChartView(c, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 2, 6, 2);
    lblNote = new QLabel(QStringLiteral("备注：利润＝(销售价－进价)*销售数量"), bottom);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    chk3D = new QCheckBox(QStringLiteral("三维立体显示"), bottom);
    chk3D->setObjectName(QStringLiteral("chk3D"));
    bl->addWidget(lblNote);
    bl->addStretch();
    bl->addWidget(chk3D);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(Chart1, 1);
    main->addWidget(bottom);
    connect(chk3D, &QCheckBox::toggled, this, [this] { applyLook(); });
    resize(900, 600);
}

QChart *TTee_SellMoneyForm::chart() const
{
    return Chart1->chart();
}

QString TTee_SellMoneyForm::LegendText(const TchartItem &item)
{
    return item.DispTxt + QStringLiteral("    ") + valueText(item.DispValue);
}

void TTee_SellMoneyForm::DispItems(const TchartItemList &list)
{
    ditems = list;
    Series1->clear();
    double low = 0, high = 0;
    for (const TchartItem &item : list) {
        auto *set = new QBarSet(LegendText(item));
        set->append(item.DispValue);
        Series1->append(set);
        // The value over the bar, dark on the chart's light background.
        set->setLabelColor(Qt::black);
        low = qMin(low, item.DispValue);
        high = qMax(high, item.DispValue);
    }
    for (QLegendMarker *marker : chart()->legend()->markers(Series1)) {
        auto *m = qobject_cast<QBarLegendMarker *>(marker);
        if (!m)
            continue;
        connect(m, &QLegendMarker::clicked, this, [this, m] {
            const int i = int(Series1->barSets().indexOf(m->barset()));
            SetItemShown(i, !ItemShown(i));
        });
    }
    if (auto *axis = qobject_cast<QValueAxis *>(Series1->attachedAxes().value(1))) {
        // Room above (and below) the bars for their values.
        const double span = qMax(high - low, 1.0);
        axis->setRange(low < 0 ? low - span * 0.1 : 0, high + span * 0.1);
        axis->applyNiceNumbers();
    }
    applyLook();
}

bool TTee_SellMoneyForm::ItemShown(int index) const
{
    const QBarSet *set = Series1->barSets().value(index);
    return set && !set->property("hiddenBar").toBool();
}

void TTee_SellMoneyForm::SetItemShown(int index, bool shown)
{
    QBarSet *set = Series1->barSets().value(index);
    if (!set)
        return;
    set->setProperty("hiddenBar", !shown);
    applyLook();
}

void TTee_SellMoneyForm::ClearItems()
{
    Series1->clear();
    ditems.clear();
}

void TTee_SellMoneyForm::applyLook()
{
    // Qt Charts draws flat bars; the raised look stands for the 3-D view: a
    // light-to-dark gradient across each bar, a darker edge and a shadow
    // behind the plot.
    const bool raised = chk3D->isChecked();
    chart()->setDropShadowEnabled(raised);
    const QList<QBarSet *> sets = Series1->barSets();
    for (int i = 0; i < sets.size(); ++i) {
        QBarSet *set = sets.at(i);
        QColor base = set->property("baseColor").value<QColor>();
        if (!base.isValid()) {
            base = set->color();
            set->setProperty("baseColor", base);
        }
        if (set->property("hiddenBar").toBool()) {
            // An outline where the bar was, and an empty box in the legend.
            set->setBrush(Qt::NoBrush);
            set->setBorderColor(base);
            set->setLabelColor(Qt::transparent);
            continue;
        }
        set->setLabelColor(Qt::black);
        if (raised) {
            QLinearGradient g(0, 0, 1, 0);
            g.setCoordinateMode(QGradient::ObjectBoundingMode);
            g.setColorAt(0, base.lighter(150));
            g.setColorAt(0.45, base);
            g.setColorAt(1, base.darker(170));
            set->setBrush(QBrush(g));
            set->setBorderColor(base.darker(200));
        } else {
            set->setBrush(base);
            set->setBorderColor(base.darker(130));
        }
    }
}

void TTee_SellMoneyForm::FormShow()
{
    chart()->setTitle(title.isEmpty() ? QString::fromUtf8(kDefaultTitle) : title);
}

void TTee_SellMoneyForm::done(int r)
{
    ClearItems();
    Tbaseform::done(r);
}
