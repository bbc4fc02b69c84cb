// A stand-in for Zelko in the whole-update test: it takes its program folder and
// settings as Zelko does, wires the login window's update check the way the
// program entry does, presses "登录" once and notes in the home folder's
// "e2e.log" its version and whether the login went on or an update started.
// Built twice: with the version compiled into the program, and a newer one.
#include "accounts/loginform.h"
#include "app/apppaths.h"
#include "ui/msgbox.h"
#include "update/updatecheck.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppPaths::init(app.arguments());
    // The user says yes to the update question.
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &) { return true; });

    UpdateCheck::Options options = UpdateCheck::FromSettings();
#ifdef ZELKO_E2E_MAJOR
    options.running = TUpdateVersion::of(ZELKO_E2E_MAJOR, 0, 0);
#endif
    options.timeoutMs = 5000;
    TLoginForm::SetUpdateCheck([&](TLoginForm &form) {
        options.userAgent = TLoginForm::httpUserAgent();
        return UpdateCheck::Run(&form, form.IdHTTP1, options);
    });
    TLoginForm login;
    login.imgloginClick();

    QFile log(AppPaths::file(QStringLiteral("e2e.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return 2;
    log.write(options.running.text().toUtf8() + ' '
              + (login.EndProgram() ? "update-started" : "login-continued") + '\n');
    return 0;
}
