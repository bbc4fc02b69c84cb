#include "installwindows.h"

#include "accounts/empmanagefrm.h"
#include "accounts/windows.h"
#include "customers/customerwindows.h"
#include "mainform.h"

#include <QPushButton>
#include "stock/icqryhistoryform.h"
#include "stock/stockqryform.h"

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

    // Customers and suppliers; the stock query window's supplier button shows them.
    InstallCustomerWindows();
    TStockQryForm::SetSupplierDetails([](QWidget *, const QString &code) { ShowSupplierDetails(code); });

    // Accounts.
    TEmpManageFrm *empManage = RegisterEmpManage();
    empManage->SetHistoryOpener([history](const QString &userName) {
        history->SetUser(userName);
        Windows::runModal(history);
    });
    if (main)
        empManage->SetAction(empManage->btncompany, [main] { main->OpenCompanyInfo(); });
}
