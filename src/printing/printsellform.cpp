#include "printsellform.h"

#include "accounts/bllaccount.h"
#include "app/store.h"
#include "app/globals.h"
#include "app/utils.h"
#include "printing/printtext.h"
#include "report/render/renderer.h"

#include <QImage>

using namespace vel;

namespace {

constexpr int kBandWidth = 700;

FontSpec fontOf(int points, bool bold = false)
{
    FontSpec f;
    f.size = points;
    f.bold = bold;
    return f;
}

Element textAt(const QString &name, const QString &caption, int left, int top, int width, int height,
               int alignment = AlignLeft, bool autoSize = false)
{
    Element e = Element::label(name, caption, left, top, width, height);
    e.font = fontOf(10);
    e.alignment = alignment;
    e.autoSize = autoSize;
    return e;
}

Element vline(const QString &name, int x, int height)
{
    Element e = Element::shape(name, x, 0, 1, height);
    e.brushStyle = BrushClear;
    return e;
}

Element hline(const QString &name, int y, int width)
{
    Element e = Element::shape(name, 0, y, width, 1);
    e.brushStyle = BrushClear;
    return e;
}

} // namespace

TPrintSellForm::TPrintSellForm() : TPrintLayout(QStringLiteral("销售单打印"))
{
    Report &r = report;
    r.page.pageWidth = 210;
    r.page.pageHeight = 148;
    r.page.topMargin = 5;
    r.page.bottomMargin = 5;
    r.page.leftMargin = 10;
    r.page.rightMargin = 15;
    r.page.font = fontOf(10);
    r.page.firstPageHeader = true;
    r.page.lastPageFooter = true;

    Band &title = r.ensureBand(BandKind::Title, 131);
    title.width = kBandWidth;
    Element logo = Element::make(ElementKind::Picture);
    logo.name = QStringLiteral("imglog");
    logo.width = logo.height = 70;
    logo.autoSize = false;
    logo.stretch = true;
    title.add(logo);
    Element company = textAt(QStringLiteral("lblCompanyname"), QString(), 0, 2, kBandWidth, 38, AlignCenter);
    company.font = fontOf(22, true);
    title.add(company);
    Element eng = textAt(QStringLiteral("qrlblengname"), QString(), 0, 36, kBandWidth, 20, AlignCenter);
    eng.font = fontOf(14);
    title.add(eng);
    title.add(textAt(QStringLiteral("lbladdress"), QString(), 0, 42, kBandWidth, 16, AlignCenter));
    title.add(textAt(QStringLiteral("lbltel"), QString(), 0, 58, 100, 16, AlignLeft, true));
    title.add(textAt(QStringLiteral("lblfax"), QString(), 120, 58, 100, 16, AlignLeft, true));
    title.add(textAt(QStringLiteral("lblweb"), QString(), 400, 58, 300, 16, AlignRight));
    Element caption = textAt(QStringLiteral("lbltitle"), QStringLiteral("销售单()"), 0, 78, kBandWidth, 20, AlignCenter);
    caption.font = fontOf(14, true);
    title.add(caption);
    title.add(textAt(QStringLiteral("lbldate"), QString(), 450, 82, 250, 16, AlignRight));
    title.add(textAt(QStringLiteral("lblcustomer"), QString(), 0, 100, kBandWidth, 16));
    title.add(textAt(QStringLiteral("lblcustomaddress"), QString(), 0, 115, kBandWidth, 16));

    buildTable(r, false, false);

    Band &sum = r.ensureBand(BandKind::Summary, 112);
    sum.width = kBandWidth;
    sum.frame.drawBottom = sum.frame.drawLeft = sum.frame.drawRight = true;
    buildAmountRow(sum);
    Element memo = Element::memo(QStringLiteral("lblmemo"), {QStringLiteral("1、"), QStringLiteral("2、")}, 4, 34,
                                 kBandWidth - 8, 30);
    memo.font = fontOf(10);
    sum.add(memo);
    sum.add(textAt(QStringLiteral("lblAddUsername"), QStringLiteral("开单员签名："), 4, 68, 220, 16));
    sum.add(textAt(QStringLiteral("lblSender"), QStringLiteral("送货员签名："), 240, 68, 200, 16));
    sum.add(textAt(QStringLiteral("lblReceiver"), QStringLiteral("收货单位(签章)及收货人："), 450, 68, 248, 16));
    Element other = textAt(QStringLiteral("lblother"), QString(), 4, 88, kBandWidth - 8, 16);
    other.transparent = true;
    sum.add(other);

    // The payment ways to tick by hand, on the right margin.
    const double marginLeft = mmToPx(r.page.leftMargin) + kBandWidth;
    const int x = int(marginLeft + (mmToPx(r.page.pageWidth) - marginLeft - 12) / 2);
    const QStringList ways{QStringLiteral("现金 "), QStringLiteral("支票 "), QStringLiteral("挂欠 "),
                           QStringLiteral("汇款 "), QStringLiteral("代收 ")};
    for (int i = 0; i < ways.size(); ++i) {
        const int y = 150 + i * 72;
        Element box = Element::shape(QStringLiteral("shpway%1").arg(i + 1), x, y, 11, 11);
        box.brushStyle = BrushClear;
        r.overlay << box;
        Element t = textAt(QStringLiteral("lblway%1").arg(i + 1), ways.at(i), x - 2, y + 14, 15, 44, AlignCenter);
        t.font = fontOf(9);
        t.rotation = 90;
        r.overlay << t;
    }

    defineFields(8);
    bindFields();

    setText(QStringLiteral("lbldate"), QStringLiteral("开单日期：") + PrintText::shortDate(QDate::currentDate()));
    setText(QStringLiteral("lblother"), SellFootText);
    if (!SellShowLines) {
        for (BandKind k : {BandKind::ColumnHeader, BandKind::Detail, BandKind::Summary})
            if (Band *b = band(k))
                for (Element &e : b->elements)
                    if (e.kind == ElementKind::Shape && e.width <= 1)
                        e.penColor = cl::White;
        if (Band *d = band(BandKind::Detail))
            d->frame.drawTop = d->frame.drawBottom = false;
        if (Band *s = band(BandKind::Summary))
            s->frame.drawTop = false;
    }
}

