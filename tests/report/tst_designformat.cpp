// Design and content files: the encodings, the tolerant reading rules, the round
// trip of every element kind, the content-file rules and the guarded XML reading.
#include "reporttestutil.h"

#include "report/io/contentfile.h"
#include "report/io/designfile.h"
#include "report/io/picture.h"
#include "report/session/reportsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace vel;

namespace {

// Reads a design and returns the report even when reading fails: the failure only raises a
// warning. A test then sees an empty or partly filled report. When the caller passes no info, a
// local DesignLoadInfo stands in so readDesign always gets one to fill.
Report readOk(const QString &xml, DesignLoadInfo *info = nullptr)
{
    Report r;
    DesignLoadInfo local;
    QString error;
    if (!readDesign(xml.toUtf8(), &r, info ? info : &local, &error))
        qWarning() << "design not read:" << error;
    return r;
}

// A design whose title band holds exactly one child element given as XML.
Report oneChild(const QString &childXml, DesignLoadInfo *info = nullptr)
{
    // Wraps the child in a standard page set and a title band 40 high. firstElement can then pick
    // the element up from BandKind::Title.
    return readOk(rt::design(rt::pageSet(), rt::band(QStringLiteral("XmlTitle"), 40, childXml)), info);
}

const Element &firstElement(const Report &r)
{
    // A shared default element is returned when there is no title band or it is empty. Callers
    // then compare against default values instead of touching an empty list.
    static Element none;
    const Band *b = r.band(BandKind::Title);
    return b && !b->elements.isEmpty() ? b->elements.first() : none;
}

// Tag names of the children of every "Child" element, in document order.
QList<QStringList> childTagOrder(const QByteArray &xml)
{
    // Builds one list per "Child" element: its CtrlType first, then the tag names of its direct
    // children. Grandchildren are skipped because only tags at childDepth + 1 are recorded.
    QList<QStringList> out;
    QXmlStreamReader r(xml);
    // The depth counts open start elements. It is raised before the tag is looked at, so a Child
    // at the top level has depth 1.
    int depth = 0;
    // A childDepth of -1 means the reader is not inside a Child. The test for childDepth > 0 then
    // keeps tags outside any Child out of the lists.
    int childDepth = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (r.name() == QLatin1String("Child")) {
                childDepth = depth;
                out.append(QStringList(r.attributes().value(QLatin1String("CtrlType")).toString()));
            } else if (childDepth > 0 && depth == childDepth + 1) {
                // Appends to the list opened by the most recent Child start tag. The depth check
                // makes sure such a list exists before out.last() is used.
                out.last() << r.name().toString();
            }
        } else if (r.isEndElement()) {
            // Leaves the Child when its own end tag closes. Later siblings at the same depth are
            // then not taken as its children.
            if (depth == childDepth)
                childDepth = -1;
            --depth;
        }
    }
    return out;
}

} // namespace

// Each private slot is run by QtTest. A slot whose name ends in _data supplies the rows for the
// slot of the same name without the suffix.
class TestDesignFormat : public QObject
{
    Q_OBJECT
private slots:
    void colourText_data();
    void colourText();
    void colourWriting();
    void ordinalsAndFlags_data();
    void ordinalsAndFlags();
    void defaultSizesAndFallbacks_data();
    void defaultSizesAndFallbacks();
    void pageSetRules();
    void bandPresence();
    void elementNames();
    void dataFieldsOfDesign();
    void elementLimit();
    void multiLineText();
    void roundTripEveryKind();
    void writerOrderAndDeclaration();
    void pictures();
    void pictureMemoryLimit();
    void unsafeOrBrokenXml_data();
    void unsafeOrBrokenXml();
    void contentRecordsAndFields();
    void contentReplacements();
    void contentErrors();
    void sessionRules();
};

// ------------------------------------------------------------------ encodings

void TestDesignFormat::colourText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<uint>("value");
    QTest::newRow("name") << "clRed" << true << 0x0000FFu;
    QTest::newRow("name any case") << "CLNAVY" << true << 0x800000u;
    QTest::newRow("system name") << "clBtnFace" << true << 0xFF00000Fu;
    QTest::newRow("none") << "clNone" << true << 0x1FFFFFFFu;
    QTest::newRow("hex 00BBGGRR") << "$00FF8000" << true << 0x00FF8000u;
    QTest::newRow("hex lower case") << "$00c0dcc0" << true << 0x00C0DCC0u;
    QTest::newRow("decimal") << "255" << true << 255u;
    // A negative decimal is taken as a 32-bit two's-complement value: 16777201 is 0x00FFFFF1, so
    // -16777201 wraps to 0xFF00000F. That is the same value as the clBtnFace row above.
    QTest::newRow("negative decimal is 32-bit") << "-16777201" << true << 0xFF00000Fu;
    QTest::newRow("unknown name") << "clRosa" << false << 0u;
    QTest::newRow("blank") << "  " << false << 0u;
    QTest::newRow("bad hex") << "$GG" << false << 0u;
}

void TestDesignFormat::colourText()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(uint, value);
    // The colour starts from a sentinel so a successful read must overwrite it. For rows that are
    // refused, the value is not inspected.
    TColor c = 0x12345678;
    QCOMPARE(textToColor(text, &c), readable);
    if (readable)
        QCOMPARE(c, TColor(value));
}

void TestDesignFormat::colourWriting()
{
    QCOMPARE(colorToText(cl::Black), QStringLiteral("clBlack"));
    QCOMPARE(colorToText(cl::BtnFace), QStringLiteral("clBtnFace"));
    QCOMPARE(colorToText(0x00123456), QStringLiteral("$00123456"));
    QCOMPARE(colorToText(0x00ABCDEF), QStringLiteral("$00ABCDEF"));
    // The name table is expected to hold 52 entries. Adding or removing a named colour changes
    // this count.
    QCOMPARE(colorNames().size(), 52);
    // BGR order: $000000FF is red on paper.
    QCOMPARE(toQColor(0x000000FF), QColor(255, 0, 0));
    // The packing keeps red in the low byte: red 0x12, green 0x34 and blue 0x56 become 0x00563412.
    QCOMPARE(fromQColor(QColor(0x12, 0x34, 0x56)), TColor(0x00563412));

    // A colour written by name or number is read back as the same value.
    for (TColor c : {cl::Maroon, cl::MoneyGreen, TColor(0x00010203), cl::AppWorkSpace, cl::None}) {
        // The loop covers an ordinary named colour, a colour with only a number, a system colour
        // and clNone. Each must survive colorToText followed by textToColor unchanged.
        TColor back = 0;
        QVERIFY(textToColor(colorToText(c), &back));
        QCOMPARE(back, c);
    }
}

