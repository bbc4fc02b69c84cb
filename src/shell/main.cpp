#include "accounts/loginform.h"
#include "shell/firstadmin.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "ui/application.h"
#include "app/apppaths.h"
#include "app/commandline.h"
#include "app/datamodule.h"
#include "ui/debugwindow.h"
#include "app/schema.h"
#include "app/settings.h"
#include "ui/startup.h"
#include "maint/maintcli.h"
#include "report/velreport.h"
#include "update/updatecheck.h"

#include <algorithm>

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// --print-schema sqlite|postgres|mssql: the creation script of a new database.
int printSchema(const QString &backend)
{
    const auto dialect = SqlDialect::create(SqlDialect::typeFromName(backend));
    QTextStream out(stdout);
    for (const QString &sql : Schema::creationScript(*dialect))
        out << sql << (dialect->type() == DbType::MSSql ? "\nGO\n" : ";\n");
    return 0;
}

// --create-admin (password from standard input) or --create-admin-file FILE:
// makes the administrator of a new database without a window.
int createAdministrator(const QString &passwordFile)
{
    QTextStream err(stderr);
    QFile input;
    bool terminal = false;
    const bool fromFile = !passwordFile.isNull();
    if (fromFile) {
        input.setFileName(passwordFile);
        if (passwordFile.isEmpty() || !input.open(QIODevice::ReadOnly)) {
            err << QStringLiteral("不能读取密码文件 %1\n").arg(passwordFile);
            return 1;
        }
    } else {
        input.open(stdin, QIODevice::ReadOnly);
    }
#ifdef Q_OS_UNIX
    // Typed at a terminal: asked twice and not echoed.
    termios saved{};
    terminal = !fromFile && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        err << QStringLiteral("管理员密码（输入两次）：") << Qt::endl;
    }
#endif
    QString message;
    const int rc = Startup::CreateAdministrator(input, &message, terminal);
#ifdef Q_OS_UNIX
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#endif
    err << message << Qt::endl;
    return rc;
}

// The program's options. Qt's own (-platform, -style, ...) are taken by the
// application object before these are read.
struct Options {
    QCommandLineOption home{QStringList{QStringLiteral("home")},
                            QStringLiteral("程序文件夹（setting.ini、gridfile.ini、日志和 SQLite 数据库所在的文件夹）"),
                            QStringLiteral("DIR")};
    QCommandLineOption initSqlite{QStringLiteral("init-sqlite"),
                                  QStringLiteral("程序文件夹没有连接设置时，写入使用内置 SQLite 数据库的 setting.ini")};
    QCommandLineOption createAdmin{QStringLiteral("create-admin"),
                                   QStringLiteral("新数据库：从标准输入读取管理员密码并建立管理员帐号 admin")};
    QCommandLineOption createAdminFile{QStringLiteral("create-admin-file"),
                                       QStringLiteral("新数据库：从文件第一行读取管理员密码并建立管理员帐号 admin"),
                                       QStringLiteral("FILE")};
    QCommandLineOption printSchema{QStringLiteral("print-schema"),
                                   QStringLiteral("打印新数据库的建表脚本（sqlite、postgres 或 mssql）"),
                                   QStringLiteral("BACKEND")};
    QCommandLineOption help = CommandLine::helpOption();
    QCommandLineOption version = CommandLine::versionOption();

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("Zelko 电子元器件库存、客户、询报价、订单与财务管理"));
        parser.addOptions({home, initSqlite, createAdmin, createAdminFile, printSchema, help, version});
        parser.addOptions(MaintCli::options());
    }
};

// --create-admin / --create-admin-file (with --home and --init-sqlite):
// the administrator of a new database on a machine without a display, so a
// scripted installation needs no platform plugin. A connection that fails is
// said on the terminal; there is no dialog to ask in.
int createAdministratorWithoutWindow(const QCommandLineParser &parser, const Options &o)
{
    AppPaths::initHome(parser.isSet(o.home) ? parser.value(o.home) : QString());
    if (parser.isSet(o.initSqlite))
        TSettingIni::createSqliteDefault();
    TDataModule1 dataModule;
    DataModule1 = &dataModule;
    int rc = 1;
    if (Startup::Run(&dataModule) == Startup::Result::Connected)
        rc = createAdministrator(parser.isSet(o.createAdminFile) ? parser.value(o.createAdminFile) : QString());
    DataModule1 = nullptr;
    return rc;
}

