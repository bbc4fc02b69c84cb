/*
 * Creates the first administrator account when no enabled account exists, either through the
 * TInitAdminFrm dialog or from a text stream. Both paths check HasEnabledAccount first and change
 * nothing when an account already exists.
 */
#include "firstadmin.h"

#include "accounts/bllaccount.h"
#include "accounts/initadminfrm.h"
#include "bllcompany.h"
#include "app/utils.h"

#include <QIODevice>
#include <QString>

namespace Startup {

AdminResult EnsureAdministrator(QWidget *owner, const AdminDialogRunner &runDialog)
{
    if (BLLAccount().HasEnabledAccount())
        return AdminResult::Present;
    TInitAdminFrm dialog(owner);
    // The company profile typed beside the password is kept for every workstation.
    dialog.SaveProfile = [](const TModelCompany &profile) { return BllCompany().SaveProfile(profile); };
    // When runDialog is given, it replaces exec, and its return value counts as acceptance.
    const bool ok = runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted;
    // An accepted dialog still counts as Cancelled unless an enabled account exists afterwards.
    if (!ok || !BLLAccount().HasEnabledAccount())
        return AdminResult::Cancelled;
    return AdminResult::Created;
}

int CreateAdministrator(QIODevice &input, QString *message, bool terminal)
{
    auto say = [message](const QString &text) {
        if (message)
            *message = text;
    };
    auto readLine = [&input]() {
        QByteArray line = input.readLine();
        // Trailing CR and LF are stripped, so "secret\r\n" becomes "secret"; inner and leading
        // spaces stay.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    };
    if (BLLAccount().HasEnabledAccount()) {
        say(QStringLiteral("已有可以登录的帐号，未作改动"));
        return 2;
    }
    const QString password = readLine();
    // An all-blank password is refused, but a non-blank one is hashed untrimmed.
    if (password.trimmed().isEmpty()) {
        say(QStringLiteral("密码不能为空"));
        return 1;
    }
    // The confirmation line is read only when input is a terminal.
    if (terminal && readLine() != password) {
        say(QStringLiteral("两次密码必须相同"));
        return 1;
    }
    switch (BLLAccount().CreateFirstAdministrator(MD5OfText(password))) {
    case BLLAccount::AdminSetup::Created:
        say(QStringLiteral("管理员帐号 %1 已建立").arg(BLLAccount::firstAdministratorName()));
        return 0;
    case BLLAccount::AdminSetup::AlreadyPresent:
        say(QStringLiteral("已有可以登录的帐号，未作改动"));
        return 2;
    case BLLAccount::AdminSetup::Failed:
        break;
    }
    say(QStringLiteral("管理员帐号建立失败"));
    return 1;
}

}
