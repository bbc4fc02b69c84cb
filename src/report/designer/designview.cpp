#include "report/designer/designview.h"

#include "report/model/dataset.h"
#include "report/render/renderer.h"

#include <QHash>
#include <QPainter>
#include <QPaintEvent>
#include <QSet>

#include <cmath>

namespace vel {
namespace {

// The band alone on a page of its own size, printed once at the top: the layout
// engine paints it exactly as it paints the band on a printed page. A DynamicText
// shows its data field (or "动态内容" while it has none) instead of a value; a
// StaticText without text (the program fills it by its name when printing)
// shows its name.
std::unique_ptr<ReportRenderer> bandRenderer(const Band &band, const FontSpec &reportFont)
{
    Report r;
    r.page.font = reportFont;
    r.page.leftMargin = r.page.rightMargin = r.page.topMargin = r.page.bottomMargin = 0;
    r.page.pageWidth = std::max(10.0, pxToMm(std::max(1, band.width)) + 1);
    r.page.pageHeight = std::max(10.0, pxToMm(std::max(1, band.height)) + 1);
    r.page.firstPageHeader = r.page.lastPageFooter = r.page.printIfEmpty = true;
    Band b = band;
    b.kind = BandKind::Detail;
    for (Element &e : b.elements) {
        if (e.kind == ElementKind::DynamicText) {
            e.kind = ElementKind::StaticText;
            e.text = e.field.isEmpty() ? QStringLiteral("动态内容") : e.field;
        } else if (e.kind == ElementKind::StaticText && e.text.trimmed().isEmpty()) {
            e.text = e.name;
        }
    }
    r.bands = {b};
    return std::make_unique<ReportRenderer>(r, DataSet());
}

int px(double mm)
{
    return int(std::lround(mmToPx(mm)));
}

} // namespace

DesignControlKind designKindOf(const QObject *control)
{
    if (!control)
        return DesignControlKind::None;
    if (qobject_cast<const TDesignElement *>(control))
        return DesignControlKind::Element;
    if (qobject_cast<const TDesignBand *>(control))
        return DesignControlKind::Band;
    if (qobject_cast<const TDesignReport *>(control))
        return DesignControlKind::Report;
    if (qobject_cast<const TDesignHolder *>(control))
        return DesignControlKind::Holder;
    return DesignControlKind::None;
}

// ---------------------------------------------------------------- TDesignElement

TDesignElement::TDesignElement(ElementKind kind, const QString &name, QWidget *band)
    : QWidget(band), m_kind(kind), m_name(name)
{
    setObjectName(name);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TDesignElement::setName(const QString &name)
{
    m_name = name;
    setObjectName(name);
}

TDesignBand *TDesignElement::band() const
{
    return qobject_cast<TDesignBand *>(parentWidget());
}

BandKind TDesignElement::bandKind() const
{
    const TDesignBand *b = band();
    return b ? b->kind() : BandKind::Detail;
}

void TDesignElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen pen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- TDesignBand

TDesignBand::TDesignBand(BandKind kind, TDesignReport *report) : QWidget(report), m_kind(kind)
{
    setObjectName(bandTagName(kind));
    setFocusPolicy(Qt::NoFocus);
}

TDesignBand::~TDesignBand() = default;

QList<TDesignElement *> TDesignBand::elements() const
{
    QList<TDesignElement *> list;
    for (QObject *o : children())
        if (auto *e = qobject_cast<TDesignElement *>(o))
            if (!e->property("velRemoved").toBool())
                list << e;
    return list;
}

TDesignElement *TDesignBand::element(const QString &name) const
{
    for (TDesignElement *e : elements())
        if (e->name() == name)
            return e;
    return nullptr;
}

void TDesignBand::sync(const Band &band)
{
    auto *report = static_cast<TDesignReport *>(parentWidget());
    // Model order is kept as a dynamic property so that a renamed element keeps its
    // widget (matched by position and kind when its name went away).
    QList<TDesignElement *> old = elements();
    std::sort(old.begin(), old.end(), [](TDesignElement *a, TDesignElement *b) {
        return a->property("velIndex").toInt() < b->property("velIndex").toInt();
    });
    QHash<QString, TDesignElement *> byName;
    for (TDesignElement *w : old)
        byName.insert(w->name(), w);
    QSet<QString> modelNames;
    for (const Element &e : band.elements)
        modelNames.insert(e.name);

    QSet<TDesignElement *> used;
    QList<TDesignElement *> order;
    QList<TDesignElement *> created;
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements.at(i);
        TDesignElement *w = byName.value(e.name);
        if (w && (used.contains(w) || w->kind() != e.kind))
            w = nullptr;
        if (!w && i < old.size()) {
            TDesignElement *c = old.at(i);
            if (!used.contains(c) && !modelNames.contains(c->name()) && c->kind() == e.kind) {
                w = c;
                w->setName(e.name);
            }
        }
        if (!w) {
            w = new TDesignElement(e.kind, e.name, this);
            created << w;
        }
        used.insert(w);
        order << w;
        w->setProperty("velIndex", i);
        w->setGeometry(e.left, e.top, std::max(1, e.width), std::max(1, e.height));
    }
    for (TDesignElement *w : old)
        if (!used.contains(w))
            report->removeWidget(w);
    for (TDesignElement *w : order)
        w->raise();
    for (TDesignElement *w : created) {
        w->show();
        if (report->onCreated)
            report->onCreated(w);
    }
    if (!m_havePainted || !(band == m_painted) || !(m_painted.font == report->m_page.font)) {
        m_painted = band;
        m_havePainted = true;
        m_renderer = bandRenderer(band, report->m_page.font);
        update();
    }
}

void TDesignBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_renderer) {
        p.save();
        m_renderer->paintPage(&p, 0);
        p.restore();
    }
    // The band's edge and its name, for the designer only.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0xA0, 0xB4, 0xC8), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(0x80, 0x98, 0xB0));
    p.drawText(rect().adjusted(3, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, bandCaption(m_kind));
}

