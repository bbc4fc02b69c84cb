// The updater: started by the main program with the path of the manifest it
// wrote ("ZLUpdate.xml"), downloads the newer files and starts the program again.
#include "update/frmmain.h"
#include "update/updmsg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Update"));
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
