#include "sellorderprint.h"

#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/utils.h"
#include "printing/bllprintset.h"
#include "printing/frmsellhetongset.h"
#include "printing/printsellform.h"
#include "printing/printsellhetongform.h"
#include "report/preview/previewwindow.h"
#include "report/session/messages.h"
#include "report/velreport.h"

#include <QFile>
#include <QFileInfo>

static void initSellPrintResources()
{
    Q_INIT_RESOURCE(printing);
}

namespace SellPrint {

namespace {

Previewer &previewer()
{
    static Previewer p;
    return p;
}

int callReportPreview(const QString &design, const QString &fields, const QString &content,
                      const QString &documentName)
{
    if (previewer())
        return previewer()(design, fields, content);
    // "另存为PDF" suggests the document's number as the file name, not the
    // template's.
    const vel::HostHooks before = vel::hostHooks();
    vel::HostHooks hooks = before;
    hooks.previewShown = [&](vel::TPreviewFrm &preview) {
        if (!documentName.trimmed().isEmpty())
            preview.setDocumentName(documentName.trimmed());
        if (before.previewShown)
            before.previewShown(preview);
    };
    vel::setHostHooks(hooks);
    const int result = ReportPreview(reinterpret_cast<const char16_t *>(design.utf16()),
                                     reinterpret_cast<const char16_t *>(fields.utf16()),
                                     reinterpret_cast<const char16_t *>(content.utf16()));
    vel::setHostHooks(before);
    return result;
}

bool saveDesign(const QString &item, QWidget *parent)
{
    const std::optional<QByteArray> design = BllPrintTemplate().GetTemplate(item);
    if (!design || design->isEmpty())
        return false;
    QString error;
    if (!PrintText::writeFileAtomically(designFile(item), *design, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), error, parent);
        return false;
    }
    return true;
}

} // namespace

QString fieldList()
{
    return QStringLiteral(
        "Pmodel;Pproductor;Ppackage;Pproductdate;StoreLocation;Marking;Punit;Pquantity;PPrice;PTaxPrice;"
        "PayMentamount;PayMentTaxamount;Pmemo");
}

QString designFile(const QString &item)
{
    return AppPaths::file(item + QStringLiteral(".xml"));
}

QString contentFile(const QString &item)
{
    return AppPaths::file(item + QStringLiteral("pro.xml"));
}

PrintText::ContentFile Content(const TModelSellOrderEx &order, const QString &memo, const QDate &today)
{
    PrintText::ContentFile c;
    c.add(QStringLiteral("MycompanyName"), CompanyName);
    c.add(QStringLiteral("MycompanyEngName"), CompanyEngName);
    c.add(QStringLiteral("MyAddress"), CompanyAddress);
    c.add(QStringLiteral("MyTel"), CompanyTel);
    c.add(QStringLiteral("MyFax"), CompanyFax);
    c.add(QStringLiteral("MyWebSite"), CompanyWeb);
    c.add(QStringLiteral("myemail"), CompanyEmail);
    c.add(QStringLiteral("CurrentDate"), PrintText::shortDate(today));
    c.add(QStringLiteral("Customer"), order.CompanyName);
    c.add(QStringLiteral("LinkMan"), order.Linkman);
    c.add(QStringLiteral("Phone"), order.Phone);
    c.add(QStringLiteral("Fax"), order.Fax);
    c.add(QStringLiteral("Address"), order.Address);
    c.add(QStringLiteral("OrderDate"), PrintText::shortDate(order.OrderDate));
    c.add(QStringLiteral("SellDate"), PrintText::shortDate(order.SalesDate));
    c.add(QStringLiteral("Deliverdate"), PrintText::shortDate(order.Deliverdate));
    c.add(QStringLiteral("OrderCode"), order.OrderCode);
    c.add(QStringLiteral("ReleaseType"), order.ReleaseMethod);
    c.add(QStringLiteral("Remark"), order.Remark);
    c.add(QStringLiteral("BigAmount"), PrintText::capital(order.NeedPay));
    c.add(QStringLiteral("NumAmount"), PrintText::fixed(order.NeedPay));
    c.add(QStringLiteral("Cost"), PrintText::fixed(order.CarriageAmount + order.OthersAmount));
    c.add(QStringLiteral("AddUserName"), CurrentUserName);
    c.add(QStringLiteral("Sender"), order.Deliveryman);
    c.add(QStringLiteral("shuoming"), memo);
    c.setHasRecords(true);
    // Line prices and amounts print only for those who may see sale prices.
    const bool seePrice = HasDataPrivilege(DataRight::SeeSalePrice);
    const auto price = [seePrice](const QString &text) { return seePrice ? text : QString(); };
    for (const TModelSellOrderDetail &d : order.Stocks) {
        c.addRecord({{QStringLiteral("Pmodel"), d.PModel.trimmed()},
                     {QStringLiteral("Pproductor"), d.PProductor.trimmed()},
                     {QStringLiteral("Ppackage"), d.PPackage.trimmed()},
                     {QStringLiteral("Pproductdate"), d.PProductDate.trimmed()},
                     {QStringLiteral("Punit"), d.Punit.trimmed()},
                     {QStringLiteral("PPrice"), price(PrintText::plain(d.PPrice))},
                     {QStringLiteral("Pquantity"), PrintText::plain(d.PQuantity)},
                     {QStringLiteral("PayMentamount"), price(PrintText::fixed(d.PaymentAmount))},
                     {QStringLiteral("PayMentTaxamount"), price(PrintText::fixed(d.PaymentTaxAmount))},
                     {QStringLiteral("StoreLocation"), d.StoreLocation.trimmed()},
                     {QStringLiteral("Pmemo"), d.PRemark.trimmed()},
                     {QStringLiteral("PTaxPrice"),
                      price(PrintText::plain(RoundFloat(4, d.PPrice * (1 + order.TaxRate / 100))))}});
    }
    return c;
}

