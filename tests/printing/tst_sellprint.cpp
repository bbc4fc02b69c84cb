// Printing from the program's windows on every backend the tests can reach:
// the contract text stored as one row (quotes and line breaks unchanged,
// a failed save reported with the text kept); the sales order template
// taken from PrintTemplate and cached by MD5 (no template: the built-in
// layout; a matching MD5 in capitals: the cached file stays; a different
// MD5: the file is replaced); the content files (order of elements,
// escaping, control characters, receivable, saved order date); the waybill
// chooser and the waybill content; the shipped templates; and the buttons of
// the sales order and customer windows wired by the composition root.
#include "ui/windows.h"
#include "app/apppaths.h"
#include "ui/dialogowner.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/veledit.h"
#include "customers/customermanagefrm.h"
#include "printing/bllprintset.h"
#include "printing/expressprint.h"
#include "printing/frmsellhetongset.h"
#include "printing/printlayout.h"
#include "printing/printsellform.h"
#include "printing/sellorderprint.h"
#include "report/io/contentfile.h"
#include "report/io/designfile.h"
#include "report/preview/previewwindow.h"
#include "report/render/renderer.h"
#include "report/session/messages.h"
#include "sales/order_addsellform.h"
#include "sales/saleswindows.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace vel;

namespace {

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;
QStringList g_modals;
// Shows the dialogs modally, as the real runner does.
bool g_showModal = false;

int scriptedModal(QDialog &d)
{
    g_modals << d.metaObject()->className();
    d.setResult(QDialog::Rejected);
    d.setModal(g_showModal);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    const int r = d.result();
    if (d.isVisible()) {
        MsgRecorder discard;
        discard.choices = {MsgBox::No};
        d.reject();
    }
    d.hide();
    return r;
}

struct LibraryCall {
    QString design, fields, content;
    QByteArray contentBytes;
};

qulonglong inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The element names under the root, in order, with their texts.
QList<QPair<QString, QString>> rootChildren(const QByteArray &xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml))
        return {};
    QList<QPair<QString, QString>> out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << qMakePair(e.tagName(), e.tagName() == QLatin1String("Records") ? QString() : e.text());
    return out;
}

QStringList names(const QList<QPair<QString, QString>> &list)
{
    QStringList n;
    for (const auto &p : list)
        n << p.first;
    return n;
}

QString valueOf(const QList<QPair<QString, QString>> &list, const QString &name)
{
    for (const auto &p : list)
        if (p.first == name)
            return p.second;
    return QStringLiteral("<missing>");
}

int count(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = Store::pool()->OpenDataset(sql, params);
    const int n = q->recordCount() > 0 ? Store::readInt(q->value(0)) : -1;
    q->close();
    return n;
}

TModelSellOrderEx sampleOrder()
{
    TModelSellOrderEx o;
    o.OrderCode = QStringLiteral("CK202601050007");
    o.CompanyName = QStringLiteral("A&B <电子> \"有限\" 公司\x01");
    o.Linkman = QStringLiteral("王经理");
    o.Phone = QStringLiteral("0755-1");
    o.Address = QStringLiteral("深圳");
    o.OrderDate = QDateTime(QDate(2026, 1, 3), QTime(8, 0));
    o.SalesDate = QDateTime(QDate(2026, 1, 4), QTime(8, 0));
    o.Deliverdate = QDateTime(QDate(2026, 1, 9), QTime(8, 0));
    o.ReleaseMethod = QStringLiteral("货运");
    o.TaxRate = 17;
    o.CarriageAmount = 0.1;
    o.OthersAmount = 0.2;
    o.Deliveryman = QStringLiteral("小李");
    TModelSellOrderDetail d;
    d.PModel = QStringLiteral("LM358DR");
    d.PModelReplace = QStringLiteral("LM358DT");
    d.PProductor = QStringLiteral("TI");
    d.PPrice = 10;
    d.PQuantity = 3;
    d.PaymentAmount = 30;
    d.PaymentTaxAmount = 35.1;
    d.StoreLocation = QStringLiteral("A-01");
    d.PRemark = QStringLiteral("含<税>");
    o.Stocks << d;
    o.NeedPay = 35.1 + 0.1 + 0.2;
    return o;
}

} // namespace

