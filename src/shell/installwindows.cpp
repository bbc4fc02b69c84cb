#include "installwindows.h"

#include "accounts/empmanagefrm.h"
#include "ui/windows.h"
#include "customers/customereditfrm.h"
#include "customers/bllcustomer.h"
#include "customers/customermanagefrm.h"
#include "customers/customerwindows.h"
#include "finance/financewindows.h"
#include "finance/recvmmfrm.h"
#include "mainform.h"
#include "maint/dbbackup.h"
#include "maint/maintforms.h"
#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "printing/expressprint.h"
#include "printing/printduimoneyform.h"
#include "printing/printwindows.h"
#include "printing/sellorderprint.h"
#include "purchase/orderqrystockform.h"
#include "purchase/purchasewindows.h"
#include "quotes/quotepriceqryform.h"
#include "quotes/quotewindows.h"
#include "returns/returnwindows.h"
#include "sales/order_addsellform.h"
#include "sales/orderqrysellform.h"
#include "sales/saleswindows.h"
#include "shell/noticeform.h"

#include <QPushButton>
#include "stock/icqryhistoryform.h"
#include "stock/lackforms.h"
#include "stock/stockmaintwindows.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "upload/uploadwindows.h"
#include "upload/webview.h"
#include "app/websites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The stock query's web panel: a browser that shows, unless "不同步网页" is
// ticked, the part search of the site chosen in the main window's search bar
// (or the configured one) for the first part number searched.
QWidget *stockWebPanel(QWidget *parent, QPointer<TMainForm> main)
{
    TWebView *view = NewWebPanelView(parent);
    if (!view)
        return nullptr;
    TStockQryForm *form = nullptr;
    for (QWidget *w = parent; w && !form; w = w->parentWidget())
        form = qobject_cast<TStockQryForm *>(w);
    if (!form)
        return view;
    QObject::connect(view, &QWebEngineView::loadFinished, form, &TStockQryForm::WebLoadFinished);
    QObject::connect(form->model, &QAbstractItemModel::modelReset, view, [form, view, main] {
        if (form->chkQryWeb->isChecked())
            return;
        QString key;
        for (const QString &line : form->KeyMemo->toPlainText().split(QLatin1Char('\n')))
            if (!(key = line.trimmed()).isEmpty())
                break;
        if (key.isEmpty())
            return;
        const int chosen = main ? main->cbbIcType->currentIndex() : 0;
        const auto site = chosen >= 1 && chosen <= 3 ? WebSites::Site(chosen - 1) : WebSites::PanelSite();
        const QUrl url(WebSites::SearchAddress(site, key));
        if (view->property("searched").toUrl() == url)
            return;
        view->setProperty("searched", url);
        view->Open(url);
    });
    return view;
}

}

