#pragma once
#include <functional>

class QString;
class QWidget;
class TfrmConset;
class TDataModule1;

// Start-up of the main program up to a working database connection: login
// state defaults, the settings file, the connection and, when that fails, the
// connection dialog.
namespace Startup {

enum class Result { Connected, NoSettings, Cancelled };

// Shows the dialog modally and returns whether it ended with OK. Tests replace it.
using DialogRunner = std::function<bool(TfrmConset &)>;

Result Run(TDataModule1 *dataModule, QWidget *owner = nullptr, const DialogRunner &runDialog = {});

}