void TestDesignFormat::ordinalsAndFlags_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("expected");
    // Each template is a Child of one kind with a fixed name. The property under test is spliced
    // in through arg().
    const QString lbl = QStringLiteral("<Child CtrlType=\"StaticText\"><Name>a</Name>%1</Child>");
    const QString shp = QStringLiteral("<Child CtrlType=\"Shape\"><Name>a</Name>%1</Child>");
    const QString pic = QStringLiteral("<Child CtrlType=\"Picture\"><Name>a</Name>%1</Child>");
    QTest::newRow("alignment 0 left") << lbl.arg("<Alignment>0</Alignment>") << "alignment" << 0;
    QTest::newRow("alignment 1 right") << lbl.arg("<Alignment>1</Alignment>") << "alignment" << 1;
    QTest::newRow("alignment 2 centre") << lbl.arg("<Alignment>2</Alignment>") << "alignment" << 2;
    QTest::newRow("alignment not a number") << lbl.arg("<Alignment>x</Alignment>") << "alignment" << 0;
    QTest::newRow("alignment out of range") << lbl.arg("<Alignment>7</Alignment>") << "alignment" << 0;
    // Every brush ordinal from 0 to 7 and every pen ordinal from 0 to 6 must be read back as
    // written. This pins the accepted range of each.
    for (int i = 0; i <= 7; ++i)
        QTest::addRow("brush %d", i) << shp.arg(QStringLiteral("<BrushStyle>%1</BrushStyle>").arg(i))
                                     << "brushStyle" << i;
    for (int i = 0; i <= 6; ++i)
        QTest::addRow("pen %d", i) << shp.arg(QStringLiteral("<PenStyle>%1</PenStyle>").arg(i)) << "penStyle"
                                   << i;
    QTest::newRow("pen width") << shp.arg("<LineWidth>3</LineWidth>") << "lineWidth" << 3;
    // Transparent and AutoSize are on unless the text is exactly "0", and a missing tag also means
    // on. Stretch, Bold and DrawTop below are on only for exactly "1".
    QTest::newRow("transparent 0 = opaque") << lbl.arg("<Transparent>0</Transparent>") << "transparent" << 0;
    QTest::newRow("transparent yes") << lbl.arg("<Transparent>yes</Transparent>") << "transparent" << 1;
    QTest::newRow("transparent missing") << lbl.arg(QString()) << "transparent" << 1;
    QTest::newRow("autosize 0 = off") << lbl.arg("<AutoSize>0</AutoSize>") << "autoSize" << 0;
    QTest::newRow("autosize other") << lbl.arg("<AutoSize>no</AutoSize>") << "autoSize" << 1;
    QTest::newRow("autosize missing") << lbl.arg(QString()) << "autoSize" << 1;
    QTest::newRow("stretch 1") << pic.arg("<Stretch>1</Stretch>") << "stretch" << 1;
    QTest::newRow("stretch yes = off") << pic.arg("<Stretch>yes</Stretch>") << "stretch" << 0;
    QTest::newRow("stretch missing") << pic.arg(QString()) << "stretch" << 0;
    QTest::newRow("bold 1") << lbl.arg("<Bold>1</Bold>") << "bold" << 1;
    QTest::newRow("bold yes = off") << lbl.arg("<Bold>yes</Bold>") << "bold" << 0;
    QTest::newRow("frame top 1") << lbl.arg("<DrawTop>1</DrawTop>") << "drawTop" << 1;
    QTest::newRow("frame top true = off") << lbl.arg("<DrawTop>true</DrawTop>") << "drawTop" << 0;
    QTest::newRow("font size") << lbl.arg("<FontSize>14</FontSize>") << "fontSize" << 14;
    // A font size that is not a number falls back to 9.
    QTest::newRow("font size not a number") << lbl.arg("<FontSize>big</FontSize>") << "fontSize" << 9;
}

void TestDesignFormat::ordinalsAndFlags()
{
    QFETCH(QString, child);
    QFETCH(QString, property);
    QFETCH(int, expected);
    // The element is copied out before the temporary report is destroyed. The reference returned
    // by firstElement points into that report.
    const Element e = firstElement(oneChild(child));
    const QHash<QString, int> values = {
        {"alignment", e.alignment},     {"brushStyle", e.brushStyle},   {"penStyle", e.penStyle},
        {"lineWidth", e.lineWidth},     {"transparent", e.transparent}, {"autoSize", e.autoSize},
        {"stretch", e.stretch},         {"bold", e.font.bold},          {"drawTop", e.frame.drawTop},
        {"fontSize", e.font.size},
    };
    QVERIFY(values.contains(property));
    QCOMPARE(values.value(property), expected);
}

void TestDesignFormat::defaultSizesAndFallbacks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::newRow("StaticText") << "StaticText" << 100 << 100;
    QTest::newRow("DynamicText") << "DynamicText" << 100 << 100;
    QTest::newRow("Picture") << "Picture" << 100 << 100;
    QTest::newRow("Shape") << "Shape" << 100 << 100;
    QTest::newRow("QRPGrid") << "QRPGrid" << 100 << 200;
    QTest::newRow("FrameLine") << "FrameLine" << 100 << 20;
    QTest::newRow("MultiText") << "MultiText" << 50 << 100;
    QTest::newRow("type in other case") << "multitext" << 50 << 100;
}

