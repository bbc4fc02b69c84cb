#include "quotewindows.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/store.h"
#include "quotes/quoteentryfrm.h"
#include "quotes/quotefileforms.h"
#include "quotes/quoteagainfrm.h"
#include "quotes/quotepriceqryform.h"

#include <QLineEdit>

namespace {

using Windows::ensure;

void makeWindows()
{
    ensure<TQuotePriceInputFrm>();
    ensure<TquotemypriceFrm>();
    ensure<TQuotePriceImportForm>();
    ensure<TQuotePriceOutputForm>();
    ensure<TQuoteIOChoiceForm>();
    ensure<TQuoteAgainFrm>();
    ensure<TQuotePriceQryForm>();
}

TQuotePriceInputFrm *inputForm()
{
    makeWindows();
    auto *f = Windows::find<TQuotePriceInputFrm>();
    f->opertype = TQuotePriceInputFrm::OTAdd;
    return f;
}

}

void InstallQuoteWindows()
{
    makeWindows();
    if (Windows::Shell *shell = Windows::shell()) {
        shell->SetOpener(QStringLiteral("btnquotepaste"), [] { OpenEnquiryEntry(); });
        shell->SetOpener(QStringLiteral("btnquoteimport"), [] { OpenQuoteImportExport(); });
        shell->RegisterTabWindow(QStringLiteral("btnquoteqry"), Windows::find<TQuotePriceQryForm>());
    }
}

int OpenEnquiryEntry()
{
    return Windows::runModal(inputForm());
}

int OpenEnquiryForCustomer(const QString &companyCode)
{
    TQuotePriceInputFrm *f = inputForm();
    f->edtcode->setText(companyCode.trimmed());
    return Windows::runModal(f);
}

int OpenEnquiryForStock(const TModelsimpleICList &items)
{
    TQuotePriceInputFrm *f = inputForm();
    const bool seePrice = HasDataPrivilege(DataRight::SeeListPrice);
    QString log;
    for (const TModelsimpleIC &ic : items) {
        f->AddGridRow({ic.PModel, QStringLiteral("0"), ic.PProductor, ic.PPackage, ic.PProductDate, QString(),
                       seePrice ? CellText(Store::amount(ic.PPrice)) : QString()});
        log += QStringLiteral("型号") + ic.PModel + QStringLiteral("品牌") + ic.PProductor + QStringLiteral("封装")
               + ic.PPackage + QStringLiteral("年份") + ic.PProductDate + QLatin1Char(';');
    }
    if (items.isEmpty())
        f->AddGridRow({});
    BllOperateLog().AddLog(QStringLiteral("执行查询窗口的记录询报价"), QString(), log, 0, 1);
    return Windows::runModal(f);
}

int OpenOwnEnquiryEntry()
{
    makeWindows();
    return Windows::runModal(Windows::find<TquotemypriceFrm>());
}

void OpenQuoteImportExport()
{
    makeWindows();
    auto *choice = Windows::find<TQuoteIOChoiceForm>();
    if (Windows::runModal(choice) != QDialog::Accepted)
        return;
    if (choice->chosen() == TQuoteIOChoiceForm::ChooseExport)
        Windows::runModal(Windows::find<TQuotePriceOutputForm>());
    else
        Windows::runModal(Windows::find<TQuotePriceImportForm>());
}

bool OpenQuoteLine(const QString &quoteGuid, bool showOnly)
{
    makeWindows();
    return Windows::find<TQuotePriceQryForm>()->loadonequote(quoteGuid, showOnly);
}
