// Report library figures, for a sales-order-like report of 1 000 detail rows (A4,
// title, column header with rules, a 28-pixel detail band of 8 fields and 6 rules,
// summary, page footer):
//  - pages per second rendered to a PDF file (goal: at least 50);
//  - the same through the files: design file + 1 000-row content file read, then PDF;
//  - pages per second painted into preview images at 96 dpi;
//  - pagination alone.
// Wall time and processor time (the machine may be shared). Runs on the offscreen
// platform unless a display is named.
#include "report/velreportapi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Timing {
    double wallMs;
    double cpuMs;
};

template <typename F>
Timing measure(int runs, F &&work)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        work();
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void build(int rows, vel::Report *report, vel::DataSet *ds)
{
    using namespace vel;
    Report r = Report::defaultReport();
    r.page.font.size = 10;
    Band &title = *r.band(BandKind::Title);
    title.height = 131;
    Element company = Element::label(QStringLiteral("lblCompanyname"), QStringLiteral("深圳市某某电子有限公司"), 80, 5,
                                     560, 36);
    company.font.size = 22;
    company.font.bold = true;
    company.alignment = AlignCenter;
    title.add(company);
    title.add(Element::label(QStringLiteral("lbladdress"), QStringLiteral("地址：深圳市福田区华强北路 1 号"), 80, 45, 560));
    title.add(Element::label(QStringLiteral("lbltitle"), QStringLiteral("销售单(CK202601050001)"), 250, 70, 220));
    title.add(Element::label(QStringLiteral("lblcustomer"), QStringLiteral("客户：某某科技    联系人：张三    电话：0755-1234567"),
                             5, 110, 600));
    const int lines[] = {156, 280, 360, 430, 510, 600};
    const QStringList captions = {"型号Part# ", "品牌Brand", "年份D/C", "单价Price", "数量QTY", "金额Amount", "备注Remarks"};
    Band &column = *r.band(BandKind::ColumnHeader);
    column.height = 30;
    column.frame.setAll(true);
    int x = 5;
    for (int i = 0; i < captions.size(); ++i) {
        Element e = Element::label(QStringLiteral("lblh%1").arg(i), captions.at(i), x, 7, 90);
        e.font.bold = true;
        column.add(e);
        x = i < 6 ? lines[i] + 4 : x;
    }
    Band &detail = *r.band(BandKind::Detail);
    detail.height = 28;
    detail.frame.drawBottom = detail.frame.drawLeft = detail.frame.drawRight = true;
    const int fieldOf[] = {0, 1, 3, 4, 5, 6, 7};
    x = 5;
    for (int i = 0; i < 7; ++i) {
        Element e = Element::dbText(QStringLiteral("QRDBText%1").arg(fieldOf[i] + 1),
                                    QStringLiteral("field%1").arg(fieldOf[i]), x, 6, 85);
        e.autoSize = false;
        if (i >= 5)
            e.alignment = AlignRight;
        detail.add(e);
        x = i < 6 ? lines[i] + 4 : x;
    }
    for (int i = 0; i < 6; ++i) {
        detail.add(Element::shape(QStringLiteral("shpd%1").arg(i), lines[i], 0, 1, 28));
        column.add(Element::shape(QStringLiteral("shph%1").arg(i), lines[i], 0, 1, 30));
    }
    Band &summary = *r.band(BandKind::Summary);
    summary.height = 112;
    summary.add(Element::label(QStringLiteral("lblsum"), QStringLiteral("合计金额(人民币)：壹万贰仟叁佰肆拾伍元整"), 5, 5, 500));
    summary.add(Element::memo(QStringLiteral("lblmemo"), {"1、货物当面点清", "2、七日内可退换"}, 5, 35, 500, 40));
    r.band(BandKind::PageFooter)->add(Element::label(QStringLiteral("lblfoot"), QStringLiteral("开单员签名：        送货员签名："), 5, 10, 500));

    DataSet d;
    QStringList fields;
    for (int k = 0; k < 8; ++k)
        fields << QStringLiteral("field%1").arg(k);
    d.define(fields, 50);
    for (int i = 0; i < rows; ++i)
        d.appendRow({QStringLiteral("LM%1DR").arg(358 + i), QStringLiteral("TI"), QStringLiteral("SOP8"),
                     QStringLiteral("2025+"), QStringLiteral("1.2500"), QString::number(100 + i),
                     QStringLiteral("%1.00").arg(125 + i), QStringLiteral("原装现货")});
    *report = r;
    *ds = d;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const int rows = 1000;
    vel::Report report;
    vel::DataSet ds;
    build(rows, &report, &ds);

    const int pages = vel::ReportRenderer(report, ds).pageCount();
    std::printf("report: %d detail rows, %d pages (A4)\n", rows, pages);

    const Timing pag = measure(5, [&] { vel::paginate(report, ds); });
    std::printf("pagination:           %8.2f ms (cpu %.2f ms)\n", pag.wallMs, pag.cpuMs);

    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    const Timing toPdf = measure(3, [&] {
        QString error;
        if (!vel::ReportRenderer(report, ds).exportPdf(pdf, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    std::printf("to PDF:               %8.1f ms (cpu %.1f ms)  %6.1f pages/s  (goal >= 50)\n", toPdf.wallMs,
                toPdf.cpuMs, pages * 1000.0 / toPdf.wallMs);

    // Through the files, as the exports do it.
    const QString design = dir.filePath(QStringLiteral("bench.xml"));
    QString error;
    vel::writeDesignFile(design, report, &error);
    QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Records>");
    for (int i = 0; i < rows; ++i) {
        content += QStringLiteral("<Record>");
        for (int k = 0; k < 8; ++k)
            content += QStringLiteral("<field%1>%2</field%1>").arg(k).arg(ds.value(i, k).toHtmlEscaped());
        content += QStringLiteral("</Record>");
    }
    content += QStringLiteral("</Records></Root>");
    const QString contentFile = dir.filePath(QStringLiteral("benchpro.xml"));
    {
        QFile f(contentFile);
        f.open(QIODevice::WriteOnly);
        f.write(content.toUtf8());
    }
    const Timing viaFiles = measure(3, [&] {
        vel::ReportSession s;
        s.LoadDesignFile(design);
        s.LoadDbFields(ds.fields());
        s.LoadContentFile(contentFile);
        s.exportPdf(pdf);
    });
    std::printf("files + PDF:          %8.1f ms (cpu %.1f ms)  %6.1f pages/s\n", viaFiles.wallMs, viaFiles.cpuMs,
                pages * 1000.0 / viaFiles.wallMs);

    const vel::ReportRenderer renderer(report, ds);
    const Timing images = measure(3, [&] {
        for (int i = 0; i < renderer.pageCount(); ++i)
            renderer.renderPage(i, 96);
    });
    std::printf("preview images 96dpi: %8.1f ms (cpu %.1f ms)  %6.1f pages/s\n", images.wallMs, images.cpuMs,
                pages * 1000.0 / images.wallMs);
    return 0;
}
