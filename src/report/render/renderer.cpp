#include "report/render/renderer.h"

#include "report/io/picture.h"
#include "report/render/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <cmath>

namespace vel {
namespace {

quint64 pictureKey(int band, int index)
{
    return (quint64(quint32(band + 1)) << 32) | quint32(index);
}

Qt::PenStyle qtPenStyle(int style)
{
    switch (style) {
    case PenDash: return Qt::DashLine;
    case PenDot: return Qt::DotLine;
    case PenDashDot: return Qt::DashDotLine;
    case PenDashDotDot: return Qt::DashDotDotLine;
    case PenClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

void drawFrame(QPainter *p, const QRectF &r, const FrameSpec &f)
{
    if (!f.any() || f.width <= 0)
        return;
    const QColor c = toQColor(f.color, Qt::black);
    if (c.alpha() == 0)
        return;
    const double w = f.width;
    const double h2 = w / 2.0;
    QPen pen(c, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (f.drawTop)
        p->drawLine(QPointF(r.left() + h2, r.top() + h2), QPointF(r.right() - h2, r.top() + h2));
    if (f.drawBottom)
        p->drawLine(QPointF(r.left() + h2, r.bottom() - h2), QPointF(r.right() - h2, r.bottom() - h2));
    if (f.drawLeft)
        p->drawLine(QPointF(r.left() + h2, r.top() + h2), QPointF(r.left() + h2, r.bottom() - h2));
    if (f.drawRight)
        p->drawLine(QPointF(r.right() - h2, r.top() + h2), QPointF(r.right() - h2, r.bottom() - h2));
}

// Hatching in design pixels (pattern brushes would follow device pixels).
void fillBrush(QPainter *p, const QRectF &r, int style, TColor color)
{
    const QColor c = toQColor(color, Qt::white);
    if (style == BrushClear || c.alpha() == 0 || r.isEmpty())
        return;
    if (style == BrushSolid) {
        p->fillRect(r, c);
        return;
    }
    const double step = 8;
    p->save();
    p->setClipRect(r, Qt::IntersectClip);
    p->setPen(QPen(c, 1));
    const bool hor = style == BrushHorizontal || style == BrushCross;
    const bool ver = style == BrushVertical || style == BrushCross;
    const bool fd = style == BrushFDiagonal || style == BrushDiagCross;
    const bool bd = style == BrushBDiagonal || style == BrushDiagCross;
    if (hor)
        for (double y = r.top() + step / 2; y < r.bottom(); y += step)
            p->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    if (ver)
        for (double x = r.left() + step / 2; x < r.right(); x += step)
            p->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    const double span = r.width() + r.height();
    if (fd) // top-left to bottom-right
        for (double d = -r.height(); d < r.width(); d += step)
            p->drawLine(QPointF(r.left() + d, r.top()), QPointF(r.left() + d + span, r.top() + span));
    if (bd) // bottom-left to top-right
        for (double d = 0; d < span; d += step)
            p->drawLine(QPointF(r.left() + d, r.top()), QPointF(r.left() + d - span, r.top() + span));
    p->restore();
}

QPen shapePen(const Element &e)
{
    const QColor c = toQColor(e.penColor, Qt::black);
    if (e.penStyle == PenClear || c.alpha() == 0)
        return Qt::NoPen;
    QPen pen(c, std::max(1, e.lineWidth), qtPenStyle(e.penStyle), Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

void paintText(QPainter *p, const Element &e, const QRectF &box, const QString &text)
{
    const QFont font = makeFont(e.font);
    p->setFont(font);
    p->setPen(toQColor(e.font.color, Qt::black));
    int flags = Qt::AlignTop;
    if (e.alignment == AlignRight)
        flags |= Qt::AlignRight;
    else if (e.alignment == AlignCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (e.autoSize)
        flags |= Qt::TextDontClip;
    else
        flags |= Qt::TextWordWrap;
    p->drawText(box, flags, text);
}

} // namespace

ReportRenderer::ReportRenderer(const Report &report, const DataSet &ds)
    : m_report(report), m_ds(ds)
{
    m_pages = paginate(m_report, m_ds);
    for (int b = 0; b < m_report.bands.size(); ++b) {
        const Band &band = m_report.bands.at(b);
        for (int i = 0; i < band.elements.size(); ++i) {
            const Element &e = band.elements.at(i);
            if (e.kind == ElementKind::Picture && !e.picture.isEmpty()) {
                const QImage img = decodePicture(e.picture);
                if (!img.isNull())
                    m_pictures.insert(pictureKey(int(band.kind), i), img);
            }
        }
    }
    for (int i = 0; i < m_report.overlay.size(); ++i) {
        const Element &e = m_report.overlay.at(i);
        if (e.kind == ElementKind::Picture && !e.picture.isEmpty()) {
            const QImage img = decodePicture(e.picture);
            if (!img.isNull())
                m_pictures.insert(pictureKey(-1, i), img);
        }
    }
}

QSizeF ReportRenderer::pageSizeMm() const
{
    return QSizeF(m_report.page.pageWidth, m_report.page.pageHeight);
}

QSizeF ReportRenderer::pageSizePx() const
{
    return QSizeF(mmToPx(m_report.page.pageWidth), mmToPx(m_report.page.pageHeight));
}

QPageLayout ReportRenderer::pageLayout() const
{
    QSizeF size = pageSizeMm();
    auto orientation = QPageLayout::Portrait;
    if (size.width() > size.height()) {
        size.transpose();
        orientation = QPageLayout::Landscape;
    }
    const QPageSize ps(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(ps, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString ReportRenderer::elementText(const Element &e, int row) const
{
    switch (e.kind) {
    case ElementKind::StaticText: return e.text;
    case ElementKind::MultiText: return e.lines.join(QLatin1Char('\n'));
    case ElementKind::DynamicText: return row >= 0 ? m_ds.value(row, e.field) : QString();
    default: return QString();
    }
}

QRectF ReportRenderer::textRect(const Element &e, const QString &text)
{
    QRectF box(e.left, e.top, e.width, e.height);
    if (!e.autoSize || !e.isText())
        return box;
    const QFontMetricsF fm(makeFont(e.font));
    double w = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    w = std::ceil(w);
    const double h = std::max<double>(e.height, std::ceil(fm.lineSpacing() * lines.size()));
    if (e.alignment == AlignRight)
        box = QRectF(e.left + e.width - w, e.top, w, h);
    else if (e.alignment == AlignCenter)
        box = QRectF(e.left + (e.width - w) / 2.0, e.top, w, h);
    else
        box = QRectF(e.left, e.top, w, h);
    return box;
}

void ReportRenderer::paintElement(QPainter *p, const Element &e, QPointF origin, int row, quint64 key) const
{
    if (!e.visible)
        return;
    const QRectF plain(origin.x() + e.left, origin.y() + e.top, e.width, e.height);
    switch (e.kind) {
    case ElementKind::StaticText:
    case ElementKind::DynamicText:
    case ElementKind::MultiText: {
        const QString text = elementText(e, row);
        QRectF box = textRect(e, text).translated(origin);
        p->save();
        if (e.rotation == 90 || e.rotation == 270 || e.rotation == -90) {
            // Turned text: laid out in the element's box with width and height swapped.
            const QPointF c = plain.center();
            p->translate(c);
            p->rotate(e.rotation == 90 ? 90 : -90);
            p->translate(-c);
            box = QRectF(c.x() - plain.height() / 2.0, c.y() - plain.width() / 2.0, plain.height(),
                         plain.width());
        }
        if (!e.transparent)
            p->fillRect(box, toQColor(e.color, Qt::white));
        paintText(p, e, box, text);
        p->restore();
        drawFrame(p, e.autoSize ? box : plain, e.frame);
        break;
    }
    case ElementKind::Picture: {
        const QImage img = picture(key);
        if (!img.isNull()) {
            QRectF box = plain;
            if (e.autoSize)
                box.setSize(img.size());
            p->save();
            p->setRenderHint(QPainter::SmoothPixmapTransform, true);
            if (e.stretch) {
                p->drawImage(box, img);
            } else {
                p->setClipRect(box, Qt::IntersectClip);
                p->drawImage(QRectF(box.topLeft(), QSizeF(img.size())), img);
            }
            p->restore();
        }
        drawFrame(p, plain, e.frame);
        break;
    }
    case ElementKind::Shape: {
        const QPen pen = shapePen(e);
        const double inset = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2.0;
        const QRectF r = plain.adjusted(inset, inset, -inset, -inset);
        fillBrush(p, r, e.brushStyle, e.brushColor);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        if (pen.style() != Qt::NoPen)
            p->drawRect(r);
        break;
    }
    case ElementKind::Grid: {
        const int rows = std::max(1, e.rows);
        const int cols = std::max(1, e.columns);
        const double cw = plain.width() / cols;
        const double rh = plain.height() / rows;
        if (!e.transparent) {
            fillBrush(p, plain, e.brushStyle, e.brushColor);
            p->fillRect(QRectF(plain.left(), plain.top(), plain.width(), rh), toQColor(e.rowColor));
            p->fillRect(QRectF(plain.left(), plain.top(), cw, plain.height()), toQColor(e.columnColor));
            p->fillRect(QRectF(plain.left(), plain.top(), cw, rh), toQColor(e.cellColor));
        }
        const QPen pen = shapePen(e);
        if (pen.style() != Qt::NoPen) {
            p->setPen(pen);
            for (int c = 1; c < cols; ++c)
                p->drawLine(QPointF(plain.left() + c * cw, plain.top()),
                            QPointF(plain.left() + c * cw, plain.bottom()));
            for (int r = 1; r < rows; ++r)
                p->drawLine(QPointF(plain.left(), plain.top() + r * rh),
                            QPointF(plain.right(), plain.top() + r * rh));
        }
        drawFrame(p, plain, e.frame);
        break;
    }
    case ElementKind::FrameLine:
        drawFrame(p, plain, e.frame);
        break;
    }
}

void ReportRenderer::paintBand(QPainter *p, const Band &band, double top, int row) const
{
    const QRectF rect(0, top, band.width, band.height);
    if (band.color != cl::White && band.color != cl::None)
        p->fillRect(rect, toQColor(band.color));
    for (int i = 0; i < band.elements.size(); ++i)
        paintElement(p, band.elements.at(i), rect.topLeft(), row, pictureKey(int(band.kind), i));
    drawFrame(p, rect, band.frame);
}

void ReportRenderer::paintPage(QPainter *p, int index) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    const PageSet &ps = m_report.page;
    p->translate(mmToPx(ps.leftMargin), mmToPx(ps.topMargin));
    for (const PlacedBand &pb : m_pages.at(index).bands)
        if (const Band *b = m_report.band(pb.kind))
            paintBand(p, *b, pb.top, pb.row);
    drawFrame(p, QRectF(0, 0, m_report.printableWidthPx(), m_report.printableHeightPx()), ps.frame);
    p->restore();
    p->save();
    for (int i = 0; i < m_report.overlay.size(); ++i)
        paintElement(p, m_report.overlay.at(i), QPointF(0, 0), -1, pictureKey(-1, i));
    p->restore();
}

QImage ReportRenderer::renderPage(int index, double dpi) const
{
    // At most 32 million pixels (128 MB): larger requests get a lower resolution.
    constexpr double kMaxPixels = 32.0 * 1024 * 1024;
    const QSizeF at96 = pageSizePx();
    const double wanted = at96.width() * at96.height() * (dpi / 96.0) * (dpi / 96.0);
    if (wanted > kMaxPixels)
        dpi *= std::sqrt(kMaxPixels / wanted);
    const double scale = dpi / 96.0;
    const QSizeF px = at96 * scale;
    QImage img(std::max(1, int(std::lround(px.width()))), std::max(1, int(std::lround(px.height()))),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    paintPage(&p, index);
    return img;
}

bool ReportRenderer::exportPdf(const QString &path, QString *error, const PageProgress &progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("VelReport"));
        writer.setPageLayout(pageLayout());
        QPainter p;
        if (!p.begin(&writer)) {
            *error = QStringLiteral("无法生成 PDF 文件“%1”").arg(path);
            return false;
        }
        const double scale = writer.resolution() / 96.0;
        for (int i = 0; i < m_pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            p.save();
            p.scale(scale, scale);
            paintPage(&p, i);
            p.restore();
            if (progress && !progress(i + 1, int(m_pages.size()))) {
                p.end();
                file.cancelWriting();
                *error = QStringLiteral("已取消");
                return false;
            }
        }
        p.end();
    }
    if (!file.commit()) {
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool ReportRenderer::print(QPrinter *printer, QString *error, const PageProgress &progress) const
{
    printer->setFullPage(true);
    if (!printer->setPageLayout(pageLayout()))
        printer->setPageSize(pageLayout().pageSize());
    int from = 1;
    int to = int(m_pages.size());
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::max(1, printer->fromPage());
        to = std::min(to, printer->toPage() > 0 ? printer->toPage() : to);
    }
    if (from > to) {
        *error = QStringLiteral("所选页码范围内没有可打印的页");
        return false;
    }
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    QPainter p;
    if (!p.begin(printer)) {
        *error = QStringLiteral("打印机“%1”无法开始打印").arg(printer->printerName());
        return false;
    }
    const double sx = printer->logicalDpiX() / 96.0;
    const double sy = printer->logicalDpiY() / 96.0;
    const int total = (to - from + 1) * copies;
    int done = 0;
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (int i = from - 1; i < to; ++i) {
            if (!first && !printer->newPage()) {
                p.end();
                *error = QStringLiteral("打印机无法换页");
                return false;
            }
            first = false;
            p.save();
            p.scale(sx, sy);
            paintPage(&p, i);
            p.restore();
            if (progress && !progress(++done, total)) {
                printer->abort();
                p.end();
                *error = QStringLiteral("已取消打印");
                return false;
            }
        }
    }
    if (!p.end()) {
        *error = QStringLiteral("打印未能完成");
        return false;
    }
    return true;
}

} // namespace vel