QString versionText()
{
    // Update is built from the same sources, with the same version.
    return QStringLiteral("Zelko %1\nUpdate %1\nVelReport %2\n")
        .arg(QStringLiteral(ZELKO_VERSION_TEXT), QString::fromLatin1(ReportVersion()));
}

// Answers that need no window: help, version, the schema script, the first
// administrator, and the error for an option the program does not know
// (before a display is needed). -1: go on.
int answerWithoutWindow(int argc, char *argv[])
{
    // A plain application object (no display) for the translations of the
    // parser's own texts; it is gone before the program's own is made.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    ZelkoApplication::LoadTranslations(&core);
    QCommandLineParser parser;
    const Options o;
    o.addTo(parser);
    CommandLine::addQtOptions(parser);
    const QStringList args = CommandLine::arguments(argc, argv);
    if (const int rc = CommandLine::answer(parser, args, QStringLiteral("Zelko"), versionText(), MaintCli::wanted(args));
        rc >= 0)
        return rc;
    // Copy, check, backup and restore of the database need no display either.
    if (const int rc = MaintCli::run(parser); rc >= 0)
        return rc;
    if (parser.isSet(o.createAdmin) || parser.isSet(o.createAdminFile))
        return createAdministratorWithoutWindow(parser, o);
    if (!parser.isSet(o.printSchema))
        return -1;
    const QString backend = parser.value(o.printSchema);
    if (!SqlDialect::isTypeName(backend)) {
        QTextStream(stderr) << QStringLiteral("--print-schema 需要 sqlite、postgres 或 mssql\n");
        return 1;
    }
    return printSchema(backend);
}

}

int main(int argc, char *argv[])
{
    // Before the first application object: Qt reads the workstation's locale once.
    ChineseUi::prepareEnvironment();
    if (const int rc = answerWithoutWindow(argc, argv); rc >= 0)
        return rc;

    ZelkoApplication app(argc, argv);
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    parser.parse(app.arguments());      // checked before the application object was made
    AppPaths::initHome(parser.isSet(options.home) ? parser.value(options.home) : QString());

    if (parser.isSet(options.initSqlite))
        TSettingIni::createSqliteDefault();

    // The program ends through the main window (its closing question, or a
    // login that says so), not when its last window happens to close.
    app.setQuitOnLastWindowClosed(false);
    TDataModule1 dataModule;
    DataModule1 = &dataModule;
    // The main window comes first and stays hidden until a login succeeded.
    TMainForm mainForm;
    // The developer's debug window: Alt+O in any window shows or hides it.
    DebugWindow::InstallShortcuts(&mainForm);
    // The windows the main window opens, created once and shown on demand.
    InstallWindows();
    const Startup::Result r = Startup::Run(&dataModule);
    if (r != Startup::Result::Connected)
        return 1;

    const ConnParams &p = dataModule.params();
    QTextStream(stdout) << QStringLiteral("已连接到数据库 (%1): %2\n")
                               .arg(SqlDialect::nameOf(p.type),
                                    p.type == DbType::SQLite ? p.file : p.host() + QLatin1Char('/') + p.database)
                        << Qt::flush;

    if (Startup::EnsureAdministrator() == Startup::AdminResult::Cancelled)
        return 0;
    // "登录" first looks for a newer release at the update address (setting "updateurl").
    TLoginForm::SetUpdateCheck([](TLoginForm &form) {
        UpdateCheck::Options options = UpdateCheck::FromSettings();
        options.userAgent = TLoginForm::httpUserAgent();
        return UpdateCheck::Run(&form, form.IdHTTP1, options);
    });
    if (mainForm.RunLogin() != TLoginForm::Outcome::LoggedIn)
        return 0;
    return app.exec();
}
