// The built-in print layouts rendered by the report engine: the sales order
// of two lines (title, customer, lines, receivable with freight, capital
// figures) in a PDF; the table rulings switched off by SellShowLines; the
// memo pushing the signatures down; logo and English name; an amount too
// large for capital figures; fixed decimals; the contract of six rows with
// "%date%" replaced and the title labels stacked; the customer statement
// with its sums.
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/globals.h"
#include "app/utils.h"
#include "printing/printduimoneyform.h"
#include "printing/printsellform.h"
#include "printing/printsellhetongform.h"
#include "printing/printtext.h"
#include "report/render/renderer.h"
#include "testsupport.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vel;

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext -layout spreads wide texts; compare without blanks.
QString squeezed(const QString &s)
{
    QString out = s;
    out.remove(QRegularExpression(QStringLiteral("\\s+")));
    return out;
}

TModelSellOrderDetail line(const QString &model, const QString &brand, double price, double qty, double taxRate,
                           const QString &remark = QString())
{
    TModelSellOrderDetail d;
    d.PModel = model;
    d.PProductor = brand;
    d.PProductDate = QStringLiteral("2024+");
    d.PPackage = QStringLiteral("SOP8");
    d.PPrice = price;
    d.PQuantity = qty;
    d.PaymentAmount = price * qty;
    d.PaymentTaxAmount = RoundFloat(2, price * (1 + taxRate / 100) * qty);
    d.PRemark = remark;
    return d;
}

TModelSellOrderEx twoLineOrder()
{
    TModelSellOrderEx o;
    o.OrderCode = QStringLiteral("CK202601050001");
    o.CompanyName = QStringLiteral("深圳华兴电子有限公司");
    o.Linkman = QStringLiteral("王经理");
    o.Phone = QStringLiteral("0755-88886666");
    o.Address = QStringLiteral("深圳市福田区华强北路1号");
    o.OrderDate = QDateTime(QDate(2026, 1, 5), QTime(9, 30));
    o.TaxRate = 0;
    o.Stocks << line(QStringLiteral("LM358DR"), QStringLiteral("TI"), 1.5, 100, 0)
             << line(QStringLiteral("NE555P"), QStringLiteral("ST"), 0.8, 250, 0, QStringLiteral("现货"));
    o.CarriageAmount = 12;
    o.OthersAmount = 3;
    o.NeedPay = 150 + 200 + 15;
    return o;
}

void setCompany()
{
    CompanyName = QStringLiteral("泽科电子贸易有限公司");
    CompanyEngName.clear();
    CompanyAddress = QStringLiteral("深圳市福田区振华路100号");
    CompanyTel = QStringLiteral("0755-12345678");
    CompanyFax = QStringLiteral("0755-12345679");
    CompanyWeb = QStringLiteral("www.zelko.cn");
    SellFootText = QStringLiteral("货物请当面点清，如有质量问题请于七日内退换。");
    SellShowLines = true;
}

// Darkest pixel of a vertical strip of the image (0 = black, 255 = white).
int darkest(const QImage &img, int x0, int x1, int y0, int y1)
{
    int dark = 255;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            dark = std::min(dark, qGray(img.pixel(x, y)));
    return dark;
}

} // namespace

class TestPrintLayouts : public QObject
{
    Q_OBJECT
    TempHome *home = nullptr;
    QTemporaryDir out;

private slots:
    void initTestCase()
    {
        home = new TempHome;
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
    }
    void cleanupTestCase() { delete home; }
    void init()
    {
        ResetLoginState();
        TestUser::login(1, QStringLiteral("admin"), 1);     // sees the prices it prints
        setCompany();
        QFile::remove(TPrintLayout::logoFile());
    }

    // Two lines: title with the order number, the customer, both lines with
    // price, quantity and amount, the receivable (lines + freight + other
    // charges) in figures and capital figures, the footer text.
    void sellOrderPdf()
    {
        TPrintSellForm f;
        f.FillOrder(twoLineOrder(), QStringLiteral("1、货款请汇至公司帐户\n2、本单一式三联"));
        QCOMPARE(f.ds.rowCount(), 2);
        const ReportRenderer r(f.report, f.ds);
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(r.pages().first().count(BandKind::Detail), 2);

        const QString pdf = out.filePath(QStringLiteral("sellorder.pdf"));
        QVERIFY(f.ExportPdf(pdf));
        const QString text = squeezed(pdfText(pdf));
        for (const char *want : {"泽科电子贸易有限公司", "销售单(CK202601050001)", "开单日期：2026-01-05",
                                 "客户：深圳华兴电子有限公司", "联系人：王经理", "LM358DR", "NE555P", "TI", "ST",
                                 "150.00", "200.00", "365.00", "叁佰陆拾伍元整", "货款请汇至公司帐户",
                                 "货物请当面点清", "现金", "代收", "Tel:0755-12345678", "Fax:0755-12345679"})
            QVERIFY2(text.contains(squeezed(QString::fromUtf8(want))), want);
        // The package is defined but not printed.
        QVERIFY(!text.contains(QStringLiteral("SOP8")));
    }

