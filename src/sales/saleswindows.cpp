#include "saleswindows.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "orders/bllsellorder.h"
#include "sales/order_addsellform.h"
#include "sales/orderqrysellform.h"
#include "sales/sellentrycalc.h"
#include "stock/bllsimpleic.h"

#include <QLineEdit>

namespace {

// Resets the window for a new use; null when it holds an order the user keeps.
TOrder_AddSellForm *prepared(int mode)
{
    TOrder_AddSellForm *f = SellOrderForm();
    if (!f->ReleaseForReuse())
        return nullptr;
    f->ClearAllData();
    f->opertype = mode;
    return f;
}

int showModeless(TOrder_AddSellForm *f)
{
    f->setModal(false);
    f->show();
    f->raise();
    f->activateWindow();
    return QDialog::Accepted;
}

}

void InstallSalesWindows()
{
    SellOrderForm();
    InstallSalesQuery();
    if (Windows::Shell *shell = Windows::shell())
        shell->SetOpener(QStringLiteral("btnaddsaleorder"), [] { OpenNewSellOrder(); });
}

TOrder_AddSellForm *SellOrderForm()
{
    auto *f = Windows::find<TOrder_AddSellForm>();
    if (!f) {
        f = new TOrder_AddSellForm(Windows::parentWidget());
        f->hide();
        Windows::add(f);
    }
    return f;
}

int OpenNewSellOrder()
{
    TOrder_AddSellForm *f = prepared(TOrder_AddSellForm::OTAdd);
    return f ? Windows::runModal(f) : int(QDialog::Rejected);
}

namespace {

// costKnown: per line, whether its cost is known (all when empty); an
// unknown cost leaves the cell blank.
int openWithLines(const QString &customerCode, const QList<TModelSellOrderDetail> &lines,
                  const QList<bool> &costKnown, bool modal)
{
    using namespace SellEntry;
    TOrder_AddSellForm *f = prepared(TOrder_AddSellForm::OTAdd);
    if (!f)
        return QDialog::Rejected;
    if (!customerCode.trimmed().isEmpty())
        f->EdtCode->setText(customerCode.trimmed());
    for (int i = 0; i < lines.size(); ++i) {
        const TModelSellOrderDetail &d = lines.at(i);
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << QString();
        cells[ColModel] = d.PModel;
        cells[ColProductor] = d.PProductor;
        cells[ColPackage] = d.PPackage;
        cells[ColProductDate] = d.PProductDate;
        cells[ColUnit] = d.Punit;
        // The cost goes with the line even where its column is hidden.
        if (costKnown.value(i, true))
            cells[ColCost] = numberText(d.PCostPrice);
        cells[ColPrice] = numberText(d.PPrice);
        cells[ColQuantity] = numberText(d.PQuantity);
        cells[ColLocate] = d.StoreLocation;
        cells[ColRemark] = d.PRemark;
        cells[ColCode] = d.CompanyCode;
        cells[ColReplace] = d.PModelReplace;
        f->AddGridRow(cells);
    }
    return modal ? Windows::runModal(f) : showModeless(f);
}

}

int OpenSellOrderWithLines(const QString &customerCode, const QList<TModelSellOrderDetail> &lines, bool modal)
{
    return openWithLines(customerCode, lines, {}, modal);
}

int OpenSellOrderForEnquiry(const QString &customerCode, QList<TModelSellOrderDetail> lines)
{
    QList<bool> known;
    const BllSimpleIC stock;
    for (TModelSellOrderDetail &d : lines) {
        const std::optional<TModelsimpleIC> ic =
            stock.IcExist(d.PModel, d.PProductor, d.PPackage, d.PProductDate, QString(), QString());
        if (ic)
            d.PCostPrice = ic->PCostPrice;
        known << ic.has_value();
    }
    return openWithLines(customerCode, lines, known, true);
}

int OpenSellOrderForStock(const TModelsimpleICList &items)
{
    if (items.isEmpty())
        return QDialog::Rejected;
    const bool seeList = HasDataPrivilege(DataRight::SeeListPrice);
    QList<TModelSellOrderDetail> lines;
    QString log;
    for (const TModelsimpleIC &ic : items) {
        TModelSellOrderDetail d;
        d.PModel = ic.PModel;
        d.PProductor = ic.PProductor;
        d.PPackage = ic.PPackage;
        d.PProductDate = ic.PProductDate;
        d.Punit = ic.Punit;
        d.PCostPrice = ic.PCostPrice;   // shown only with "1001"
        d.PPrice = seeList ? ic.PPrice : 0;
        d.PQuantity = ic.PQuantity;
        d.StoreLocation = ic.StoreLocation;
        d.PRemark = ic.PMemo;
        d.CompanyCode = ic.CompanyCode;
        lines << d;
        log += QStringLiteral("型号") + ic.PModel + QStringLiteral("品牌") + ic.PProductor + QStringLiteral("封装")
               + ic.PPackage + QStringLiteral("年份") + ic.PProductDate + QStringLiteral("编码") + ic.CompanyCode
               + QLatin1Char(';');
    }
    const int r = OpenSellOrderWithLines(QString(), lines, false);
    if (r == QDialog::Accepted)
        BllOperateLog().AddLog(QStringLiteral("执行查询窗口的出销售单"), QString(), log, 0, 1);
    return r;
}

bool OpenSellOrder(const QString &orderGuid, int mode)
{
    const int m = mode == TOrder_AddSellForm::OTLook ? TOrder_AddSellForm::OTLook : TOrder_AddSellForm::OTModi;
    const TModelSellOrderEx order = BllSellOrder().GetOrder(orderGuid);
    if (order.SalesOrderGUID.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该销售单不存在，可能已被删除"));
        return false;
    }
    TOrder_AddSellForm *f = prepared(m);
    if (!f)
        return false;
    f->Dispdata(order);
    if (m == TOrder_AddSellForm::OTLook)
        Windows::runModal(f);
    else
        showModeless(f);
    return true;
}
