#include "finance/financewindows.h"

#include "ui/windows.h"
#include "finance/balancemmfrm.h"
#include "finance/balanceqryfrm.h"
#include "finance/liuaddform.h"
#include "finance/liuzform.h"
#include "finance/payqryfrm.h"
#include "finance/paymmfrm.h"
#include "finance/recvmmfrm.h"
#include "finance/recvqryfrm.h"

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

void InstallFinanceWindows()
{
    make<TrecvmmFrm>();
    auto *recvQry = make<TRecvQryFrm>();
    auto *paymm = make<TPaymmFrm>();
    auto *payQry = make<TPayQryFrm>();
    auto *balancemm = make<TbalancemmFrm>();
    auto *balanceQry = make<TBalanceQryFrm>();
    auto *liuadd = make<TLiuaddform>();
    auto *liuz = make<TLiuzform>();
    payQry->PaymmFrm = paymm;
    balanceQry->BalancemmFrm = balancemm;
    liuz->Liuaddform = liuadd;

    Windows::Shell *shell = Windows::shell();
    if (!shell)
        return;
    shell->RegisterTabWindow(QStringLiteral("btnrecvqry"), recvQry);
    shell->RegisterTabWindow(QStringLiteral("btnpayqry"), payQry);
    shell->RegisterTabWindow(QStringLiteral("btnbalance"), balanceQry);
    shell->RegisterTabWindow(QStringLiteral("Button1"), liuz);
}

bool OpenStockFlow(const TModelsimpleICList &items)
{
    auto *w = Windows::find<TLiuaddform>();
    if (!w)
        return false;
    w->SetStockRows(items);
    return Windows::runModal(w) == QDialog::Accepted;
}
