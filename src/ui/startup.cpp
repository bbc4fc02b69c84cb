#include "startup.h"

#include "app/datamodule.h"
#include "app/globals.h"
#include "app/settings.h"
#include "ui/frmconset.h"
#include "ui/msgbox.h"

#include <QApplication>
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
    if (!settings.hasSystemSection()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     QStringLiteral("配置文件 setting.ini 中没有 [system] 节，无法连接数据库。\n"
                                    "请在 [system] 节写明 dbtype（sqlite、postgres 或 mssql）及连接设置。"),
                     owner);
        return Result::NoSettings;
    }
    if (!settings.dbTypeKnown()) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     QStringLiteral("配置文件 setting.ini 中 [system] 节的 dbtype=%1 无效，可用的值为：sqlite、postgres、mssql。")
                         .arg(settings.value(QStringLiteral("dbtype"))),
                     owner);
        return Result::NoSettings;
    }
    QString error;
    if (dataModule->Connect(settings.connParams(), &error))
        return Result::Connected;
    if (settings.dbType() == DbType::SQLite) {
        // The embedded database has no server to choose: say why, once.
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"),
                     QStringLiteral("不能打开数据库文件 %1：%2").arg(settings.dbFile(), error), owner);
        return Result::Cancelled;
    }

    if (!runDialog && !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // A command-line form without a display: no dialog to ask in.
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), QStringLiteral("不能连接数据库：%1").arg(error), owner);
        return Result::Cancelled;
    }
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
