// A host that is not a Qt program: it calls the exports without any Qt application
// and reports what they return. Used by tst_exports.
//
//   velreport_exporthost print|preview design fields|- content|- out.pdf
#include "report/session/messages.h"
#include "report/velreport.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QString>

#include <cstdio>
#include <string>

static void VELREPORT_CALL onMessage(int level, int code, const char16_t *text, void *)
{
    std::printf("message %d %d %s\n", level, code, QString::fromUtf16(text).toUtf8().constData());
}

int main(int argc, char **argv)
{
    if (argc != 6)
        return 100;
    const std::string mode = argv[1];
    const QString design = QString::fromLocal8Bit(argv[2]);
    const QString fields = QString::fromLocal8Bit(argv[3]);
    const QString content = QString::fromLocal8Bit(argv[4]);
    const QString out = QString::fromLocal8Bit(argv[5]);

    vel::HostHooks hooks;
    hooks.preparePrinter = [out](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    vel::setHostHooks(hooks);
    ReportSetMessageHandler(onMessage, nullptr);

    std::printf("app before: %d\n", QCoreApplication::instance() ? 1 : 0);
    auto u16 = [](const QString &s) { return reinterpret_cast<const char16_t *>(s.utf16()); };
    const char16_t *f = fields == QLatin1String("-") ? nullptr : u16(fields);
    const char16_t *c = content == QLatin1String("-") ? nullptr : u16(content);
    int result = -1;
    for (int round = 0; round < 2; ++round) // a second call reuses the application
        result = mode == "preview" ? ReportPreview(u16(design), f, c) : ReportPrint(u16(design), f, c);
    std::printf("app after: %d\n", QCoreApplication::instance() ? 1 : 0);
    std::printf("result: %d\n", result);
    return 0;
}