QStringList TPrintSellForm::columnCaptions()
{
    return {QStringLiteral("型号Part# "), QStringLiteral("品牌Brand"), QStringLiteral("年份D/C"),
            QStringLiteral("单价Price"), QStringLiteral("数量QTY"),   QStringLiteral("金额Amount"),
            QStringLiteral("备注Remarks")};
}

QList<int> TPrintSellForm::columnLines()
{
    return {156, 280, 360, 430, 510, 600};
}

void TPrintSellForm::buildTable(Report &r, bool detailFramedTop, bool rightAlignDateCode)
{
    const QList<int> lines = columnLines();
    QList<int> lefts{0};
    lefts << lines;
    QList<int> rights = lines;
    rights << kBandWidth;

    Band &head = r.ensureBand(BandKind::ColumnHeader, 30);
    head.width = kBandWidth;
    head.frame.setAll(true);
    const QStringList captions = columnCaptions();
    for (int c = 0; c < captions.size(); ++c) {
        Element e = textAt(QStringLiteral("lblhead%1").arg(c + 1), captions.at(c), lefts.at(c) + 2, 8,
                           rights.at(c) - lefts.at(c) - 4, 16, AlignCenter);
        e.font = fontOf(10, true);
        head.add(e);
    }
    for (int i = 0; i < lines.size(); ++i)
        head.add(vline(QStringLiteral("shphead%1").arg(i + 1), lines.at(i), 30));

    Band &detail = r.ensureBand(BandKind::Detail, 28);
    detail.width = kBandWidth;
    detail.frame.drawBottom = detail.frame.drawLeft = detail.frame.drawRight = true;
    detail.frame.drawTop = detailFramedTop;
    // Column c shows field k (the package, field 2, is not printed).
    const QList<int> fieldOfColumn{0, 1, 3, 4, 5, 6, 7};
    for (int c = 0; c < fieldOfColumn.size(); ++c) {
        const int k = fieldOfColumn.at(c);
        Element e = Element::dbText(QStringLiteral("QRDBText%1").arg(k + 1), QString(), lefts.at(c) + 3, 7,
                                    rights.at(c) - lefts.at(c) - 6, 16);
        e.font = fontOf(10);
        e.autoSize = false;
        if (k == 6 || k == 7 || (k == 3 && rightAlignDateCode))
            e.alignment = AlignRight;
        detail.add(e);
    }
    for (int i = 0; i < lines.size(); ++i)
        detail.add(vline(QStringLiteral("shpdetail%1").arg(i + 1), lines.at(i), 28));
}

