#include "printsellhetongform.h"

#include "app/globals.h"
#include "printing/printsellform.h"
#include "printing/printelements.h"
#include "printing/printtext.h"
#include "report/io/designfile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

using namespace vel;
using PrintElements::textAt;

namespace {

constexpr int kBandWidth = 700;

// Height of a memo's text laid out in its width (lines wrapped).
int wrappedHeight(const Element &memo)
{
    QFont f(memo.font.name);
    f.setPixelSize(memo.font.pixelSize());
    const QFontMetricsF fm(f);
    const QRectF r = fm.boundingRect(QRectF(0, 0, memo.width, 100000), Qt::TextWordWrap,
                                     memo.lines.join(QLatin1Char('\n')));
    return int(std::ceil(r.height()));
}

} // namespace

Tprintsellhetongform::Tprintsellhetongform() : TPrintLayout(QStringLiteral("销售合同打印"))
{
    Report &r = report;
    r.page.pageWidth = 210;
    r.page.pageHeight = 297;
    r.page.topMargin = 5;
    r.page.bottomMargin = 5;
    r.page.leftMargin = 10;
    r.page.rightMargin = 15;
    r.page.font.size = 10;

    Band &title = r.ensureBand(BandKind::Title, 188);
    title.width = kBandWidth;
    Element logo = Element::make(ElementKind::Picture);
    logo.name = QStringLiteral("imglog");
    logo.width = logo.height = 70;
    logo.autoSize = false;
    logo.stretch = true;
    title.add(logo);
    Element company = textAt(QStringLiteral("lblCompanyname"), QString(), 0, 4, kBandWidth, 36, AlignCenter);
    company.font.size = 22;
    company.font.bold = true;
    title.add(company);
    Element eng = textAt(QStringLiteral("qrlblengname"), QString(), 0, 40, kBandWidth, 20, AlignCenter);
    eng.font.size = 14;
    title.add(eng);
    title.add(textAt(QStringLiteral("lbladdress"), QString(), 0, 62, kBandWidth, 16, AlignCenter));
    title.add(textAt(QStringLiteral("lbltel"), QString(), 0, 80, kBandWidth, 16, AlignCenter));
    Element caption = textAt(QStringLiteral("lbltitle"), QStringLiteral("销售合同"), 0, 98, kBandWidth, 22, AlignCenter);
    caption.font.size = 14;
    caption.font.bold = true;
    title.add(caption);
    title.add(textAt(QStringLiteral("lblcustomer"), QStringLiteral("TO："), 0, 122, 430));
    title.add(textAt(QStringLiteral("lblsellordernum"), QStringLiteral("销售单号："), 440, 122, 260));
    title.add(textAt(QStringLiteral("lblcustomaddress"), QStringLiteral("地址："), 0, 140, 430));
    title.add(textAt(QStringLiteral("lblorderdate"), QStringLiteral("订购日期："), 440, 140, 260));
    title.add(textAt(QStringLiteral("lblcustomLinkMan"), QStringLiteral("联系人："), 0, 158, 430));
    title.add(textAt(QStringLiteral("lblcustomtel"), QStringLiteral("电话："), 0, 176, 430));
    title.add(textAt(QStringLiteral("lblcustomfax"), QStringLiteral("传真："), 0, 194, 430));

    TPrintSellForm::buildTable(r, true, true);

    Band &foot = r.ensureBand(BandKind::Summary, 424);
    foot.width = kBandWidth;
    foot.frame.setAll(true);
    TPrintSellForm::buildAmountRow(foot);
    Element body = Element::memo(QStringLiteral("qrmHetongContent"), {}, 10, 36, 678, 200);
    body.font.size = 10;
    body.autoSize = false;
    foot.add(body);
    Element left = Element::memo(QStringLiteral("qrmFoot"),
                                 {QStringLiteral("买方签字（盖章）"), QString(), QStringLiteral("订购人： "), QString(),
                                  QStringLiteral("签订日期：%date%")},
                                 10, 240, 330, 90);
    left.font.size = 10;
    foot.add(left);
    Element right = Element::memo(QStringLiteral("qrmFoot2"),
                                  {QStringLiteral("供方签字（盖章）"), QString(), QStringLiteral("负责人： "), QString(),
                                   QStringLiteral("签订日期：%date%")},
                                  360, 240, 330, 90);
    right.font.size = 10;
    foot.add(right);

    defineFields(8);
    bindFields();
}

