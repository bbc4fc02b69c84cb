// velreport-design: the report designer ("打印设计") on one design file, for the
// authors of report templates.
//
//   velreport-design FILE.xml
//
// A file that does not exist yet starts from the default report (A4, the default
// bands) and is written by "保存设置". Errors go to standard error; the exit code is
// the library's result code.
#include "report/designer/designer.h"
#include "report/velreport.h"
#include "app/commandline.h"
#include "ui/chinesedialogs.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    ChineseUi::prepareEnvironment();
    {
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        CommandLine::loadQtTranslation(core);
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("报表设计窗口：打开一个设计文件（不存在时从默认报表开始）"));
        parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("设计文件"));
        parser.addOptions({CommandLine::helpOption(), CommandLine::versionOption()});
        CommandLine::addQtOptions(parser);
        const int rc = CommandLine::answer(parser, CommandLine::arguments(argc, argv),
                                           QStringLiteral("velreport-design"),
                                           QStringLiteral("velreport-design (VelReport %1)\n")
                                               .arg(QString::fromLatin1(ReportVersion())),
                                           true);
        if (rc == 0)
            return 0;
        if (rc > 0)
            return VELREPORT_ERR_ARGUMENT;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velreport-design"));
    // Qt's own dialogs (file dialogs, message boxes) in Chinese, as in the program.
    ChineseUi::installWithDialogs(&app);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: velreport-design FILE.xml\n");
        return VELREPORT_ERR_ARGUMENT;
    }
    // A file that cannot be opened is reported by the designer itself (box
    // and standard error).
    const vel::Status s = vel::designReportFile(QFileInfo(args.first()).absoluteFilePath());
    return s.ok() ? 0 : s.code;
}
