#pragma once
// Publishing stock on the trading websites: the long-lived windows, the
// upload of stock rows and the browser of other windows' web panels.
#include "model/modelsimpleic.h"

class QWidget;
class TWebView;

// Makes the three upload windows and the settings window (once) and
// registers them.
void InstallUploadWindows();

// "上传到网站": the user picks the site in "请选择"; the rows' text (figures
// raised by the settings in memory, only what the user may see) goes to that
// site's window, which opens modally. Cancelling does nothing.
void UploadStockRows(QWidget *parent, const TModelsimpleICList &rows);

// "上传设置": the settings window, modally.
void ShowUploadSettings();

// Reads the virtual-stock settings into memory (after each login).
void ReadUploadSettings();

// A browser for a window's web panel (a page is made only when one is
// shown); null when the browser cannot start here (TWebView::Available).
TWebView *NewWebPanelView(QWidget *parent);
