#include "report/io/designfile.h"

#include "report/io/picture.h"
#include "report/io/xmltree.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace vel {
namespace {

using xml::Node;

// ------------------------------------------------------------ value readers

bool readInt(const Node &parent, const char *name, int *out)
{
    const Node *n = parent.child(QLatin1String(name));
    if (!n)
        return false;
    bool ok = false;
    const int v = n->text().trimmed().toInt(&ok);
    if (!ok || v < -1000000 || v > 1000000)
        return false;
    *out = v;
    return true;
}

bool readDecimal(const Node &parent, const char *name, double *out)
{
    const Node *n = parent.child(QLatin1String(name));
    if (!n)
        return false;
    bool ok = false;
    const double v = n->text().trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(v))
        return false;
    *out = v;
    return true;
}

// "1" = on; anything else or missing = off.
bool readFlagOne(const Node &parent, const char *name)
{
    const Node *n = parent.child(QLatin1String(name));
    return n && n->text() == QLatin1String("1");
}

// "0" = off; anything else or missing = on.
bool readFlagNotZero(const Node &parent, const char *name)
{
    const Node *n = parent.child(QLatin1String(name));
    return !(n && n->text() == QLatin1String("0"));
}

// Colour text; the fallback when it cannot be read. Untouched when missing.
void readColor(const Node &parent, const char *name, TColor fallback, TColor *out)
{
    const Node *n = parent.child(QLatin1String(name));
    if (!n)
        return;
    TColor c;
    *out = textToColor(n->text(), &c) ? c : fallback;
}

void readFont(const Node &node, FontSpec *font)
{
    if (const Node *n = node.child(QStringLiteral("Font")))
        if (!n->text().trimmed().isEmpty())
            font->name = n->text().trimmed();
    int size;
    if (readInt(node, "FontSize", &size) && size != 0)
        font->size = size;
    readColor(node, "FontColor", cl::Black, &font->color);
    font->bold = readFlagOne(node, "Bold");
    font->italic = readFlagOne(node, "Italic");
    font->underline = readFlagOne(node, "UnderLine");
    font->strikeOut = readFlagOne(node, "StrikeOut");
}

void readFrame(const Node &node, FrameSpec *frame)
{
    frame->drawBottom = readFlagOne(node, "DrawBottom");
    frame->drawLeft = readFlagOne(node, "DrawLeft");
    frame->drawRight = readFlagOne(node, "DrawRight");
    frame->drawTop = readFlagOne(node, "DrawTop");
    readColor(node, "LineColor", cl::Black, &frame->color);
    int w;
    if (readInt(node, "LineWidth", &w) && w >= 0 && w <= 100)
        frame->width = w;
}

void readOrdinal(const Node &node, const char *name, int max, int *out)
{
    int v;
    if (readInt(node, name, &v) && v >= 0 && v <= max)
        *out = v;
}

QString nowStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QByteArray decodeBase64(const QString &text, bool *ok)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == ' ' || u == '\r' || u == '\n' || u == '\t')
            continue;
        if (u > 0x7F) {
            *ok = false;
            return QByteArray();
        }
        compact.append(char(u));
    }
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(result);
    return result.decoded;
}

// What the reader keeps while it reads one design: the names used in the
// band being read and the data fields named so far, case-folded, so that each
// new element is checked in constant time.
struct ReadState {
    QSet<QString> bandNames;
    QSet<QString> fields;
};

