#pragma once
// Pieces shared by the customer and supplier windows: the table model over a
// fetched listing, the quotation detail store, and the installation of the
// windows. The hand-over uses the colleague chooser of the accounts
// (Tchoserecvfrm, in the base window layer).
#include "ui/baseform.h"
#include "controls/querytablemodel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QDialog;
class QTableView;
class TPoolQuery;

// The enquiry lines of a customer with their quotes, for the detail panel of
// the customer window. Who sees what is decided in the SQL exactly as in the
// quotation windows: an ordinary account (user type 0) sees the lines it
// entered or handled last; the enquirer's contact and telephone of a line
// entered by someone else are empty unless the user is an administrator; the
// quoting party of a quote recorded by someone else shows "***" unless the
// user holds "4001" (administrators hold every privilege).
class BllCustomerQuote
{
public:
    // Columns: QuotePriceGUID, PModel, PProductor, PProductDate, PPackage,
    // PQuantity, ExpectPrice, quoteprice, baolinkman, createtime, addtime,
    // XunUser, Addusername, Remark, Phone, Linkman; by enquiry time, then quote.
    bool GetQuoteDetails(const QString &companyCode, TPoolQuery *qry) const;
};

class TCustomerManageFrm;
class TCustomerProvider;
class TCustomerEditFrm;
class TChoseCustomerForm;
class TCustomerPasteFrm;
class TCustomerImportFrm;
class TCustomerTraceManageFrm;
class TCustomerTraceFrm;

// The long-lived windows (null until InstallCustomerWindows made them).
inline TCustomerManageFrm *CustomerManageFrm = nullptr;
inline TCustomerProvider *CustomerProvider = nullptr;
inline TCustomerEditFrm *CustomerEditFrm = nullptr;
inline TChoseCustomerForm *ChoseCustomerForm = nullptr;
inline TCustomerPasteFrm *CustomerPasteFrm = nullptr;
inline TCustomerImportFrm *CustomerImportFrm = nullptr;
inline TCustomerTraceManageFrm *CustomerTraceManageFrm = nullptr;
inline TCustomerTraceFrm *CustomerTraceFrm = nullptr;

// Creates the windows (once), registers them and hooks them onto the shell's
// "客户管理", "供应商管理", "新增客户资料" and "新增供应商资料" when there is a shell.
void InstallCustomerWindows();
// The supplier of the code in the edit window, read-only; for the stock
// query window's supplier-details button. Needs "2002" (or an
// administrator); otherwise the warning "您没有查看供应商资料的权限".
void ShowSupplierDetails(const QString &code);
// The editor in add mode for the kind (1 customer, 2 supplier).
void OpenCustomerEditorForAdd(int kind);
