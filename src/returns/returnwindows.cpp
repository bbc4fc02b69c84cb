#include "returns/returnwindows.h"

#include "ui/windows.h"
#include "ui/msgbox.h"
#include "orders/bllsellorder.h"
#include "returns/bllsalereturn.h"
#include "returns/order_addreturnform.h"
#include "returns/order_qryreturnform.h"
#include "returns/order_returnform.h"
#include "returns/returndetailform.h"

namespace {

template <class T>
T *make()
{
    if (T *w = Windows::find<T>())
        return w;
    auto *w = new T(Windows::parentWidget());
    w->hide();
    Windows::add(w);
    return w;
}

}

void InstallReturnWindows()
{
    const bool first = !Windows::find<TOrder_QryReturnForm>();
    auto *entry = make<TOrder_ReturnForm>();
    auto *add = make<TOrder_AddReturnForm>();
    auto *detail = make<TReturnDetailForm>();
    auto *list = make<TOrder_QryReturnForm>();
    list->AddForm = add;
    list->DetailForm = detail;
    add->SetOrderReturn([](const QString &guid) { return OpenSellReturn(guid); });
    // The list shows a return made from an order once it is stored.
    if (first)
        QObject::connect(entry, &TOrder_ReturnForm::ReturnSaved, list, [list] {
            if (list->isVisible())
                list->Query();
        });
    if (Windows::Shell *shell = Windows::shell())
        shell->RegisterTabWindow(QStringLiteral("btnreturnmanage"), list);
}

bool OpenSellReturn(const QString &orderGuid)
{
    const TModelSellOrderEx order = BllSellOrder().GetOrder(orderGuid);
    if (order.SalesOrderGUID.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该销售单不存在，可能已被删除"));
        return false;
    }
    if (!BLLsaleReturn::MayReturn(order.AddUserID)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您只能对自己开出的销售单退货"));
        return false;
    }
    auto *f = make<TOrder_ReturnForm>();
    f->DispData(order);
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenFreeReturn()
{
    auto *f = make<TOrder_AddReturnForm>();
    f->ClearAll();
    return Windows::runModal(f) == QDialog::Accepted;
}