void readElement(const Node &child, ElementKind kind, Band *band, DesignLoadInfo *info, ReadState *state)
{
    Element e = Element::make(kind);
    e.font = band->font;
    const bool hasFont = kind == ElementKind::StaticText || kind == ElementKind::DynamicText
                      || kind == ElementKind::MultiText;
    const bool hasFrame = kind != ElementKind::Shape;
    if (hasFont)
        readFont(child, &e.font);
    if (hasFrame)
        readFrame(child, &e.frame);

    QString name;
    if (const Node *n = child.child(QStringLiteral("Name")))
        name = n->text();
    if (name.trimmed().isEmpty())
        name = elementNamePrefix(kind) + nowStamp();
    if (!isValidElementName(name) || state->bandNames.contains(name.toCaseFolded()))
        name = uniqueElementName();
    e.name = name;
    state->bandNames.insert(name.toCaseFolded());

    const Node *textNode = child.child(QStringLiteral("Text"));
    switch (kind) {
    case ElementKind::StaticText:
        if (textNode && !textNode->text().trimmed().isEmpty())
            e.text = textNode->text();
        break;
    case ElementKind::MultiText:
        if (textNode && !textNode->text().trimmed().isEmpty())
            e.lines = splitLines(textNode->text());
        break;
    case ElementKind::DynamicText: {
        const Node *f = child.child(QStringLiteral("Field"));
        e.field = (f && !f->text().trimmed().isEmpty()) ? f->text() : e.name;
        if (info && !state->fields.contains(e.field.toCaseFolded())) {
            state->fields.insert(e.field.toCaseFolded());
            info->dbFields << e.field;
        }
        break;
    }
    default:
        break;
    }

    if (hasFont) {
        readColor(child, "Color", cl::White, &e.color);
        e.transparent = readFlagNotZero(child, "Transparent");
        e.autoSize = readFlagNotZero(child, "AutoSize");
        readOrdinal(child, "Alignment", AlignCenter, &e.alignment);
    }
    if (kind == ElementKind::Picture) {
        e.autoSize = readFlagNotZero(child, "AutoSize");
        e.stretch = readFlagOne(child, "Stretch");
    }
    if (kind == ElementKind::Shape || kind == ElementKind::Grid) {
        readColor(child, "BrushColor", cl::White, &e.brushColor);
        readOrdinal(child, "BrushStyle", BrushDiagCross, &e.brushStyle);
        readColor(child, "PenColor", cl::Black, &e.penColor);
        readOrdinal(child, "PenStyle", PenInsideFrame, &e.penStyle);
        // A grid carries two "LineWidth" children: its frame's, then its pen's.
        const Node *penWidth = nullptr;
        for (const Node &c : child.children)
            if (c.name == QLatin1String("LineWidth"))
                penWidth = &c;
        if (penWidth) {
            bool ok = false;
            const int w = penWidth->text().trimmed().toInt(&ok);
            if (ok && w >= 0 && w <= 100)
                e.lineWidth = w;
        }
    }
    if (kind == ElementKind::Grid) {
        readColor(child, "CellColor", cl::White, &e.cellColor);
        readColor(child, "ColumnColor", cl::White, &e.columnColor);
        readColor(child, "RowColor", cl::White, &e.rowColor);
        e.transparent = readFlagNotZero(child, "Transparent");
    }

    if (!readInt(child, "Left", &e.left))
        e.left = 0;
    if (!readInt(child, "Top", &e.top))
        e.top = 0;
    const Element defaults = Element::make(kind);
    if (!readInt(child, "Height", &e.height))
        e.height = defaults.height;
    if (!readInt(child, "Width", &e.width))
        e.width = defaults.width;

    if (kind == ElementKind::Picture) {
        const Node *p = child.child(QStringLiteral("Picture"));
        const QString b64 = p ? p->text() : QString();
        if (!b64.trimmed().isEmpty()) {
            QString why;
            bool ok = b64.size() <= kMaxPictureBytes / 3 * 4 + kMaxPictureBytes / 38 + 16;
            QByteArray bytes = ok ? decodeBase64(b64, &ok) : QByteArray();
            QImage image;
            if (!ok)
                why = QStringLiteral("Base64 编码无效或数据过大");
            else
                image = decodePicture(bytes, &why);
            if (image.isNull()) {
                if (info)
                    info->warnings << QStringLiteral("图片“%1”无法读取：%2").arg(e.name, why);
            } else {
                e.picture = bytes;
                if (e.autoSize) {
                    e.width = image.width();
                    e.height = image.height();
                }
            }
        }
    }
    band->elements.append(e);
}

bool pageValuesSane(const PageSet &p)
{
    auto inRange = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    return inRange(p.pageWidth, 10, 5000) && inRange(p.pageHeight, 10, 5000)
        && inRange(p.leftMargin, 0, 5000) && inRange(p.rightMargin, 0, 5000)
        && inRange(p.topMargin, 0, 5000) && inRange(p.bottomMargin, 0, 5000)
        && p.leftMargin + p.rightMargin < p.pageWidth - 1
        && p.topMargin + p.bottomMargin < p.pageHeight - 1;
}

// ------------------------------------------------------------ writer helpers

QString xmlSafe(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += c;
    }
    return out;
}

