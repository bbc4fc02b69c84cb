// The upload windows in the real browser (offscreen) against fixture pages
// that imitate each site's page sequence on 127.0.0.1: IC交易网 fills one
// row of FORM1 in the "库存添加" frame per stock line and no more, 华强网
// and 维库网 receive the text in their text areas; the same pages under
// another host name (localhost) are neither followed nor filled, nor is a
// frame of another host. The stock query's web panel follows searches.
#include "ui/windows.h"
#include "app/settings.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "sitefixture.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"
#include "upload/uploadforms.h"
#include "upload/uploadtext.h"
#include "upload/webview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>
#include <optional>

namespace {

constexpr int kPageWait = 20000;    // the first page also starts the browser

TModelsimpleIC row(const QString &model, double quantity)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.PQuantity = quantity;
    v.PPrice = 1.5;
    v.Description = QStringLiteral("描述") + model;
    v.PMemo = QStringLiteral("备注");
    return v;
}

const TModelsimpleICList kRows{row(QStringLiteral("LM358"), 10), row(QStringLiteral("NE555"), 20),
                               row(QStringLiteral("AD620"), 30)};

void setWeb(const QString &key, const QString &value)
{
    QSettings s(TSettingIni().path(), QSettings::IniFormat);
    s.setValue(QStringLiteral("web/") + key, value);
    s.sync();
}

// Runs a script in the page (the page's own world) and waits for its result.
QVariant js(QWebEngineView *view, const QString &script)
{
    // A late answer must not write into a finished call.
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant &r) { *answer = r; });
    QTest::qWaitFor([&] { return answer->has_value(); }, 10000);
    return answer->value_or(QVariant());
}

// The value of the element of that name in the top page ("" when none).
QString valueOf(QWebEngineView *view, const QString &name)
{
    return js(view, QStringLiteral("(function(){var e=document.getElementsByName('%1')[0];return e?e.value:'';})()")
                        .arg(name))
        .toString();
}

}