void TestDesignFormat::defaultSizesAndFallbacks()
{
    QFETCH(QString, type);
    QFETCH(int, height);
    QFETCH(int, width);
    // Every geometry and colour tag holds unreadable or empty text. Only Top carries a valid
    // number, -5, which shows negative positions are kept as given.
    const Element e = firstElement(oneChild(
        QStringLiteral("<Child CtrlType=\"%1\"><Name>x</Name><Left>a</Left><Top>-5</Top>"
                       "<Height>tall</Height><Width></Width><Color>clNothing</Color>"
                       "<FontColor>clNothing</FontColor><PenColor>?</PenColor><BrushColor>?</BrushColor>"
                       "<LineColor>?</LineColor></Child>")
            .arg(type)));
    // Unreadable sizes fall back per kind, as the data rows show: 100 × 100 for most kinds, width
    // 200 for QRPGrid, width 20 for FrameLine and height 50 for MultiText. The kind name is
    // matched in any case.
    QCOMPARE(e.name, QStringLiteral("x"));
    QCOMPARE(e.height, height);
    QCOMPARE(e.width, width);
    // A left position of "a" falls back to 0, while the top of -5 was accepted as written.
    QCOMPARE(e.left, 0);
    QCOMPARE(e.top, -5);
    // Unreadable colours: backgrounds and brushes white, pens, fonts and lines black.
    QCOMPARE(e.color, cl::White);
    QCOMPARE(e.brushColor, cl::White);
    QCOMPARE(e.font.color, cl::Black);
    QCOMPARE(e.penColor, cl::Black);
    QCOMPARE(e.frame.color, cl::Black);
}

void TestDesignFormat::pageSetRules()
{
    auto page = [](const QString &inner) {
        return readOk(rt::design(QStringLiteral("<PageSet>%1</PageSet>").arg(inner), QString())).page;
    };
    // Readable numbers replace the defaults. A TopMargin that is not a number leaves the default
    // of 10 in place, and an option flag counts only when it reads exactly "1".
    PageSet p = page(QStringLiteral("<PageHeight>148.5</PageHeight><PageWidth>210</PageWidth>"
                                    "<LeftMargin>12.5</LeftMargin><TopMargin>x</TopMargin>"
                                    "<XmlFirstHead>yes</XmlFirstHead><XmlLastFoot>1</XmlLastFoot>"));
    QCOMPARE(p.pageHeight, 148.5);
    QCOMPARE(p.pageWidth, 210.0);
    QCOMPARE(p.leftMargin, 12.5);
    QCOMPARE(p.topMargin, 10.0); // not a number: kept
    QVERIFY(!p.firstPageHeader); // "yes" is not "1"
    QVERIFY(p.lastPageFooter);

    // An empty PageSet turns both page options off. Without any PageSet element both stay on, as
    // the next check shows.
    p = page(QString());
    QVERIFY(!p.firstPageHeader); // missing with a PageSet: off
    QVERIFY(!p.lastPageFooter);

    // Without a PageSet the defaults stay (A4, both options on).
    const Report r = readOk(rt::design(QString(), rt::band("XmlData", 30, QString())));
    // With no PageSet the report keeps its defaults: a page width of 210 and both page options on.
    QCOMPARE(r.page.pageWidth, 210.0);
    QVERIFY(r.page.firstPageHeader && r.page.lastPageFooter);

    // Sizes that leave no printable area are refused with a warning.
    DesignLoadInfo info;
    // The margins given here leave no printable area. The left margin therefore keeps its default
    // of 10, and exactly one warning is recorded.
    const Report bad = readOk(rt::design(rt::pageSet(true, true, 210, 297, 200), QString()), &info);
    QCOMPARE(bad.page.leftMargin, 10.0);
    QCOMPARE(info.warnings.size(), 1);
}

void TestDesignFormat::bandPresence()
{
    // A band is present only when its element has at least two child nodes. A lone Height leaves
    // the page header absent, while text plus Height is enough for the column header. Unreadable
    // detail sizes fall back to 100.
    const Report r = readOk(rt::design(
        rt::pageSet(),
        QStringLiteral("<XmlHead><Height>30</Height></XmlHead>"                    // one child: absent
                       "<XmlTitle><Height>55</Height><Childs/></XmlTitle>"          // two: present
                       "<XmlColumn>text<Height>20</Height></XmlColumn>"            // text + one element
                       "<XmlData><Height>x</Height><Width>y</Width></XmlData>"     // unreadable sizes
                       "<XmlFoot></XmlFoot>")));
    // The XmlHead tag is stored under BandKind::PageHeader, and XmlColumn maps to ColumnHeader.
    QVERIFY(!r.hasBand(BandKind::PageHeader));
    QVERIFY(r.hasBand(BandKind::Title));
    QCOMPARE(r.band(BandKind::Title)->height, 55);
    QVERIFY(r.hasBand(BandKind::ColumnHeader));
    QCOMPARE(r.band(BandKind::Detail)->height, 100);
    QCOMPARE(r.band(BandKind::Detail)->width, 100);
    QVERIFY(!r.hasBand(BandKind::PageFooter));
    // Reading does not add default bands: Summary was not in the file, so it is absent.
    QVERIFY(!r.hasBand(BandKind::Summary)); // a loaded design has only its own bands
    // Bands are kept in printing order whatever the file's order.
    QCOMPARE(r.bands.first().kind, BandKind::Title);
}