class Writer
{
public:
    explicit Writer(QIODevice *dev) : w(dev) { w.setAutoFormatting(true); }
    QXmlStreamWriter w;

    void text(const char *name, const QString &value)
    {
        w.writeTextElement(QLatin1String(name), xmlSafe(value));
    }
    void integer(const char *name, int v) { text(name, QString::number(v)); }
    void decimal(const char *name, double v) { text(name, QString::number(v, 'g', 15)); }
    void flag(const char *name, bool v) { text(name, v ? QStringLiteral("1") : QStringLiteral("0")); }
    void color(const char *name, TColor c) { text(name, colorToText(c)); }
    void font(const FontSpec &f)
    {
        text("Font", f.name);
        integer("FontSize", f.size);
        color("FontColor", f.color);
        flag("Bold", f.bold);
        flag("Italic", f.italic);
        flag("UnderLine", f.underline);
        flag("StrikeOut", f.strikeOut);
    }
    void frame(const FrameSpec &f)
    {
        flag("DrawBottom", f.drawBottom);
        flag("DrawLeft", f.drawLeft);
        flag("DrawRight", f.drawRight);
        flag("DrawTop", f.drawTop);
        color("LineColor", f.color);
        integer("LineWidth", f.width);
    }
    void geometry(const Element &e)
    {
        integer("Left", e.left);
        integer("Top", e.top);
        integer("Height", e.height);
        integer("Width", e.width);
    }
    void brushAndPen(const Element &e)
    {
        color("BrushColor", e.brushColor);
        integer("BrushStyle", e.brushStyle);
        color("PenColor", e.penColor);
        integer("PenStyle", e.penStyle);
        integer("LineWidth", e.lineWidth);
    }
    void element(const Element &e)
    {
        w.writeStartElement(QStringLiteral("Child"));
        w.writeAttribute(QStringLiteral("CtrlType"), elementTypeName(e.kind));
        switch (e.kind) {
        case ElementKind::StaticText:
        case ElementKind::DynamicText:
        case ElementKind::MultiText:
            font(e.font);
            frame(e.frame);
            text("Name", e.name);
            if (e.kind == ElementKind::StaticText)
                text("Text", e.text);
            else if (e.kind == ElementKind::MultiText)
                text("Text", e.lines.join(QStringLiteral("\r\n")));
            else
                text("Field", e.field);
            color("Color", e.color);
            flag("Transparent", e.transparent);
            geometry(e);
            flag("AutoSize", e.autoSize);
            integer("Alignment", e.alignment);
            break;
        case ElementKind::Picture:
            frame(e.frame);
            text("Name", e.name);
            text("Picture", QString::fromLatin1(e.picture.toBase64()));
            flag("Stretch", e.stretch);
            geometry(e);
            flag("AutoSize", e.autoSize);
            break;
        case ElementKind::Shape:
            text("Name", e.name);
            brushAndPen(e);
            geometry(e);
            break;
        case ElementKind::Grid:
            frame(e.frame);
            text("Name", e.name);
            color("CellColor", e.cellColor);
            color("ColumnColor", e.columnColor);
            color("RowColor", e.rowColor);
            brushAndPen(e);
            flag("Transparent", e.transparent);
            geometry(e);
            break;
        case ElementKind::FrameLine:
            frame(e.frame);
            text("Name", e.name);
            geometry(e);
            break;
        }
        w.writeEndElement();
    }
};

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

