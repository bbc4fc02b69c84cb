#include "report/model/reportmodel.h"

#include "report/io/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QUuid>

#include <algorithm>

namespace vel {

QString elementTypeName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::StaticText: return QStringLiteral("StaticText");
    case ElementKind::DynamicText: return QStringLiteral("DynamicText");
    case ElementKind::Picture: return QStringLiteral("Picture");
    case ElementKind::Shape: return QStringLiteral("Shape");
    case ElementKind::Grid: return QStringLiteral("QRPGrid");
    case ElementKind::FrameLine: return QStringLiteral("FrameLine");
    case ElementKind::MultiText: return QStringLiteral("MultiText");
    }
    return QString();
}

bool elementKindFromName(const QString &name, ElementKind *kind)
{
    for (int i = 0; i < kElementKindCount; ++i) {
        const auto k = static_cast<ElementKind>(i);
        if (name.compare(elementTypeName(k), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

QString elementNamePrefix(ElementKind kind)
{
    switch (kind) {
    case ElementKind::StaticText: return QStringLiteral("lbl");
    case ElementKind::DynamicText: return QStringLiteral("dbt");
    case ElementKind::Picture: return QStringLiteral("img");
    case ElementKind::Shape: return QStringLiteral("shp");
    case ElementKind::Grid: return QStringLiteral("grd");
    case ElementKind::FrameLine: return QStringLiteral("grd");
    case ElementKind::MultiText: return QStringLiteral("mmo");
    }
    return QStringLiteral("el");
}

QString bandTagName(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader: return QStringLiteral("XmlHead");
    case BandKind::Title: return QStringLiteral("XmlTitle");
    case BandKind::ColumnHeader: return QStringLiteral("XmlColumn");
    case BandKind::Detail: return QStringLiteral("XmlData");
    case BandKind::PageFooter: return QStringLiteral("XmlFoot");
    case BandKind::Summary: return QStringLiteral("XmlSum");
    }
    return QString();
}

QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader: return QStringLiteral("页眉区");
    case BandKind::Title: return QStringLiteral("标题区");
    case BandKind::ColumnHeader: return QStringLiteral("列头区");
    case BandKind::Detail: return QStringLiteral("内容区");
    case BandKind::PageFooter: return QStringLiteral("页脚区");
    case BandKind::Summary: return QStringLiteral("摘要区");
    }
    return QString();
}

QList<BandKind> bandSearchOrder()
{
    return {BandKind::PageHeader, BandKind::PageFooter, BandKind::ColumnHeader,
            BandKind::Detail, BandKind::Summary, BandKind::Title};
}

int FontSpec::pixelSize() const
{
    // Rounded like MulDiv(size, 96, 72).
    const int s = size < 0 ? -size : size;
    return std::max(1, int((qint64(s) * 96 * 2 + 72) / (72 * 2)));
}

// ---------------------------------------------------------------- Element

Element Element::make(ElementKind kind)
{
    Element e;
    e.kind = kind;
    switch (kind) {
    case ElementKind::Grid:
        e.width = 200;
        break;
    case ElementKind::FrameLine:
        e.width = 20;
        break;
    case ElementKind::MultiText:
        e.height = 50;
        break;
    default:
        break;
    }
    return e;
}

namespace {

// An element of the kind, named and placed.
Element placed(ElementKind kind, const QString &name, int left, int top, int width, int height)
{
    Element e = Element::make(kind);
    e.name = name;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return e;
}

}

Element Element::label(const QString &name, const QString &caption, int left, int top, int width,
                       int height)
{
    Element e = placed(ElementKind::StaticText, name, left, top, width, height);
    e.text = caption;
    return e;
}

Element Element::dbText(const QString &name, const QString &field, int left, int top, int width,
                        int height)
{
    Element e = placed(ElementKind::DynamicText, name, left, top, width, height);
    e.field = field;
    return e;
}

Element Element::memo(const QString &name, const QStringList &lines, int left, int top, int width,
                      int height)
{
    Element e = placed(ElementKind::MultiText, name, left, top, width, height);
    e.lines = lines;
    e.autoSize = false;
    return e;
}

Element Element::shape(const QString &name, int left, int top, int width, int height)
{
    return placed(ElementKind::Shape, name, left, top, width, height);
}

bool Element::isText() const
{
    return kind == ElementKind::StaticText || kind == ElementKind::DynamicText
        || kind == ElementKind::MultiText;
}

bool Element::setPictureFile(const QString &path, QString *error)
{
    QFile f(path);
    if (f.size() > kMaxPictureBytes) {
        if (error)
            *error = QStringLiteral("图片文件过大：%1").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开图片文件：%1").arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    QString why;
    if (decodePicture(bytes, &why).isNull()) {
        if (error)
            *error = why;
        return false;
    }
    picture = bytes;
    return true;
}

void Element::setPictureImage(const QImage &image)
{
    picture.clear();
    if (image.isNull())
        return;
    QBuffer buf(&picture);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "bmp");
    w.write(image.convertToFormat(QImage::Format_RGB32));
}

// ---------------------------------------------------------------- Band

Element *Band::find(const QString &name)
{
    for (Element &e : elements)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const Element *Band::find(const QString &name) const
{
    return const_cast<Band *>(this)->find(name);
}

Element &Band::add(const Element &e)
{
    elements.append(e);
    return elements.last();
}

// ---------------------------------------------------------------- Report

Report Report::defaultReport()
{
    Report r;
    r.ensureBand(BandKind::Title, 40);
    r.ensureBand(BandKind::ColumnHeader, 40);
    r.ensureBand(BandKind::Detail, 35);
    r.ensureBand(BandKind::Summary, 40);
    r.ensureBand(BandKind::PageFooter, 40);
    return r;
}

Band *Report::band(BandKind kind)
{
    for (Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Band *Report::band(BandKind kind) const
{
    return const_cast<Report *>(this)->band(kind);
}

Band &Report::ensureBand(BandKind kind, int height)
{
    if (Band *b = band(kind))
        return *b;
    Band b;
    b.kind = kind;
    b.height = height;
    b.font = page.font;
    auto pos = std::find_if(bands.begin(), bands.end(),
                            [kind](const Band &x) { return int(x.kind) > int(kind); });
    return *bands.insert(pos, b);
}

void Report::removeBand(BandKind kind)
{
    bands.removeIf([kind](const Band &b) { return b.kind == kind; });
}

Element *Report::findElement(const QString &name)
{
    for (BandKind k : bandSearchOrder())
        if (Band *b = band(k))
            if (Element *e = b->find(name))
                return e;
    return nullptr;
}

const Element *Report::findElement(const QString &name) const
{
    return const_cast<Report *>(this)->findElement(name);
}

QStringList Report::dataFields() const
{
    QStringList fields;
    for (BandKind k : bandSearchOrder()) {
        const Band *b = band(k);
        if (!b)
            continue;
        for (const Element &e : b->elements)
            if (e.kind == ElementKind::DynamicText && !e.field.isEmpty()
                && !fields.contains(e.field, Qt::CaseInsensitive))
                fields << e.field;
    }
    return fields;
}

double Report::printableWidthPx() const
{
    return mmToPx(page.pageWidth - page.leftMargin - page.rightMargin);
}

double Report::printableHeightPx() const
{
    return mmToPx(page.pageHeight - page.topMargin - page.bottomMargin);
}

// ---------------------------------------------------------------- names

bool isValidElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.at(0);
    if (!(first.isLetter() || first == QLatin1Char('_')))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString uniqueElementName(const QString &base)
{
    const QString b = base.trimmed().isEmpty() ? QStringLiteral("Tmp") : base;
    return b + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace vel
