#include "purchase/bllorderpaste.h"

#include "app/store.h"
#include "app/storerules.h"
#include "finance/bllrecvmm.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"

namespace {

template <typename Order, typename SaveOne>
TPasteSaveResult saveAll(QList<Order> &orders, const BllOrderPaste::Progress &progress, SaveOne saveOne)
{
    TPasteSaveResult r;
    if (orders.isEmpty()) {
        r.error = TOrderError::NoLines;
        return r;
    }
    QList<Order> work = orders;
    int done = 0;
    const bool ok = Store::inBatch([&] {
        for (Order &o : work) {
            const TOrderResult one = saveOne(o);
            if (!one.ok) {
                r.error = one.error;
                r.orderCode = o.OrderCode;
                return false;
            }
            ++done;
            if (progress && !progress(done, int(work.size()))) {
                r.cancelled = true;
                return false;
            }
        }
        return true;
    });
    if (!ok) {
        if (r.error == TOrderError::None && !r.cancelled)
            r.error = TOrderError::Database;
        return r;
    }
    orders = work;
    r.ok = true;
    r.stored = done;
    return r;
}

}

QString TPasteSaveResult::message() const
{
    if (ok)
        return QStringLiteral("成功保存了%1条记录").arg(stored);
    if (cancelled)
        return QStringLiteral("已取消，没有保存任何单据");
    switch (error) {
    case TOrderError::DuplicateCode:
        return QStringLiteral("单号%1已经存在，没有保存任何单据").arg(orderCode);
    case TOrderError::NoCode:
        return QStringLiteral("有单据没有单号，没有保存任何单据");
    case TOrderError::NoLines:
        return QStringLiteral("没有正确的记录");
    default:
        break;
    }
    return orderCode.isEmpty() ? QStringLiteral("保存失败，没有保存任何单据")
                               : QStringLiteral("单号%1保存失败，没有保存任何单据").arg(orderCode);
}

TPasteSaveResult BllOrderPaste::SaveInStockOrders(QList<TModelInstockEx> &orders, bool moveStock,
                                                  const Progress &progress) const
{
    TOrderSaveOptions options;
    options.autoNumber = false;
    options.moveStock = moveStock;
    const BllInStockOrder store;
    return saveAll(orders, progress, [&](TModelInstockEx &o) { return store.SaveNewInStockOrder(o, options); });
}

TPasteSaveResult BllOrderPaste::SaveSellOrders(QList<TModelSellOrderEx> &orders, bool moveStock,
                                               const Progress &progress) const
{
    TOrderSaveOptions options;
    options.autoNumber = false;
    options.moveStock = moveStock;
    const BllRecvmm store;
    return saveAll(orders, progress, [&](TModelSellOrderEx &o) {
        return store.SaveNewSellOrder(o, options, QStringLiteral("批量添加销售单"));
    });
}
