// The updater: started by the main program with the path of the manifest it
// wrote ("ZLUpdate.xml"), downloads the newer files and starts the program again.
#include "update/frmmain.h"
#include "update/updmsg.h"
#include "app/commandline.h"

#include <QApplication>

namespace {

// --help, --version and unknown options, answered before a display is needed.
int answerWithoutWindow(int argc, char *argv[])
{
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    CommandLine::loadQtTranslation(core);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelko 升级程序：按主程序写下的升级清单下载新文件，再启动主程序"));
    parser.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("升级清单（ZLUpdate.xml）的路径"));
    parser.addOptions({CommandLine::helpOption(), CommandLine::versionOption()});
    CommandLine::addQtOptions(parser);
    return CommandLine::answer(parser, CommandLine::arguments(argc, argv), QStringLiteral("Update"),
                               QStringLiteral("Update %1\n").arg(QStringLiteral(ZELKO_VERSION_TEXT)), true);
}

}

int main(int argc, char *argv[])
{
    ChineseUi::prepareEnvironment();
    if (const int rc = answerWithoutWindow(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Update"));
    // Qt's own texts and formats in Chinese, as in the program.
    ChineseUi::install(&app);
    // Scripted installs run the wizard through without waiting for clicks.
    const bool unattended = qEnvironmentVariableIntValue("ZELKO_UPDATE_UNATTENDED") == 1;
    UpdMsg::setUnattended(unattended);

    const QStringList args = app.arguments();
    if (args.size() < 2) {
        UpdMsg::info(QStringLiteral("请提供足够的参数以便程序运行！"));
        return 1;
    }
    // The path may come in several pieces when the caller did not quote it.
    const QString manifest = args.mid(1).join(QLatin1Char(' ')).trimmed();
    if (manifest.isEmpty())
        return 0;

    TfrmMain frmMain;
    frmMain.SetUnattended(unattended);
    if (!frmMain.Start(manifest))
        return 1;
    QObject::connect(&frmMain, &TfrmMain::wizardFinished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain.show();
    return app.exec();
}
