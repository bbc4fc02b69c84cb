/*
 * Creates the customer and supplier windows once and hooks them onto the shell's tabs and openers.
 * It also fetches the enquiry lines and quotes of a customer for the manage window's detail panel,
 * with masking done in the SQL. The creation guard on CustomerManageFrm makes every global window
 * pointer valid after the first InstallCustomerWindows. The helper entry points call it first and
 * then drive the shared CustomerEditFrm by setting ModiType and CustomType before showing it.
 */
#include "customerwindows.h"

#include "accounts/bllaccount.h"
#include "ui/choserecvfrm.h"
#include "accounts/blldataprivilege.h"
#include "ui/windows.h"
#include "app/store.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "customers/chosecustomerform.h"
#include "customers/customerbulkfrm.h"
#include "customers/customereditfrm.h"
#include "customers/customermanagefrm.h"
#include "customers/customertracefrm.h"
#include "model/modelcustomer.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// ------------------------------------------------------------------ BllCustomerQuote

bool BllCustomerQuote::GetQuoteDetails(const QString &companyCode, TPoolQuery *qry) const
{
    // Without a database connection or a result holder nothing is queried and the caller gets
    // false.
    TBaseDbMrg *p = DataModule1 ? DataModule1->DBOperate : nullptr;
    if (!p || !qry)
        return false;
    QVariantList params;
    const bool admin = CurrentUserType == 1;
    // The enquirer's contact of a line entered by someone else stays with that user.
    QString phone = QStringLiteral("q.Phone");
    QString linkman = QStringLiteral("q.Linkman");
    QString quoter = QStringLiteral("b.BaoLinkMan");
    QVariantList selectParams;
    // For a line with no quote (the LEFT JOIN gives no QuoteBao row), the quoting party is NULL
    // rather than '***', so an unquoted enquiry doesn't look hidden.
    if (!HasDataPrivilege(DataRight::SeeQuoteSupplier)) {
        quoter = QStringLiteral("CASE WHEN b.BaoID IS NULL THEN NULL WHEN b.AddUserID = ? THEN b.BaoLinkMan "
                                "ELSE '***' END");
        selectParams << CurrentUserID;
    }
    if (!admin) {
        phone = QStringLiteral("CASE WHEN q.AddUserID = ? THEN q.Phone ELSE '' END");
        linkman = QStringLiteral("CASE WHEN q.AddUserID = ? THEN q.Linkman ELSE '' END");
        selectParams << CurrentUserID << CurrentUserID;
    }
    // The placeholders in the select list come before the WHERE clause, so selectParams keeps
    // their text order: quoter, then phone, then linkman.
    QString sql = QStringLiteral(
        "SELECT q.QuotePriceGUID, q.PModel, q.PProductor, q.PProductDate, q.PPackage, q.PQuantity, q.ExpectPrice, "
        "b.QuotePrice AS quoteprice, %1 AS baolinkman, q.CreateTime AS createtime, b.AddTime AS addtime, "
        "q.AddUserName AS XunUser, b.AddUserName AS Addusername, b.Remark AS Remark, %2 AS Phone, %3 AS Linkman "
        "FROM QuotePrice q LEFT JOIN QuoteBao b ON q.QuotePriceGUID = b.QuotePriceGUID "
        "WHERE q.QuoteType = 1 AND q.CompanyCode = ?")
                      .arg(quoter, phone, linkman);
    // Worked example: a type-0 user without the privilege binds [uid, uid, uid, code, uid, uid],
    // that is three select values, the trimmed code and the two owner filters.
    params << selectParams << companyCode.trimmed();
    // User type 0 or below sees only lines it added or last updated.
    if (CurrentUserType <= 0) {
        sql += QStringLiteral(" AND (q.AddUserID = ? OR q.UpdateUserID = ?)");
        params << CurrentUserID << CurrentUserID;
    }
    // Ordering by enquiry time, enquiry id and then quote id keeps each line's quotes together, in
    // the order they were recorded.
    sql += QStringLiteral(" ORDER BY q.CreateTime, q.QuotePriceID, b.BaoID");
    return p->Opendataset(sql, qry, params);
}

// ------------------------------------------------------------------ wiring

void OpenCustomerEditorForAdd(int kind)
{
    // The editor pointer is null until the windows are installed, so this call must come first.
    InstallCustomerWindows();
    CustomerEditFrm->ModiType = 1;
    CustomerEditFrm->CustomType = kind;
    // The editor is shared, so leftovers from its last use are cleared after the mode and kind are
    // set.
    CustomerEditFrm->ClearallText();
    Windows::runModal(CustomerEditFrm);
}

void ShowSupplierDetails(const QString &code)
{
    InstallCustomerWindows();
    // An empty or blank code gets the same warning as a missing privilege, and the editor is never
    // opened.
    if (code.trimmed().isEmpty() || !HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看供应商资料的权限"));
        return;
    }
    CustomerEditFrm->ModiType = 3;
    CustomerEditFrm->CustomType = CustomerKind::Supplier;
    CustomerEditFrm->ClearallText();
    CustomerEditFrm->LoadCustomerByCode(code);
    Windows::runModal(CustomerEditFrm);
}

void InstallCustomerWindows()
{
    // Creation runs only once; later calls skip to the shell registration below.
    if (!CustomerManageFrm) {
        QWidget *owner = Windows::parentWidget();
        CustomerManageFrm = new TCustomerManageFrm(owner);
        CustomerProvider = new TCustomerProvider(owner);
        CustomerEditFrm = new TCustomerEditFrm(owner);
        ChoseCustomerForm = new TChoseCustomerForm(owner);
        CustomerPasteFrm = new TCustomerPasteFrm(owner);
        CustomerImportFrm = new TCustomerImportFrm(owner);
        CustomerTraceManageFrm = new TCustomerTraceManageFrm(owner);
        CustomerTraceFrm = new TCustomerTraceFrm(owner);
        for (QWidget *w : {static_cast<QWidget *>(CustomerManageFrm), static_cast<QWidget *>(CustomerProvider),
                           static_cast<QWidget *>(CustomerEditFrm), static_cast<QWidget *>(ChoseCustomerForm),
                           static_cast<QWidget *>(CustomerPasteFrm), static_cast<QWidget *>(CustomerImportFrm),
                           static_cast<QWidget *>(CustomerTraceManageFrm), static_cast<QWidget *>(CustomerTraceFrm)})
            Windows::add(w);
        // The colleague chooser of the hand-over.
        Choserecvfrm();
        // Every window that asks for a company code chooses through this one.
        Windows::setPartnerChooser([](QWidget *, int kind) {
            ChoseCustomerForm->CustomType = kind;
            // The code is cleared first, so a cancelled choice can't return a code left from an
            // earlier one.
            ChoseCustomerForm->currentcode.clear();
            return Windows::runModal(ChoseCustomerForm) == QDialog::Accepted ? ChoseCustomerForm->currentcode
                                                                               : QString();
        });
    }
    Windows::Shell *shell = Windows::shell();
    // Without a shell the windows still exist, but they aren't reachable from any tab or opener.
    if (!shell)
        return;
    shell->RegisterTabWindow(QStringLiteral("btnCustomermanage"), CustomerManageFrm);
    shell->RegisterTabWindow(QStringLiteral("btnProvidermanage"), CustomerProvider);
    shell->SetOpener(QStringLiteral("btnaddCustomer"), [] { OpenCustomerEditorForAdd(CustomerKind::Customer); });
    shell->SetOpener(QStringLiteral("btnaddProvider"), [] { OpenCustomerEditorForAdd(CustomerKind::Supplier); });
}
