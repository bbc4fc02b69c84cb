// Rendering through the command-line tool: page counts, the texts of every band on
// the right pages (pdftotext), page header and footer options, Chinese text and
// pictures in the PDF, and one page compared with a committed reference image.
// The pagination rules are also checked directly on the layout engine.
#include "reporttestutil.h"

#include "report/io/designfile.h"
#include "report/render/fonts.h"
#include "report/render/layout.h"
#include "report/render/renderer.h"

#include <QFontInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace vel;

class TestRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageCounts_data();
    void pageCounts();
    void bandTextsOnTheirPages_data();
    void bandTextsOnTheirPages();
    void chineseTextAndPicture();
    void fontMapping();
    void referenceImage();
    void toolErrors_data();
    void toolErrors();
    void paginationRules();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        rt::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

void TestRender::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "pdfimages"})
        if (!rt::haveTool(QLatin1String(tool)))
            QSKIP("poppler-utils is not installed (scripts/install-deps.sh installs it)");
}

// List report: page 1 holds header 40 + title 60 + column header 30, then rows of
// 50 up to 1046.9 - 40 (footer) pixels: 17 rows; later pages (header + column
// header) 18 rows. Without FirstPageHeader page 1 has room for 18.
void TestRender::pageCounts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("firstHead");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("lastOnFirstPage");
    QTest::newRow("0 rows") << 0 << true << 1 << QString();
    QTest::newRow("1 row") << 1 << true << 1 << QStringLiteral("型号0000");
    QTest::newRow("16 rows and the summary on page 1") << 16 << true << 1 << QStringLiteral("型号0015");
    QTest::newRow("17 rows push the summary on") << 17 << true << 2 << QStringLiteral("型号0016");
    QTest::newRow("100 rows") << 100 << true << 6 << QStringLiteral("型号0016");
    QTest::newRow("100 rows, no header on page 1") << 100 << false << 6 << QStringLiteral("型号0017");
}