class TestSellPrint : public QObject
{
    Q_OBJECT
    TempHome *home = nullptr;
    QList<LibraryCall> previews, prints;
    QStringList layoutPreviews;
    struct Shown {
        QString title, amount, customer;
        int rows = 0;
        QString firstModel;
    };
    QList<Shown> shown;

    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        if (!TestDb::openFresh(backend, &err)) {
            QTest::qFail(qPrintable(err), __FILE__, __LINE__);
            return false;
        }
        TestUser::login(1, QStringLiteral("admin"), 1);
        reset();
        return true;
    }

    void reset()
    {
        previews.clear();
        prints.clear();
        layoutPreviews.clear();
        shown.clear();
        g_handlers.clear();
        g_modals.clear();
        for (const QString &f : {QStringLiteral("sellorder.xml"), QStringLiteral("sellorderpro.xml"),
                                 QStringLiteral("expresspro.xml")})
            QFile::remove(AppPaths::file(f));
        QDir(Express::folder()).removeRecursively();
        CompanyName = QStringLiteral("泽科电子");
        CompanyTel = QStringLiteral("0755-12345678");
    }

private slots:
    void initTestCase()
    {
        home = new TempHome;
        Windows::setModalRunner(scriptedModal);
        SellPrint::setPreviewer([this](const QString &d, const QString &f, const QString &c) {
            previews << LibraryCall{d, f, c, readAll(c)};
            return 0;
        });
        Express::setPrinter([this](const QString &d, const QString &f, const QString &c) {
            prints << LibraryCall{d, f, c, readAll(c)};
            return 0;
        });
        TPrintLayout::setPreviewer([this](const TPrintLayout &l, QWidget *) {
            layoutPreviews << l.caption();
            shown << Shown{l.text(QStringLiteral("lbltitle")), l.text(QStringLiteral("lblcountmoneynum")),
                           l.text(QStringLiteral("lblcustomer")), l.ds.rowCount(),
                           l.ds.rowCount() > 0 ? l.ds.value(0, 0) : QString()};
            return true;
        });
    }

    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        SellPrint::setPreviewer({});
        Express::setPrinter({});
        TPrintLayout::setPreviewer({});
        TestDb::close();
        delete home;
    }

    // Saving twice leaves one row with the last text, quotes, line breaks
    // and leading blanks as typed; the window loads it again.
    void contractText_data() { TestDb::addBackendColumn(); }
    void contractText()
    {
        if (!open())
            return;
        BllPrintSet store;
        bool ok = false;
        QCOMPARE(store.GetItemContent(QStringLiteral("SellHeTong"), &ok), QString());
        QVERIFY(ok);
        const QString text = QStringLiteral("  一、买方's 责任：\n二、\"付款\" 条件 -- ';\n三、%date%");
        QVERIFY(store.SaveItemContent(QStringLiteral("SellHeTong"), QStringLiteral("旧的条款")));
        QVERIFY(store.SaveItemContent(QStringLiteral("SellHeTong"), text));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintSet WHERE PrintItem = ?"), {QStringLiteral("SellHeTong")}),
                 1);
        QCOMPARE(store.GetItemContent(QStringLiteral("SellHeTong")), text);

        // The window: shown, it loads the text; "保存" stores and closes.
        TfrmSellHetongSet w;
        g_handlers << [&](QDialog &) {
            QCOMPARE(w.mmohetong->toPlainText(), text);
            QCOMPARE(SellContractText, text);
            w.mmohetong->setPlainText(QStringLiteral("新条款"));
            QTest::mouseClick(w.btnSave, Qt::LeftButton);
        };
        QCOMPARE(Windows::runModal(&w), int(QDialog::Accepted));
        QCOMPARE(store.GetItemContent(QStringLiteral("SellHeTong")), QStringLiteral("新条款"));
        QCOMPARE(SellContractText, QStringLiteral("新条款"));
    }

    // A save that cannot be stored says so, keeps the window open with the
    // text, and leaves the stored text as it was.
    void contractTextFailure_data() { TestDb::addBackendColumn(); }
    void contractTextFailure()
    {
        if (!open())
            return;
        QVERIFY(BllPrintSet().SaveItemContent(QStringLiteral("SellHeTong"), QStringLiteral("原条款")));
        // A text longer than the column's limit cannot be refused by
        // SQLite, so the failure is made by a trigger that aborts updates.
        auto *p = Store::pool();
        const bool sqlite = p->dialect().type() == DbType::SQLite;
        if (sqlite) {
            QVERIFY(p->ExecAnSql(QStringLiteral("CREATE TRIGGER printset_ro BEFORE UPDATE ON PrintSet "
                                                "BEGIN SELECT RAISE(ABORT, 'read only'); END"))
                    >= 0);
        } else {
            QVERIFY(p->ExecAnSql(QStringLiteral("CREATE FUNCTION printset_ro() RETURNS trigger AS $$ BEGIN "
                                                "RAISE EXCEPTION 'read only'; END $$ LANGUAGE plpgsql"))
                    >= 0);
            QVERIFY(p->ExecAnSql(QStringLiteral("CREATE TRIGGER printset_ro BEFORE UPDATE ON PrintSet "
                                                "FOR EACH ROW EXECUTE FUNCTION printset_ro()"))
                    >= 0);
        }
        MsgRecorder boxes;
        TfrmSellHetongSet w;
        g_handlers << [&](QDialog &) {
            w.mmohetong->setPlainText(QStringLiteral("新条款"));
            QTest::mouseClick(w.btnSave, Qt::LeftButton);
            QVERIFY(w.isVisible());
            QCOMPARE(w.mmohetong->toPlainText(), QStringLiteral("新条款"));
        };
        QCOMPARE(Windows::runModal(&w), int(QDialog::Rejected));
        QVERIFY(boxes.texts().contains(QStringLiteral("销售合同设置保存失败，原来的内容未改变")));
        QCOMPARE(BllPrintSet().GetItemContent(QStringLiteral("SellHeTong")), QStringLiteral("原条款"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintSet")), 1);
    }

    // No cached design and no template: the built-in layout is previewed and
    // nothing is handed to the library; no design file appears.
    void noTemplateFallsBack_data() { TestDb::addBackendColumn(); }
    void noTemplateFallsBack()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        QVERIFY(!SellPrint::PrintSellOrder(SellPrint::sellOrderItem(), sampleOrder(), QString()));
        SellPrint::PrintOrder(sampleOrder(), QString());
        QVERIFY(previews.isEmpty());
        QCOMPARE(layoutPreviews, QStringList{QStringLiteral("销售单打印")});
        QVERIFY(!QFile::exists(SellPrint::designFile(QStringLiteral("sellorder"))));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A template row: the design is written on first use; with the MD5
    // stored in capitals and matching, the cached file stays as it is; a
    // different stored MD5 replaces the cached file (a local edit is lost).
    void templateCache_data() { TestDb::addBackendColumn(); }
    void templateCache()
    {
        if (!open())
            return;
        const QByteArray design = SellPrint::ShippedTemplate();
        QVERIFY(!design.isEmpty());
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(design, QCryptographicHash::Md5).toHex());
        // Stored as MIME Base64: lines of 76 characters.
        QString mime;
        const QString plain = QString::fromLatin1(design.toBase64());
        for (qsizetype i = 0; i < plain.size(); i += 76)
            mime += plain.mid(i, 76) + QStringLiteral("\r\n");
        QVERIFY(Store::pool()->ExecAnSql(
                    QStringLiteral("INSERT INTO PrintTemplate (PrintItem, Template, MD5) VALUES (?, ?, ?)"),
                    {QStringLiteral("sellorder"), mime, md5.toUpper()})
                == 1);
        const QString file = SellPrint::designFile(QStringLiteral("sellorder"));

        QVERIFY(SellPrint::PrintSellOrder(QStringLiteral("sellorder"), sampleOrder(), QStringLiteral("说明")));
        QCOMPARE(readAll(file), design);
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews[0].design, file);
        QCOMPARE(previews[0].fields, SellPrint::fieldList());
        QCOMPARE(previews[0].content, AppPaths::file(QStringLiteral("sellorderpro.xml")));

        const qulonglong before = inode(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        QTest::qWait(20);
        QVERIFY(SellPrint::PrintSellOrder(QStringLiteral("sellorder"), sampleOrder(), QString()));
        QCOMPARE(inode(file), before);
        QCOMPARE(QFileInfo(file).lastModified(), modified);

        // Edited locally: replaced by the stored template.
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            f.write("<!-- edited -->");
        }
        QVERIFY(SellPrint::PrintSellOrder(QStringLiteral("sellorder"), sampleOrder(), QString()));
        QCOMPARE(readAll(file), design);
        QVERIFY(layoutPreviews.isEmpty());

        // The template and the content print together: one page with the
        // customer, the line and the receivable.
        Report r;
        DesignLoadInfo info;
        QString error;
        QVERIFY2(readDesignFile(file, &r, &info, &error), qPrintable(error));
        DataSet ds;
        ds.define(splitFieldList(SellPrint::fieldList()));
        QVERIFY(loadContentFile(previews.last().content, &r, &ds, &error) == ContentStatus::Ok);
        QCOMPARE(ds.rowCount(), 1);
        const ReportRenderer renderer(r, ds);
        QCOMPARE(renderer.pageCount(), 1);
        QCOMPARE(r.findElement(QStringLiteral("NumAmount"))->text, QStringLiteral("35.40"));
        QCOMPARE(r.findElement(QStringLiteral("MycompanyName"))->text, QStringLiteral("泽科电子"));
    }

    // A template the report library cannot read: the built-in layout prints.
    void brokenTemplateFallsBack_data() { TestDb::addBackendColumn(); }
    void brokenTemplateFallsBack()
    {
        if (!open())
            return;
        SellPrint::setPreviewer([this](const QString &d, const QString &f, const QString &c) {
            previews << LibraryCall{d, f, c, readAll(c)};
            return 3; // the library could not read the design
        });
        QVERIFY(Store::pool()->ExecAnSql(
                    QStringLiteral("INSERT INTO PrintTemplate (PrintItem, Template, MD5) VALUES (?, ?, ?)"),
                    {QStringLiteral("sellorder"), QString::fromLatin1(QByteArray("not xml").toBase64()),
                     QString::fromLatin1(QCryptographicHash::hash("not xml", QCryptographicHash::Md5).toHex())})
                == 1);
        SellPrint::PrintOrder(sampleOrder(), QString());
        QCOMPARE(previews.size(), 1);
        QCOMPARE(layoutPreviews, QStringList{QStringLiteral("销售单打印")});
        SellPrint::setPreviewer([this](const QString &d, const QString &f, const QString &c) {
            previews << LibraryCall{d, f, c, readAll(c)};
            return 0;
        });
    }

    // The shipped template is stored once for a database without one.
    void shippedTemplate_data() { TestDb::addBackendColumn(); }
    void shippedTemplate()
    {
        if (!open())
            return;
        QVERIFY(SellPrint::InstallShippedTemplate());
        QVERIFY(SellPrint::InstallShippedTemplate());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintTemplate WHERE PrintItem = ?"), {QStringLiteral("sellorder")}),
                 1);
        const auto md5 = BllPrintTemplate().GetMD5(QStringLiteral("sellorder"));
        QVERIFY(md5);
        QCOMPARE(*BllPrintTemplate().GetTemplate(QStringLiteral("sellorder")), SellPrint::ShippedTemplate());
        QVERIFY(SellPrint::PrintSellOrder(QStringLiteral("sellorder"), sampleOrder(), QString()));
        QCOMPARE(MD5OfFile(SellPrint::designFile(QStringLiteral("sellorder"))).toLower(), md5->toLower());
    }

    // The content file: elements in the documented order, text escaped,
    // control characters removed, fixed decimals, the receivable with
    // freight and other charges, the order's own dates.
    void sellContent()
    {
        CompanyName = QStringLiteral("泽科电子");
        CurrentUserName = QStringLiteral("张三");
        const QByteArray xml = SellPrint::Content(sampleOrder(), QStringLiteral("1、说明"), QDate(2026, 1, 5)).toXml();
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const auto c = rootChildren(xml);
        QCOMPARE(names(c), (QStringList{"MycompanyName", "MycompanyEngName", "MyAddress", "MyTel", "MyFax",
                                        "MyWebSite", "myemail", "CurrentDate", "Customer", "LinkMan", "Phone", "Fax",
                                        "Address", "OrderDate", "SellDate", "Deliverdate", "OrderCode", "ReleaseType",
                                        "Remark", "BigAmount", "NumAmount", "Cost", "AddUserName", "Sender",
                                        "shuoming", "Records"}));
        QCOMPARE(valueOf(c, "Customer"), QStringLiteral("A&B <电子> \"有限\" 公司"));
        QCOMPARE(valueOf(c, "CurrentDate"), QStringLiteral("2026-01-05"));
        QCOMPARE(valueOf(c, "OrderDate"), QStringLiteral("2026-01-03"));
        QCOMPARE(valueOf(c, "SellDate"), QStringLiteral("2026-01-04"));
        QCOMPARE(valueOf(c, "NumAmount"), QStringLiteral("35.40"));
        QCOMPARE(valueOf(c, "BigAmount"), QStringLiteral("叁拾伍元肆角整"));
        QCOMPARE(valueOf(c, "Cost"), QStringLiteral("0.30"));
        QCOMPARE(valueOf(c, "AddUserName"), QStringLiteral("张三"));
        // The built-in layout prints the same receivable.
        TPrintSellForm builtIn;
        builtIn.FillOrder(sampleOrder(), QString());
        QCOMPARE(builtIn.text(QStringLiteral("lblcountmoneynum")), valueOf(c, "NumAmount"));
        QCOMPARE(builtIn.text(QStringLiteral("lblcountmoneybig")), valueOf(c, "BigAmount"));

        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        const QDomElement rec = doc.documentElement().firstChildElement("Records").firstChildElement("Record");
        QStringList fields, values;
        for (QDomElement e = rec.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            fields << e.tagName();
            values << e.text();
        }
        QCOMPARE(fields, (QStringList{"Pmodel", "Pproductor", "Ppackage", "Pproductdate", "Punit", "PPrice",
                                      "Pquantity", "PayMentamount", "PayMentTaxamount", "StoreLocation", "Pmemo",
                                      "PTaxPrice"}));
        QCOMPARE(values, (QStringList{"LM358DR", "TI", "", "", "", "10", "3", "30.00", "35.10", "A-01", "含<税>",
                                      "11.7"}));
        QVERIFY(rec.nextSiblingElement().isNull());
    }

    // A user who may not see sale prices gets no line price or amount in the
    // content file nor in the built-in layouts' rows; the rest prints.
    void sellContentWithoutSalePrice()
    {
        TestUser::Scope user(5, QStringLiteral("业务员"), 0, {DataRight::SeeCostPrice});
        const QByteArray xml = SellPrint::Content(sampleOrder(), QString(), QDate(2026, 1, 5)).toXml();
        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        const QDomElement rec = doc.documentElement().firstChildElement("Records").firstChildElement("Record");
        for (const char *field : {"PPrice", "PTaxPrice", "PayMentamount", "PayMentTaxamount"})
            QVERIFY2(rec.firstChildElement(field).text().isEmpty(), field);
        QCOMPARE(rec.firstChildElement("Pquantity").text(), QStringLiteral("3"));
        QCOMPARE(rec.firstChildElement("Pmodel").text(), QStringLiteral("LM358DR"));
        const QStringList row = TPrintSellForm::orderRow(sampleOrder().Stocks.at(0), 17);
        QCOMPARE(row.at(4), QString());
        QCOMPARE(row.at(5), QStringLiteral("3"));
        QCOMPARE(row.at(6), QString());
    }

    // The waybill content: the company, the user, the customer, the date.
    void expressContent()
    {
        CompanyName = QStringLiteral("泽科电子");
        CurrentUserName = QStringLiteral("张三");
        const auto c = rootChildren(
            Express::Content(QStringLiteral("华兴"), QStringLiteral("王经理"), QStringLiteral("0755-1"),
                             QStringLiteral("深圳\x02市"), QDate(2026, 1, 5))
                .toXml());
        QCOMPARE(names(c), (QStringList{"MycompanyName", "MycompanyEngName", "MyAddress", "MyTel", "MyFax",
                                        "MyWebSite", "myemail", "mylinkman", "Customer", "CustomerLinkMan",
                                        "Customertel", "CustomerAddress", "today", "year", "month", "day"}));
        QCOMPARE(valueOf(c, "mylinkman"), QStringLiteral("张三"));
        QCOMPARE(valueOf(c, "CustomerAddress"), QStringLiteral("深圳市"));
        QCOMPARE(valueOf(c, "today"), QStringLiteral("2026-01-05"));
        QCOMPARE(valueOf(c, "year"), QStringLiteral("2026"));
        QCOMPARE(valueOf(c, "month"), QStringLiteral("1"));
        QCOMPARE(valueOf(c, "day"), QStringLiteral("5"));
    }

    // The chooser lists the "express" folder (made with the shipped layouts
    // when missing); "确定" names the chosen file; the waybill is printed with
    // it and expresspro.xml. A missing layout prints nothing.
    void expressChooserAndPrint()
    {
        reset();
        MsgRecorder boxes;
        QVERIFY(!Express::ChooseAndPrint(QStringLiteral("华兴"), QString(), QString(), QStringLiteral("  ")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("打印快递单，必须先输入客户名称及地址")});
        QVERIFY(g_modals.isEmpty());
        // The customer window passes what the customer's row holds, blank or not.
        QVERIFY(!Express::ChooseAndPrint(QStringLiteral("华兴"), QString(), QString(), QString(), nullptr, false));
        QCOMPARE(g_modals, QStringList{QStringLiteral("Tchoseexpressfrm")});
        QCOMPARE(boxes.shown.size(), 1);

        g_handlers << [](QDialog &d) {
            auto &c = static_cast<Tchoseexpressfrm &>(d);
            QCOMPARE(c.windowTitle(), QStringLiteral("请选择快递单的类型"));
            QCOMPARE(c.cbb1->count(), 2);
            QCOMPARE(c.cbb1->currentIndex(), 0);
            c.cbb1->setCurrentIndex(1);
            QTest::mouseClick(c.btnok, Qt::LeftButton);
        };
        QVERIFY(Express::ChooseAndPrint(QStringLiteral("华兴"), QStringLiteral("王经理"), QStringLiteral("0755-1"),
                                        QStringLiteral("深圳")));
        QCOMPARE(prints.size(), 1);
        const QStringList layouts = QDir(Express::folder()).entryList({"*.xml"}, QDir::Files, QDir::Name);
        QCOMPARE(layouts.size(), 2);
        QCOMPARE(prints[0].design, QDir(Express::folder()).filePath(layouts.at(1)));
        QCOMPARE(prints[0].fields, QStringLiteral("pmodel,pproduct"));
        QCOMPARE(prints[0].content, AppPaths::file(QStringLiteral("expresspro.xml")));
        QCOMPARE(valueOf(rootChildren(prints[0].contentBytes), "Customer"), QStringLiteral("华兴"));

        // Each shipped layout takes the values by name.
        for (const QString &name : layouts) {
            Report r;
            DesignLoadInfo info;
            QString error;
            QVERIFY2(readDesignFile(QDir(Express::folder()).filePath(name), &r, &info, &error), qPrintable(error));
            DataSet ds;
            ds.define({QStringLiteral("pmodel,pproduct")});
            QVERIFY(loadContentFile(prints[0].content, &r, &ds, &error) == ContentStatus::Ok);
            for (const char *n : {"Customer", "CustomerLinkMan", "CustomerAddress", "MycompanyName", "year"})
                QVERIFY2(r.findElement(QString::fromLatin1(n)) && !r.findElement(QString::fromLatin1(n))->text.isEmpty(),
                         qPrintable(name + QLatin1Char(' ') + QLatin1String(n)));
        }

        // An empty folder: "确定" does nothing; the user closes the chooser.
        for (const QString &name : layouts)
            QVERIFY(QFile::remove(QDir(Express::folder()).filePath(name)));
        g_handlers << [](QDialog &d) {
            auto &c = static_cast<Tchoseexpressfrm &>(d);
            QCOMPARE(c.cbb1->count(), 0);
            QTest::mouseClick(c.btnok, Qt::LeftButton);
            QVERIFY(c.isVisible());
        };
        QVERIFY(!Express::ChooseAndPrint(QStringLiteral("华兴"), QString(), QString(), QStringLiteral("深圳")));
        QCOMPARE(prints.size(), 1);

        MsgRecorder missing;
        QVERIFY(!Express::PrintExpress(QStringLiteral("华兴"), QString(), AppPaths::file(QStringLiteral("nope.xml")),
                                       QString(), QStringLiteral("深圳")));
        QCOMPARE(missing.texts(), QStringList{QStringLiteral("读取打印模板失败")});
        QCOMPARE(prints.size(), 1);
    }

    // The sales order window shown modally: "销售单打印" and "保存并打印"
    // open the report library's preview modal and on top of it (its child,
    // the active modal window while it shows), one preview per print and
    // none left once closed; a layout preview, a file chooser and a message
    // box asked for by a hidden window open over the sales order window.
    void previewOnTop()
    {
        QVERIFY(TestDb::openFresh(QStringLiteral("sqlite")));
        TestUser::login(1, QStringLiteral("admin"), 1);
        reset();
        QVERIFY(SellPrint::InstallShippedTemplate());
        // Without a main window: the long-lived windows stay for the tests after this one.
        InstallWindows();
        SellPrint::setPreviewer({});
        struct Seen {
            bool modal, active;
            QWidget *over;
            QString pdfName;
        };
        QList<Seen> seen;
        vel::HostHooks hooks;
        hooks.previewShown = [&](vel::TPreviewFrm &p) {
            seen << Seen{p.isModal(), QApplication::activeModalWidget() == &p,
                         p.parentWidget() ? p.parentWidget()->window() : nullptr, p.documentName()};
            p.reject();
        };
        vel::setHostHooks(hooks);
        QWidget hidden;
        QWidget *chosenOver = nullptr, *layoutOver = nullptr;
        Windows::setFileChoosers(
            [&](QWidget *parent, const QString &) {
                chosenOver = parent;
                return QString();
            },
            {});
        TPrintLayout::setPreviewer([&](const TPrintLayout &, QWidget *parent) {
            layoutOver = parent;
            return true;
        });
        g_showModal = true;
        QWidget *sellWindow = nullptr;
        g_handlers << [&](QDialog &d) {
            auto &w = static_cast<TOrder_AddSellForm &>(d);
            sellWindow = &w;
            QCOMPARE(QApplication::activeModalWidget(), sellWindow);
            MsgRecorder boxes;
            w.EdtCode->setText(QStringLiteral("KH-1"));
            w.edtName->setText(QStringLiteral("华兴电子"));
            w.ExcelGrid1->UserSetCell(0, 0, QStringLiteral("LM358"));
            w.ExcelGrid1->UserSetCell(6, 0, QStringLiteral("1.5"));
            w.ExcelGrid1->UserSetCell(7, 0, QStringLiteral("100"));
            QVERIFY(w.RunAction(w.btnpreview));
            QCOMPARE(seen.size(), 1);
            QCOMPARE(DialogOwner(&hidden), sellWindow);
            Windows::chooseSaveFile(&hidden, QStringLiteral("PDF文件 (*.pdf)"));
            QCOMPARE(chosenOver, sellWindow);
            TPrintSellForm layout;
            layout.Preview(&hidden);
            QCOMPARE(layoutOver, sellWindow);
            QTest::mouseClick(w.BtnSubmit, Qt::LeftButton);
            QVERIFY(boxes.texts().contains(QStringLiteral("保存完毕")));
        };
        OpenNewSellOrder();
        g_showModal = false;
        vel::setHostHooks(vel::HostHooks());
        Windows::setFileChoosers({}, {});
        TPrintLayout::setPreviewer([this](const TPrintLayout &l, QWidget *) {
            layoutPreviews << l.caption();
            shown << Shown{l.text(QStringLiteral("lbltitle")), l.text(QStringLiteral("lblcountmoneynum")),
                           l.text(QStringLiteral("lblcustomer")), l.ds.rowCount(),
                           l.ds.rowCount() > 0 ? l.ds.value(0, 0) : QString()};
            return true;
        });
        SellPrint::setPreviewer([this](const QString &d, const QString &f, const QString &c) {
            previews << LibraryCall{d, f, c, readAll(c)};
            return 0;
        });
        QVERIFY(sellWindow);
        QCOMPARE(seen.size(), 2);
        for (const Seen &s : std::as_const(seen)) {
            QVERIFY(s.modal);
            QVERIFY(s.active);
            QCOMPARE(s.over, sellWindow);
        }
        // "另存为PDF" suggests the order's number.
        TPoolQuery *q = Store::pool()->OpenDataset(QStringLiteral("SELECT OrderCode FROM SalesOrder"), QVariantList{});
        const QString code = q->recordCount() > 0 ? Store::readText(q->value(0)) : QString();
        q->close();
        QCOMPARE(seen.last().pdfName, code);
        QVERIFY(seen.first().pdfName.startsWith(QStringLiteral("CK")));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<vel::TPreviewFrm *>(w), "a preview is left behind");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 1);
    }

    // The composition root: the sales order window's print buttons and menu
    // items and the customer window's "打印快递单" have their work.
    void wiring()
    {
        QVERIFY(TestDb::openFresh(QStringLiteral("sqlite")));
        TestUser::login(1, QStringLiteral("admin"), 1);
        reset();
        auto main = std::make_unique<TMainForm>();
        main->nowtimer->stop();
        InstallWindows();
        TOrder_AddSellForm &f = *SellOrderForm();
        for (QWidget *b : {static_cast<QWidget *>(f.btnpreview), static_cast<QWidget *>(f.btnExpress)})
            QVERIFY(f.HasAction(b));
        QVERIFY(f.actHetongPrint->isEnabled());
        QVERIFY(f.actHetongSet->isEnabled());
        for (QWidget *w : Windows::all())
            if (auto *c = qobject_cast<TCustomerManageFrm *>(w))
                QVERIFY(c->HasAction(c->btnexpress) || !Tbaseform::IsPending(c->btnexpress));

        // "销售合同设置" opens the settings window.
        g_modals.clear();
        f.actHetongSet->trigger();
        QCOMPARE(g_modals, QStringList{QStringLiteral("TfrmSellHetongSet")});

        // "打印快递单" without a customer says what is missing.
        {
            MsgRecorder boxes;
            f.edtName->clear();
            f.RunAction(f.btnExpress);
            QCOMPARE(boxes.texts().value(0), QStringLiteral("打印快递单，必须先输入客户名称及地址"));
        }

        // An order typed in the window: "销售单打印" and "销售合同打印" print
        // what it shows (no template: the built-in layouts); "保存并打印"
        // prints the order as saved.
        reset();
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &w = static_cast<TOrder_AddSellForm &>(d);
            MsgRecorder boxes;
            w.EdtCode->setText(QStringLiteral("KH-1"));
            w.edtName->setText(QStringLiteral("华兴电子"));
            w.EdtTel->setText(QStringLiteral("0755-1"));
            w.ExcelGrid1->UserSetCell(0, 0, QStringLiteral("LM358"));
            w.ExcelGrid1->UserSetCell(6, 0, QStringLiteral("1.5"));
            w.ExcelGrid1->UserSetCell(7, 0, QStringLiteral("100"));
            w.ExcelGrid1->UserSetCell(0, 1, QStringLiteral("NE555"));
            w.ExcelGrid1->UserSetCell(6, 1, QStringLiteral("0.8"));
            w.ExcelGrid1->UserSetCell(7, 1, QStringLiteral("250"));
            w.EdtFreight->setText(QStringLiteral("15"));
            w.Recalculate();
            QVERIFY(w.RunAction(w.btnpreview));
            w.actHetongPrint->trigger();
            QCOMPARE(layoutPreviews, (QStringList{QStringLiteral("销售单打印"), QStringLiteral("销售合同打印")}));
            QCOMPARE(shown[0].rows, 2);
            QCOMPARE(shown[0].firstModel, QStringLiteral("LM358"));
            QCOMPARE(shown[0].amount, QStringLiteral("365.00"));
            QVERIFY(shown[0].title.startsWith(QStringLiteral("销售单(CK")));
            QVERIFY(shown[0].customer.contains(QStringLiteral("华兴电子")));
            QCOMPARE(shown[1].rows, 6);
            QCOMPARE(shown[1].amount, QStringLiteral("350.00"));
            QTest::mouseClick(w.BtnSubmit, Qt::LeftButton);
            QVERIFY(boxes.texts().contains(QStringLiteral("保存完毕")));
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
        QCOMPARE(layoutPreviews.size(), 3);
        TPoolQuery *q = Store::pool()->OpenDataset(QStringLiteral("SELECT OrderCode FROM SalesOrder"), QVariantList{});
        QCOMPARE(q->recordCount(), 1);
        const QString code = Store::readText(q->value(0));
        q->close();
        QCOMPARE(shown[2].title, QStringLiteral("销售单(") + code + QLatin1Char(')'));
        QCOMPARE(shown[2].amount, QStringLiteral("365.00"));
    }
};

QTEST_MAIN(TestSellPrint)
#include "tst_sellprint.moc"