bool readDesignTree(const Node &root, Report *report, DesignLoadInfo *info, QString *error)
{
    Report r;
    const Node *pageSet = root.child(QStringLiteral("PageSet"));
    bool anyBand = false;
    for (int k = 0; k < kBandKindCount; ++k)
        anyBand = anyBand || root.child(bandTagName(static_cast<BandKind>(k)));
    if (!pageSet && !anyBand) {
        *error = QStringLiteral("不是报表设计文件：没有 PageSet 也没有任何报表区");
        return false;
    }
    if (pageSet) {
        PageSet p = r.page;
        readDecimal(*pageSet, "PageHeight", &p.pageHeight);
        readDecimal(*pageSet, "PageWidth", &p.pageWidth);
        readDecimal(*pageSet, "LeftMargin", &p.leftMargin);
        readDecimal(*pageSet, "RightMargin", &p.rightMargin);
        readDecimal(*pageSet, "TopMargin", &p.topMargin);
        readDecimal(*pageSet, "BottomMargin", &p.bottomMargin);
        if (pageValuesSane(p)) {
            r.page = p;
        } else if (info) {
            info->warnings << QStringLiteral("页面尺寸或页边距无效（%1×%2 毫米），已按 A4 纸处理")
                                  .arg(p.pageWidth)
                                  .arg(p.pageHeight);
        }
        r.page.firstPageHeader = readFlagOne(*pageSet, "XmlFirstHead");
        r.page.lastPageFooter = readFlagOne(*pageSet, "XmlLastFoot");
        readFont(*pageSet, &r.page.font);
        readFrame(*pageSet, &r.page.frame);
    }
    ReadState state;
    int elementCount = 0;
    for (BandKind kind : bandSearchOrder()) {
        const Node *node = root.child(bandTagName(kind));
        if (!node || node->childNodeCount() < 2)
            continue;
        state.bandNames.clear();
        Band &b = r.ensureBand(kind);
        b.font = r.page.font;
        readFont(*node, &b.font);
        readFrame(*node, &b.frame);
        if (!readInt(*node, "Height", &b.height))
            b.height = 100;
        if (!readInt(*node, "Width", &b.width))
            b.width = 100;
        if (const Node *childs = node->child(QStringLiteral("Childs"))) {
            for (const Node &c : childs->children) {
                if (c.name != QLatin1String("Child"))
                    continue;
                ElementKind ek;
                if (!elementKindFromName(c.attributes.value(QLatin1String("CtrlType")).toString(), &ek))
                    continue;
                if (++elementCount > kMaxDesignElements) {
                    *error = QStringLiteral("报表设计文件的元素过多（超过 %1 个），文件可能已损坏，无法读取")
                                 .arg(kMaxDesignElements);
                    return false;
                }
                readElement(c, ek, &b, info, &state);
            }
        }
    }
    *report = r;
    return true;
}

bool readDesign(const QByteArray &xmlText, Report *report, DesignLoadInfo *info, QString *error)
{
    QBuffer buf;
    buf.setData(xmlText);
    buf.open(QIODevice::ReadOnly);
    Node root;
    if (!xml::parse(&buf, &root, error))
        return false;
    return readDesignTree(root, report, info, error);
}

bool readDesignFile(const QString &path, Report *report, DesignLoadInfo *info, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("设计文件“%1”不存在").arg(path);
        return false;
    }
    Node root;
    QString why;
    if (!xml::parseFile(path, &root, &why) || !readDesignTree(root, report, info, &why)) {
        *error = QStringLiteral("设计文件“%1”无法读取：%2").arg(path, why);
        return false;
    }
    return true;
}

QByteArray writeDesign(const Report &report)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly | QIODevice::Append);
    Writer x(&buf);
    x.w.writeStartElement(QStringLiteral("Root"));

    const PageSet &p = report.page;
    x.w.writeStartElement(QStringLiteral("PageSet"));
    x.font(p.font);
    x.frame(p.frame);
    x.decimal("PageHeight", p.pageHeight);
    x.decimal("PageWidth", p.pageWidth);
    x.decimal("LeftMargin", p.leftMargin);
    x.decimal("RightMargin", p.rightMargin);
    x.decimal("TopMargin", p.topMargin);
    x.decimal("BottomMargin", p.bottomMargin);
    x.flag("XmlFirstHead", p.firstPageHeader);
    x.flag("XmlLastFoot", p.lastPageFooter);
    x.w.writeEndElement();

    for (int k = 0; k < kBandKindCount; ++k) {
        const auto kind = static_cast<BandKind>(k);
        const Band *b = report.band(kind);
        if (!b)
            continue;
        x.w.writeStartElement(bandTagName(kind));
        x.font(b->font);
        x.frame(b->frame);
        x.integer("Left", b->left);
        x.integer("Top", b->top);
        x.integer("Height", b->height);
        x.integer("Width", b->width);
        x.w.writeStartElement(QStringLiteral("Childs"));
        for (const Element &e : b->elements)
            x.element(e);
        x.w.writeEndElement();
        x.w.writeEndElement();
    }
    x.w.writeEndElement();
    x.w.writeEndDocument();
    return out;
}

bool writeDesignFile(const QString &path, const Report &report, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入设计文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    f.write(writeDesign(report));
    if (!f.commit()) {
        *error = QStringLiteral("无法写入设计文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace vel
