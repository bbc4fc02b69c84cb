// The updater: started by the main program with the path of the manifest it
// wrote ("ZLUpdate.xml"), downloads the newer files and starts the program again.
// The publisher signs manifests and makes keys with it too (--sign-manifest,
// --make-key), without a display.
#include "update/frmmain.h"
#include "update/updatesignature.h"
#include "update/updmsg.h"
#include "app/commandline.h"
#include "ui/chinesedialogs.h"

#include <QApplication>

namespace {

// The publisher's tools, run without a display: a new key pair, or the
// signature of a manifest.
int publisherTool(const QCommandLineParser &parser)
{
    const bool makeKey = parser.isSet(QStringLiteral("make-key"));
    const QString manifest = parser.value(QStringLiteral("sign-manifest"));
    const QString key = parser.value(QStringLiteral("key"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (makeKey == !manifest.isEmpty() || key.isEmpty() || !parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("用法：Update --make-key --key 私钥文件\n"
                              "      Update --sign-manifest 升级清单 --key 私钥文件\n");
        return 1;
    }
    QString error;
    if (makeKey) {
        QString publicKey;
        if (!UpdateSignature::writeKeyPair(key, &publicKey, &error)) {
            err << error << '\n';
            return 1;
        }
        out << QStringLiteral("私钥已写入 %1（只有本人可读写，请妥善保管，切勿公开）。\n"
                              "公钥已写入 %1.pub；在 setting.ini 的 [system] 中写入\n"
                              "updatekey=%2\n").arg(key, publicKey);
        return 0;
    }
    if (!UpdateSignature::signManifest(manifest, key, &error)) {
        err << error << '\n';
        return 1;
    }
    out << QStringLiteral("签名已写入 %1\n").arg(UpdateSignature::signatureFile(manifest));
    return 0;
}

// --help, --version, the publisher's tools and unknown options, answered
// before a display is needed.
int answerWithoutWindow(int argc, char *argv[])
{
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    CommandLine::loadQtTranslation(core);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelko 升级程序：按主程序写下的升级清单下载新文件，再启动主程序"));
    parser.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("升级清单（ZLUpdate.xml）的路径"));
    parser.addOptions({CommandLine::helpOption(), CommandLine::versionOption()});
    parser.addOptions({
        QCommandLineOption(QStringLiteral("sign-manifest"),
                           QStringLiteral("发布者用：用 --key 的私钥为升级清单签名，写出“清单.sig”"),
                           QStringLiteral("升级清单")),
        QCommandLineOption(QStringLiteral("make-key"),
                           QStringLiteral("发布者用：生成一对签名密钥，私钥写入 --key 的文件（权限 0600），公钥写入其 .pub")),
        QCommandLineOption(QStringLiteral("key"), QStringLiteral("私钥文件"), QStringLiteral("私钥文件")),
    });
    CommandLine::addQtOptions(parser);
    const QStringList args = CommandLine::arguments(argc, argv);
    const int rc = CommandLine::answer(parser, args, QStringLiteral("Update"),
                                       QStringLiteral("Update %1\n").arg(QStringLiteral(ZELKO_VERSION_TEXT)), true);
    if (rc >= 0)
        return rc;
    for (const char *tool : {"sign-manifest", "make-key", "key"})
        if (parser.isSet(QString::fromLatin1(tool)))
            return publisherTool(parser);
    return -1;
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
    ChineseUi::installWithDialogs(&app);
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