bool PrepareDesign(const QString &item, QWidget *parent)
{
    const QString design = designFile(item);
    if (!QFileInfo(design).isFile() && !saveDesign(item, parent))
        return false;
    const std::optional<QString> stored = BllPrintTemplate().GetMD5(item);
    if (!stored) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("读取打印模板失败"), parent);
        return false;
    }
    // A design edited locally (or left from an older template) is replaced.
    if (MD5OfFile(design).toLower() != stored->toLower())
        return saveDesign(item, parent);
    return true;
}

bool PrintSellOrder(const QString &item, const TModelSellOrderEx &order, const QString &memo, QWidget *parent)
{
    if (!PrepareDesign(item, parent))
        return false;
    QString error;
    const QString content = contentFile(item);
    if (!Content(order, memo).save(content, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), error, parent);
        return false;
    }
    const int result = callReportPreview(designFile(item), fieldList(), content, order.OrderCode);
    // A design the library cannot read is no template: the built-in layout prints.
    return result != VELREPORT_ERR_DESIGN_MISSING && result != VELREPORT_ERR_DESIGN_INVALID;
}

void PrintOrderBuiltIn(const TModelSellOrderEx &order, const QString &memo, QWidget *parent)
{
    TPrintSellForm layout;
    layout.FillOrder(order, memo);
    layout.Preview(parent);
}

void PrintOrder(const TModelSellOrderEx &order, const QString &memo, QWidget *parent)
{
    if (!PrintSellOrder(sellOrderItem(), order, memo, parent))
        PrintOrderBuiltIn(order, memo, parent);
}

void PrintContract(const TModelSellOrderEx &order, QWidget *parent)
{
    {
        TfrmSellHetongSet settings;
        if (!settings.LoadSellHetong())
            MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("读取销售合同条款失败"), parent);
    }
    Tprintsellhetongform layout;
    layout.FillContract(order, SellContractText);
    layout.Preview(parent);
}

void ShowContractSettings(QWidget *parent)
{
    TfrmSellHetongSet settings(parent);
    Windows::runModal(&settings);
}

void setPreviewer(Previewer p)
{
    previewer() = std::move(p);
}

QByteArray ShippedTemplate()
{
    initSellPrintResources();
    QFile f(QStringLiteral(":/printing/sellorder.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool InstallShippedTemplate()
{
    if (BllPrintTemplate().GetMD5(sellOrderItem()))
        return true;
    return BllPrintTemplate().AddTemplateIfMissing(sellOrderItem(), ShippedTemplate());
}

}