    // SellShowLines off: the vertical rulings are white and the detail rows
    // have no line under them; on: both are drawn.
    void showLines_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void showLines()
    {
        QFETCH(bool, show);
        SellShowLines = show;
        TPrintSellForm f;
        f.FillOrder(twoLineOrder(), QString());
        const Band &detail = *f.band(BandKind::Detail);
        QCOMPARE(detail.frame.drawBottom, show);
        for (const Element &e : detail.elements)
            if (e.kind == ElementKind::Shape)
                QCOMPARE(e.penColor == cl::White, !show);

        // On the page: the column of the first ruling (x 156 of the band)
        // inside the first detail row, and the row's bottom line.
        const ReportRenderer r(f.report, f.ds);
        const double dpi = 96;
        const QImage img = r.renderPage(0, dpi);
        double detailTop = 0;
        for (const PlacedBand &pb : r.pages().first().bands)
            if (pb.kind == BandKind::Detail) {
                detailTop = pb.top;
                break;
            }
        const int x = int(mmToPx(f.report.page.leftMargin)) + 156;
        const int y = int(mmToPx(f.report.page.topMargin) + detailTop);
        const int ruling = darkest(img, x - 1, x + 2, y + 2, y + 26);
        const int bottom = darkest(img, x + 20, x + 60, y + 26, y + 30);
        if (show) {
            QVERIFY2(ruling < 128, qPrintable(QString::number(ruling)));
            QVERIFY2(bottom < 128, qPrintable(QString::number(bottom)));
        } else {
            QVERIFY2(ruling > 200, qPrintable(QString::number(ruling)));
            QVERIFY2(bottom > 200, qPrintable(QString::number(bottom)));
        }
    }

    // A memo of four lines: the memo grows and the signatures and the footer
    // text move under it; the band grows with them.
    void longMemo()
    {
        TPrintSellForm f;
        f.FillOrder(twoLineOrder(), QStringLiteral("1、a\n2、b\n3、c\n4、d\n"));
        QCOMPARE(f.element(QStringLiteral("lblmemo"))->height, 60);
        QCOMPARE(f.element(QStringLiteral("lblAddUsername"))->top, 98);
        QCOMPARE(f.element(QStringLiteral("lblReceiver"))->top, 98);
        QCOMPARE(f.element(QStringLiteral("lblother"))->top, 98 + 16 + 2);
        QCOMPARE(f.band(BandKind::Summary)->height, 128);
    }

    // Logo.bmp moves the company's name right of it; an English name sets
    // the title band's height and the tops of the lines below; an address
    // with two blanks in a row goes on two lines.
    void logoEnglishNameAndAddress()
    {
        QImage logo(140, 70, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(TPrintLayout::logoFile(), "BMP"));
        CompanyEngName = QStringLiteral("Zelko Electronics Trading Co., Ltd.");
        CompanyAddress = QStringLiteral("深圳市福田区振华路100号  华强广场A座");
        TPrintSellForm f;
        f.FillOrder(twoLineOrder(), QString());
        const Element &img = *f.element(QStringLiteral("imglog"));
        QVERIFY(!img.picture.isEmpty());
        QCOMPARE(img.width, 140);
        QCOMPARE(f.element(QStringLiteral("lblCompanyname"))->left, 141);
        QCOMPARE(f.band(BandKind::Title)->height, 141);
        QCOMPARE(f.element(QStringLiteral("qrlblengname"))->text, CompanyEngName);
        QCOMPARE(f.element(QStringLiteral("lblcustomer"))->top, 110);
        QCOMPARE(f.element(QStringLiteral("lbladdress"))->top, 55 - 6);
        QCOMPARE(f.element(QStringLiteral("lbltel"))->top, 70 + 6);
        QCOMPARE(f.text(QStringLiteral("lbladdress")),
                 QStringLiteral("地址：深圳市福田区振华路100号 \n     华强广场A座"));

        // A name wider than the band is printed smaller.
        QCOMPARE(f.element(QStringLiteral("lblCompanyname"))->font.size, 22);
        CompanyName = QStringLiteral("深圳市泽科国际电子元器件贸易集团股份有限公司华南分公司");
        TPrintSellForm wide;
        wide.FillOrder(twoLineOrder(), QString());
        QCOMPARE(wide.element(QStringLiteral("lblCompanyname"))->font.size, 16);

        const QString pdf = out.filePath(QStringLiteral("logo.pdf"));
        QVERIFY(f.ExportPdf(pdf));
        const QString text = squeezed(pdfText(pdf));
        QVERIFY(text.contains(squeezed(CompanyEngName)));
        QVERIFY(text.contains(QStringLiteral("华强广场A座")));
    }