void TestDesignFormat::elementNames()
{
    // There are nine children here. The Chart kind and the non-Child tag are skipped, so seven
    // elements are expected. The names test a duplicate in another case, empty names, a leading
    // digit, a blank inside and a CJK name.
    const QString childs = rt::staticText("lblA", "1", 0, 0) + rt::staticText("LBLA", "2", 0, 0)
                         + rt::staticText("", "3", 0, 0) + rt::staticText("9abc", "4", 0, 0)
                         + rt::staticText("a b", "5", 0, 0) + rt::multiText("", "6", 0, 0)
                         + rt::staticText("名称_1", "7", 0, 0)
                         + QStringLiteral("<Child CtrlType=\"Chart\"><Name>skipped</Name></Child>")
                         + QStringLiteral("<Other CtrlType=\"StaticText\"><Name>skipped2</Name></Other>");
    const Report r = readOk(rt::design(rt::pageSet(), rt::band("XmlTitle", 40, childs)
                                                          + rt::band("XmlData", 40, rt::staticText("lblA", "8", 0, 0))));
    const QList<Element> &els = r.band(BandKind::Title)->elements;
    QCOMPARE(els.size(), 7);
    // A refused name is replaced by "Tmp" followed by 32 upper-case hex digits. Two such
    // replacements must differ.
    const QRegularExpression tmp(QStringLiteral("^Tmp[0-9A-F]{32}$"));
    QCOMPARE(els[0].name, QStringLiteral("lblA"));
    QVERIFY2(tmp.match(els[1].name).hasMatch(), qPrintable(els[1].name)); // taken (any case)
    // An empty name gets a prefix for its kind followed by 14 digits: "lbl" for a static text and
    // "mmo" for a memo. Either way it is not the Tmp form.
    QVERIFY2(QRegularExpression(QStringLiteral("^lbl\\d{14}$")).match(els[2].name).hasMatch(),
             qPrintable(els[2].name));
    QVERIFY(tmp.match(els[3].name).hasMatch()); // starts with a digit
    QVERIFY(tmp.match(els[4].name).hasMatch()); // blank inside
    QVERIFY(QRegularExpression(QStringLiteral("^mmo\\d{14}$")).match(els[5].name).hasMatch());
    // Letters outside ASCII and underscores are accepted as they are.
    QCOMPARE(els[6].name, QStringLiteral("名称_1"));
    QVERIFY(els[1].name != els[3].name);
    // The same name on another band is free.
    QCOMPARE(r.band(BandKind::Detail)->elements.first().name, QStringLiteral("lblA"));
}

void TestDesignFormat::dataFieldsOfDesign()
{
    DesignLoadInfo info;
    const Report r = readOk(
        rt::design(rt::pageSet(),
                   rt::band("XmlTitle", 40, rt::dynamicText("t1", "Customer", 0, 0))
                       + rt::band("XmlData", 40,
                                  rt::dynamicText("d1", "Pmodel", 0, 0) + rt::dynamicText("d2", "PMODEL", 0, 0)
                                      + rt::dynamicText("dbtBlank", "  ", 0, 0)
                                      + rt::dynamicText("d4", "单价", 0, 0))),
        &info);
    // Reading order: detail before title; repeats (any case) once; a blank field
    // takes the element's name.
    QCOMPARE(info.dbFields, QStringList({"Pmodel", "dbtBlank", "单价", "Customer"}));
    // The blank field of element "dbtBlank" took the element's own name. That name also appears in
    // the field list as if it had been written.
    QCOMPARE(r.band(BandKind::Detail)->elements.at(2).field, QStringLiteral("dbtBlank"));
    QCOMPARE(r.dataFields(), QStringList({"Pmodel", "dbtBlank", "单价", "Customer"}));
}

// A design of many elements with one repeated name reads with every name
// made unique; one element beyond the limit is refused with a clear error.
void TestDesignFormat::elementLimit()
{
    QString childs;
    // One fewer than the limit of static texts, all named the same. Together with the single
    // dynamic text, the band holds exactly kMaxDesignElements.
    for (int i = 0; i < kMaxDesignElements - 1; ++i)
        childs += rt::staticText("lblSame", "x", 0, 0);
    const QString detail = rt::dynamicText("dbtField", "Pmodel", 0, 0);
    Report r;
    DesignLoadInfo info;
    QString error;
    QVERIFY2(readDesign(rt::design(rt::pageSet(), rt::band("XmlData", 40, childs + detail)).toUtf8(), &r, &info,
                        &error),
             qPrintable(error));
    const QList<Element> &els = r.band(BandKind::Detail)->elements;
    // Nothing was dropped at the limit. After case folding every name is distinct, so each
    // duplicate was renamed.
    QCOMPARE(els.size(), kMaxDesignElements);
    QSet<QString> names;
    for (const Element &e : els)
        names.insert(e.name.toCaseFolded());
    QCOMPARE(names.size(), kMaxDesignElements);
    QCOMPARE(info.dbFields, QStringList({"Pmodel"}));

    // The extra title element pushes the total one past kMaxDesignElements. The whole read must
    // fail, and the error must name the limit.
    const QString tooMany = rt::design(rt::pageSet(), rt::band("XmlTitle", 40, rt::staticText("lblOne", "1", 0, 0))
                                                          + rt::band("XmlData", 40, childs + detail));
    QVERIFY(!readDesign(tooMany.toUtf8(), &r, &info, &error));
    QVERIFY2(error.contains(QStringLiteral("元素过多")) && error.contains(QString::number(kMaxDesignElements)),
             qPrintable(error));
}

void TestDesignFormat::multiLineText()
{
    // Each of the line breaks CR LF, LF and CR splits a line.
    QCOMPARE(splitLines(QStringLiteral("a\r\nb\nc\rd")), QStringList({"a", "b", "c", "d"}));
    // An empty line in the middle is kept, but the break at the end does not add a trailing empty
    // line.
    QCOMPARE(splitLines(QStringLiteral("a\r\n\r\nb\r\n")), QStringList({"a", "", "b"}));
    // The character references decode to CR LF and LF, so the memo gets two lines. No empty third
    // line follows the final LF.
    const Element e = firstElement(oneChild(rt::multiText("m", "第一行&#13;&#10;第二行&#10;", 0, 0)));
    QCOMPARE(e.lines, QStringList({"第一行", "第二行"}));
    // A memo of only blanks yields no lines at all. A static caption below keeps its surrounding
    // spaces.
    const Element blank = firstElement(oneChild(rt::multiText("m", "   ", 0, 0)));
    QVERIFY(blank.lines.isEmpty());
    const Element caption = firstElement(oneChild(rt::staticText("s", "  有空格  ", 0, 0)));
    QCOMPARE(caption.text, QStringLiteral("  有空格  ")); // untrimmed
}

