#include "accounts/loginform.h"
#include "shell/firstadmin.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "app/application.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/debugwindow.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "update/updatecheck.h"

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
int createAdministrator(const QStringList &args)
{
    QTextStream err(stderr);
    QFile input;
    bool terminal = false;
    const qsizetype fileArg = args.indexOf(QStringLiteral("--create-admin-file"));
    if (fileArg >= 0) {
        input.setFileName(args.value(fileArg + 1));
        if (args.value(fileArg + 1).isEmpty() || !input.open(QIODevice::ReadOnly)) {
            err << QStringLiteral("不能读取密码文件 %1\n").arg(args.value(fileArg + 1));
            return 1;
        }
    } else {
        input.open(stdin, QIODevice::ReadOnly);
    }
#ifdef Q_OS_UNIX
    // Typed at a terminal: asked twice and not echoed.
    termios saved{};
    terminal = fileArg < 0 && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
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

}

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--print-schema")
            return printSchema(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());

    ZelkoApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppPaths::init(args);

    if (args.contains(QStringLiteral("--init-sqlite")))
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

    if (args.contains(QStringLiteral("--create-admin")) || args.contains(QStringLiteral("--create-admin-file")))
        return createAdministrator(args);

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
