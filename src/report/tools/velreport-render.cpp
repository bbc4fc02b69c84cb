// velreport-render: renders a report without a window, for batch use and tests.
//
//   velreport-render [options] design.xml content.xml fields out.pdf|out.png
//
//   content  the content file, or "-" for none
//   fields   data field names separated by ";", or "-" to use the design's own
//   out      a PDF file (every page) or a PNG file (one page, see --page)
//   --page N    page of a PNG (1-based, default 1)
//   --dpi N     resolution of a PNG (default 96)
//   --preview   show the preview window instead of writing a file (out omitted)
//   --print     print on the default printer instead of writing a file
//
// Prints "共 N 页" on success; errors go to standard error and the exit code is
// the library's result code.
#include "report/render/renderer.h"
#include "report/session/reportsession.h"
#include "report/velreport.h"
#include "app/commandline.h"
#include "ui/chinesedialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const vel::Status &s)
{
    std::fprintf(stderr, "velreport-render: %s\n", s.message.toLocal8Bit().constData());
    return s.code == VELREPORT_OK ? VELREPORT_ERR_INTERNAL : s.code;
}

int usage(const QCommandLineParser &parser)
{
    std::fprintf(stderr, "%s", qPrintable(CommandLine::helpText(parser, QStringLiteral("velreport-render"))));
    return VELREPORT_ERR_ARGUMENT;
}

} // namespace

int main(int argc, char **argv)
{
    ChineseUi::prepareEnvironment();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("不开窗口输出报表：PDF（全部页）或 PNG（一页）"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("PNG 的页号（从 1 起，默认 1）"),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("PNG 的分辨率（默认 96）"),
                                       QStringLiteral("N"), QStringLiteral("96"));
    const QCommandLineOption previewOption(QStringLiteral("preview"), QStringLiteral("显示预览窗口，不写文件"));
    const QCommandLineOption printOption(QStringLiteral("print"), QStringLiteral("在默认打印机上打印，不写文件"));
    parser.addOptions({pageOption, dpiOption, previewOption, printOption, CommandLine::helpOption(),
                       CommandLine::versionOption()});
    parser.addPositionalArgument(QStringLiteral("design.xml"), QStringLiteral("设计文件"));
    parser.addPositionalArgument(QStringLiteral("content.xml"), QStringLiteral("内容文件，\"-\" 表示没有"));
    parser.addPositionalArgument(QStringLiteral("fields"), QStringLiteral("以 \";\" 分隔的数据字段名，\"-\" 用设计文件自己的"));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("输出的 PDF 或 PNG 文件"), QStringLiteral("[out.pdf|out.png]"));
    CommandLine::addQtOptions(parser);
    {
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        CommandLine::loadQtTranslation(core);
        const int rc = CommandLine::answer(parser, CommandLine::arguments(argc, argv), QStringLiteral("velreport-render"),
                                           QStringLiteral("velreport-render (VelReport %1)\n")
                                               .arg(QString::fromLatin1(ReportVersion())),
                                           true);
        if (rc == 0)
            return 0;
        if (rc > 0)
            return VELREPORT_ERR_ARGUMENT;
    }
    const bool preview = parser.isSet(previewOption);
    const bool print = parser.isSet(printOption);
    if (!preview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's error texts (files, XML) in Chinese, as the report's own.
    ChineseUi::installWithDialogs(&app);

    bool pageRead = false, dpiRead = false;
    const int page = parser.value(pageOption).toInt(&pageRead);
    const double dpi = parser.value(dpiOption).toDouble(&dpiRead);
    const QStringList pos = parser.positionalArguments();
    const int wanted = (preview || print) ? 3 : 4;
    if (pos.size() != wanted || !pageRead || !dpiRead || dpi < 10 || dpi > 2400)
        return usage(parser);

    vel::ReportSession session;
    vel::Status s = session.LoadDesignFile(QFileInfo(pos.at(0)).absoluteFilePath());
    if (!s.ok())
        return fail(s);
    for (const QString &w : session.warnings)
        std::fprintf(stderr, "velreport-render: %s\n", w.toLocal8Bit().constData());
    if (pos.at(2) != QLatin1String("-"))
        session.LoadDbFields(vel::splitFieldList(pos.at(2)));
    if (pos.at(1) != QLatin1String("-")) {
        s = session.LoadContentFile(pos.at(1));
        if (!s.ok())
            return fail(s);
    }

    const vel::ReportRenderer renderer(session.report(), session.dataSet());
    if (preview) {
        s = session.Preview();
    } else if (print) {
        s = session.print();
    } else {
        const QString out = pos.at(3);
        if (out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            if (page < 1 || page > renderer.pageCount())
                return fail(vel::Status::failure(VELREPORT_ERR_ARGUMENT,
                                                 QStringLiteral("没有第 %1 页（共 %2 页）")
                                                     .arg(page)
                                                     .arg(renderer.pageCount())));
            QImageWriter w(out, "png");
            if (!w.write(renderer.renderPage(page - 1, dpi)))
                s = vel::Status::failure(VELREPORT_ERR_OUTPUT,
                                         QStringLiteral("无法写入“%1”：%2").arg(out, w.errorString()));
        } else {
            QString error;
            if (!renderer.exportPdf(out, &error))
                s = vel::Status::failure(VELREPORT_ERR_OUTPUT, error);
        }
    }
    if (!s.ok())
        return fail(s);
    std::printf("%s\n", QStringLiteral("共 %1 页").arg(renderer.pageCount()).toUtf8().constData());
    return 0;
}
