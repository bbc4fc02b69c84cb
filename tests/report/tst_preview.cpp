// The preview window and the C++ entry points for layouts built in code: page
// moves and the status text, zoom modes, save as PDF and print from the preview,
// and a report built in code (overlay, turned text, self-sizing labels).
#include "reporttestutil.h"

#include "report/preview/previewwindow.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vel;

namespace {

// A report built in code, as the main program's print windows build theirs:
// 8 fields "field0".."field7", a detail band of 28 pixels, n rows.
void salesLikeReport(int rows, Report *report, DataSet *ds)
{
    Report r = Report::defaultReport();
    r.page.pageWidth = 210;
    r.page.pageHeight = 148;
    r.page.font.size = 10;
    Band &title = *r.band(BandKind::Title);
    title.height = 80;
    Element t = Element::label(QStringLiteral("lbltitle"), QStringLiteral("销售单(CK202601050001)"), 250, 10, 200, 24);
    t.font.bold = true;
    t.font.size = 14;
    t.alignment = AlignCenter;
    title.add(t);
    Band &detail = *r.band(BandKind::Detail);
    detail.height = 28;
    detail.frame.drawBottom = true;
    QStringList fields;
    for (int k = 0; k < 8; ++k) {
        fields << QStringLiteral("field%1").arg(k);
        detail.add(Element::dbText(QStringLiteral("QRDBText%1").arg(k + 1), fields.last(), 5 + k * 88, 5, 85, 18));
    }
    DataSet d;
    d.define(fields, 50);
    for (int i = 0; i < rows; ++i)
        d.appendRow({QStringLiteral("型号%1").arg(i), QStringLiteral("TI"), QStringLiteral("DIP8"), QStringLiteral("2025"),
                     QStringLiteral("1.25"), QString::number(i + 1), QStringLiteral("%1.00").arg(i + 1),
                     QStringLiteral("备注")});
    *report = r;
    *ds = d;
}

QToolButton *button(QWidget *w, const char *name)
{
    return w->findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { setHostHooks(HostHooks()); }
    void buttonsAndPageMoves();
    void zoomModes();
    void saveAsPdfAndPrint();
    void previewOfLayoutBuiltInCode();
    void overlayTurnedTextAndSelfSizingLabels();

private:
    QTemporaryDir m_dir;
};

void TestPreview::buttonsAndPageMoves()
{
    Report r;
    DataSet ds;
    salesLikeReport(30, &r, &ds);
    auto renderer = std::make_shared<ReportRenderer>(r, ds);
    const int pages = renderer->pageCount();
    QVERIFY(pages >= 3);
    TPreviewFrm f(renderer);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), QStringLiteral("预览"));
    const QList<QPair<const char *, QString>> captions = {
        {"btnFit", "自适应"},       {"btnActual", "实际大小"}, {"btnWidth", "缩放至宽"}, {"btnFirst", "首页"},
        {"btnLast", "末页"},        {"btnPrior", "上一页"},    {"btnNext", "下一页"},    {"btnPrinterSetup", "打印机设置"},
        {"btnPrint", "打印"},       {"btnDesign", "自定义"},   {"btnClose", "关闭"},     {"btnPdf", "另存为PDF"},
    };
    for (const auto &c : captions) {
        QToolButton *b = button(&f, c.first);
        QVERIFY2(b, c.first);
        QCOMPARE(b->text(), c.second);
    }
    QVERIFY(button(&f, "btnDesign")->isEnabled()); // the designer is part of the library

    auto *status = f.findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral(" 第 1 页  总 %1 页").arg(pages));
    button(&f, "btnPrior")->click();
    QCOMPARE(f.currentPage(), 1); // not below 1
    button(&f, "btnNext")->click();
    QCOMPARE(f.currentPage(), 2);
    QCOMPARE(status->text(), QStringLiteral(" 第 2 页  总 %1 页").arg(pages));
    button(&f, "btnLast")->click();
    QCOMPARE(f.currentPage(), pages);
    button(&f, "btnNext")->click();
    QCOMPARE(f.currentPage(), pages); // not past the last
    QTest::keyClick(&f, Qt::Key_PageUp);
    QCOMPARE(f.currentPage(), pages - 1);
    button(&f, "btnFirst")->click();
    QCOMPARE(f.currentPage(), 1);
    QCOMPARE(status->text(), QStringLiteral(" 第 1 页  总 %1 页").arg(pages));

    // The page shown is the page rendered: its image has the title's ink.
    const QImage img = f.currentImage();
    QVERIFY(!img.isNull());

    int dark = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY(dark > 50);

    button(&f, "btnClose")->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