// ---------------------------------------------------------------- TDesignReport

TDesignReport::TDesignReport(QWidget *holder) : QWidget(holder)
{
    setObjectName(QStringLiteral("RepDesign"));
    setFocusPolicy(Qt::NoFocus);
}

QList<BandKind> TDesignReport::displayOrder()
{
    return {BandKind::PageHeader, BandKind::Title, BandKind::ColumnHeader,
            BandKind::Detail, BandKind::Summary, BandKind::PageFooter};
}

QList<TDesignBand *> TDesignReport::bands() const
{
    QList<TDesignBand *> list;
    for (BandKind k : displayOrder())
        if (TDesignBand *b = band(k))
            list << b;
    return list;
}

TDesignBand *TDesignReport::band(BandKind kind) const
{
    for (QObject *o : children())
        if (auto *b = qobject_cast<TDesignBand *>(o))
            if (b->kind() == kind && !b->property("velRemoved").toBool())
                return b;
    return nullptr;
}

void TDesignReport::removeWidget(QWidget *w)
{
    if (auto *b = qobject_cast<TDesignBand *>(w))
        for (TDesignElement *e : b->elements())
            removeWidget(e);
    if (onRemoving)
        onRemoving(w);
    w->setProperty("velRemoved", true);
    w->hide();
    w->deleteLater();
}

void TDesignReport::sync(const Report &report)
{
    m_page = report.page;
    const int x = px(report.page.leftMargin);
    int y = px(report.page.topMargin);
    for (BandKind k : displayOrder()) {
        const Band *mb = report.band(k);
        TDesignBand *w = band(k);
        if (!mb) {
            if (w)
                removeWidget(w);
            continue;
        }
        const bool isNew = !w;
        if (isNew)
            w = new TDesignBand(k, this);
        w->setGeometry(x, y, std::max(1, mb->width), std::max(1, mb->height));
        w->sync(*mb);
        if (isNew) {
            w->show();
            if (onCreated)
                onCreated(w);
        }
        y += std::max(1, mb->height);
    }
    const int width = std::max(px(report.page.pageWidth), x + int(std::lround(report.printableWidthPx())));
    const int height = std::max(px(report.page.pageHeight), y + px(report.page.bottomMargin));
    setFixedSize(width, height);
    update();
}

void TDesignReport::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The printable area.
    const QRect printable(px(m_page.leftMargin), px(m_page.topMargin),
                          int(std::lround(mmToPx(m_page.pageWidth - m_page.leftMargin - m_page.rightMargin))),
                          int(std::lround(mmToPx(m_page.pageHeight - m_page.topMargin - m_page.bottomMargin))));
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DotLine));
    p.drawRect(printable.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- TDesignHolder

TDesignHolder::TDesignHolder(QWidget *parent) : QWidget(parent), m_report(new TDesignReport(this))
{
    setObjectName(QStringLiteral("Reportfrm"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE4, 0xE4, 0xE4));
    setPalette(pal);
    m_report->move(kMargin, kMargin);
}

void TDesignHolder::sync(const Report &report)
{
    m_report->sync(report);
    setMinimumSize(m_report->width() + 2 * kMargin, m_report->height() + 2 * kMargin);
}

} // namespace vel
