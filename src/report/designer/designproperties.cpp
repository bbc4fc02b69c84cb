/*
 * Lists what the property inspector shows for the report, a band or an element, and applies the
 * edits typed there. On every call, definitionsOf rebuilds a list of Def records for the target.
 * Each record has a dotted path, a display type, fixed choices, and get/set closures that find
 * their value in whichever Report they are given. designProperties turns the list into
 * DesignProperty rows with captions and nesting depth, and propertyPickList returns the choices of
 * one row. setDesignProperty runs the matching setter on a copy of the report and commits the copy
 * and the target only when the setter succeeds. The remaining functions map names and values to
 * Chinese captions and convert colours between TColor and pick-list text.
 */
#include "report/designer/designproperties.h"

#include "report/io/designfile.h"
#include "report/io/picture.h"

#include <QHash>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vel {
namespace {

// The names the inspector may list and their captions.
const QList<QPair<QString, QString>> &captionTable()
{
    // propertyCaption searches this list in order, case-insensitively, and the first matching key
    // wins; Align and Alignment share a caption. Keys are the last segment of a property path.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Bands"), QStringLiteral("包含区")},
        {QStringLiteral("HasColumnHeader"), QStringLiteral("列头区")},
        {QStringLiteral("hasDetail"), QStringLiteral("内容区")},
        {QStringLiteral("HasPageFooter"), QStringLiteral("页脚区")},
        {QStringLiteral("HasPageHeader"), QStringLiteral("页眉区")},
        {QStringLiteral("HasSummary"), QStringLiteral("摘要区")},
        {QStringLiteral("HasTitle"), QStringLiteral("标题区")},
        {QStringLiteral("Left"), QStringLiteral("X坐标")},
        {QStringLiteral("Top"), QStringLiteral("Y坐标")},
        {QStringLiteral("Width"), QStringLiteral("宽度")},
        {QStringLiteral("Height"), QStringLiteral("高度")},
        {QStringLiteral("Color"), QStringLiteral("颜色")},
        {QStringLiteral("AutoSize"), QStringLiteral("自适应大小")},
        {QStringLiteral("BackgroundColor"), QStringLiteral("背景色")},
        {QStringLiteral("Transparent"), QStringLiteral("透明")},
        {QStringLiteral("Align"), QStringLiteral("对齐方式")},
        {QStringLiteral("Alignment"), QStringLiteral("对齐方式")},
        {QStringLiteral("BorderStyle"), QStringLiteral("边框样式")},
        {QStringLiteral("Font"), QStringLiteral("字体")},
        {QStringLiteral("Name"), QStringLiteral("名称")},
        {QStringLiteral("Size"), QStringLiteral("大小")},
        {QStringLiteral("Style"), QStringLiteral("样式")},
        {QStringLiteral("Caption"), QStringLiteral("内容")},
        {QStringLiteral("WideCaption"), QStringLiteral("宽字符内容")},
        {QStringLiteral("Charset"), QStringLiteral("字符集")},
        {QStringLiteral("Stretch"), QStringLiteral("拉伸")},
        {QStringLiteral("Center"), QStringLiteral("居中")},
        {QStringLiteral("Pen"), QStringLiteral("画笔")},
        {QStringLiteral("Brush"), QStringLiteral("画布")},
        {QStringLiteral("Shape"), QStringLiteral("形状")},
        {QStringLiteral("ShowProgress"), QStringLiteral("显示进度")},
        {QStringLiteral("Frame"), QStringLiteral("边框")},
        {QStringLiteral("DrawBottom"), QStringLiteral("绘制底框")},
        {QStringLiteral("DrawLeft"), QStringLiteral("绘制左边框")},
        {QStringLiteral("DrawRight"), QStringLiteral("绘制右边框")},
        {QStringLiteral("DrawTop"), QStringLiteral("绘制顶框")},
        {QStringLiteral("Visible"), QStringLiteral("显示")},
        {QStringLiteral("DataField"), QStringLiteral("数据字段")},
        {QStringLiteral("Columns"), QStringLiteral("列数")},
        {QStringLiteral("Rows"), QStringLiteral("行数")},
        {QStringLiteral("DrawFirstRowLine"), QStringLiteral("绘制首行线")},
        {QStringLiteral("FirstCellColor"), QStringLiteral("首单元格颜色")},
        {QStringLiteral("FirstColumnColor"), QStringLiteral("首列颜色")},
        {QStringLiteral("FirstRowColor"), QStringLiteral("首行颜色")},
        {QStringLiteral("Lines"), QStringLiteral("文本")},
    };
    return table;
}

