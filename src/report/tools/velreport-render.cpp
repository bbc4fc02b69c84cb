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
// Prints "pages: N" on success; errors go to standard error and the exit code is
// the library's result code.
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QApplication>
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

int usage()
{
    std::fprintf(stderr,
                 "usage: velreport-render [--page N] [--dpi N] [--preview|--print] "
                 "design.xml content.xml|- fields|- [out.pdf|out.png]\n");
    return VELREPORT_ERR_ARGUMENT;
}

} // namespace

int main(int argc, char **argv)
{
    bool preview = false;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--preview")
            preview = true;
    if (!preview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    int page = 1;
    double dpi = 96;
    bool print = false;
    QStringList pos;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--page") && i + 1 < args.size())
            page = args.at(++i).toInt();
        else if (a == QLatin1String("--dpi") && i + 1 < args.size())
            dpi = args.at(++i).toDouble();
        else if (a == QLatin1String("--preview"))
            preview = true;
        else if (a == QLatin1String("--print"))
            print = true;
        else if (a.startsWith(QLatin1String("--")))
            return usage();
        else
            pos << a;
    }
    const int wanted = (preview || print) ? 3 : 4;
    if (pos.size() != wanted || dpi < 10 || dpi > 2400)
        return usage();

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
    std::printf("pages: %d\n", renderer.pageCount());
    return 0;
}