void TestRender::pageCounts()
{
    QFETCH(int, rows);
    QFETCH(bool, firstHead);
    QFETCH(int, pages);
    QFETCH(QString, lastOnFirstPage);
    const QString design = write(QStringLiteral("list.xml"), rt::listDesign(firstHead, true).toUtf8());
    const QString content = write(QStringLiteral("content.xml"), rt::listContent(rows));
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    const rt::ToolRun r = rt::render({design, content, QStringLiteral("Pmodel;Pquantity"), pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("共 %1 页").arg(pages));
    QCOMPARE(rt::pdfPages(pdf), pages);

    const QString first = rt::pdfText(pdf, 1);
    if (!lastOnFirstPage.isEmpty()) {
        QVERIFY2(first.contains(lastOnFirstPage), qPrintable(first));
        const int next = lastOnFirstPage.right(4).toInt() + 1;
        if (next < rows)
            QVERIFY(!first.contains(QStringLiteral("型号%1").arg(next, 4, 10, QLatin1Char('0'))));
    }
    // Every row printed once, in order, over all pages.
    const QString all = rt::pdfText(pdf);
    int at = 0;
    for (int i = 0; i < rows; ++i) {
        const QString key = QStringLiteral("型号%1").arg(i, 4, 10, QLatin1Char('0'));
        const int found = all.indexOf(key, at);
        QVERIFY2(found >= 0, qPrintable(key));
        QCOMPARE(all.count(key), 1);
        at = found;
    }
    // Field names of the content file compare without regard to case.
    if (rows > 0)
        QVERIFY(all.contains(QStringLiteral("数量0")));
    // Printed even when empty: title, column header and summary.
    QVERIFY(all.contains(QStringLiteral("标题文字")));
    QVERIFY(all.contains(QStringLiteral("列头文字")));
    QVERIFY(all.contains(QStringLiteral("摘要文字")));
}

void TestRender::bandTextsOnTheirPages_data()
{
    QTest::addColumn<bool>("firstHead");
    QTest::addColumn<bool>("lastFoot");
    QTest::newRow("both options") << true << true;
    QTest::newRow("no header on page 1") << false << true;
    QTest::newRow("no footer on the last page") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestRender::bandTextsOnTheirPages()
{
    QFETCH(bool, firstHead);
    QFETCH(bool, lastFoot);
    const QString design = write(QStringLiteral("list.xml"), rt::listDesign(firstHead, lastFoot).toUtf8());
    const QString content = write(QStringLiteral("content.xml"),
                                  rt::listContent(40, QStringLiteral("<TITLE>替换后的标题</TITLE>")));
    const QString pdf = m_dir.filePath(QStringLiteral("bands.pdf"));
    const rt::ToolRun r = rt::render({design, content, QStringLiteral("Pmodel;Pquantity"), pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const int pages = rt::pdfPages(pdf);
    QCOMPARE(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        const QString text = rt::pdfText(pdf, p);
        const bool first = p == 1;
        const bool last = p == pages;
        QCOMPARE(text.contains(QStringLiteral("页眉文字")), !first || firstHead);
        QCOMPARE(text.contains(QStringLiteral("页脚文字")), !last || lastFoot);
        QCOMPARE(text.contains(QStringLiteral("替换后的标题")), first);
        QVERIFY(!text.contains(QStringLiteral("标题文字"))); // replaced by the content file
        QVERIFY(text.contains(QStringLiteral("列头文字")));
        QCOMPARE(text.contains(QStringLiteral("摘要文字")), last);
        QVERIFY(text.contains(QStringLiteral("型号")));
    }
}

void TestRender::chineseTextAndPicture()
{
    const QString chinese = QStringLiteral("合计金额(人民币)：壹佰元整 文字 日期 2026-01-05");
    const QString design = write(
        QStringLiteral("cn.xml"),
        rt::design(rt::pageSet(),
                   rt::band(QStringLiteral("XmlTitle"), 200,
                            rt::staticText(QStringLiteral("lblCn"), chinese, 10, 10, 400, 20)
                                + rt::staticText(QStringLiteral("lblHei"), QStringLiteral("黑体标题"), 10, 40,
                                                 200, 30, rt::font(QStringLiteral("黑体"), 14))
                                + rt::staticText(QStringLiteral("lblOdd"), QStringLiteral("未知字体的中文"), 10, 80,
                                                 200, 20, rt::font(QStringLiteral("方正舒体"), 9))
                                + rt::picture(QStringLiteral("imgRed"), rt::jpegBytes(Qt::red, 40, 40), 450, 10,
                                              80, 80, false, true)))
            .toUtf8());
    const QString pdf = m_dir.filePath(QStringLiteral("cn.pdf"));
    rt::ToolRun r = rt::render({design, QStringLiteral("-"), QStringLiteral("-"), pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString text = rt::pdfText(pdf);
    QVERIFY2(text.contains(chinese), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("黑体标题")));
    QVERIFY(text.contains(QStringLiteral("未知字体的中文")));
    const QString fonts = rt::pdfFonts(pdf);
    QVERIFY2(fonts.contains(QStringLiteral("UMing")), qPrintable(fonts));     // 宋体
    QVERIFY2(fonts.contains(QStringLiteral("WenQuanYi")), qPrintable(fonts)); // 黑体
    QVERIFY(rt::pdfImageCount(pdf) >= 1);

    // The picture on paper: 10 mm margin (37.8 px) + 450 + 40 across, + 10 + 40 down.
    const QString png = m_dir.filePath(QStringLiteral("cn.png"));
    r = rt::render({QStringLiteral("--dpi"), QStringLiteral("96"), design, QStringLiteral("-"), QStringLiteral("-"), png});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QImage img(png);
    QCOMPARE(img.size(), QSize(794, 1123));
    const QColor inside = img.pixelColor(38 + 490, 38 + 50);
    QVERIFY2(inside.red() > 200 && inside.green() < 60 && inside.blue() < 60, qPrintable(inside.name()));
    QCOMPARE(img.pixelColor(38 + 440, 38 + 50), QColor(Qt::white)); // left of it
    // Some dark text pixels where the Chinese caption is.
    int dark = 0;
    for (int y = 48; y < 68; ++y)
        for (int x = 48; x < 300; ++x)
            dark += img.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    QVERIFY(dark > 100);
}

void TestRender::fontMapping()
{
    // Windows faces map to installed CJK faces; every list ends with CJK faces.
    const QStringList song = fontFamiliesFor(QStringLiteral("宋体"));
    QVERIFY(!song.isEmpty());
    QCOMPARE(song.first(), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(fontFamiliesFor(QStringLiteral("SimSun")).first(), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(fontFamiliesFor(QStringLiteral("黑体")).first(), QStringLiteral("WenQuanYi Micro Hei"));
    QCOMPARE(fontFamiliesFor(QStringLiteral("微软雅黑")).first(), QStringLiteral("WenQuanYi Micro Hei"));
    QCOMPARE(fontFamiliesFor(QStringLiteral("Arial")).first(), QStringLiteral("DejaVu Sans"));
    QVERIFY(fontFamiliesFor(QStringLiteral("Arial")).contains(QStringLiteral("AR PL UMing CN")));
    QVERIFY(fontFamiliesFor(QStringLiteral("方正舒体")).contains(QStringLiteral("AR PL UMing CN")));
    // The font actually used for 宋体 has the Chinese glyphs.
    const QFont f = makeFont(FontSpec());
    QCOMPARE(QFontInfo(f).family(), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(QFontInfo(f).pixelSize(), 12); // 9 pt at 96 dpi
}

void TestRender::referenceImage()
{
    const QString frameAll = rt::frame(true);
    QString title = rt::staticText(QStringLiteral("lblTitle"), QStringLiteral("参考页 销售单"), 0, 5, 718, 30,
                                   rt::font(QStringLiteral("黑体"), 18, QStringLiteral("clNavy"), true), 2);
    title += rt::staticText(QStringLiteral("lblRight"), QStringLiteral("右对齐 Right"), 518, 40, 200, 20,
                            rt::font(), 1, false, frameAll);
    title += rt::staticText(QStringLiteral("lblAuto"), QStringLiteral("自动宽度 AutoSize"), 10, 40, 50, 20,
                            rt::font(QStringLiteral("宋体"), 10, QStringLiteral("clRed")), 0, true, frameAll);
    title += rt::picture(QStringLiteral("imgLogo"), rt::bmpBytes(QColor(0, 128, 0), 30, 30), 10, 70, 60, 60,
                         false, true);
    QString shapes;
    for (int s = 0; s <= 7; ++s)
        shapes += rt::shape(QStringLiteral("shp%1").arg(s), 90 + s * 75, 70, 60, 60, QStringLiteral("clTeal"), s,
                            QStringLiteral("clBlack"), s <= 6 ? s % 6 : 0, 1 + s % 3);
    QString body = rt::grid(QStringLiteral("grdA"), 10, 10, 300, 120)
                 + rt::frameLine(QStringLiteral("Line1"), 330, 10, 20, 120)
                 + rt::multiText(QStringLiteral("mmoA"),
                                 QStringLiteral("多行文本第一行&#13;&#10;第二行 second line&#13;&#10;第三行"), 370, 10,
                                 330, 80);
    const QString design = write(
        QStringLiteral("ref.xml"),
        rt::design(rt::pageSet(true, true, 210, 148),
                   rt::band(QStringLiteral("XmlTitle"), 140, title + shapes)
                       + rt::band(QStringLiteral("XmlColumn"), 30,
                                  rt::staticText(QStringLiteral("c1"), QStringLiteral("型号Part#"), 5, 5, 150) +
                                      rt::staticText(QStringLiteral("c2"), QStringLiteral("数量QTY"), 300, 5, 100),
                                  frameAll)
                       + rt::band(QStringLiteral("XmlData"), 24,
                                  rt::dynamicText(QStringLiteral("d1"), QStringLiteral("Pmodel"), 5, 3)
                                      + rt::dynamicText(QStringLiteral("d2"), QStringLiteral("Pquantity"), 300, 3),
                                  rt::frame(false))
                       + rt::band(QStringLiteral("XmlSum"), 140, body))
            .toUtf8());
    const QString content = write(QStringLiteral("ref-content.xml"), rt::listContent(4));
    const QString png = m_dir.filePath(QStringLiteral("ref.png"));
    const rt::ToolRun r = rt::render({QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--page"),
                                      QStringLiteral("1"), design, content, QStringLiteral("Pmodel;Pquantity"), png});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QImage actual(png);
    QVERIFY(!actual.isNull());
    // The paper of the PDF is the design's: 210 × 148 mm, landscape A5.
    const QString pdf = m_dir.filePath(QStringLiteral("ref.pdf"));
    QCOMPARE(rt::render({design, content, QStringLiteral("Pmodel;Pquantity"), pdf}).exitCode, 0);
    QVERIFY(rt::run(QStringLiteral("pdfinfo"), {pdf}).out.contains(QStringLiteral("595 x 420 pts")));

    const QString reference = QStringLiteral(VELREPORT_TEST_DATA "/reference-page1.png");
    if (qEnvironmentVariableIsSet("VELREPORT_UPDATE_REFERENCE")) {
        QVERIFY(actual.save(reference));
        QSKIP("reference image written");
    }
    const QImage expected(reference);
    QVERIFY2(!expected.isNull(), "tests/report/data/reference-page1.png is missing");
    QCOMPARE(actual.size(), expected.size());
    // The reference is not a blank page, so the comparison means something.
    QImage blank(expected.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(rt::imageDifference(expected, blank, 64) > 0.05);
    const double diff = rt::imageDifference(actual, expected, 64);
    if (diff > 0.01)
        actual.save(QDir::temp().filePath(QStringLiteral("velreport-reference-actual.png")));
    QVERIFY2(diff <= 0.01, qPrintable(QStringLiteral("%1 % of the pixels differ").arg(diff * 100, 0, 'f', 2)));
}

void TestRender::toolErrors_data()
{
    QTest::addColumn<QString>("designXml");
    QTest::addColumn<QString>("contentXml");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing design") << QString() << QString() << "-" << 2 << "不存在";
    QTest::newRow("broken design") << "<Root><PageSet>" << QString() << "-" << 3 << "XML";
    QTest::newRow("content without fields")
        << rt::design(rt::pageSet(), rt::band(QStringLiteral("XmlTitle"), 40, rt::staticText("a", "b", 0, 0)))
        << QString::fromUtf8(rt::listContent(1)) << "-" << 5 << "数据集处于关闭状态";
    QTest::newRow("empty field list") << rt::listDesign(true, true) << QString::fromUtf8(rt::listContent(1)) << ""
                                      << 5 << "数据集处于关闭状态";
    QTest::newRow("broken content") << rt::listDesign(true, true) << "<Root><Records>" << "Pmodel" << 4
                                    << "内容文件";
}

void TestRender::toolErrors()
{
    QFETCH(QString, designXml);
    QFETCH(QString, contentXml);
    QFETCH(QString, fields);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString design = m_dir.filePath(QStringLiteral("err-design.xml"));
    QFile::remove(design);
    if (!designXml.isEmpty())
        rt::writeFile(design, designXml.toUtf8());
    QString content = QStringLiteral("-");
    if (!contentXml.isEmpty())
        content = write(QStringLiteral("err-content.xml"), contentXml.toUtf8());
    const QString pdf = m_dir.filePath(QStringLiteral("err.pdf"));
    QFile::remove(pdf);
    const rt::ToolRun r = rt::render({design, content, fields, pdf});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf)); // nothing printed as if all went well
}

void TestRender::paginationRules()
{
    Report r;
    r.ensureBand(BandKind::PageHeader, 100);
    r.ensureBand(BandKind::Title, 100);
    r.ensureBand(BandKind::ColumnHeader, 50);
    r.ensureBand(BandKind::Detail, 200);
    r.ensureBand(BandKind::PageFooter, 100);
    r.ensureBand(BandKind::Summary, 300);
    // printable height: 297 - 20 mm = 1046.9 px; body ends at 946.9.
    DataSet ds;
    ds.define({"f"});
    for (int i = 0; i < 5; ++i)
        ds.appendRow({QString::number(i)});
    QList<PageLayout> pages = paginate(r, ds);
    // Page 1: header, title, column header (250), rows 0..2 (850); row 3 goes on.
    // Page 2: header, column (150), rows 3, 4 (550), summary would end at 850: fits.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].count(BandKind::Detail), 3);
    QCOMPARE(pages[1].count(BandKind::Detail), 2);
    QVERIFY(pages[1].has(BandKind::Summary));
    QVERIFY(!pages[1].has(BandKind::Title));
    // The footer sits at the bottom of the printable area and shows the last row
    // printed on its page; the next page's header shows the next row.
    const PlacedBand footer1 = pages[0].bands.last();
    QCOMPARE(int(footer1.kind), int(BandKind::PageFooter));
    QCOMPARE(footer1.row, 2);
    QVERIFY(qAbs(footer1.top - (r.printableHeightPx() - 100)) < 0.01);
    QCOMPARE(pages[1].bands.first().row, 3);

    // A band taller than a page prints once and does not loop.
    r.band(BandKind::Detail)->height = 5000;
    pages = paginate(r, ds);
    QCOMPARE(pages.size(), 6); // five rows, one per page, and the summary on its own
    r.band(BandKind::Detail)->height = 200;

    // A closed data set (no data): the detail band prints once.
    DataSet closed;
    pages = paginate(r, closed);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].count(BandKind::Detail), 1);
    QCOMPARE(pages[0].bands.at(3).row, -1);

    // No rows: no detail; with printIfEmpty off, no page at all.
    ds.clearRows();
    pages = paginate(r, ds);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].count(BandKind::Detail), 0);
    r.page.printIfEmpty = false;
    QCOMPARE(paginate(r, ds).size(), 0);
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