void InstallWindows()
{
    TMainForm *main = MainForm;

    // Stock.
    InstallStockQuery();
    auto *history = Windows::find<TFrmICQryHistory>();
    if (!history) {
        history = new TFrmICQryHistory(Windows::parentWidget());
        Windows::add(history);
    }

    // Stock maintenance and shortage windows (the stock query's 修改, 设置库存预警,
    // 拆分 and 合并 among them); a shortage record's customer comes from the
    // customer windows.
    InstallStockMaintenance();

    // Customers and suppliers; the stock query window's supplier button shows them.
    InstallCustomerWindows();
    TStock_LackAddForm::SetCustomerLookup(
        [](const QString &code) { return BllCustomer().GetCustomerByCode(code, CustomerKind::Customer); });
    TStock_LackAddForm::SetCustomerChooser(
        [](QWidget *parent) { return Windows::choosePartner(parent, CustomerKind::Customer); });
    TStockQryForm::SetSupplierDetails([](QWidget *, const QString &code) { ShowSupplierDetails(code); });

    // Stock upload to the trading websites, from the stock query's selected rows.
    InstallUploadWindows();
    if (auto *stock = Windows::find<TStockQryForm>()) {
        stock->SetAction(stock->btnUpload, [stock] {
            if (stock->model->rowCount() == 0)
                return;
            TModelsimpleICList rows;
            for (int r : stock->SelectedRows())
                rows << stock->model->row(r).ic;
            UploadStockRows(stock, rows);
        });
        stock->SetAction(stock->btnUploadSet, [] { ShowUploadSettings(); });
    }
    TMainForm::SetAfterLoginWork(QStringLiteral("upload"), [] { ReadUploadSettings(); });
    TStockQryForm::SetWebViewFactory(
        [main = QPointer<TMainForm>(main)](QWidget *parent) { return stockWebPanel(parent, main); });

    // Finance; the stock query's "库存流动" registers a goods flow of its selected rows.
    InstallFinanceWindows();
    if (auto *stock = Windows::find<TStockQryForm>()) {
        stock->SetAction(stock->btnStockFlow, [stock] {
            if (stock->model->rowCount() == 0)
                return;
            TModelsimpleICList items;
            for (int r : stock->SelectedRows())
                items << stock->model->row(r).ic;
            if (OpenStockFlow(items))
                stock->Reopen();
        });
    }

    // Purchases: "采购管理" and "新增入库单"; the stock query's "补货入库"
    // makes a purchase order of its selected rows; the purchase list's
    // supplier button shows the supplier.
    InstallPurchaseWindows();
    TOrder_QrystockForm::SetSupplierDetails([](const QString &code) { ShowSupplierDetails(code); });
    if (auto *stock = Windows::find<TStockQryForm>()) {
        stock->SetAction(stock->btnInStock, [stock] {
            TModelsimpleICList items;
            for (int r : stock->SelectedRows())
                items << stock->model->row(r).ic;
            if (items.isEmpty())
                return;
            OpenInStockOrderForStock(items);
            stock->Reopen();
        });
    }

    // The shortage list's "补货入库" makes a purchase order of its selected records.
    if (auto *lack = Windows::find<TStock_lackForm>())
        lack->SetAction(lack->btnmodify, [lack] {
            QString code;
            const TModelInstockOrderDetailList lines = lack->RestockLines(&code);
            if (!lines.isEmpty())
                OpenInStockOrderWithLines(lines, code);
        });

    // Enquiries: the main window's "记录客户询价" and "询报价导入导出"; the
    // customer window's and the stock query's "记录客户询价".
    InstallQuoteWindows();
    if (auto *customers = Windows::find<TCustomerManageFrm>())
        customers->SetEnquiryOpener([](const QString &code) { OpenEnquiryForCustomer(code); });
    if (auto *stock = Windows::find<TStockQryForm>()) {
        stock->SetAction(stock->btnAddQuote, [stock] {
            TModelsimpleICList items;
            for (int r : stock->SelectedRows())
                items << stock->model->row(r).ic;
            OpenEnquiryForStock(items);
        });
    }

    // Sales orders: the main window's "新增销售单", the stock query's "生成销售单"
    // and the reminder
    // window's orders, which open in view mode.
    InstallSalesWindows();
    if (auto *stock = Windows::find<TStockQryForm>()) {
        stock->SetAction(stock->btnSellOrder, [stock] {
            TModelsimpleICList items;
            for (int r : stock->SelectedRows())
                items << stock->model->row(r).ic;
            OpenSellOrderForStock(items);
        });
    }

    // The sales desk ("销售管理"): the batch paste, the receipt window, the
    // customer button; the reminder window's orders are listed there.
    if (auto *desk = Windows::find<TOrder_QrySellForm>()) {
        desk->SetAction(desk->btnimport, [desk] {
            if (OpenSellOrderPaste())
                desk->Requery();
        });
        desk->SetReceiptAsker([](const TModelRecvmm &order) -> std::optional<TModelRecvmm> {
            auto *recv = Windows::find<TrecvmmFrm>();
            return recv ? recv->AskReceipt(order) : std::nullopt;
        });
        // "对帐": the customer statement, previewed by the statement print.
        desk->SetAction(desk->btnPairMoney, [desk] {
            TSellStatement statement;
            if (desk->PrepareStatement(&statement))
                PrintCustomerStatement(BllSellQry::StatementOrders(statement), desk);
        });
        Tnoticeform::SetOrderOpener([desk](const QString &guid) {
            if (Windows::Shell *shell = Windows::shell())
                shell->ShowAsTab(desk);
            desk->LoadOrder(guid);
        });
    }
    TOrder_QrySellForm::SetCustomerDetails([](const QString &code) {
        InstallCustomerWindows();
        CustomerEditFrm->ModiType = 3;
        CustomerEditFrm->CustomType = CustomerKind::Customer;
        CustomerEditFrm->ClearallText();
        CustomerEditFrm->LoadCustomerByCode(code);
        Windows::runModal(CustomerEditFrm);
    });

    // Enquiry lines: "询报价查询"'s "生成销售单" fills a new sales order
    // (modally); the reminder window opens a line there (types 3, 4 and 6).
    if (auto *quotes = Windows::find<TQuotePriceQryForm>())
        quotes->SetSellOrderOpener([](const QString &code, const QList<TModelSellOrderDetail> &lines) {
            return OpenSellOrderForEnquiry(code, lines);
        });
    Tnoticeform::SetQuoteOpener([](const QString &guid, bool showOnly) { OpenQuoteLine(guid, showOnly); });

    // Printing: the sales order ("保存并打印", "销售单打印") through the
    // database's template or the built-in layout, the contract and its
    // settings, the waybills of the sales order and customer windows; a
    // database without a sales order template gets the shipped one.
    InstallPrintWindows();
    if (TOrder_AddSellForm *sell = SellOrderForm()) {
        sell->SetOrderPrinter([](TOrder_AddSellForm *f, const TModelSellOrderEx &order) {
            SellPrint::PrintOrder(order, f->printmemo->toPlainText(), f);
        });
        sell->SetAction(sell->btnpreview, [sell] {
            TModelSellOrderEx order;
            if (sell->PrepareOrderForPrint(order))
                SellPrint::PrintOrder(order, sell->printmemo->toPlainText(), sell);
        });
        sell->SetMenuAction(sell->actHetongPrint, [sell] {
            TModelSellOrderEx order;
            if (sell->PrepareOrderForPrint(order))
                SellPrint::PrintContract(order, sell);
        });
        sell->SetMenuAction(sell->actHetongSet, [sell] { SellPrint::ShowContractSettings(sell); });
        sell->SetAction(sell->btnExpress, [sell] {
            Express::ChooseAndPrint(sell->edtName->text(), sell->EdtMan->text(), sell->EdtTel->text(),
                                    sell->edtaddress->text(), sell);
        });
    }
    for (QWidget *w : Windows::all())
        if (auto *partners = qobject_cast<TCustomerManageFrm *>(w))
            partners->SetExpressOpener([partners](const QString &name, const QString &linkMan, const QString &tel,
                                                  const QString &address) {
                Express::ChooseAndPrint(name, linkMan, tel, address, partners, false);
            });
    TMainForm::SetAfterLoginWork(QStringLiteral("printing"), [] { SellPrint::InstallShippedTemplate(); });

    // Sales returns: "退货记录管理" docks the return list; the sales desk's
    // "退货" returns goods against the current row's order.
    InstallReturnWindows();
    if (auto *desk = Windows::find<TOrder_QrySellForm>())
        desk->SetAction(desk->btnReturn, [desk] {
            const QString guid = desk->CurrentValue(QStringLiteral("SalesOrderGUID"));
            if (!guid.isEmpty() && OpenSellReturn(guid))
                desk->Requery();
        });

    // The administrators' database windows, and the backup of the day after
    // the first login of the day (a failure is logged and told to administrators).
    InstallMaintWindows();
    TMainForm::SetAfterLoginWork(QStringLiteral("dailybackup"), [] {
        if (!DataModule1)
            return;
        const DbBackup::Outcome o = DbBackup::dailyIfDue(DataModule1->params());
        if (!o.ok) {
            ExceptionLog::Log(QStringLiteral("每日自动备份失败: ") + o.message);
            if (CurrentUserType == 1)
                MsgBox::warn(QStringLiteral("今天的自动备份没有完成：") + o.message);
        }
    });

    // Accounts.
    TEmpManageFrm *empManage = RegisterEmpManage();
    empManage->SetHistoryOpener([history](const QString &userName) {
        history->SetUser(userName);
        Windows::runModal(history);
    });
    if (main)
        empManage->SetAction(empManage->btncompany, [main] { main->OpenCompanyInfo(); });
}
