#include "printduimoneyform.h"

#include "app/globals.h"
#include "app/utils.h"
#include "printing/printelements.h"
#include "printing/printtext.h"

using namespace vel;
using PrintElements::textAt;
using PrintElements::vline;

namespace {

constexpr int kBandWidth = 718;

} // namespace

TPrintDuiMoneyform::TPrintDuiMoneyform() : TPrintLayout(QStringLiteral("对帐单打印"))
{
    Report &r = report;
    r.page.pageWidth = 210;
    r.page.pageHeight = 148;
    r.page.leftMargin = r.page.rightMargin = r.page.topMargin = r.page.bottomMargin = 10;
    r.page.font.size = 10;

    Band &title = r.ensureBand(BandKind::Title, 131);
    title.width = kBandWidth;
    Element company = textAt(QStringLiteral("lblCompanyname"), QString(), 0, 2, kBandWidth, 24, AlignCenter);
    company.font.size = 14;
    company.font.bold = true;
    title.add(company);
    title.add(textAt(QStringLiteral("lbladdress"), QString(), 0, 30, kBandWidth, 16, AlignCenter));
    Element thick = Element::shape(QStringLiteral("shpline"), 6, 50, 705, 3);
    thick.brushColor = cl::Black;
    title.add(thick);
    Element caption = textAt(QStringLiteral("lbltitle"), QStringLiteral("对帐单"), 0, 60, kBandWidth, 22, AlignCenter);
    caption.font.size = 14;
    caption.font.bold = true;
    title.add(caption);
    title.add(textAt(QStringLiteral("lblcustomer"), QStringLiteral("客户："), 0, 90, 560));
    title.add(textAt(QStringLiteral("lblcustomman"), QStringLiteral("联系人："), 0, 110, 400));
    title.add(textAt(QStringLiteral("lbldate"), QStringLiteral("日期："), 518, 110, 200, 16, AlignRight));

    const QList<int> lines{106, 280, 360, 430, 510, 600};
    QList<int> lefts{0};
    lefts << lines;
    QList<int> rights = lines;
    rights << kBandWidth;
    const QStringList captions{QStringLiteral("日期"),     QStringLiteral("单号"),     QStringLiteral("总货款"),
                               QStringLiteral("应收货款"), QStringLiteral("已收货款"), QStringLiteral("未收货款"),
                               QStringLiteral("备注")};
    Band &head = r.ensureBand(BandKind::ColumnHeader, 28);
    head.width = kBandWidth;
    head.frame.setAll(true);
    for (int c = 0; c < captions.size(); ++c) {
        Element e = textAt(QStringLiteral("lblhead%1").arg(c + 1), captions.at(c), lefts.at(c) + 2, 6,
                           rights.at(c) - lefts.at(c) - 4, 16, AlignCenter);
        e.font.bold = true;
        head.add(e);
    }
    for (int i = 0; i < lines.size(); ++i)
        head.add(vline(QStringLiteral("shphead%1").arg(i + 1), lines.at(i), 28));

    Band &detail = r.ensureBand(BandKind::Detail, 24);
    detail.width = kBandWidth;
    detail.frame.setAll(true);
    for (int c = 0; c < 7; ++c) {
        Element e = Element::dbText(QStringLiteral("QRDBText%1").arg(c + 1), QString(), lefts.at(c) + 3, 5,
                                    rights.at(c) - lefts.at(c) - 6, 16);
        e.font.size = 10;
        e.autoSize = false;
        // Amounts line up on the right.
        if (c >= 2 && c <= 5)
            e.alignment = AlignRight;
        detail.add(e);
    }
    for (int i = 0; i < lines.size(); ++i)
        detail.add(vline(QStringLiteral("shpdetail%1").arg(i + 1), lines.at(i), 24));

    Band &sum = r.ensureBand(BandKind::Summary, 87);
    sum.width = kBandWidth;
    sum.frame.setAll(true);
    sum.add(textAt(QStringLiteral("lblneedcaption"), QStringLiteral("应收款共计:"), 8, 8, 80));
    sum.add(textAt(QStringLiteral("lblneedpaycount"), QString(), 90, 8, 140));
    sum.add(textAt(QStringLiteral("lblpaycaption"), QStringLiteral("已收款共计:"), 250, 8, 80));
    sum.add(textAt(QStringLiteral("lblpaycount"), QString(), 332, 8, 140));
    sum.add(textAt(QStringLiteral("lblnotpaycaption"), QStringLiteral("未收款共计:"), 490, 8, 80));
    sum.add(textAt(QStringLiteral("lblnotpaycount"), QString(), 572, 8, 140));
    sum.add(textAt(QStringLiteral("lblcustomsign"), QStringLiteral("客户确认签名:"), 8, 40, 200));
    sum.add(textAt(QStringLiteral("lblcustomseal"), QStringLiteral("盖章"), 8, 62, 200));
    sum.add(textAt(QStringLiteral("lblownsign"), QStringLiteral("本公司财务签名:"), 400, 40, 200));
    sum.add(textAt(QStringLiteral("lblownseal"), QStringLiteral("盖章"), 400, 62, 200));

    defineFields(7);
    bindFields();
    setText(QStringLiteral("lbldate"), QStringLiteral("日期：") + PrintText::shortDate(QDate::currentDate()));
}

void TPrintDuiMoneyform::FillStatement(const QList<TModelSellOrder> &orders)
{
    ClearData();
    needPay = payAmount = 0;
    for (const TModelSellOrder &o : orders) {
        const double need = RoundFloat(4, o.NeedPay);
        const double paid = RoundFloat(4, o.PayAmount);
        AppendRow({PrintText::shortDate(o.OrderDate), o.OrderCode, PrintText::fixed(need), PrintText::fixed(need),
                   PrintText::fixed(paid), PrintText::fixed(need - paid), o.Remark});
        needPay += need;
        payAmount += paid;
    }
    setText(QStringLiteral("lblCompanyname"), CompanyName);
    setText(QStringLiteral("lbladdress"), QStringLiteral("地址：") + CompanyAddress + QStringLiteral("   传真：")
                                              + CompanyFax + QStringLiteral("   电话：") + CompanyTel);
    const TModelSellOrder first = orders.isEmpty() ? TModelSellOrder() : orders.first();
    setText(QStringLiteral("lblcustomer"), QStringLiteral("客户：") + first.CompanyName + QStringLiteral("   电话：")
                                               + first.Phone + QStringLiteral("   传真：") + first.Fax);
    setText(QStringLiteral("lblcustomman"), QStringLiteral("联系人：") + first.Linkman);
    setText(QStringLiteral("lblneedpaycount"), PrintText::fixed(needPay));
    setText(QStringLiteral("lblpaycount"), PrintText::fixed(payAmount));
    setText(QStringLiteral("lblnotpaycount"), PrintText::fixed(needPay - payAmount));
    setText(QStringLiteral("lbldate"), QStringLiteral("日期：") + PrintText::shortDate(QDate::currentDate()));
}

TPrintDuiMoneyform &CustomerStatementLayout()
{
    static TPrintDuiMoneyform *layout = new TPrintDuiMoneyform;
    return *layout;
}

void PrintCustomerStatement(const QList<TModelSellOrder> &orders, QWidget *parent)
{
    TPrintDuiMoneyform &layout = CustomerStatementLayout();
    layout.FillStatement(orders);
    layout.Preview(parent);
}
