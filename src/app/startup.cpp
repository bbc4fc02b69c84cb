#include "startup.h"

#include "datamodule.h"
#include "frmconset.h"
#include "globals.h"
#include "msgbox.h"
#include "settings.h"
#include "utils.h"

#include <QString>

namespace Startup {

Result Run(TDataModule1 *dataModule, QWidget *owner, const DialogRunner &runDialog)
{
    // The program writes dates in its own fixed forms; the workstation's
    // settings are left as they are.
    ResetLoginState();

    if (!TSettingIni::exists()) {
        MsgBox::show(MsgBox::Plain, QString(), QStringLiteral("配置文件不存在!"), owner);
        return Result::NoSettings;
    }
    TSettingIni settings;
    if (dataModule->Connect(settings.connParams()))
        return Result::Connected;

    TfrmConset dialog(dataModule, &settings, owner);
    const bool ok = runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok || !dialog.Ok) {
        dataModule->Disconnect();
        return Result::Cancelled;
    }
    // The dialog connected with the server it stored; that connection stays.
    return dataModule->IsConnected() ? Result::Connected : Result::Cancelled;
}

}