void TPrintSellForm::buildAmountRow(Band &sum)
{
    sum.add(textAt(QStringLiteral("lblsumcaption"), QStringLiteral("合计金额(人民币)："), 4, 7, 130, 16));
    Element big = textAt(QStringLiteral("lblcountmoneybig"), QString(), 134, 7, 370, 16);
    big.font = fontOf(10, true);
    sum.add(big);
    sum.add(vline(QStringLiteral("shpsumline"), 510, 28));
    sum.add(textAt(QStringLiteral("lblyuan"), QStringLiteral("￥"), 516, 7, 16, 16));
    Element num = textAt(QStringLiteral("lblcountmoneynum"), QString(), 534, 7, 160, 16);
    num.font = fontOf(10, true);
    sum.add(num);
    sum.add(hline(QStringLiteral("shpsumrule"), 28, kBandWidth));
}

void TPrintSellForm::setAmount(double amount)
{
    bool ok = true;
    const QString big = PrintText::capital(amount, &ok);
    setText(QStringLiteral("lblcountmoneynum"), PrintText::fixed(amount));
    setText(QStringLiteral("lblcountmoneybig"), big);
    if (Element *e = element(QStringLiteral("lblcountmoneybig")))
        e->font.color = ok ? cl::Black : cl::Red;
}

QStringList TPrintSellForm::orderRow(const TModelSellOrderDetail &line, double taxRate)
{
    const QString model = line.PModelReplace.trimmed().isEmpty() ? line.PModel.trimmed() : line.PModelReplace.trimmed();
    // Line prices and amounts print only for those who may see sale prices.
    const bool seePrice = HasDataPrivilege(DataRight::SeeSalePrice);
    return {model,
            line.PProductor,
            line.PPackage,
            line.PProductDate,
            seePrice ? PrintText::plain(RoundFloat(4, line.PPrice * (1 + taxRate / 100))) : QString(),
            PrintText::plain(line.PQuantity),
            seePrice ? PrintText::fixed(line.PaymentTaxAmount) : QString(),
            line.PRemark};
}