// The members of a font's style set, shown under "样式".
const QList<QPair<QString, QString>> &styleTable()
{
    // Consulted only when captionTable has no match; it covers the four style booleans under
    // Font.Style.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("fsBold"), QStringLiteral("粗体")},
        {QStringLiteral("fsItalic"), QStringLiteral("斜体")},
        {QStringLiteral("fsUnderline"), QStringLiteral("下划线")},
        {QStringLiteral("fsStrikeOut"), QStringLiteral("删除线")},
    };
    return table;
}

// The enumeration rows store the index into these lists, so reordering the entries changes what
// stored alignment, brush and pen values mean.
const QStringList kAlignments = {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"),
                                 QStringLiteral("taCenter")};
const QStringList kBrushStyles = {QStringLiteral("bsSolid"),     QStringLiteral("bsClear"),
                                  QStringLiteral("bsHorizontal"), QStringLiteral("bsVertical"),
                                  QStringLiteral("bsFDiagonal"),  QStringLiteral("bsBDiagonal"),
                                  QStringLiteral("bsCross"),      QStringLiteral("bsDiagCross")};
const QStringList kPenStyles = {QStringLiteral("psSolid"),      QStringLiteral("psDash"),
                                QStringLiteral("psDot"),        QStringLiteral("psDashDot"),
                                QStringLiteral("psDashDotDot"), QStringLiteral("psClear"),
                                QStringLiteral("psInsideFrame")};
// These are only the names offered for Font.Name; its setter accepts any non-empty name.
const QStringList kFontNames = {QStringLiteral("宋体"),   QStringLiteral("新宋体"),      QStringLiteral("黑体"),
                                QStringLiteral("楷体"),   QStringLiteral("仿宋"),        QStringLiteral("微软雅黑"),
                                QStringLiteral("Arial"),  QStringLiteral("Times New Roman"),
                                QStringLiteral("Courier New")};

struct ChineseColor {
    TColor value;
    const char *text;
};
// colorDisplayText shows these colours by this text instead of colorToText, and colorFromPickText
// accepts the same text back.
const ChineseColor kChineseColors[] = {
    {cl::Black, "黑色"}, {cl::Maroon, "栗色"}, {cl::Green, "绿色"},
    {cl::Olive, "橄榄色"}, {cl::Navy, "海军蓝"}, {cl::Purple, "紫色"},
};

QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// After trimming, accepts True or False in any case, or 1 and 0. Any other text returns false and
// leaves *out unchanged.
bool parseBool(const QString &text, bool *out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        *out = false;
        return true;
    }
    return false;
}

// One property: where it is in the tree, how it reads and how it is set.
struct Def {
    // The dot count of the path gives the row's depth, and its last segment gives the caption key.
    QString path;
    DesignProperty::Type type = DesignProperty::Text;
    // The fixed choices for the editor; FieldName rows replace them with the report's data fields
    // at display time.
    QStringList pick;
    // Returns empty text when the located object is missing.
    std::function<QString(Report &)> get;
    // Returns false with *error set when the text is rejected, and false without a message when
    // the object cannot be located. Group rows leave it empty, which setDesignProperty reports as
    // not editable.
    std::function<bool(Report &, DesignTarget &, const QString &, QString *)> set;
};

// Returns a pointer into the given Report, or nullptr. Every getter and setter calls it again on
// each use, so a definition works on whichever copy it is handed.
template <typename T>
using Locate = std::function<T *(Report &)>;

// Each method appends to defs in call order, which becomes the display order. font and frame
// append their group row before its children.
class Builder
{
public:
    QList<Def> defs;

    void group(const QString &path, std::function<QString(Report &)> summary = {})
    {
        Def d;
        d.path = path;
        d.type = DesignProperty::Group;
        // Without a summary, a group row shows empty value text.
        d.get = summary ? summary : [](Report &) { return QString(); };
        defs << d;
    }