void Tprintsellhetongform::AdjustPosition()
{
    auto below = [this](const char *name, const char *above) {
        const Element &a = *element(QString::fromLatin1(above));
        element(QString::fromLatin1(name))->top = a.top + a.height + 2;
    };
    auto sameTop = [this](const char *name, const char *as) {
        element(QString::fromLatin1(name))->top = element(QString::fromLatin1(as))->top;
    };
    below("lbladdress", "qrlblengname");
    below("lbltel", "lbladdress");
    below("lbltitle", "lbltel");
    below("lblcustomer", "lbltitle");
    sameTop("lblsellordernum", "lblcustomer");
    below("lblcustomaddress", "lblcustomer");
    sameTop("lblorderdate", "lblcustomaddress");
    below("lblcustomLinkMan", "lblcustomaddress");
    below("lblcustomtel", "lblcustomLinkMan");
    below("lblcustomfax", "lblcustomtel");
    const Element &fax = *element(QStringLiteral("lblcustomfax"));
    band(BandKind::Title)->height = fax.top + fax.height + 5;
}

void Tprintsellhetongform::FillContract(const TModelSellOrderEx &order, const QString &body, const QDate &today)
{
    ClearData();
    // The order's lines only (rows of the grid that are not lines are not
    // part of the contract), then blank rows up to six.
    for (const TModelSellOrderDetail &line : order.Stocks)
        AppendRow(TPrintSellForm::orderRow(line, order.TaxRate));
    while (ds.rowCount() < MinRows)
        AppendRow(QStringList(8, QStringLiteral(" ")));

    setText(QStringLiteral("lblCompanyname"), CompanyName);
    setText(QStringLiteral("lbladdress"), QStringLiteral("地址：") + CompanyAddress);
    setText(QStringLiteral("lbltel"), QStringLiteral("Tel:") + CompanyTel + QStringLiteral("    Fax:") + CompanyFax);
    setText(QStringLiteral("lblsellordernum"), QStringLiteral("销售单号：") + order.OrderCode);
    // The amount of the contract is the sum of its lines.
    double lines = 0;
    for (const TModelSellOrderDetail &line : order.Stocks)
        lines += line.PaymentTaxAmount;
    {
        bool ok = true;
        setText(QStringLiteral("lblcountmoneynum"), PrintText::fixed(lines));
        setText(QStringLiteral("lblcountmoneybig"), PrintText::capital(lines, &ok));
        element(QStringLiteral("lblcountmoneybig"))->font.color = ok ? cl::Black : cl::Red;
    }
    setText(QStringLiteral("lblcustomer"), QStringLiteral("TO：") + order.CompanyName);
    setText(QStringLiteral("lblcustomaddress"), QStringLiteral("地址：") + order.Address);
    setText(QStringLiteral("lblcustomLinkMan"), QStringLiteral("联系人：") + order.Linkman);
    setText(QStringLiteral("lblcustomtel"), QStringLiteral("电话：") + order.Phone);
    setText(QStringLiteral("lblcustomfax"), QStringLiteral("传真：") + order.Fax);
    setText(QStringLiteral("lblorderdate"), QStringLiteral("订购日期：") + PrintText::shortDate(order.OrderDate));

    // The body and the signatures below it.
    Element &content = *element(QStringLiteral("qrmHetongContent"));
    content.lines = splitLines(body);
    // Each line is 14 pixels at least; lines that wrap take what they need.
    content.height = std::max<int>(int(content.lines.size()) * 14, content.lines.isEmpty() ? 0 : wrappedHeight(content));
    const QString date = PrintText::shortDate(today);
    static const QRegularExpression token(QStringLiteral("%date%"), QRegularExpression::CaseInsensitiveOption);
    Element &foot1 = *element(QStringLiteral("qrmFoot"));
    Element &foot2 = *element(QStringLiteral("qrmFoot2"));
    for (Element *f : {&foot1, &foot2})
        for (QString &l : f->lines)
            l.replace(token, date);
    foot1.top = content.top + content.height + 2;
    foot2.top = foot1.top;
    band(BandKind::Summary)->height = content.height + foot1.height + 40;

    // Logo and English name as on the sales order.
    if (loadLogo(QStringLiteral("imglog"), 1)) {
        Element &img = *element(QStringLiteral("imglog"));
        const QImage pic = QImage::fromData(img.picture);
        if (!pic.isNull() && pic.height() > 0)
            img.width = std::clamp(int(70.0 * pic.width() / pic.height()), 20, 160);
        for (const char *n : {"lblCompanyname", "lbladdress", "lbltel"}) {
            Element &e = *element(QString::fromLatin1(n));
            const int right = e.left + e.width;
            e.left = img.left + img.width + 1;
            e.width = std::max(40, right - e.left);
        }
    }
    Element &eng = *element(QStringLiteral("qrlblengname"));
    if (!CompanyEngName.trimmed().isEmpty()) {
        eng.text = CompanyEngName;
        eng.height = 20;
    } else {
        // No English name: the lines below close up.
        eng.text.clear();
        eng.height = 0;
    }
    AdjustPosition();
}