void TestPreview::zoomModes()
{
    Report r;
    DataSet ds;
    salesLikeReport(3, &r, &ds);
    TPreviewFrm f(std::make_shared<ReportRenderer>(r, ds));
    f.resize(800, 600);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    button(&f, "btnActual")->click();
    QCOMPARE(f.zoomMode(), TPreviewFrm::ZoomActual);
    QCOMPARE(f.zoom(), 1.0);
    button(&f, "btnWidth")->click();
    const double widthZoom = f.zoom();
    button(&f, "btnFit")->click();
    const double fitZoom = f.zoom();
    QVERIFY(fitZoom > 0.05);
    QVERIFY(fitZoom <= widthZoom + 1e-9);
    // The fitted page lies within the visible area.
    auto *scroll = f.findChild<QScrollArea *>(QStringLiteral("sbPages"));
    QVERIFY(scroll);
    QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());

    // A bigger window fits a bigger page.
    f.resize(1200, 900);
    QTest::qWait(20);
    QVERIFY(f.zoom() > fitZoom);

    // Ctrl + wheel zooms freely.
    f.setZoom(1.0);
    QWheelEvent wheel(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    QCOMPARE(f.zoomMode(), TPreviewFrm::ZoomCustom);
    QVERIFY(f.zoom() > 1.0);
}

void TestPreview::saveAsPdfAndPrint()
{
    Report r;
    DataSet ds;
    salesLikeReport(30, &r, &ds);
    TPreviewFrm f(std::make_shared<ReportRenderer>(r, ds));
    f.show();
    const int pages = f.pageCount();

    const QString pdf = m_dir.filePath(QStringLiteral("预览另存.pdf"));
    QVERIFY(f.saveAsPdf(pdf).ok());
    QCOMPARE(rt::pdfPages(pdf), pages);
    QVERIFY(rt::pdfText(pdf, 1).contains(QStringLiteral("销售单(CK202601050001)")));
    QVERIFY(f.findChild<QLabel *>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("已保存")));
    QVERIFY(!f.saveAsPdf(m_dir.filePath(QStringLiteral("no/such/folder/x.pdf"))).ok());

    // "打印" without a chosen printer: the host's set-up, here a PDF file.
    const QString printed = m_dir.filePath(QStringLiteral("printed.pdf"));
    HostHooks hooks;
    hooks.preparePrinter = [printed](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printed);
        return true;
    };
    setHostHooks(hooks);
    QVERIFY(f.printReport().ok());
    QCOMPARE(rt::pdfPages(printed), pages);
    QVERIFY(rt::pdfText(printed).contains(QStringLiteral("型号29")));
}

void TestPreview::previewOfLayoutBuiltInCode()
{
    Report r;
    DataSet ds;
    salesLikeReport(5, &r, &ds);
    int shownPages = 0;
    HostHooks hooks;
    hooks.previewShown = [&](TPreviewFrm &f) {
        shownPages = f.pageCount();
        f.reject();
    };
    setHostHooks(hooks);
    QVERIFY(previewReport(r, ds, nullptr, QStringLiteral("销售单")).ok());
    QCOMPARE(shownPages, 1);

    // The same report printed and exported through the free functions.
    const QString pdf = m_dir.filePath(QStringLiteral("code.pdf"));
    QVERIFY(exportReportPdf(r, ds, pdf).ok());
    const QString text = rt::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("型号4")));
    QVERIFY(text.contains(QStringLiteral("DIP8")));
    QVERIFY(!exportReportPdf(r, ds, m_dir.filePath(QStringLiteral("missing/dir/x.pdf"))).ok());
}

void TestPreview::overlayTurnedTextAndSelfSizingLabels()
{
    Report r = Report::defaultReport();
    Element turned = Element::label(QStringLiteral("lblCash"), QStringLiteral("现金"), 760, 200, 20, 60);
    turned.rotation = 90;
    r.overlay << turned;
    Element box = Element::shape(QStringLiteral("shpCash"), 764, 180, 12, 12);
    r.overlay << box;
    Element right = Element::label(QStringLiteral("lblRight"), QStringLiteral("右对齐"), 100, 10, 300, 18);
    right.alignment = AlignRight;
    right.autoSize = true;
    r.band(BandKind::Title)->add(right);
    DataSet ds;

    // A self-sizing right-aligned label keeps its right edge.
    const QRectF rr = ReportRenderer::textRect(right, right.text);
    QCOMPARE(rr.right(), 400.0);
    QVERIFY(rr.width() > 20 && rr.width() < 60);
    Element left = right;
    left.alignment = AlignLeft;
    QCOMPARE(ReportRenderer::textRect(left, left.text).left(), 100.0);

    const ReportRenderer renderer(r, ds);
    const QImage img = renderer.renderPage(0, 96);
    // The shape in the right margin (page coordinates) and the turned text under it.
    QVERIFY(qGray(img.pixel(764, 186)) < 100); // left edge of the square
    int dark = 0;
    for (int y = 200; y < 260; ++y)
        for (int x = 760; x < 780; ++x)
            dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY(dark > 10);
    // Turned text is taller than wide on paper.
    int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
    for (int y = 195; y < 270; ++y)
        for (int x = 755; x < 785; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    QVERIFY(maxY - minY > maxX - minX);

    // A page image never grows past its memory bound, whatever the resolution asked.
    const QImage big = renderer.renderPage(0, 2400);
    QVERIFY(!big.isNull());
    QVERIFY(qint64(big.width()) * big.height() <= 33LL * 1024 * 1024);
    QCOMPARE(qRound(double(big.width()) / big.height() * 100), qRound(210.0 / 297.0 * 100));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
