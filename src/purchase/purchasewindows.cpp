#include "purchase/purchasewindows.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "app/store.h"
#include "purchase/orderaddstockform.h"
#include "purchase/orderpasteforms.h"
#include "purchase/orderqrystockform.h"

namespace {

template <class T>
T *make()
{
    if (T *w = Windows::find<T>())
        return w;
    auto *w = new T(Windows::parentWidget());
    Windows::add(w);
    return w;
}

}

void InstallPurchaseWindows()
{
    auto *entry = make<TOrder_addStockForm>();
    auto *paste = make<TOrderinstockpasteForm>();
    make<TOrderSellPasteForm>();
    auto *list = make<TOrder_QrystockForm>();
    list->EntryForm = entry;
    list->PasteForm = paste;

    Windows::Shell *shell = Windows::shell();
    if (!shell)
        return;
    shell->RegisterTabWindow(QStringLiteral("btnstockOrdermanager"), list);
    shell->SetOpener(QStringLiteral("btnaddstockorder"), [] { OpenInStockOrderEntry(); });
}

bool OpenInStockOrderEntry()
{
    auto *f = Windows::find<TOrder_addStockForm>();
    if (!f)
        return false;
    f->PrepareNew();
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenInStockOrderWithLines(const TModelInstockOrderDetailList &lines, const QString &supplierCode)
{
    auto *f = Windows::find<TOrder_addStockForm>();
    if (!f)
        return false;
    f->PrepareNewWithLines(lines, supplierCode);
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenInStockOrderForStock(const TModelsimpleICList &items)
{
    TModelInstockOrderDetailList lines;
    QString code;
    for (const TModelsimpleIC &ic : items) {
        TModelInstockOrderDetail d;
        d.PModel = ic.PModel;
        d.PProductor = ic.PProductor;
        d.PPackage = ic.PPackage;
        d.PQuantity = ic.PQuantity;
        d.PProductDate = ic.PProductDate;
        d.Packaging = ic.Packaging;
        d.PCostPrice = ic.PCostPrice;
        d.PPrice = ic.PPrice;
        d.StoreLocation = ic.StoreLocation;
        d.Marking = ic.Marking;
        d.PMemo = ic.PMemo;
        // The stock description only for those who may see it.
        if (HasDataPrivilege(DataRight::SeeStockDescription))
            d.Description = ic.Description;
        lines << d;
        if (!ic.CompanyCode.trimmed().isEmpty())
            code = ic.CompanyCode.trimmed();
    }
    BllOperateLog().AddLog(QStringLiteral("进入补货入库"), QString(), QString(), 0, 1);
    return OpenInStockOrderWithLines(lines, code);
}

bool OpenInStockPaste()
{
    auto *f = Windows::find<TOrderinstockpasteForm>();
    return f && Windows::runModal(f) == QDialog::Accepted;
}

bool OpenSellOrderPaste()
{
    auto *f = Windows::find<TOrderSellPasteForm>();
    return f && Windows::runModal(f) == QDialog::Accepted;
}