    // Amounts print with fixed decimals; one too large for capital figures
    // prints the error where the capital amount would be.
    void amounts()
    {
        TModelSellOrderEx o = twoLineOrder();
        o.Stocks = {line(QStringLiteral("BAV99"), QStringLiteral("NXP"), 0.1, 3, 0)};
        o.Stocks[0].PaymentTaxAmount = 0.1 + 0.2;
        o.NeedPay = 0.1 + 0.2;
        TPrintSellForm f;
        f.FillOrder(o, QString());
        QCOMPARE(f.ds.value(0, 6), QStringLiteral("0.30"));
        QCOMPARE(f.text(QStringLiteral("lblcountmoneynum")), QStringLiteral("0.30"));
        QCOMPARE(f.text(QStringLiteral("lblcountmoneybig")), QStringLiteral("叁角整"));

        o.NeedPay = 1e18;
        f.FillOrder(o, QString());
        QVERIFY(f.text(QStringLiteral("lblcountmoneybig")).startsWith(QStringLiteral("金额过大")));
        QCOMPARE(f.element(QStringLiteral("lblcountmoneybig"))->font.color, cl::Red);
        const QString pdf = out.filePath(QStringLiteral("large.pdf"));
        QVERIFY(f.ExportPdf(pdf));
        QVERIFY(squeezed(pdfText(pdf)).contains(QStringLiteral("金额过大")));

        QCOMPARE(PrintText::fixed(2.675), QStringLiteral("2.68"));
        QCOMPARE(PrintText::fixed(-0.001), QStringLiteral("0.00"));
        QCOMPARE(PrintText::plain(0.1 + 0.2), QStringLiteral("0.3"));
    }

    // The contract of a two-line order has six table rows (four blank), the
    // body as stored, and "%DATE%" of the signature memos replaced by today.
    void contract()
    {
        TModelSellOrderEx o = twoLineOrder();
        o.Fax = QStringLiteral("0755-88886667");
        Tprintsellhetongform f;
        auto &foot = *f.element(QStringLiteral("qrmFoot"));
        foot.lines.last() = QStringLiteral("签订日期：%DATE%");
        const QString body = QStringLiteral("一、交货地点：买方仓库。\n二、付款方式：货到付款。\n三、质量保证：原装正品。");
        f.FillContract(o, body, QDate(2026, 1, 5));
        QCOMPARE(f.ds.rowCount(), 6);
        QCOMPARE(f.ds.value(1, 0), QStringLiteral("NE555P"));
        for (int r = 2; r < 6; ++r)
            QCOMPARE(f.ds.row(r), QStringList(8, QStringLiteral(" ")));
        QCOMPARE(f.text(QStringLiteral("qrmFoot")).split(QLatin1Char('\n')).last(),
                 QStringLiteral("签订日期：2026-01-05"));
        QCOMPARE(f.text(QStringLiteral("qrmFoot2")).split(QLatin1Char('\n')).last(),
                 QStringLiteral("签订日期：2026-01-05"));
        // The contract is about the lines: 350.00 without freight.
        QCOMPARE(f.text(QStringLiteral("lblcountmoneynum")), QStringLiteral("350.00"));

        // Title labels stacked 2 pixels apart; the band ends 5 below the last.
        const auto top = [&](const char *n) { return f.element(QString::fromLatin1(n))->top; };
        const auto bottom = [&](const char *n) {
            const Element &e = *f.element(QString::fromLatin1(n));
            return e.top + e.height;
        };
        QCOMPARE(top("lbltel"), bottom("lbladdress") + 2);
        QCOMPARE(top("lblcustomer"), bottom("lbltitle") + 2);
        QCOMPARE(top("lblsellordernum"), top("lblcustomer"));
        QCOMPARE(top("lblorderdate"), top("lblcustomaddress"));
        QCOMPARE(top("lblcustomfax"), bottom("lblcustomtel") + 2);
        QCOMPARE(f.band(BandKind::Title)->height, bottom("lblcustomfax") + 5);
        // The signatures sit under the body.
        QCOMPARE(top("qrmFoot"), bottom("qrmHetongContent") + 2);
        QCOMPARE(top("qrmFoot2"), top("qrmFoot"));

        const ReportRenderer r(f.report, f.ds);
        int details = 0;
        for (const PageLayout &p : r.pages())
            details += p.count(BandKind::Detail);
        QCOMPARE(details, 6);
        const QString pdf = out.filePath(QStringLiteral("contract.pdf"));
        QVERIFY(f.ExportPdf(pdf));
        const QString text = squeezed(pdfText(pdf));
        for (const char *want : {"销售合同", "TO：深圳华兴电子有限公司", "销售单号：CK202601050001",
                                 "订购日期：2026-01-05", "传真：0755-88886667", "LM358DR", "付款方式：货到付款",
                                 "买方签字（盖章）", "供方签字（盖章）", "签订日期：2026-01-05", "叁佰伍拾元整"})
            QVERIFY2(text.contains(squeezed(QString::fromUtf8(want))), want);
        QVERIFY(!text.contains(QStringLiteral("%date%"), Qt::CaseInsensitive));
    }

