#include "controls/gridlayoutfile.h"

#include "app/apppaths.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <algorithm>

namespace GridLayoutFile {

QString path()
{
    return AppPaths::file(QStringLiteral("gridfile.ini"));
}

namespace {
QList<int> numbers(const QVariant &v)
{
    // Values written by other programs are not quoted and come back as a list.
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                              : v.toString();
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return {};
        out << n;
    }
    return out;
}
} // namespace

void Restore(QTableView *grid, const QString &section, const QStringList &fieldNames)
{
    if (!grid || !QFileInfo(path()).isFile())
        return;
    QSettings s(path(), QSettings::IniFormat);
    s.beginGroup(section);
    QHeaderView *h = grid->horizontalHeader();
    struct Col {
        int logical;
        int position;
    };
    QList<Col> order;
    bool found = false;
    for (int c = 0; c < fieldNames.size() && c < h->count(); ++c) {
        const QList<int> n = numbers(s.value(grid->objectName() + QLatin1Char('.') + fieldNames.at(c)));
        if (n.size() < 3)
            continue;
        found = true;
        if (n.at(1) > 0)
            grid->setColumnWidth(c, n.at(1));
        if (n.at(2) == 1 || n.at(2) == 2)
            h->setSortIndicator(c, n.at(2) == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        order << Col{c, n.at(0)};
    }
    if (!found) {
        // A section written by earlier releases of the customer windows: the
        // header's own saved state.
        const QByteArray state = s.value(QStringLiteral("header")).toByteArray();
        if (!state.isEmpty())
            h->restoreState(state);
        return;
    }
    std::stable_sort(order.begin(), order.end(), [](const Col &a, const Col &b) { return a.position < b.position; });
    for (int target = 0; target < order.size(); ++target) {
        const int from = h->visualIndex(order.at(target).logical);
        if (from != target && from >= 0)
            h->moveSection(from, target);
    }
}

bool Save(const QTableView *grid, const QString &section, const QStringList &fieldNames)
{
    if (!grid)
        return false;
    QSettings s(path(), QSettings::IniFormat);
    s.remove(section);
    s.beginGroup(section);
    const QHeaderView *h = grid->horizontalHeader();
    for (int c = 0; c < fieldNames.size() && c < h->count(); ++c) {
        int marker = 0;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
            marker = h->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 2;
        const QString value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                                  .arg(h->visualIndex(c))
                                  .arg(h->sectionSize(c) > 0 ? h->sectionSize(c) : grid->columnWidth(c))
                                  .arg(marker)
                                  .arg(grid->isColumnHidden(c) ? 0 : 1)
                                  .arg(marker ? 1 : 0)
                                  .arg(7)
                                  .arg(0)
                                  .arg(0)
                                  .arg(1);
        s.setValue(grid->objectName() + QLatin1Char('.') + fieldNames.at(c), value);
    }
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace GridLayoutFile