    void boolean(const QString &path, Locate<bool> at)
    {
        Def d;
        d.path = path;
        d.type = DesignProperty::Bool;
        // False sits at index 0 and True at index 1, matching the bool value.
        d.pick = {QStringLiteral("False"), QStringLiteral("True")};
        d.get = [at](Report &r) { const bool *v = at(r); return v ? boolText(*v) : QString(); };
        d.set = [at](Report &r, DesignTarget &, const QString &text, QString *error) {
            bool b;
            if (!parseBool(text, &b)) {
                *error = QStringLiteral("请选择 True 或 False");
                return false;
            }
            bool *v = at(r);
            if (!v)
                return false;
            *v = b;
            return true;
        };
        defs << d;
    }

    void integer(const QString &path, Locate<int> at, int min, int max)
    {
        Def d;
        d.path = path;
        d.type = DesignProperty::Int;
        d.get = [at](Report &r) { const int *v = at(r); return v ? QString::number(*v) : QString(); };
        // The bounds are inclusive and checked before the value is located. toInt rejects
        // fractions, so "12.5" gets the range message.
        d.set = [at, min, max](Report &r, DesignTarget &, const QString &text, QString *error) {
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (!ok || n < min || n > max) {
                *error = QStringLiteral("请输入 %1 到 %2 之间的整数").arg(min).arg(max);
                return false;
            }
            int *v = at(r);
            if (!v)
                return false;
            *v = n;
            return true;
        };
        defs << d;
    }

    void color(const QString &path, Locate<TColor> at)
    {
        Def d;
        d.path = path;
        d.type = DesignProperty::Color;
        d.pick = colorPickList();
        d.get = [at](Report &r) { const TColor *v = at(r); return v ? colorDisplayText(*v) : QString(); };
        d.set = [at](Report &r, DesignTarget &, const QString &text, QString *error) {
            TColor c;
            // The whole text is passed on, so both a pick entry in "display=name" form and a plain
            // name are accepted.
            if (!colorFromPickText(text, &c)) {
                *error = QStringLiteral("无法识别的颜色：%1").arg(text);
                return false;
            }
            TColor *v = at(r);
            if (!v)
                return false;
            *v = c;
            return true;
        };
        defs << d;
    }

    void enumeration(const QString &path, const QStringList &names, Locate<int> at)
    {
        Def d;
        d.path = path;
        d.type = DesignProperty::Enum;
        d.pick = names;
        d.get = [at, names](Report &r) {
            const int *v = at(r);
            if (!v)
                return QString();
            // A stored value outside the list is shown as its number rather than hidden.
            return (*v >= 0 && *v < names.size()) ? names.at(*v) : QString::number(*v);
        };
        d.set = [at, names](Report &r, DesignTarget &, const QString &text, QString *error) {
            const QString t = text.trimmed();
            int index = -1;
            // Names match case-insensitively. A number is taken only when no name matched and it
            // is a valid index: "2" against kAlignments stores 2, which reads back as taCenter.
            for (int i = 0; i < names.size(); ++i)
                if (names.at(i).compare(t, Qt::CaseInsensitive) == 0)
                    index = i;
            bool ok = false;
            const int n = t.toInt(&ok);
            if (index < 0 && ok && n >= 0 && n < names.size())
                index = n;
            if (index < 0) {
                *error = QStringLiteral("请从列表中选择：%1").arg(names.join(QStringLiteral("、")));
                return false;
            }
            int *v = at(r);
            if (!v)
                return false;
            *v = index;
            return true;
        };
        defs << d;
    }

