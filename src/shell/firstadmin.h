#pragma once
// The first start of a new database: its administrator, made before the
// first login (a step of the program's composition root).
#include <functional>

class QIODevice;
class QString;
class QWidget;
class TInitAdminFrm;

namespace Startup {

// First start, after the connection: when no account can log in, the
// administrator's password is asked for twice and the account "admin" made
// before the login window; the company profile typed beside it is stored.
enum class AdminResult { Present, Created, Cancelled };
using AdminDialogRunner = std::function<bool(TInitAdminFrm &)>;
AdminResult EnsureAdministrator(QWidget *owner = nullptr, const AdminDialogRunner &runDialog = {});

// The same without a window (--create-admin, --create-admin-file FILE): the
// password is the first line of input (asked twice, not echoed, when input is
// a terminal). Returns the program's exit code: 0 made, 2 an account can
// already log in (nothing changed), 1 failure; message says what happened.
int CreateAdministrator(QIODevice &input, QString *message, bool terminal = false);

}