void TestDesignFormat::roundTripEveryKind()
{
    // The report covers every element kind, non-default page and band settings, and text with XML
    // special characters and quotes. Each must survive writeDesign followed by readDesign.
    Report r = Report::defaultReport();
    r.page.pageWidth = 241.3;
    r.page.pageHeight = 139.7;
    r.page.leftMargin = 5.5;
    r.page.firstPageHeader = false;
    r.page.font.name = QStringLiteral("黑体");
    r.page.frame.drawLeft = true;
    r.page.frame.color = 0x00102030;
    r.ensureBand(BandKind::PageHeader, 33).frame.setAll(true);
    r.band(BandKind::Detail)->font.size = 11;

    // The caption holds <, &, > and double quotes, so the writer must escape them for the read to
    // give the same text.
    Element st = Element::label(QStringLiteral("lblTitle"), QStringLiteral("销售单 <&> \"引号\""), 10, 5, 300, 30);
    st.font = FontSpec{QStringLiteral("宋体"), 16, cl::Red, true, true, true, true};
    st.frame = FrameSpec{true, false, true, false, cl::Blue, 2};
    st.color = cl::Cream;
    st.transparent = false;
    st.autoSize = false;
    st.alignment = AlignCenter;
    Element dt = Element::dbText(QStringLiteral("dbtModel"), QStringLiteral("Pmodel"), 1, 2, 3, 4);
    dt.alignment = AlignRight;
    Element pic = Element::make(ElementKind::Picture);
    pic.name = QStringLiteral("imgLogo");
    pic.picture = rt::jpegBytes(Qt::red, 16, 8);
    pic.stretch = true;
    pic.autoSize = false;
    pic.frame.drawBottom = true;
    Element shp = Element::shape(QStringLiteral("shpLine"), 156, 0, 1, 30);
    shp.brushColor = cl::BtnFace;
    shp.brushStyle = BrushDiagCross;
    shp.penColor = 0x00ABCDEF;
    shp.penStyle = PenDashDot;
    shp.lineWidth = 3;
    Element grd = Element::make(ElementKind::Grid);
    grd.name = QStringLiteral("grdTable");
    grd.cellColor = cl::Silver;
    grd.columnColor = cl::MoneyGreen;
    grd.rowColor = cl::SkyBlue;
    grd.lineWidth = 2;
    grd.frame.setAll(true);
    grd.frame.width = 4;
    grd.transparent = false;
    Element line = Element::make(ElementKind::FrameLine);
    line.name = QStringLiteral("Line1");
    line.frame.drawLeft = true;
    Element mmo = Element::memo(QStringLiteral("mmoMemo"), {"1、第一条", "", "2、第二条"}, 10, 40);

    r.band(BandKind::Title)->add(st);
    r.band(BandKind::Title)->add(pic);
    r.band(BandKind::Detail)->add(dt);
    r.band(BandKind::ColumnHeader)->add(shp);
    r.band(BandKind::Summary)->add(grd);
    r.band(BandKind::Summary)->add(line);
    r.band(BandKind::PageFooter)->add(mmo);

    // Reading what was written must give no warnings. It must also give bands and elements that
    // compare equal one by one, so a failure names the element that differs.
    const QByteArray first = writeDesign(r);
    Report back;
    DesignLoadInfo info;
    QString error;
    QVERIFY2(readDesign(first, &back, &info, &error), qPrintable(error));
    // Any warning here would mean the writer produced something the reader has to repair.
    QVERIFY(info.warnings.isEmpty());
    QCOMPARE(back.page, r.page);
    QCOMPARE(back.bands.size(), r.bands.size());
    for (int i = 0; i < r.bands.size(); ++i) {
        const Band &a = r.bands.at(i);
        const Band &b = back.bands.at(i);
        QCOMPARE(int(b.kind), int(a.kind));
        QCOMPARE(b.font, a.font);
        QCOMPARE(b.frame, a.frame);
        QCOMPARE(b.height, a.height);
        QCOMPARE(b.elements.size(), a.elements.size());
        for (int j = 0; j < a.elements.size(); ++j)
            QVERIFY2(b.elements.at(j) == a.elements.at(j), qPrintable(a.elements.at(j).name));
    }
    // Writing the report that was read back must give the same bytes as the first write. This pins
    // the writer's output as stable.
    QVERIFY(back == r);
    // Saving what was read gives the same text again.
    QCOMPARE(writeDesign(back), first);

    // Through a file too.
    QTemporaryDir dir;
    // The file name contains CJK characters and a space, which exercises path handling in
    // writeDesignFile and readDesignFile.
    const QString path = dir.filePath(QStringLiteral("设计 文件.xml"));
    QVERIFY(writeDesignFile(path, r, &error));
    Report fromFile;
    QVERIFY(readDesignFile(path, &fromFile, &info, &error));
    QVERIFY(fromFile == r);
}

void TestDesignFormat::writerOrderAndDeclaration()
{
    Report r;
    Band &b = r.ensureBand(BandKind::Title);
    // One element of every kind from 0 to kElementKindCount - 1 goes into a single band, in kind
    // order. childTagOrder therefore sees them in the same order as the expected lists.
    for (int k = 0; k < kElementKindCount; ++k) {
        Element e = Element::make(ElementKind(k));
        e.name = QStringLiteral("e%1").arg(k);
        b.add(e);
    }
    const QByteArray xml = writeDesign(r);
    // The declaration must match byte for byte, including the lower-case "utf-8".
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const QStringList font = {"Font", "FontSize", "FontColor", "Bold", "Italic", "UnderLine", "StrikeOut"};
    const QStringList frame = {"DrawBottom", "DrawLeft", "DrawRight", "DrawTop", "LineColor", "LineWidth"};
    const QStringList geo = {"Left", "Top", "Height", "Width"};
    // Each list is the CtrlType followed by the exact sequence of child tags for that kind. The
    // font, frame and geometry groups are shared in fixed positions, and Shape writes no font or
    // frame tags.
    const QList<QStringList> expected = {
        QStringList{"StaticText"} + font + frame + QStringList{"Name", "Text", "Color", "Transparent"} + geo
            + QStringList{"AutoSize", "Alignment"},
        QStringList{"DynamicText"} + font + frame + QStringList{"Name", "Field", "Color", "Transparent"} + geo
            + QStringList{"AutoSize", "Alignment"},
        QStringList{"Picture"} + frame + QStringList{"Name", "Picture", "Stretch"} + geo + QStringList{"AutoSize"},
        QStringList{"Shape", "Name", "BrushColor", "BrushStyle", "PenColor", "PenStyle", "LineWidth"} + geo,
        QStringList{"QRPGrid"} + frame
            + QStringList{"Name", "CellColor", "ColumnColor", "RowColor", "BrushColor", "BrushStyle", "PenColor",
                          "PenStyle", "LineWidth", "Transparent"}
            + geo,
        QStringList{"FrameLine"} + frame + QStringList{"Name"} + geo,
        QStringList{"MultiText"} + font + frame + QStringList{"Name", "Text", "Color", "Transparent"} + geo
            + QStringList{"AutoSize", "Alignment"},
    };
    QCOMPARE(childTagOrder(xml), expected);
    // Root children in order; the page set first.
    QVERIFY(xml.indexOf("<PageSet>") < xml.indexOf("<XmlTitle>"));
    // A default Report writes the first-page-header option as 1.
    QVERIFY(xml.indexOf("<XmlFirstHead>1</XmlFirstHead>") > 0);
}