    void font(const QString &path, Locate<FontSpec> at)
    {
        // The group row summarises the font as "name, size", for example "Arial, 9".
        group(path, [at](Report &r) {
            const FontSpec *f = at(r);
            return f ? QStringLiteral("%1, %2").arg(f->name).arg(f->size) : QString();
        });
        Def name;
        name.path = path + QStringLiteral(".Name");
        name.type = DesignProperty::FontName;
        name.pick = kFontNames;
        name.get = [at](Report &r) { const FontSpec *f = at(r); return f ? f->name : QString(); };
        name.set = [at](Report &r, DesignTarget &, const QString &text, QString *error) {
            const QString t = text.trimmed();
            // Text that is empty after trimming is refused; any other name is stored trimmed.
            if (t.isEmpty()) {
                *error = QStringLiteral("字体名称不能为空");
                return false;
            }
            FontSpec *f = at(r);
            if (!f)
                return false;
            f->name = t;
            return true;
        };
        defs << name;
        integer(path + QStringLiteral(".Size"), [at](Report &r) -> int * {
            FontSpec *f = at(r);
            return f ? &f->size : nullptr;
        }, 1, 500);
        color(path + QStringLiteral(".Color"), [at](Report &r) -> TColor * {
            FontSpec *f = at(r);
            return f ? &f->color : nullptr;
        });
        group(path + QStringLiteral(".Style"), [at](Report &r) {
            const FontSpec *f = at(r);
            if (!f)
                return QString();
            QStringList on;
            if (f->bold) on << QStringLiteral("fsBold");
            if (f->italic) on << QStringLiteral("fsItalic");
            if (f->underline) on << QStringLiteral("fsUnderline");
            if (f->strikeOut) on << QStringLiteral("fsStrikeOut");
            // Lists the set flags in a fixed order: bold with underline gives
            // "[fsBold,fsUnderline]", and no flags give "[]".
            return QStringLiteral("[%1]").arg(on.join(QLatin1Char(',')));
        });
        const QString style = path + QStringLiteral(".Style.");
        boolean(style + QStringLiteral("fsBold"), [at](Report &r) -> bool * {
            FontSpec *f = at(r);
            return f ? &f->bold : nullptr;
        });
        boolean(style + QStringLiteral("fsItalic"), [at](Report &r) -> bool * {
            FontSpec *f = at(r);
            return f ? &f->italic : nullptr;
        });
        boolean(style + QStringLiteral("fsUnderline"), [at](Report &r) -> bool * {
            FontSpec *f = at(r);
            return f ? &f->underline : nullptr;
        });
        boolean(style + QStringLiteral("fsStrikeOut"), [at](Report &r) -> bool * {
            FontSpec *f = at(r);
            return f ? &f->strikeOut : nullptr;
        });
    }

    void frame(const QString &path, Locate<FrameSpec> at)
    {
        // Unlike font, the frame group has no summary.
        group(path);
        color(path + QStringLiteral(".Color"), [at](Report &r) -> TColor * {
            FrameSpec *f = at(r);
            return f ? &f->color : nullptr;
        });
        integer(path + QStringLiteral(".Width"), [at](Report &r) -> int * {
            FrameSpec *f = at(r);
            return f ? &f->width : nullptr;
        }, 0, 100);
        boolean(path + QStringLiteral(".DrawBottom"), [at](Report &r) -> bool * {
            FrameSpec *f = at(r);
            return f ? &f->drawBottom : nullptr;
        });
        boolean(path + QStringLiteral(".DrawLeft"), [at](Report &r) -> bool * {
            FrameSpec *f = at(r);
            return f ? &f->drawLeft : nullptr;
        });
        boolean(path + QStringLiteral(".DrawRight"), [at](Report &r) -> bool * {
            FrameSpec *f = at(r);
            return f ? &f->drawRight : nullptr;
        });
        boolean(path + QStringLiteral(".DrawTop"), [at](Report &r) -> bool * {
            FrameSpec *f = at(r);
            return f ? &f->drawTop : nullptr;
        });
    }
};

// Finds the band by kind, then the element by the target's name; a missing band or element gives
// nullptr.
Element *findElement(Report &r, const DesignTarget &t)
{
    Band *b = r.band(t.band);
    return b ? b->find(t.element) : nullptr;
}

