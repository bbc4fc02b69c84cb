#pragma once
// The properties the designer's inspector offers: per object (the report, a band,
// an element of each kind) the properties that a design file keeps, under their
// Chinese captions, with their value texts, pick lists and setters on the model.
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

// What the inspector shows: the report, one band, or one element of a band.
struct VELREPORT_API DesignTarget {
    enum Kind { None, ReportObject, BandObject, ElementObject };
    Kind kind = None;
    BandKind band = BandKind::Detail;
    QString element;
    bool operator==(const DesignTarget &) const = default;
    static DesignTarget report() { return {ReportObject, BandKind::Detail, QString()}; }
    static DesignTarget ofBand(BandKind b) { return {BandObject, b, QString()}; }
    static DesignTarget ofElement(BandKind b, const QString &name) { return {ElementObject, b, name}; }
};

struct VELREPORT_API DesignProperty {
    enum Type { Group, Bool, Int, Text, Lines, Color, Enum, FontName, FieldName };
    QString path;    // names from the top, joined by ".": "Font.Size"
    QString name;    // last name: "Size"
    QString caption; // "大小"
    Type type = Text;
    QString value;   // value text as shown ("True", "黑色", "taLeftJustify", ...)
    QStringList pick; // the pick list (empty for typed values and groups)
    int depth = 0;
};

// Caption of a property name (any case), or an empty text for names not offered.
VELREPORT_API QString propertyCaption(const QString &name);
// Every property name the inspector may show, with its caption, in table order.
VELREPORT_API QList<QPair<QString, QString>> propertyCaptionTable();

// What the inspector shows for a value text of the file format: the Chinese
// name of an enumeration value ("taLeftJustify" -> "左对齐") or a colour
// ("clWhite" -> "白色"); other texts as they are. The file keeps the names.
VELREPORT_API QString valueCaption(const QString &value);

// Value text of a colour: its name, with the six basic colours in Chinese.
VELREPORT_API QString colorDisplayText(TColor c);
// The 52 entries of a colour pick list: display text + "=" + name.
VELREPORT_API QStringList colorPickList();
// A colour from a pick-list entry ("黑色=clBlack"), a display text, a name or "$..".
VELREPORT_API bool colorFromPickText(const QString &text, TColor *out);

// The properties of the target, in display order (groups before their members).
// Empty when the target no longer exists.
VELREPORT_API QList<DesignProperty> designProperties(const Report &report, const DesignTarget &target);
// The pick list of a property ("False"/"True", colours, enumeration names).
VELREPORT_API QStringList propertyPickList(const Report &report, const DesignTarget &target,
                                           const QString &path);
// Sets a property from a typed or picked text. False (with a Chinese reason) when
// the text is refused; the report is then unchanged. A rename updates the target.
VELREPORT_API bool setDesignProperty(Report &report, DesignTarget &target, const QString &path,
                                     const QString &text, QString *error);
// Keeps an element as a design file gives it back: a picture that sizes itself
// takes the picture's size.
VELREPORT_API void normalizeElement(Element &e);

} // namespace vel