void TPrintSellForm::FillOrder(const TModelSellOrderEx &order, const QString &memo)
{
    ClearData();
    for (const TModelSellOrderDetail &line : order.Stocks)
        AppendRow(orderRow(line, order.TaxRate));

    Band &title = *band(BandKind::Title);
    Element &company = *element(QStringLiteral("lblCompanyname"));
    company.text = CompanyName;
    {
        // A name wider than the band is printed smaller.
        Element probe = company;
        probe.autoSize = true;
        probe.alignment = AlignLeft;
        if (ReportRenderer::textRect(probe, CompanyName).right() > title.width)
            company.font.size = 16;
    }
    setText(QStringLiteral("lbladdress"), QStringLiteral("地址：") + CompanyAddress);
    setText(QStringLiteral("lblfax"), CompanyFax.trimmed().isEmpty() ? QString() : QStringLiteral("Fax:") + CompanyFax);
    setText(QStringLiteral("lbltel"), QStringLiteral("Tel:") + CompanyTel);
    setText(QStringLiteral("lblweb"), CompanyWeb.trimmed().isEmpty() ? QString() : QStringLiteral("网址:") + CompanyWeb);
    setText(QStringLiteral("lbltitle"), QStringLiteral("销售单(") + order.OrderCode + QLatin1Char(')'));
    // The date printed is the order's own, as stored.
    if (order.OrderDate.isValid())
        setText(QStringLiteral("lbldate"), QStringLiteral("开单日期：") + PrintText::shortDate(order.OrderDate));
    // The receivable, with freight and other charges, as the template prints it.
    setAmount(order.NeedPay);
    if (CurrentUserID > 0)
        if (const auto account = BLLAccount().GetAccount(CurrentUserID))
            setText(QStringLiteral("lblAddUsername"), QStringLiteral("开单员签名：") + account->RealName);
    QStringList memoLines = memo.split(QLatin1Char('\n'));
    while (!memoLines.isEmpty() && memoLines.last().trimmed().isEmpty())
        memoLines.removeLast();
    setText(QStringLiteral("lblmemo"), memoLines.join(QLatin1Char('\n')));
    setText(QStringLiteral("lblother"), SellFootText);
    setText(QStringLiteral("lblcustomer"), QStringLiteral("客户：") + order.CompanyName + QStringLiteral("    联系人：")
                                               + order.Linkman + QStringLiteral("    电话：") + order.Phone);
    setText(QStringLiteral("lblcustomaddress"),
            order.Address.trimmed().isEmpty() ? QString() : QStringLiteral("地址：") + order.Address);

    // A memo of three lines or more pushes the signatures down.
    const int lines = int(memoLines.size());
    if (lines >= 3) {
        Band &sum = *band(BandKind::Summary);
        element(QStringLiteral("lblmemo"))->height = lines * 15;
        for (const char *n : {"lblAddUsername", "lblSender", "lblReceiver"})
            element(QString::fromLatin1(n))->top = lines * 15 + 38;
        const Element &user = *element(QStringLiteral("lblAddUsername"));
        element(QStringLiteral("lblother"))->top = user.top + user.height + 2;
        sum.height = lines * 15 + 68;
    }

    // The logo: the company's name, address and telephone move right of it.
    if (loadLogo(QStringLiteral("imglog"), 10)) {
        Element &img = *element(QStringLiteral("imglog"));
        const QImage pic = QImage::fromData(img.picture);
        if (!pic.isNull() && pic.height() > 0)
            img.width = std::clamp(int(70.0 * pic.width() / pic.height()), 20, 160);
        for (const char *n : {"lblCompanyname", "lbladdress", "lbltel"}) {
            Element &e = *element(QString::fromLatin1(n));
            const int right = e.left + e.width;
            e.left = img.left + img.width + 1;
            if (e.alignment != AlignLeft || !e.autoSize)
                e.width = std::max(40, right - e.left);
        }
        Element &fax = *element(QStringLiteral("lblfax"));
        fax.left = element(QStringLiteral("lbltel"))->left + 100;
    }

    // The English name under the company's name.
    if (!CompanyEngName.trimmed().isEmpty()) {
        Element &eng = *element(QStringLiteral("qrlblengname"));
        eng.text = CompanyEngName;
        eng.left = company.left;
        eng.width = company.width;
        eng.top = 34;
        title.height = 141;
        element(QStringLiteral("lblcustomaddress"))->top = 126;
        element(QStringLiteral("lblcustomer"))->top = 110;
        element(QStringLiteral("lbltitle"))->top = 90;
        element(QStringLiteral("lbldate"))->top = 94;
        for (const char *n : {"lbltel", "lblfax", "lblweb"})
            element(QString::fromLatin1(n))->top = 70;
        element(QStringLiteral("lbladdress"))->top = 55;
    } else {
        setText(QStringLiteral("qrlblengname"), QString());
    }

    // An address with two blanks in a row is printed on two lines.
    const qsizetype gap = CompanyAddress.indexOf(QStringLiteral("  "));
    if (gap >= 0) {
        Element &eng = *element(QStringLiteral("qrlblengname"));
        if (!eng.text.isEmpty())
            eng.top -= 6;
        element(QStringLiteral("lblCompanyname"))->top -= 6;
        Element &address = *element(QStringLiteral("lbladdress"));
        address.top -= 6;
        for (const char *n : {"lbltel", "lblfax", "lblweb"})
            element(QString::fromLatin1(n))->top += 6;
        const QString first = CompanyAddress.left(gap + 1);
        const QString rest = CompanyAddress.mid(gap + 1).trimmed().left(256);
        address.text = QStringLiteral("地址：") + first + QLatin1Char('\n') + QStringLiteral("     ") + rest;
        address.height = 27;
    }

    // The fax follows the telephone.
    Element &tel = *element(QStringLiteral("lbltel"));
    const QRectF telBox = ReportRenderer::textRect(tel, tel.text);
    element(QStringLiteral("lblfax"))->left = int(std::ceil(telBox.right())) + 2 + (tel.text.isEmpty() ? 0 : 6);
}