class TestUploadBrowser : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    SiteFixture *m_site = nullptr;
    std::unique_ptr<TMainForm> m_main;

    // Waits until the view shows the address and has finished loading it.
    bool loaded(QWebEngineView *view, const QString &url)
    {
        return QTest::qWaitFor(
            [&] {
                return view->url().toString() == url
                       && js(view, QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
            },
            kPageWait);
    }

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        // The fixture pages: below ZELKO_TEST_SOURCE when set, else beside this file.
        const QByteArray root = qgetenv("ZELKO_TEST_SOURCE");
        const QString data = root.isEmpty()
                                 ? QFileInfo(QFINDTESTDATA("data/icnet/main_area.htm")).absolutePath()
                                       + QStringLiteral("/..")
                                 : QString::fromLocal8Bit(root) + QStringLiteral("/tests/upload/data");
        QVERIFY2(QFileInfo::exists(data + QStringLiteral("/icnet/main_area.htm")),
                 "fixture pages not found: set ZELKO_TEST_SOURCE to the source folder");
        m_site = new SiteFixture(data);
        QVERIFY(m_site->listen());
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        InstallWindows();
        // The browser's first page may take long on a fresh machine (its
        // processes start, font caches are built); the tests time pages after it.
        TWebView warm;
        warm.Open(QUrl(m_site->base() + QStringLiteral("/Web/Hqen/Index.aspx")));
        QVERIFY(QTest::qWaitFor(
            [&] { return js(&warm, QStringLiteral("document.body ? document.body.innerText : ''")).toString()
                             .contains(QStringLiteral("会员首页")); },
            120000));
        m_site->requests.clear();
        m_site->hosts.clear();
    }
    void cleanupTestCase()
    {
        TStockQryForm::SetWebViewFactory({});
        m_main.reset();
        delete m_site;
        delete m_home;
    }
    void cleanup()
    {
        for (QWidget *w : Windows::all())
            if (qobject_cast<TUpdate2WebForm *>(w))
                w->hide();
        m_site->redirectLocalhost = false;
        m_site->requireLogin = true;
        m_site->requests.clear();
        m_site->hosts.clear();
    }

    // Main area -> upload link (menu frame) -> add-stock link -> FORM1 of the
    // "库存添加" frame: three lines fill rows 1 to 3 and leave 4 and 5 empty;
    // the frame of another host, with its own "库存添加" and FORM1, stays empty.
    void icnetFillsOneRowPerLine()
    {
        auto *f = Windows::find<TUpdate2ICnetForm>();
        QVERIFY(f);
        setWeb(QStringLiteral("icnetupload"), m_site->base());
        f->uploadstr = UploadText::Build(UploadText::ICNet, kRows, {}, UploadText::Rights::all());
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->show();
        QTRY_COMPARE_WITH_TIMEOUT(filled.count(), 1, kPageWait);
        QCOMPARE(filled.at(0).at(0).toInt(), 3);
        QVERIFY(!f->Timer1->isActive());
        QVERIFY(f->CurrentUrl.endsWith(QLatin1String("/main_area.htm")));

        const QVariantList values =
            js(f->WebBrowser1, QStringLiteral("(function(){var d=frames['mainFrame'].document,out=[];"
                                              "var names=['PART_NO','MFG','QTY','PRICE','DATE_CODE','PACK','NOTE'];"
                                              "for(var n=1;n<=5;++n)for(var k=0;k<7;++k)"
                                              "out.push(d.getElementsByName(names[k]+n)[0].value);return out;})()"))
                .toList();
        QCOMPARE(values.size(), 35);
        QStringList expected;
        for (const TModelsimpleIC &r : kRows)
            expected << r.PModel << r.PProductor << UploadText::NumberText(r.PQuantity) << QStringLiteral("1.5")
                     << r.PProductDate << r.PPackage << r.Description;
        for (int i = 0; i < 14; ++i)
            expected << QString();
        QStringList got;
        for (const QVariant &v : values)
            got << v.toString();
        QCOMPARE(got, expected);

        // The advertisement frame came from localhost and was left alone.
        const qsizetype ad = m_site->requests.indexOf(QStringLiteral("/ad.htm"));
        QVERIFY(ad >= 0);
        QVERIFY(m_site->hosts.at(ad).startsWith(QLatin1String("localhost:")));
        QTest::qWait(400);
        QVERIFY(!m_site->asked(QStringLiteral("/ad-filled")));
    }

    // The same pages under another host name than the configured one: the
    // upload link is not followed, the add-stock page is not filled.
    void icnetOtherHostIsNotFilled()
    {
        auto *f = Windows::find<TUpdate2ICnetForm>();
        setWeb(QStringLiteral("icnetupload"), m_site->other());
        m_site->redirectLocalhost = true;
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->uploadstr = UploadText::Build(UploadText::ICNet, kRows, {}, UploadText::Rights::all());
        f->show();
        QVERIFY(loaded(f->WebBrowser1, m_site->base() + QStringLiteral("/main_area.htm")));
        QTRY_VERIFY_WITH_TIMEOUT(m_site->asked(QStringLiteral("/sales_home/menu.asp")), kPageWait);
        QTest::qWait(1500);
        QVERIFY(!m_site->asked(QStringLiteral("/sales_home/index.asp?index=upload&directflag=3")));
        QVERIFY(!f->Timer1->isActive());

        const QString add = m_site->base() + QStringLiteral("/sales_home/stock/addnewdb.asp?index=addnewdb&directflag=3");
        f->WebBrowser1->Open(QUrl(add));
        QVERIFY(loaded(f->WebBrowser1, add));
        QTest::qWait(1500);
        QCOMPARE(valueOf(f->WebBrowser1, QStringLiteral("PART_NO1")), QString());
        QVERIFY(!f->Timer1->isActive());
        QCOMPARE(filled.count(), 0);
    }

    // Batch-paste page -> login -> index -> batch-paste page again, whose
    // "ExcelContent" receives the text.
    void hqewFillsExcelContent()
    {
        auto *f = Windows::find<TUpdate2HqewForm>();
        QVERIFY(f);
        setWeb(QStringLiteral("hqewupload"), m_site->base());
        f->uploadstr = UploadText::Build(UploadText::Hqew, kRows, {}, UploadText::Rights::all());
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->show();
        QTRY_COMPARE_WITH_TIMEOUT(filled.count(), 1, kPageWait);
        QCOMPARE(f->selfupload, m_site->base() + QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx"));
        QStringList pages = m_site->requests;
        pages.removeAll(QStringLiteral("/favicon.ico"));
        QCOMPARE(pages, (QStringList{QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx"),
                                     QStringLiteral("/Web/Hqen/Login.aspx"), QStringLiteral("/Web/Hqen/Index.aspx"),
                                     QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx")}));
        // A text area hands its value back with LF line breaks.
        QCOMPARE(valueOf(f->WebBrowser1, QStringLiteral("ExcelContent")),
                 QString(f->uploadstr).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }

    // A site that cannot be reached: the window says so in Chinese, offers
    // "重试" and the prepared text to copy by hand; the browser's own menu
    // speaks Chinese. "重试" tries the site again.
    void unreachableSite()
    {
        auto *f = Windows::find<TUpdate2HqewForm>();
        QVERIFY(f);
        QTcpServer probe;       // a port nobody listens on
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        setWeb(QStringLiteral("hqewupload"), closed);
        f->uploadstr = UploadText::Build(UploadText::Hqew, kRows, {}, UploadText::Rights::all());
        QSignalSpy failed(f->WebBrowser1, &TWebView::Unreachable);
        f->show();
        QTRY_VERIFY_WITH_TIMEOUT(f->pnlOffline->isVisible(), kPageWait);
        QVERIFY(!f->WebBrowser1->isVisible());
        QVERIFY(f->lblOffline->text().contains(QStringLiteral("无法打开网站 127.0.0.1")));
        QCOMPARE(f->btnRetry->text(), QStringLiteral("重试"));
        QCOMPARE(f->mmoStock->toPlainText(), QString(f->uploadstr).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        f->btnCopy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), f->uploadstr);
        QCOMPARE(f->WebBrowser1->pageAction(QWebEnginePage::Reload)->text(), QStringLiteral("重新加载"));

        // "重试" asks the site again (still unreachable here).
        const qsizetype before = failed.count();
        f->btnRetry->click();
        QVERIFY(!f->pnlOffline->isVisible());
        QVERIFY(f->WebBrowser1->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() > before, kPageWait);
        QTRY_VERIFY(f->pnlOffline->isVisible());
    }

    void hqewOtherHostIsNotFilled()
    {
        auto *f = Windows::find<TUpdate2HqewForm>();
        setWeb(QStringLiteral("hqewupload"), m_site->other());
        m_site->redirectLocalhost = true;
        m_site->requireLogin = false;
        f->uploadstr = UploadText::Build(UploadText::Hqew, kRows, {}, UploadText::Rights::all());
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->show();
        QVERIFY(loaded(f->WebBrowser1, m_site->base() + QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx")));
        QTest::qWait(500);
        QCOMPARE(valueOf(f->WebBrowser1, QStringLiteral("ExcelContent")), QString());

        // Its index page does not lead to the batch-paste page either.
        m_site->requests.clear();
        const QString index = m_site->base() + QStringLiteral("/Web/Hqen/Index.aspx");
        f->WebBrowser1->Open(QUrl(index));
        QVERIFY(loaded(f->WebBrowser1, index));
        QTest::qWait(800);
        QCOMPARE(f->WebBrowser1->url().toString(), index);
        QVERIFY(!m_site->asked(QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx")));
        QCOMPARE(filled.count(), 0);
    }

    // Home -> member page -> upload page, whose "批量上传" link (meant for a
    // new window) loads the batch page; its "xls_upload" is filled once that
    // page has completed.
    void weikuFillsAfterTheBatchPage()
    {
        auto *f = Windows::find<TUpdate2WeiKuForm>();
        QVERIFY(f);
        setWeb(QStringLiteral("dzscupload"), m_site->base());
        f->uploadstr = UploadText::Build(UploadText::WeiKu, kRows, {}, UploadText::Rights::all());
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->show();
        QTRY_COMPARE_WITH_TIMEOUT(filled.count(), 1, kPageWait);
        const QString batch = m_site->base() + QStringLiteral("/member/company/ic/ic_stock_excellent.asp?action=batch");
        QCOMPARE(f->WebBrowser1->url().toString(), batch);
        QCOMPARE(f->selfupload, m_site->base() + QStringLiteral("/member/company/ic/ic_stock_excellent.asp"));
        QVERIFY(m_site->asked(QStringLiteral("/member/company/ic/")));
        QCOMPARE(valueOf(f->WebBrowser1, QStringLiteral("xls_upload")),
                 QString(f->uploadstr).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // Filled once, and it stays.
        QTest::qWait(ClickWait());
        QCOMPARE(filled.count(), 1);
    }

    void weikuOtherHostIsNotFilled()
    {
        auto *f = Windows::find<TUpdate2WeiKuForm>();
        setWeb(QStringLiteral("dzscupload"), m_site->other());
        m_site->redirectLocalhost = true;
        f->uploadstr = UploadText::Build(UploadText::WeiKu, kRows, {}, UploadText::Rights::all());
        QSignalSpy filled(f, &TUpdate2WebForm::Filled);
        f->show();
        QVERIFY(loaded(f->WebBrowser1, m_site->base() + QStringLiteral("/member/company/ic/")));
        QTest::qWait(800);
        QVERIFY(!m_site->asked(QStringLiteral("/member/company/ic/ic_stock_excellent.asp")));

        const QString upload = m_site->base() + QStringLiteral("/member/company/ic/ic_stock_excellent.asp");
        f->WebBrowser1->Open(QUrl(upload));
        QVERIFY(loaded(f->WebBrowser1, upload));
        QTest::qWait(ClickWait());
        QVERIFY(!m_site->asked(QStringLiteral("/member/company/ic/ic_stock_excellent.asp?action=batch")));
        QCOMPARE(f->WebBrowser1->url().toString(), upload);
        QCOMPARE(filled.count(), 0);
    }

    // The stock query's web panel shows the part search of the first part
    // number searched, without the page's first three banner elements, and
    // nothing new while "不同步网页" is ticked. The browser keeps its data in
    // a folder of the program folder that only the user may read.
    void stockWebPanelFollowsSearches()
    {
        setWeb(QStringLiteral("icnet"), m_site->base());
        setWeb(QStringLiteral("panelsite"), QStringLiteral("icnet"));
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock);
        auto *view = qobject_cast<TWebView *>(stock->webView);
        QVERIFY(view);
        stock->chkHideWeb->setChecked(false);
        stock->chkQryWeb->setChecked(false);
        stock->KeyMemo->setPlainText(QStringLiteral("\n  LM358 \nNE555"));
        TStockQryRow r;
        r.ic = kRows.first();
        stock->model->setRows({r});
        const QString search = m_site->base() + QStringLiteral("/partsearch/LM358.html");
        QVERIFY(loaded(view, search));
        QTRY_COMPARE_WITH_TIMEOUT(js(view, QStringLiteral("document.querySelectorAll('[class]').length")).toInt(), 1,
                                  5000);
        QCOMPARE(js(view, QStringLiteral("document.querySelector('[class]').textContent")).toString(),
                 QStringLiteral("广告三"));
        QTRY_COMPARE(stock->WebPanelHeight(), 180);

        stock->chkQryWeb->setChecked(true);
        stock->KeyMemo->setPlainText(QStringLiteral("NE555"));
        stock->model->setRows({r});
        QTest::qWait(800);
        QVERIFY(!m_site->asked(QStringLiteral("/partsearch/NE555.html")));
        QCOMPARE(view->url().toString(), search);

        // A page that cannot be loaded leaves the panel collapsed.
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->Open(QUrl(QStringLiteral("http://127.0.0.1:1/partsearch/NE555.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kPageWait);
        QCOMPARE(stock->WebPanelHeight(), 0);

        const QFileInfo folder(TWebView::ProfileFolder());
        QVERIFY(folder.isDir());
        QCOMPARE(folder.absolutePath(), QFileInfo(m_home->path()).absoluteFilePath());
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                         | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

private:
    static int ClickWait() { return TUpdate2WeiKuForm::ClickLoadWait + 300; }
};

int main(int argc, char *argv[])
{
    // Offscreen, and as root the browser runs only without its sandbox.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestUploadBrowser tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_uploadbrowser.moc"
