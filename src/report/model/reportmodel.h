#pragma once
// The report model: a page set, up to six bands and the elements on them.
// Page values are millimetres; bands and elements are pixels at 96 dpi (the size
// they have in the designer at 100 %). The model is a plain value: copy it, compare
// it, build it in code or read it from a design file (report/io/designfile.h).
#include "report/model/colors.h"
#include "report/velreport_global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QImage;

namespace vel {

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, PageFooter, Summary };
constexpr int kBandKindCount = 6;

enum class ElementKind { StaticText, DynamicText, Picture, Shape, Grid, FrameLine, MultiText };
constexpr int kElementKindCount = 7;

enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

enum BrushStyle {
    BrushSolid = 0, BrushClear, BrushHorizontal, BrushVertical,
    BrushFDiagonal, BrushBDiagonal, BrushCross, BrushDiagCross
};

enum PenStyle {
    PenSolid = 0, PenDash, PenDot, PenDashDot, PenDashDotDot, PenClear, PenInsideFrame
};

// Design-file names of the kinds ("StaticText", ..., "QRPGrid", ...).
VELREPORT_API QString elementTypeName(ElementKind kind);
VELREPORT_API bool elementKindFromName(const QString &name, ElementKind *kind); // any case
// Prefix of generated names ("lbl", "dbt", "img", "shp", "grd", "grd", "mmo").
VELREPORT_API QString elementNamePrefix(ElementKind kind);
// Design-file element of a band ("XmlHead", "XmlTitle", ...).
VELREPORT_API QString bandTagName(BandKind kind);
VELREPORT_API QString bandCaption(BandKind kind); // Chinese caption, for windows

// Converts 96-dpi pixels and millimetres.
constexpr double kPixelsPerMm = 96.0 / 25.4;
inline double mmToPx(double mm) { return mm * kPixelsPerMm; }
inline double pxToMm(double px) { return px / kPixelsPerMm; }

struct VELREPORT_API FontSpec {
    QString name = QStringLiteral("宋体");
    int size = 9; // points
    TColor color = cl::Black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Pixel height at 96 dpi, rounded as the design tools round it (9 pt -> 12).
    int pixelSize() const;
    bool operator==(const FontSpec &) const = default;
};

struct VELREPORT_API FrameSpec {
    bool drawBottom = false;
    bool drawLeft = false;
    bool drawRight = false;
    bool drawTop = false;
    TColor color = cl::Black;
    int width = 1;
    bool any() const { return drawBottom || drawLeft || drawRight || drawTop; }
    void setAll(bool on) { drawBottom = drawLeft = drawRight = drawTop = on; }
    bool operator==(const FrameSpec &) const = default;
};

// One printable element. Which members a kind uses is listed with the kind; the
// others keep their defaults and are not written to a design file.
struct VELREPORT_API Element {
    ElementKind kind = ElementKind::StaticText;
    QString name;
    // StaticText, DynamicText, MultiText
    FontSpec font;
    int alignment = AlignLeft;
    bool autoSize = true;    // also Picture
    TColor color = cl::White; // background; also used by nothing else
    bool transparent = true;  // also Grid
    QString text;             // StaticText caption
    QStringList lines;        // MultiText
    QString field;            // DynamicText data field
    // every kind but Shape
    FrameSpec frame;
    // Picture: the picture file's bytes (JPEG, BMP or PNG)
    QByteArray picture;
    bool stretch = false;
    // Shape and Grid
    TColor brushColor = cl::White;
    int brushStyle = BrushSolid;
    TColor penColor = cl::Black;
    int penStyle = PenSolid;
    int lineWidth = 1;
    // Grid
    TColor cellColor = cl::White;
    TColor columnColor = cl::White;
    TColor rowColor = cl::White;
    int rows = 3;    // not kept in design files
    int columns = 3; // not kept in design files
    // geometry, pixels relative to the band
    int left = 0;
    int top = 0;
    int width = 100;
    int height = 100;
    // Only for layouts built in code (not kept in design files): text turned by
    // 90 or 270 degrees, and hidden elements.
    int rotation = 0;
    bool visible = true;

    // An element with the defaults a design file gives a kind that lacks sizes.
    static Element make(ElementKind kind);
    // StaticText/MultiText/DynamicText helpers for layouts built in code.
    static Element label(const QString &name, const QString &caption, int left, int top,
                         int width = 100, int height = 18);
    static Element dbText(const QString &name, const QString &field, int left, int top,
                          int width = 100, int height = 18);
    static Element memo(const QString &name, const QStringList &lines, int left, int top,
                        int width = 150, int height = 50);
    static Element shape(const QString &name, int left, int top, int width, int height);
    bool isText() const;
    // Loads the picture from a file or an image (stored as BMP bytes).
    bool setPictureFile(const QString &path, QString *error = nullptr);
    void setPictureImage(const QImage &image);
    bool operator==(const Element &) const = default;
};

struct VELREPORT_API Band {
    BandKind kind = BandKind::Detail;
    FontSpec font;
    FrameSpec frame;
    TColor color = cl::White; // not kept in design files
    int left = 0;             // position in the designer; ignored when printing
    int top = 0;
    int height = 40;
    int width = 718;
    QList<Element> elements;

    Element *find(const QString &name); // any case
    const Element *find(const QString &name) const;
    // Appends the element and returns it.
    Element &add(const Element &e);
    bool operator==(const Band &) const = default;
};

struct VELREPORT_API PageSet {
    double pageHeight = 297; // page length, mm
    double pageWidth = 210;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    bool firstPageHeader = true; // page header also on the first page
    bool lastPageFooter = true;  // page footer also on the last page
    bool printIfEmpty = true;
    FontSpec font;
    FrameSpec frame; // drawn around the printable area of every page
    bool operator==(const PageSet &) const = default;
};

class VELREPORT_API Report
{
public:
    PageSet page;
    // Bands, at most one per kind, kept in the order of BandKind. References to a
    // band (or an element) stay valid until bands (elements) are added or removed.
    QList<Band> bands;
    // Elements drawn on every page at page coordinates (pixels from the paper's
    // top-left corner), for layouts built in code; not kept in design files.
    QList<Element> overlay;

    // A4 portrait, margins 10 mm, 宋体 9 pt; title 40, column header 40, detail 35,
    // summary 40 and page footer 40 pixels high, 718 wide; no page header.
    static Report defaultReport();

    Band *band(BandKind kind);
    const Band *band(BandKind kind) const;
    bool hasBand(BandKind kind) const { return band(kind) != nullptr; }
    // The band of that kind, created (with the report's font) when missing.
    Band &ensureBand(BandKind kind, int height = 40);
    void removeBand(BandKind kind);

    // The first element of that name (any case), searching the bands in the order
    // page header, page footer, column header, detail, summary, title.
    Element *findElement(const QString &name);
    const Element *findElement(const QString &name) const;
    // The data fields that DynamicText elements name, in band and element order,
    // without repeats (any case).
    QStringList dataFields() const;

    double printableWidthPx() const;
    double printableHeightPx() const;

    bool operator==(const Report &) const = default;
};

// The band search order of content files and findElement.
VELREPORT_API QList<BandKind> bandSearchOrder();

// Element names: a valid name is a letter or "_" followed by letters, digits and "_".
VELREPORT_API bool isValidElementName(const QString &name);
// "Tmp" (or base, when not blank) + 32 upper-case hexadecimal digits of a new GUID.
VELREPORT_API QString uniqueElementName(const QString &base = QString());

} // namespace vel
