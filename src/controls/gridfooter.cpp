#include "controls/gridfooter.h"

#include "controls/amounttext.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TGridFooter::TGridFooter(QTableView *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    QHeaderView *h = grid->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void TGridFooter::setText(int column, const QString &text)
{
    m_texts.insert(column, text);
    // A sum wider than its column widens the column: a footer figure is never cut.
    QHeaderView *h = m_grid->horizontalHeader();
    const int need = fontMetrics().horizontalAdvance(text) + 8;
    if (column >= 0 && column < h->count() && h->sectionSize(column) < need)
        h->resizeSection(column, need);
    update();
}

void TGridFooter::setMoney(int column, double sum)
{
    setText(column, AmountText::money(sum));
}

void TGridFooter::clear()
{
    m_texts.clear();
    update();
}

QSize TGridFooter::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 8);
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QHeaderView *h = m_grid->horizontalHeader();
    // The grid's viewport starts after its row header and frame.
    const int x0 = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    // Only what lies under the grid's viewport is drawn; a column cut by its
    // left or right edge shows its sum in its visible part when it fits there.
    const QRect view(x0, 0, m_grid->viewport()->width(), height());
    p.setClipRect(view);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const int c = it.key();
        if (c < 0 || c >= h->count() || h->isSectionHidden(c) || it.value().isEmpty())
            continue;
        QRect r(x0 + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
        const QRect shown = r.intersected(view.adjusted(3, 0, -3, 0));
        if (shown.width() < r.width() && fontMetrics().horizontalAdvance(it.value()) <= shown.width())
            r = shown;
        p.drawText(r, Qt::AlignVCenter | horizontalAlignment(c), it.value());
    }
}

Qt::Alignment TGridFooter::horizontalAlignment(int column) const
{
    // A sum stands under its figures: the column's own alignment, read from
    // its first cell (or its header when the list is empty).
    const QAbstractItemModel *model = m_grid->model();
    if (!model)
        return Qt::AlignLeft;
    QVariant a = model->rowCount() > 0 ? model->index(0, column).data(Qt::TextAlignmentRole) : QVariant();
    if (!a.isValid())
        a = model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment h = Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
    return h.testAnyFlags(Qt::AlignRight | Qt::AlignHCenter) ? h : Qt::Alignment(Qt::AlignLeft);
}