    // The statement of three orders: 350 receivable, 120 received, 230 open.
    void statement()
    {
        QList<TModelSellOrder> orders;
        const double need[] = {100, 200, 50};
        const double paid[] = {100, 0, 20};
        for (int i = 0; i < 3; ++i) {
            TModelSellOrder o;
            o.OrderCode = QStringLiteral("CK2026010") + QString::number(i + 1) + QStringLiteral("000") + QString::number(i + 1);
            o.OrderDate = QDateTime(QDate(2026, 1, i + 1), QTime(10, 0));
            o.NeedPay = need[i];
            o.PayAmount = paid[i];
            o.CompanyName = QStringLiteral("深圳华兴电子有限公司");
            o.Linkman = QStringLiteral("王经理");
            o.Phone = QStringLiteral("0755-88886666");
            o.Fax = QStringLiteral("0755-88886667");
            o.Remark = i == 1 ? QStringLiteral("月结") : QString();
            orders << o;
        }
        TPrintDuiMoneyform &f = CustomerStatementLayout();
        f.FillStatement(orders);
        QCOMPARE(f.ds.rowCount(), 3);
        QCOMPARE(f.ds.row(2), (QStringList{QStringLiteral("2026-01-03"), QStringLiteral("CK202601030003"),
                                           QStringLiteral("50.00"), QStringLiteral("50.00"), QStringLiteral("20.00"),
                                           QStringLiteral("30.00"), QString()}));
        QCOMPARE(f.text(QStringLiteral("lblneedpaycount")), QStringLiteral("350.00"));
        QCOMPARE(f.text(QStringLiteral("lblpaycount")), QStringLiteral("120.00"));
        QCOMPARE(f.text(QStringLiteral("lblnotpaycount")), QStringLiteral("230.00"));
        const QString pdf = out.filePath(QStringLiteral("statement.pdf"));
        QVERIFY(f.ExportPdf(pdf));
        const QString text = squeezed(pdfText(pdf));
        for (const char *want : {"对帐单", "客户：深圳华兴电子有限公司", "联系人：王经理", "应收款共计:350.00",
                                 "已收款共计:120.00", "未收款共计:230.00", "CK20260102000", "月结"})
            QVERIFY2(text.contains(squeezed(QString::fromUtf8(want))), want);

        // Used again for another customer: the rows are replaced.
        f.FillStatement(orders.mid(0, 1));
        QCOMPARE(f.ds.rowCount(), 1);
        QCOMPARE(f.text(QStringLiteral("lblnotpaycount")), QStringLiteral("0.00"));
    }

    // With ZELKO_SHOT_DIR set (run under a display): pictures of the preview
    // windows of a sales order and a contract, as the user sees them.
    void previewScreenshots()
    {
        const QString dir = qEnvironmentVariable("ZELKO_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ZELKO_SHOT_DIR not set");
        QString shot;
        Windows::setModalRunner([&shot](QDialog &d) {
            d.show();
            QTest::qWait(800);
            d.grab().save(shot);
            d.reject();
            return int(QDialog::Rejected);
        });
        CompanyEngName = QStringLiteral("Zelko Electronics Trading Co., Ltd.");
        TPrintSellForm order;
        order.FillOrder(twoLineOrder(), QStringLiteral("1、货款请汇至公司帐户\n2、本单一式三联"));
        shot = dir + QStringLiteral("/preview-sellorder.png");
        order.Preview();
        QVERIFY(QFile::exists(shot));
        Tprintsellhetongform contract;
        contract.FillContract(twoLineOrder(),
                              QStringLiteral("一、交货地点：买方仓库。\n二、付款方式：货到付款。\n三、质量保证：原装正品，假一罚十。"));
        shot = dir + QStringLiteral("/preview-contract.png");
        contract.Preview();
        QVERIFY(QFile::exists(shot));
        ReportRenderer(contract.report, contract.ds).renderPage(0, 150).save(dir + QStringLiteral("/contract-150dpi.png"));
        Windows::setModalRunner({});
    }
};

QTEST_MAIN(TestPrintLayouts)
#include "tst_printlayouts.moc"