void TestDesignFormat::pictures()
{
    // JPEG and BMP pictures; auto size takes the picture's size.
    Report r = oneChild(rt::picture("imgA", rt::jpegBytes(Qt::blue, 30, 20), 5, 6, 100, 100, true, false));
    // Auto size is on for this picture, so the 100 × 100 given in the file is replaced by the
    // JPEG's own 30 × 20.
    Element e = firstElement(r);
    QVERIFY(!e.picture.isEmpty());
    QCOMPARE(e.width, 30);
    QCOMPARE(e.height, 20);
    QVERIFY(!decodePicture(e.picture).isNull());
    e = firstElement(oneChild(rt::picture("imgB", rt::bmpBytes(Qt::green, 7, 9), 0, 0, 50, 60, false, true)));
    QCOMPARE(decodePicture(e.picture).size(), QSize(7, 9));
    // With auto size off, the width stays as written even though the bitmap is 7 × 9.
    QCOMPARE(e.width, 50); // no auto size: kept

    // Neither JPEG nor bitmap: a warning, no picture, reading goes on.
    DesignLoadInfo info;
    // The bad picture is followed by another element. This proves that one undecodable picture
    // only costs a warning naming the element, not the rest of the band.
    r = readOk(rt::design(rt::pageSet(), rt::band("XmlTitle", 40,
                                                  rt::picture("imgBad", "not a picture", 0, 0, 10, 10)
                                                      + rt::staticText("after", "继续", 0, 0))),
               &info);
    QCOMPARE(r.band(BandKind::Title)->elements.size(), 2);
    QVERIFY(r.band(BandKind::Title)->elements.first().picture.isEmpty());
    QCOMPARE(info.warnings.size(), 1);
    QVERIFY(info.warnings.first().contains(QStringLiteral("imgBad")));

    // Base64 with characters outside the alphabet.
    info = DesignLoadInfo();
    // Base64 with characters outside the alphabet is also refused with exactly one warning.
    oneChild(QStringLiteral("<Child CtrlType=\"Picture\"><Name>p</Name><Picture>@@@@</Picture></Child>"), &info);
    QCOMPARE(info.warnings.size(), 1);
}

void TestDesignFormat::pictureMemoryLimit()
{
    // A real PNG whose header is changed to claim 60000 × 60000 pixels (about 14 GB
    // decoded): refused from its header, before anything is allocated.
    QByteArray png = rt::pngBytes(Qt::red, 1, 1);
    // Writes a 32-bit value most significant byte first, as PNG stores its numbers.
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
    };
    // Offset 16 is the first byte of the IHDR data: the 8-byte signature, the 4-byte length and
    // the 4-byte "IHDR" tag come before it.
    put32(16, 60000); // IHDR width
    put32(20, 60000); // IHDR height
    // The CRC covers the chunk type and the 13 data bytes, 17 bytes from offset 12. It sits at
    // offset 29, so the changed header stays a valid PNG and can only be refused for its size.
    put32(29, rt::crc32(png.mid(12, 17)));
    // The timer bounds the whole test. Refusing from the header must be quick, because decoding
    // 60000 × 60000 at 4 bytes per pixel would need about 14.4 GB.
    QElapsedTimer t;
    t.start();
    QString why;
    // The reason text must contain the phrase the decoder uses for an oversized picture.
    QVERIFY(decodePicture(png, &why).isNull());
    QVERIFY2(why.contains(QStringLiteral("过大")), qPrintable(why));
    DesignLoadInfo info;
    Element e = firstElement(oneChild(rt::picture("imgHuge", png, 0, 0, 10, 10), &info));
    QVERIFY(e.picture.isEmpty());
    QCOMPARE(info.warnings.size(), 1);

    // A bitmap header claiming the same, with no pixel data behind it.
    QByteArray bmp(54, '\0');
    // Writes a 32-bit value least significant byte first, as bitmap headers store their numbers.
    auto le32 = [&bmp](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The 54 bytes are a 14-byte file header followed by a 40-byte info header. The file size at
    // offset 2 is 70, matching the 16 bytes appended below.
    bmp[0] = 'B';
    bmp[1] = 'M';
    le32(2, 54 + 16);
    // Pixel data starts right after the headers, at 54. The info header size at offset 14 is 40.
    le32(10, 54);
    le32(14, 40);
    le32(18, 60000);
    le32(22, 60000);
    // Offset 26 holds one plane and offset 28 holds 24 bits per pixel. The 60000 × 60000 size is
    // written at offsets 18 and 22.
    bmp[26] = 1;
    bmp[28] = 24;
    // Only 16 bytes of pixel data follow, far short of what the header claims. The refusal must
    // therefore come from the header alone.
    bmp.append(16, '\0');
    QVERIFY(decodePicture(bmp, &why).isNull());
    info = DesignLoadInfo();
    e = firstElement(oneChild(rt::picture("imgHuge", bmp, 0, 0, 10, 10), &info));
    QVERIFY(e.picture.isEmpty());
    QCOMPARE(info.warnings.size(), 1);
    // The limit is 5000 ms for both the PNG and bitmap checks together.
    QVERIFY(t.elapsed() < 5000);
}

