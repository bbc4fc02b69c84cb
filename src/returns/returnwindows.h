#pragma once
// The sales return windows: their installation and the ways other windows
// open them.
#include <QString>

// Makes the windows (once), registers them and docks "退货记录查询管理" on the
// shell's "退货记录管理" (btnreturnmanage) when there is a shell.
void InstallReturnWindows();

// "销售退货" for the stored order with this GUID (the sales query's "退货"),
// modally. True when a return was stored; false when the order does not
// exist (the user is told) or nothing was returned.
bool OpenSellReturn(const QString &orderGuid);

// "新增退货": a free return, modally. True when it was stored.
bool OpenFreeReturn();
