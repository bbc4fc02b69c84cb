#include "uploadwindows.h"

#include "ui/choseoptionform.h"
#include "ui/windows.h"
#include "bllset.h"
#include "setform.h"
#include "uploadforms.h"
#include "uploadtext.h"
#include "webview.h"

#include <QCoreApplication>

namespace {

template <class T>
T *install()
{
    T *w = Windows::find<T>();
    if (!w) {
        w = new T(Windows::parentWidget());
        w->hide();
        Windows::add(w);
    }
    return w;
}

}

void InstallUploadWindows()
{
    install<TUpdate2ICnetForm>();
    install<TUpdate2HqewForm>();
    install<TUpdate2WeiKuForm>();
    install<TSetform>();
}

void UploadStockRows(QWidget *parent, const TModelsimpleICList &rows)
{
    const int site = TChoseOptionForm::Choose(parent, UploadText::SiteNames());
    if (site < 0 || site > UploadText::WeiKu)
        return;
    const QString text = UploadText::Build(UploadText::Site(site), rows, VirtualStockSetting,
                                           UploadText::Rights::current());
    TUpdate2WebForm *form = nullptr;
    switch (site) {
    case UploadText::ICNet:
        form = install<TUpdate2ICnetForm>();
        break;
    case UploadText::Hqew:
        form = install<TUpdate2HqewForm>();
        form->opertype = 1;
        break;
    case UploadText::WeiKu:
        form = install<TUpdate2WeiKuForm>();
        form->opertype = 1;
        break;
    }
    form->uploadstr = text;
    Windows::runModal(form);
}

void ShowUploadSettings()
{
    Windows::runModal(install<TSetform>());
}

void ReadUploadSettings()
{
    bllSet().ReadVirtualStocksetting();
}

TWebView *NewWebPanelView(QWidget *parent)
{
    if (!TWebView::Available())
        return nullptr;
    auto *view = new TWebView(parent);
    view->SetStripAds(true);
    return view;
}