void TestDesignFormat::unsafeOrBrokenXml_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    // The SYSTEM entity would pull in a local file. The reader must refuse the DOCTYPE itself, and
    // the error must mention a DTD.
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<Root><PageSet><PageWidth>&x;</PageWidth></PageSet></Root>")
        << "DTD";
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                      "<Root><PageSet><Font>&c;</Font></PageSet></Root>")
        << "DTD";
    // Without a DTD an undeclared entity is an error, and the message must name the entity x.
    QTest::newRow("undeclared entity") << QByteArray("<Root><PageSet><Font>&x;</Font></PageSet></Root>") << "x";
    QTest::newRow("not well-formed") << QByteArray("<Root><PageSet></Root>") << "XML";
    QTest::newRow("empty") << QByteArray("") << "XML";
    // Well-formed XML with no page set or bands is refused with the reader's "not a design file"
    // message.
    QTest::newRow("no design in it") << QByteArray("<Root><Records/></Root>") << "不是报表设计文件";
    // 200 nested elements must trip the depth limit before any design content is looked at.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    QTest::newRow("too deep") << deep << "嵌套过深";
}

void TestDesignFormat::unsafeOrBrokenXml()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    Report r;
    DesignLoadInfo info;
    QString error;
    // Every row must fail, and its error must contain the expected reason.
    QVERIFY(!readDesign(xml, &r, &info, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The error must not contain the start of that file's content. This shows the external entity
    // was never resolved.
    QVERIFY(!error.contains(QStringLiteral("root:"))); // nothing of /etc/passwd
}

// ------------------------------------------------------------------ content files

void TestDesignFormat::contentRecordsAndFields()
{
    // The title element named "records" is there to show that a lower-case "records" tag in the
    // content replaces text instead of adding rows.
    Report r = Report::defaultReport();
    r.band(BandKind::Title)->add(Element::label(QStringLiteral("records"), QStringLiteral("原文"), 0, 0));
    DataSet ds;
    // Field names are kept exactly as defined. The third name, with its comma, counts as one
    // field.
    ds.define({"PMODEL", "PRICE", "pmodel,pproduct"});
    QCOMPARE(ds.fields().size(), 3); // punctuation stays part of a name
    const QString longText(1000, QChar(u'长'));
    QString error;
    // Only elements named exactly "Records" supply rows, and each child of one is a row whatever
    // its tag. Field tags are matched to fields in any case, and unknown tags such as Unknown are
    // dropped.
    const QByteArray good = QStringLiteral(
        "<Root>"
        "<Records><Record><Pmodel>LM358</Pmodel><Price>1.25</Price><Unknown>x</Unknown></Record>"
        "<Row><pmodel>NE555</pmodel></Row></Records>"
        "<records><Record><Pmodel>ignored</Pmodel></Record></records>"
        "<Records><Record><PRICE>%1</PRICE></Record></Records>"
        "</Root>").arg(longText).toUtf8();
    QCOMPARE(loadContent(good, &r, &ds, &error), ContentStatus::Ok);
    // The two Records elements give two rows and one row, read in document order, for three rows
    // in all.
    QCOMPARE(ds.rowCount(), 3); // both "Records" elements, in order
    QCOMPARE(ds.value(0, "pmodel"), QStringLiteral("LM358"));
    QCOMPARE(ds.value(0, "PRICE"), QStringLiteral("1.25"));
    QCOMPARE(ds.value(1, "PMODEL"), QStringLiteral("NE555"));
    // A field missing from a row reads as an empty string.
    QCOMPARE(ds.value(1, "PRICE"), QString());
    QCOMPARE(ds.value(2, "PRICE"), longText); // not cut
    // "records" (other case) is a replacement element, not rows.
    QCOMPARE(r.findElement(QStringLiteral("records"))->text, QStringLiteral("ignored"));

    // Loading again replaces the rows.
    QCOMPARE(loadContent("<Root><Records><R><PModel>X</PModel></R></Records></Root>", &r, &ds, &error),
             ContentStatus::Ok);
    // Loading again clears the earlier three rows. Only the single new row remains.
    QCOMPARE(ds.rowCount(), 1);
}

void TestDesignFormat::contentReplacements()
{
    Report r = Report::defaultReport();
    // "Name1" in the page header and "name1" in the title differ only in case. This tests which of
    // them a content tag replaces.
    r.ensureBand(BandKind::PageHeader).add(Element::label(QStringLiteral("Name1"), QStringLiteral("页眉"), 0, 0));
    r.band(BandKind::Title)->add(Element::label(QStringLiteral("Title"), QStringLiteral("旧标题"), 0, 0));
    r.band(BandKind::Title)->add(Element::label(QStringLiteral("name1"), QStringLiteral("标题区同名"), 0, 0));
    r.band(BandKind::Title)->add(Element::dbText(QStringLiteral("dbtCustomer"), QStringLiteral("x"), 0, 0));
    // This memo is named "lblmemo", so its content text is split into lines rather than stored as
    // a caption.
    r.band(BandKind::Summary)->add(Element::memo(QStringLiteral("lblmemo"), {"旧"}, 0, 0));
    DataSet ds;
    ds.define({"x"});
    QString error;
    // The content tags differ in case from the element names. dbtCustomer is a data-field element,
    // and NoSuchElement matches nothing and must be ignored without an error.
    const QByteArray content = QStringLiteral(
        "<Root><TITLE>新标题</TITLE><NAME1>替换</NAME1><LblMemo>1、第一行\r\n2、第二行</LblMemo>"
        "<dbtCustomer>不替换数据字段</dbtCustomer><NoSuchElement>忽略</NoSuchElement></Root>").toUtf8();
    QCOMPARE(loadContent(content, &r, &ds, &error), ContentStatus::Ok);
    // Replacement matches names in any case: TITLE changed the element named Title.
    QCOMPARE(r.band(BandKind::Title)->find(QStringLiteral("Title"))->text, QStringLiteral("新标题"));
    // The first of two same-named elements, searching the page header before the title.
    QCOMPARE(r.band(BandKind::PageHeader)->elements.first().text, QStringLiteral("替换"));
    // Only one element is replaced per tag. The title's "name1" keeps its text because the
    // page-header "Name1" was found first.
    QCOMPARE(r.band(BandKind::Title)->find(QStringLiteral("name1"))->text, QStringLiteral("标题区同名"));
    QCOMPARE(r.band(BandKind::Summary)->elements.first().lines, QStringList({"1、第一行", "2、第二行"}));
    // A data-field element is not touched: its text stays empty and the content value is not
    // applied.
    QCOMPARE(r.band(BandKind::Title)->find(QStringLiteral("dbtCustomer"))->text, QString());
    // Without a Records element no rows are added.
    QCOMPARE(ds.rowCount(), 0);
}

void TestDesignFormat::contentErrors()
{
    // A DataSet on which define() was never called is closed.
    Report r = Report::defaultReport();
    DataSet closed;
    QString error;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.xml"));
    rt::writeFile(file, "<Root><Records><R><a>1</a></R></Records></Root>");
    // Loading into a closed set returns DataSetClosed with a fixed message. It does so even for a
    // missing file, as the next call shows, so the set is checked before the file.
    QCOMPARE(loadContentFile(file, &r, &closed, &error), ContentStatus::DataSetClosed);
    QCOMPARE(error, QStringLiteral("数据集处于关闭状态"));
    // Closed even when the file is missing.
    QCOMPARE(loadContentFile(dir.filePath(QStringLiteral("none.xml")), &r, &closed, &error),
             ContentStatus::DataSetClosed);

    // This set is open and already holds a row. That shows what a missing file and a malformed
    // file each do to existing rows.
    DataSet ds;
    ds.define({"a"});
    ds.appendRow({"old"});
    // A missing file: no rows, no error.
    QCOMPARE(loadContentFile(dir.filePath(QStringLiteral("none.xml")), &r, &ds, &error), ContentStatus::Ok);
    // A missing content file counts as empty: it returns Ok and clears the rows.
    QCOMPARE(ds.rowCount(), 0);
    // A malformed file changes nothing.
    ds.appendRow({"kept"});
    // The closing Root tag is left out, so the file is not well-formed.
    rt::writeFile(file, "<Root><Records><R><a>1</a></R></Records>");
    error.clear();
    // The failure reports Unreadable and names the file. The rows added before the call must
    // survive untouched.
    QCOMPARE(loadContentFile(file, &r, &ds, &error), ContentStatus::Unreadable);
    QVERIFY(error.contains(file));
    QCOMPARE(ds.rowCount(), 1);
    QCOMPARE(ds.value(0, 0), QStringLiteral("kept"));
}

void TestDesignFormat::sessionRules()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.xml"));
    // The design on disk declares two data fields, Pmodel and Pquantity.
    rt::writeFile(path, rt::listDesign(true, true).toUtf8());

    ReportSession s;
    // A successful load records the path it was given in CurrentXmlFile.
    QVERIFY(s.LoadDesignFile(path).ok());
    QCOMPARE(s.CurrentXmlFile, path);
    // The design-time data set: the design's fields, one row of blanks.
    QCOMPARE(s.DbFieldlist, QStringList({"Pmodel", "Pquantity"}));
    // After a design load, the set is open with the design's fields and one row in which each
    // value is a single space.
    QVERIFY(s.dataSet().isOpen());
    QCOMPARE(s.dataSet().rowCount(), 1);
    // The first field of the first row holds one space, not an empty string.
    QCOMPARE(s.dataSet().value(0, 0), QStringLiteral(" "));

    // Fields from the caller replace them; an empty list closes the set.
    s.LoadDbFields(splitFieldList(QStringLiteral("a;;b;pmodel,pproduct")));
    // splitFieldList drops the empty entry between the two semicolons but keeps the comma inside
    // "pmodel,pproduct". Loading fields clears the earlier row.
    QCOMPARE(s.dataSet().fields(), QStringList({"a", "b", "pmodel,pproduct"}));
    QCOMPARE(s.dataSet().rowCount(), 0);
    // An empty field list closes the data set. The content file loaded next then fails with the
    // closed-set code and message.
    s.LoadDbFields(splitFieldList(QString()));
    QVERIFY(!s.dataSet().isOpen());
    const QString content = dir.filePath(QStringLiteral("c.xml"));
    rt::writeFile(content, rt::listContent(3));
    Status st = s.LoadContentFile(content);
    // The session turns ContentStatus::DataSetClosed into VELREPORT_ERR_DATASET_CLOSED.
    QCOMPARE(st.code, int(VELREPORT_ERR_DATASET_CLOSED));
    QCOMPARE(st.message, QStringLiteral("数据集处于关闭状态"));

    // A missing design file is an error and keeps the report; so is a broken one.
    const Report before = s.report();
    // A missing design gives VELREPORT_ERR_DESIGN_MISSING. It clears CurrentXmlFile but leaves the
    // loaded report equal to the copy taken before.
    st = s.LoadDesignFile(dir.filePath(QStringLiteral("missing.xml")));
    QCOMPARE(st.code, int(VELREPORT_ERR_DESIGN_MISSING));
    QVERIFY(s.CurrentXmlFile.isEmpty());
    QVERIFY(s.report() == before);
    // The file is not well-formed. It gives VELREPORT_ERR_DESIGN_INVALID and also keeps the
    // report.
    rt::writeFile(dir.filePath(QStringLiteral("broken.xml")), "<Root><PageSet>");
    st = s.LoadDesignFile(dir.filePath(QStringLiteral("broken.xml")));
    QCOMPARE(st.code, int(VELREPORT_ERR_DESIGN_INVALID));
    QVERIFY(s.report() == before);

    // A bare file name is looked up in the program's folder.
    st = s.LoadDesignFile(QStringLiteral("no-such-design-file.xml"));
    // A bare file name is searched for in the program's folder. The error message includes that
    // folder's path.
    QCOMPARE(st.code, int(VELREPORT_ERR_DESIGN_MISSING));
    QVERIFY(st.message.contains(QCoreApplication::applicationDirPath()));

    // Saving and loading again keeps the design.
    QVERIFY(s.LoadDesignFile(path).ok());
    const QString saved = dir.filePath(QStringLiteral("saved.xml"));
    // Saving the reloaded design and loading it into a fresh session must give an equal report.
    QVERIFY(s.SaveDesignFile(saved).ok());
    ReportSession again;
    QVERIFY(again.LoadDesignFile(saved).ok());
    QVERIFY(again.report() == s.report());
}

// Runs the tests without a GUI application, so no display is needed. The picture decoding above
// relies only on image handling, not on windows.
QTEST_GUILESS_MAIN(TestDesignFormat)
#include "tst_designformat.moc"