// Compares case-insensitively across every element of every band, skipping except, so an element
// may keep its own name or change only its case.
bool nameInUse(const Report &r, const QString &name, const Element *except)
{
    for (const Band &b : r.bands)
        for (const Element &e : b.elements)
            if (&e != except && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void reportDefs(Builder &b)
{
    b.group(QStringLiteral("Bands"));
    const QList<QPair<QString, BandKind>> bands = {
        {QStringLiteral("HasPageHeader"), BandKind::PageHeader}, {QStringLiteral("HasTitle"), BandKind::Title},
        {QStringLiteral("HasColumnHeader"), BandKind::ColumnHeader}, {QStringLiteral("hasDetail"), BandKind::Detail},
        {QStringLiteral("HasSummary"), BandKind::Summary}, {QStringLiteral("HasPageFooter"), BandKind::PageFooter},
    };
    for (const auto &pair : bands) {
        const BandKind kind = pair.second;
        Def d;
        d.path = QStringLiteral("Bands.") + pair.first;
        d.type = DesignProperty::Bool;
        d.pick = {QStringLiteral("False"), QStringLiteral("True")};
        // These rows reflect whether the band exists, not a stored field.
        d.get = [kind](Report &r) { return boolText(r.hasBand(kind)); };
        d.set = [kind](Report &r, DesignTarget &, const QString &text, QString *error) {
            bool on;
            if (!parseBool(text, &on)) {
                *error = QStringLiteral("请选择 True 或 False");
                return false;
            }
            // Switching on a band that already exists changes nothing. A new band is created with
            // 35 for Detail and 40 otherwise as ensureBand's second argument, and its width is set
            // to the printable width, rounded and at least 1.
            if (on && !r.hasBand(kind)) {
                Band &band = r.ensureBand(kind, kind == BandKind::Detail ? 35 : 40);
                band.width = std::max(1, int(std::lround(r.printableWidthPx())));
            } else if (!on) {
                r.removeBand(kind);
            }
            return true;
        };
        b.defs << d;
    }
    b.font(QStringLiteral("Font"), [](Report &r) { return &r.page.font; });
    b.frame(QStringLiteral("Frame"), [](Report &r) { return &r.page.frame; });
}

void bandDefs(Builder &b, BandKind kind)
{
    // The band is looked up on each call, so the rows read and write whichever Report they are
    // handed.
    auto band = [kind](Report &r) { return r.band(kind); };
    b.integer(QStringLiteral("Height"), [band](Report &r) -> int * {
        Band *x = band(r);
        return x ? &x->height : nullptr;
    }, 1, 10000);
    b.integer(QStringLiteral("Width"), [band](Report &r) -> int * {
        Band *x = band(r);
        return x ? &x->width : nullptr;
    }, 1, 10000);
    b.font(QStringLiteral("Font"), [band](Report &r) -> FontSpec * {
        Band *x = band(r);
        return x ? &x->font : nullptr;
    });
    b.frame(QStringLiteral("Frame"), [band](Report &r) -> FrameSpec * {
        Band *x = band(r);
        return x ? &x->frame : nullptr;
    });
}

void elementDefs(Builder &b, ElementKind kind, const DesignTarget &initial)
{
    // The element is looked up through the target at each call; the target is
    // shared by every definition so that a rename is followed.
    auto el = [](Report &r, const DesignTarget &t) { return findElement(r, t); };
    auto target = std::make_shared<DesignTarget>(initial);
    // Turns a pointer to an Element member into a locator whose pointee type is that member's
    // type, so at(&Element::left) yields a Locate<int>.
    auto at = [el, target](auto member) {
        return [el, target, member](Report &r) -> std::remove_reference_t<decltype(std::declval<Element &>().*member)> * {
            Element *e = el(r, *target);
            return e ? &(e->*member) : nullptr;
        };
    };

    Def name;
    name.path = QStringLiteral("Name");
    name.type = DesignProperty::Text;
    name.get = [el, target](Report &r) { Element *e = el(r, *target); return e ? e->name : QString(); };
    // Checks validity first, then uniqueness, then writes the new name into the element, the
    // caller's target and the shared target. Without the shared update, every other row would
    // still look up the old name and find nothing.
    name.set = [el, target](Report &r, DesignTarget &t, const QString &text, QString *error) {
        Element *e = el(r, *target);
        if (!e)
            return false;
        const QString n = text.trimmed();
        if (!isValidElementName(n)) {
            *error = QStringLiteral("名称“%1”无效：名称须以字母或下划线开头，只含字母、数字和下划线").arg(n);
            return false;
        }
        if (nameInUse(r, n, e)) {
            *error = QStringLiteral("名称“%1”已被其他元素使用").arg(n);
            return false;
        }
        e->name = n;
        t.element = n;
        target->element = n;
        return true;
    };
    b.defs << name;

    switch (kind) {
    case ElementKind::StaticText: {
        Def d;
        d.path = QStringLiteral("Caption");
        d.type = DesignProperty::Text;
        d.get = [el, target](Report &r) { Element *e = el(r, *target); return e ? e->text : QString(); };
        d.set = [el, target](Report &r, DesignTarget &, const QString &text, QString *) {
            Element *e = el(r, *target);
            if (!e)
                return false;
            QString t = text;
            // CRLF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" with no doubled
            // breaks.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // A blank caption reads back as none.
            e->text = t.trimmed().isEmpty() ? QString() : t;
            return true;
        };
        b.defs << d;
        break;
    }
    case ElementKind::DynamicText: {
        Def d;
        d.path = QStringLiteral("DataField");
        // The FieldName type makes designProperties and propertyPickList offer report.dataFields()
        // as the choices.
        d.type = DesignProperty::FieldName;
        d.get = [el, target](Report &r) { Element *e = el(r, *target); return e ? e->field : QString(); };
        d.set = [el, target](Report &r, DesignTarget &, const QString &text, QString *error) {
            Element *e = el(r, *target);
            if (!e)
                return false;
            const QString t = text.trimmed();
            if (t.isEmpty()) {
                *error = QStringLiteral("数据字段不能为空");
                return false;
            }
            e->field = t;
            return true;
        };
        b.defs << d;
        break;
    }
    case ElementKind::MultiText: {
        Def d;
        d.path = QStringLiteral("Lines");
        d.type = DesignProperty::Lines;
        d.get = [el, target](Report &r) {
            Element *e = el(r, *target);
            return e ? e->lines.join(QLatin1Char('\n')) : QString();
        };
        d.set = [el, target](Report &r, DesignTarget &, const QString &text, QString *) {
            Element *e = el(r, *target);
            if (!e)
                return false;
            // Whitespace-only text clears the lines, and trailing empty entries from splitLines
            // are dropped.
            QStringList lines = text.trimmed().isEmpty() ? QStringList() : splitLines(text);
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            e->lines = lines;
            return true;
        };
        b.defs << d;
        break;
    }
    default:
        break;
    }

    // Every element kind, including kinds with no case above, gets these four geometry rows after
    // Name.
    b.integer(QStringLiteral("Left"), at(&Element::left), -10000, 10000);
    b.integer(QStringLiteral("Top"), at(&Element::top), -10000, 10000);
    b.integer(QStringLiteral("Width"), at(&Element::width), 1, 10000);
    b.integer(QStringLiteral("Height"), at(&Element::height), 1, 10000);

    const bool text = kind == ElementKind::StaticText || kind == ElementKind::DynamicText
                   || kind == ElementKind::MultiText;
    if (text) {
        b.boolean(QStringLiteral("AutoSize"), at(&Element::autoSize));
        b.enumeration(QStringLiteral("Alignment"), kAlignments, at(&Element::alignment));
        b.boolean(QStringLiteral("Transparent"), at(&Element::transparent));
        b.color(QStringLiteral("Color"), at(&Element::color));
        b.font(QStringLiteral("Font"), at(&Element::font));
    }
    if (kind == ElementKind::Picture) {
        b.boolean(QStringLiteral("AutoSize"), at(&Element::autoSize));
        b.boolean(QStringLiteral("Stretch"), at(&Element::stretch));
    }
    if (kind == ElementKind::Grid) {
        b.boolean(QStringLiteral("Transparent"), at(&Element::transparent));
        b.color(QStringLiteral("FirstCellColor"), at(&Element::cellColor));
        b.color(QStringLiteral("FirstColumnColor"), at(&Element::columnColor));
        b.color(QStringLiteral("FirstRowColor"), at(&Element::rowColor));
    }
    // Brush and Pen are group rows. Their children are plain dotted paths, so lastName yields
    // Color, Style or Width as the caption key.
    if (kind == ElementKind::Shape || kind == ElementKind::Grid) {
        b.group(QStringLiteral("Brush"));
        b.color(QStringLiteral("Brush.Color"), at(&Element::brushColor));
        b.enumeration(QStringLiteral("Brush.Style"), kBrushStyles, at(&Element::brushStyle));
        b.group(QStringLiteral("Pen"));
        b.color(QStringLiteral("Pen.Color"), at(&Element::penColor));
        b.enumeration(QStringLiteral("Pen.Style"), kPenStyles, at(&Element::penStyle));
        b.integer(QStringLiteral("Pen.Width"), at(&Element::lineWidth), 0, 100);
    }
    // Every kind except Shape gets the frame rows.
    if (kind != ElementKind::Shape)
        b.frame(QStringLiteral("Frame"), at(&Element::frame));

}

// The list is empty for None, for a band that does not exist, and for an element that cannot be
// found. Otherwise the found element's own kind chooses its rows.
QList<Def> definitionsOf(Report &r, const DesignTarget &t)
{
    Builder b;
    switch (t.kind) {
    case DesignTarget::ReportObject:
        reportDefs(b);
        break;
    case DesignTarget::BandObject:
        if (r.hasBand(t.band))
            bandDefs(b, t.band);
        break;
    case DesignTarget::ElementObject:
        if (Element *e = findElement(r, t))
            elementDefs(b, e->kind, t);
        break;
    case DesignTarget::None:
        break;
    }
    return b.defs;
}

// Returns the text after the last dot, so "Font.Style.fsBold" gives "fsBold"; a path without dots
// is returned whole.
QString lastName(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

} // namespace

// Returns empty text when neither table has the name.
QString propertyCaption(const QString &name)
{
    for (const auto &p : captionTable())
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    for (const auto &p : styleTable())
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QString();
}

QList<QPair<QString, QString>> propertyCaptionTable()
{
    return captionTable();
}

// Keys are stored in lower case, and the value is trimmed and lowered before lookup, so "
// TACENTER" finds the taCenter caption. An unknown value is returned as given, untrimmed.
QString valueCaption(const QString &value)
{
    static const QHash<QString, QString> captions = [] {
        static const char *const pairs[][2] = {
            {"taLeftJustify", "左对齐"}, {"taRightJustify", "右对齐"}, {"taCenter", "居中"},
            {"bsSolid", "实心"}, {"bsClear", "透明"}, {"bsHorizontal", "横线"}, {"bsVertical", "竖线"},
            {"bsFDiagonal", "右斜线"}, {"bsBDiagonal", "左斜线"}, {"bsCross", "十字线"}, {"bsDiagCross", "斜十字线"},
            {"psSolid", "实线"}, {"psDash", "虚线"}, {"psDot", "点线"}, {"psDashDot", "点划线"},
            {"psDashDotDot", "双点划线"}, {"psClear", "无线条"}, {"psInsideFrame", "内框实线"},
            {"clBlack", "黑色"}, {"clMaroon", "栗色"}, {"clGreen", "绿色"}, {"clOlive", "橄榄色"},
            {"clNavy", "海军蓝"}, {"clPurple", "紫色"}, {"clTeal", "青色"}, {"clGray", "灰色"},
            {"clSilver", "银色"}, {"clRed", "红色"}, {"clLime", "亮绿色"}, {"clYellow", "黄色"},
            {"clBlue", "蓝色"}, {"clFuchsia", "紫红色"}, {"clAqua", "水绿色"}, {"clWhite", "白色"},
            {"clMoneyGreen", "淡绿色"}, {"clSkyBlue", "天蓝色"}, {"clCream", "乳白色"}, {"clMedGray", "中灰色"},
            {"clActiveBorder", "活动窗口边框色"}, {"clActiveCaption", "活动标题栏色"},
            {"clAppWorkSpace", "程序工作区色"}, {"clBackground", "桌面色"}, {"clBtnFace", "按钮表面色"},
            {"clBtnHighlight", "按钮高光色"}, {"clBtnShadow", "按钮阴影色"}, {"clBtnText", "按钮文字色"},
            {"clCaptionText", "标题栏文字色"}, {"clDefault", "默认颜色"},
            {"clGradientActiveCaption", "活动标题栏渐变色"}, {"clGradientInactiveCaption", "非活动标题栏渐变色"},
            {"clGrayText", "灰色文字"}, {"clHighlight", "选中背景色"}, {"clHighlightText", "选中文字色"},
            {"clHotLight", "热点色"}, {"clInactiveBorder", "非活动窗口边框色"},
            {"clInactiveCaption", "非活动标题栏色"}, {"clInactiveCaptionText", "非活动标题栏文字色"},
            {"clInfoBk", "提示背景色"}, {"clInfoText", "提示文字色"}, {"clMenu", "菜单色"},
            {"clMenuBar", "菜单栏色"}, {"clMenuHighlight", "菜单高亮色"}, {"clMenuText", "菜单文字色"},
            {"clNone", "无颜色"}, {"clScrollBar", "滚动条色"}, {"clWindow", "窗口色"},
            {"clWindowFrame", "窗口边框色"}, {"clWindowText", "窗口文字色"},
        };
        QHash<QString, QString> h;
        for (const auto &p : pairs)
            h.insert(QString::fromLatin1(p[0]).toLower(), QString::fromUtf8(p[1]));
        return h;
    }();
    return captions.value(value.trimmed().toLower(), value);
}

QString colorDisplayText(TColor c)
{
    for (const ChineseColor &cc : kChineseColors)
        if (cc.value == c)
            return QString::fromUtf8(cc.text);
    return colorToText(c);
}

QStringList colorPickList()
{
    // Built once, on the first call. Each entry joins the display text and the colour's name as
    // "display=name", which colorFromPickText splits at the last '='.
    static const QStringList list = [] {
        QStringList l;
        for (const QString &name : colorNames()) {
            TColor c = 0;
            textToColor(name, &c);
            l << colorDisplayText(c) + QLatin1Char('=') + name;
        }
        return l;
    }();
    return list;
}

bool colorFromPickText(const QString &text, TColor *out)
{
    QString t = text.trimmed();
    // Only the part after the last '=' is parsed, so a pick entry yields its name; text without
    // '=' is used whole.
    const qsizetype eq = t.lastIndexOf(QLatin1Char('='));
    if (eq >= 0)
        t = t.mid(eq + 1).trimmed();
    for (const ChineseColor &cc : kChineseColors) {
        if (t == QString::fromUtf8(cc.text)) {
            *out = cc.value;
            return true;
        }
    }
    return textToColor(t, out);
}

void normalizeElement(Element &e)
{
    // Only a Picture with AutoSize on and picture data is resized, to the decoded image's pixel
    // size. A picture that does not decode keeps its size.
    if (e.kind != ElementKind::Picture || !e.autoSize || e.picture.isEmpty())
        return;
    const QImage img = decodePicture(e.picture);
    if (!img.isNull()) {
        e.width = img.width();
        e.height = img.height();
    }
}

QList<DesignProperty> designProperties(const Report &report, const DesignTarget &target)
{
    Report &r = const_cast<Report &>(report); // getters only read
    QList<DesignProperty> list;
    // depth counts the dots, so "Font.Style.fsBold" has depth 2.
    for (const Def &d : definitionsOf(r, target)) {
        DesignProperty p;
        p.path = d.path;
        p.name = lastName(d.path);
        p.caption = propertyCaption(p.name);
        p.type = d.type;
        p.value = d.get ? d.get(r) : QString();
        // Data fields are read on each call, so the choices follow the report's current fields.
        p.pick = d.type == DesignProperty::FieldName ? report.dataFields() : d.pick;
        p.depth = int(d.path.count(QLatin1Char('.')));
        list << p;
    }
    return list;
}

QStringList propertyPickList(const Report &report, const DesignTarget &target, const QString &path)
{
    Report &r = const_cast<Report &>(report);
    // The first definition whose path matches case-insensitively answers; an unknown path gives an
    // empty list.
    for (const Def &d : definitionsOf(r, target)) {
        if (d.path.compare(path, Qt::CaseInsensitive) != 0)
            continue;
        if (d.type == DesignProperty::FieldName)
            return report.dataFields();
        return d.pick;
    }
    return QStringList();
}

bool setDesignProperty(Report &report, DesignTarget &target, const QString &path, const QString &text,
                       QString *error)
{
    // A null error pointer is redirected to a local, so setters can always write a message.
    QString ignored;
    if (!error)
        error = &ignored;
    // The definitions are built against the copy, so the setter's closures change only the copy.
    // report and target are assigned only on success, so a rejected edit leaves both as they were,
    // even if the setter had already changed the copy.
    Report work = report;
    DesignTarget t = target;
    for (const Def &d : definitionsOf(work, t)) {
        if (d.path.compare(path, Qt::CaseInsensitive) != 0)
            continue;
        // Group rows have no setter and land here.
        if (!d.set) {
            *error = QStringLiteral("该属性不能直接修改");
            return false;
        }
        if (!d.set(work, t, text, error))
            return false;
        // Runs after every successful element edit, so turning AutoSize on for a picture with data
        // resizes it to its image at once.
        if (t.kind == DesignTarget::ElementObject)
            if (Element *e = findElement(work, t))
                normalizeElement(*e);
        report = work;
        target = t;
        return true;
    }
    *error = QStringLiteral("没有这个属性：%1").arg(path);
    return false;
}

} // namespace vel
