#include "uploadforms.h"

#include "ui/msgbox.h"
#include "uploadtext.h"
#include "webview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Helpers of every script. A is the argument; a document counts only when
// its own location is on the endpoint (A.origin), so a frame or page of
// another host (an advertisement, a mirror) is never searched or filled.
const char *const kPrelude = R"JS(
function onSite(w) {
    try { return (w.location.protocol + '//' + w.location.host).toLowerCase() === A.origin; }
    catch (e) { return false; }
}
// The documents on the endpoint: the top one first, then its frames, recursively.
function siteDocs(w, out) {
    var d = null;
    try { d = w.document; } catch (e) { d = null; }
    if (d && onSite(w))
        out.push(d);
    var n = 0;
    try { n = w.length; } catch (e) { n = 0; }
    for (var i = 0; i < n; ++i) {
        var f = null;
        try { f = w[i]; } catch (e) { f = null; }
        if (f)
            siteDocs(f, out);
    }
    return out;
}
function setValue(e, v) {
    e.value = v;
    var W = e.ownerDocument.defaultView;
    e.dispatchEvent(new W.Event('input', {bubbles: true}));
    e.dispatchEvent(new W.Event('change', {bubbles: true}));
}
function byName(root, name) {
    var all = root.querySelectorAll('[name]');
    for (var i = 0; i < all.length; ++i)
        if (all[i].getAttribute('name') === name)
            return all[i];
    var upper = name.toUpperCase();
    for (var i = 0; i < all.length; ++i)
        if (all[i].getAttribute('name').toUpperCase() === upper)
            return all[i];
    return null;
}
function byId(d, id) {
    var all = d.querySelectorAll('[id]');
    for (var i = 0; i < all.length; ++i)
        if (all[i].id.toUpperCase() === id)
            return all[i];
    return null;
}
// The first link, in the documents on the endpoint, whose address contains the pattern.
function findLink(pattern) {
    var ds = siteDocs(window, []);
    for (var i = 0; i < ds.length; ++i) {
        var links = ds[i].links;
        for (var j = 0; j < links.length; ++j)
            if ((links[j].href || '').toUpperCase().indexOf(pattern) >= 0)
                return links[j];
    }
    return null;
}
)JS";

// IC交易网, main area page: click the upload link.
const char *const kICNetClickUpload = R"JS(
var link = findLink(A.upload);
if (link) link.click();
return !!link;
)JS";

// IC交易网, every tick: fill FORM1 of the frame "库存添加" once the add-stock
// page is there; before that, click the add-stock link of the upload page.
const char *const kICNetTick = R"JS(
var ds = siteDocs(window, []);
var atAdd = false, atUpload = false;
for (var i = 0; i < ds.length; ++i) {
    var u = (ds[i].URL || '').toUpperCase();
    if (u.indexOf(A.addStock) >= 0) atAdd = true;
    if (u.indexOf(A.upload) >= 0) atUpload = true;
}
if (atAdd) {
    for (var i = 0; i < ds.length; ++i) {
        var body = ds[i].body;
        if (!body || (body.innerText || body.textContent || '').indexOf('库存添加') < 0)
            continue;
        var form = byId(ds[i], 'FORM1');
        if (!form)
            continue;
        var names = ['PART_NO', 'MFG', 'QTY', 'PRICE', 'DATE_CODE', 'PACK', 'NOTE'];
        var rows = 0;
        for (var n = 1; n <= A.lines.length; ++n) {
            var fields = A.lines[n - 1];
            if (!fields.length || !byName(form, 'PART_NO' + n))
                break;
            for (var k = 0; k < names.length && k < fields.length; ++k) {
                var e = byName(form, names[k] + n);
                if (e) setValue(e, fields[k]);
            }
            ++rows;
        }
        return {state: 'filled', rows: rows};
    }
    return {state: 'waiting'};
}
if (atUpload && !A.addClicked) {
    var link = findLink(A.addStock);
    if (link) { link.click(); return {state: 'clicked'}; }
}
return {state: 'waiting'};
)JS";

// 华强网 and 维库网: the text area of the top page, by name.
const char *const kFillTextArea = R"JS(
if (!onSite(window)) return false;
var e = byName(document, A.name) || byId(document, A.name.toUpperCase());
if (!e) return false;
setValue(e, A.text);
return true;
)JS";

// 维库网: click every link whose text is "批量上传" (in this window).
const char *const kWeiKuClick = R"JS(
if (!onSite(window)) return 0;
var links = document.querySelectorAll('a'), n = 0;
for (var i = 0; i < links.length; ++i) {
    if ((links[i].innerText || links[i].textContent || '').trim() !== '批量上传') continue;
    if (links[i].target && links[i].target !== '_self') links[i].target = '_self';
    links[i].click();
    ++n;
}
return n;
)JS";

}

// ------------------------------------------------------------------ base

TUpdate2WebForm::TUpdate2WebForm(WebSites::Site site, QWidget *parent)
    : Tbaseform(parent)
    , m_site(site)
{
    WebBrowser1 = new TWebView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    lblNoBrowser = new QLabel(TWebView::UnavailableText(), this);
    lblNoBrowser->setObjectName(QStringLiteral("lblNoBrowser"));
    lblNoBrowser->setWordWrap(true);
    lblNoBrowser->setMargin(12);
    // A browser that cannot start is not shown either (showing it starts it).
    lblNoBrowser->setVisible(!TWebView::Available());
    WebBrowser1->setVisible(TWebView::Available());
    pnlOffline = new QWidget(this);
    pnlOffline->setObjectName(QStringLiteral("pnlOffline"));
    lblOffline = new QLabel(pnlOffline);
    lblOffline->setObjectName(QStringLiteral("lblOffline"));
    lblOffline->setWordWrap(true);
    btnRetry = new QPushButton(QStringLiteral("重试"), pnlOffline);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    auto *lblCopy = new QLabel(QStringLiteral("也可以复制下面按该网站格式整理好的库存，登录网站后在其批量上传页面手工粘贴："),
                               pnlOffline);
    lblCopy->setWordWrap(true);
    mmoStock = new QPlainTextEdit(pnlOffline);
    mmoStock->setObjectName(QStringLiteral("mmoStock"));
    mmoStock->setReadOnly(true);
    mmoStock->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnCopy = new QPushButton(QStringLiteral("复制库存"), pnlOffline);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    auto *offline = new QVBoxLayout(pnlOffline);
    offline->setContentsMargins(24, 24, 24, 24);
    auto *retry = new QHBoxLayout;
    retry->addWidget(lblOffline, 1);
    retry->addWidget(btnRetry);
    offline->addLayout(retry);
    offline->addSpacing(12);
    offline->addWidget(lblCopy);
    offline->addWidget(mmoStock, 1);
    auto *copy = new QHBoxLayout;
    copy->addStretch();
    copy->addWidget(btnCopy);
    offline->addLayout(copy);
    pnlOffline->hide();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(lblNoBrowser);
    v->addWidget(pnlOffline, 1);
    v->addWidget(WebBrowser1, 1);
    resize(1000, 680);
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok && isVisible())
            PageLoaded(WebBrowser1->url());
    });
    connect(WebBrowser1, &TWebView::Unreachable, this, [this](const QUrl &url) {
        if (isVisible())
            ShowOffline(url);
    });
    connect(btnRetry, &QPushButton::clicked, this, &TUpdate2WebForm::Retry);
    connect(btnCopy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(uploadstr);     // as prepared, line breaks included
        mmoStock->selectAll();
    });
}

void TUpdate2WebForm::ShowOffline(const QUrl &url)
{
    Stop();
    const QString host = url.host().isEmpty() ? m_endpoint.host() : url.host();
    lblOffline->setText(QStringLiteral("无法打开网站 %1 的页面：网络不通或网站暂时无法访问。请检查网络连接后点“重试”。")
                            .arg(host));
    mmoStock->setPlainText(uploadstr);
    btnCopy->setEnabled(!uploadstr.isEmpty());
    WebBrowser1->hide();
    pnlOffline->show();
    btnRetry->setFocus();
}

void TUpdate2WebForm::Retry()
{
    pnlOffline->hide();
    WebBrowser1->show();
    Start();
}

bool TUpdate2WebForm::OnSite(const QUrl &url) const
{
    return WebSites::OnEndpoint(url, m_endpoint);
}

void TUpdate2WebForm::FormShow()
{
    m_endpoint = WebSites::UploadEndpoint(m_site);
    setWindowState(windowState() | Qt::WindowMaximized);
    pnlOffline->hide();
    WebBrowser1->setVisible(TWebView::Available());
    if (!TWebView::Available())
        return;
    if (WebSites::Origin(m_endpoint).isEmpty()) {
        static const char *const keys[] = {"icnetupload", "hqewupload", "dzscupload"};
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     QStringLiteral("网站地址设置不正确（setting.ini [web] %1）").arg(QLatin1String(keys[m_site])), this);
        return;
    }
    Start();
}

void TUpdate2WebForm::hideEvent(QHideEvent *event)
{
    Stop();
    Tbaseform::hideEvent(event);
}

QString TUpdate2WebForm::Script(const char *body, QJsonObject arg) const
{
    arg.insert(QStringLiteral("origin"), WebSites::Origin(m_endpoint));
    const QString json = QString::fromUtf8(QJsonDocument(arg).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function (A) {\n") + QString::fromUtf8(kPrelude) + QString::fromUtf8(body)
           + QStringLiteral("\n})(") + json + QStringLiteral(")");
}

QString TUpdate2WebForm::Address(const QString &path) const
{
    return m_endpoint.toString(QUrl::FullyEncoded) + path;
}

QString TUpdate2WebForm::PathKey(const QUrl &url)
{
    QString key = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        key += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return key.toUpper();
}

// ------------------------------------------------------------------ IC交易网

const QString TUpdate2ICnetForm::UploadLink = QStringLiteral("INDEX=UPLOAD&DIRECTFLAG=3");
const QString TUpdate2ICnetForm::AddStockPage =
    QStringLiteral("SALES_HOME/STOCK/ADDNEWDB.ASP?INDEX=ADDNEWDB&DIRECTFLAG=3");

TUpdate2ICnetForm::TUpdate2ICnetForm(QWidget *parent)
    : TUpdate2WebForm(WebSites::ICNet, parent)
{
    setObjectName(QStringLiteral("Update2ICnetForm"));
    setWindowTitle(QStringLiteral("上传至IC交易网"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TUpdate2ICnetForm::Timer1Timer);
}

void TUpdate2ICnetForm::Start()
{
    Stop();
    CurrentUrl.clear();
    WebBrowser1->Open(QUrl(Address(QStringLiteral("/main_area.htm"))));
}

void TUpdate2ICnetForm::Stop()
{
    Timer1->stop();
    m_busy = false;
}

void TUpdate2ICnetForm::arm()
{
    m_ticks = 0;
    m_addClicked = false;
    Timer1->start();
}

void TUpdate2ICnetForm::PageLoaded(const QUrl &url)
{
    CurrentUrl = url.toString();
    if (!OnSite(url))
        return;
    const QString upper = CurrentUrl.toUpper();
    if (upper.contains(QLatin1String("MAIN_AREA"))) {
        QJsonObject a{{QStringLiteral("upload"), UploadLink}};
        WebBrowser1->RunScript(Script(kICNetClickUpload, a), [this](const QVariant &clicked) {
            // The upload page loads in a frame: the timer looks after it.
            if (clicked.toBool())
                arm();
        });
    }
    if (upper.contains(AddStockPage))
        arm();
}

void TUpdate2ICnetForm::Timer1Timer()
{
    if (m_busy)
        return;
    if (++m_ticks > MaxTicks) {
        Stop();
        return;
    }
    QJsonArray lines;
    for (const QStringList &fields : UploadText::SplitICNet(uploadstr))
        lines.append(QJsonArray::fromStringList(fields));
    const QJsonObject a{{QStringLiteral("upload"), UploadLink},
                        {QStringLiteral("addStock"), AddStockPage},
                        {QStringLiteral("addClicked"), m_addClicked},
                        {QStringLiteral("lines"), lines}};
    m_busy = true;
    WebBrowser1->RunScript(Script(kICNetTick, a), [this](const QVariant &result) {
        if (!m_busy)        // stopped meanwhile
            return;
        m_busy = false;
        const QVariantMap r = result.toMap();
        const QString state = r.value(QStringLiteral("state")).toString();
        if (state == QLatin1String("clicked")) {
            m_addClicked = true;
        } else if (state == QLatin1String("filled")) {
            Stop();
            emit Filled(r.value(QStringLiteral("rows")).toInt());
        }
    });
}

// ------------------------------------------------------------------ 华强网

TUpdate2HqewForm::TUpdate2HqewForm(QWidget *parent)
    : TUpdate2WebForm(WebSites::Hqew, parent)
{
    setObjectName(QStringLiteral("Update2HqewForm"));
    setWindowTitle(QStringLiteral("上传至华强网"));
}

void TUpdate2HqewForm::Start()
{
    selfupload = Address(QStringLiteral("/Web/Hqen/Stock/BatchPaste.aspx"));
    WebBrowser1->Open(QUrl(selfupload));
}

void TUpdate2HqewForm::PageLoaded(const QUrl &url)
{
    if (!OnSite(url))
        return;
    // The site shows its index after the login: back to the batch-paste page.
    if (PathKey(url) == QLatin1String("/WEB/HQEN/INDEX.ASPX")) {
        WebBrowser1->Open(QUrl(selfupload));
        return;
    }
    // The batch-paste page: the ends of the two addresses agree.
    const auto tail = [](const QString &s) { return s.left(s.size() - 1).right(20).toUpper(); };
    if (tail(url.toString(QUrl::FullyEncoded)) != tail(selfupload))
        return;
    const QJsonObject a{{QStringLiteral("name"), QStringLiteral("ExcelContent")}, {QStringLiteral("text"), uploadstr}};
    WebBrowser1->RunScript(Script(kFillTextArea, a), [this](const QVariant &filled) {
        if (filled.toBool())
            emit Filled(1);
    });
}

// ------------------------------------------------------------------ 维库网

TUpdate2WeiKuForm::TUpdate2WeiKuForm(QWidget *parent)
    : TUpdate2WebForm(WebSites::Dzsc, parent)
{
    setObjectName(QStringLiteral("Update2WeiKuForm"));
    setWindowTitle(QStringLiteral("上传至维库网"));
    m_noLoad = new QTimer(this);
    m_noLoad->setSingleShot(true);
    m_noLoad->setInterval(ClickLoadWait);
    connect(m_noLoad, &QTimer::timeout, this, [this] {
        // The clicks loaded no page: the text area is on the page at hand.
        if (m_clicking && !m_fillOnLoad)
            fill();
    });
    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] {
        if (m_clicking)
            m_fillOnLoad = true;
    });
}

void TUpdate2WeiKuForm::Start()
{
    Stop();
    WebBrowser1->Open(QUrl(Address(QStringLiteral("/"))));
    selfupload = Address(QStringLiteral("/member/company/ic/ic_stock_excellent.asp"));
}

void TUpdate2WeiKuForm::Stop()
{
    m_clicking = false;
    m_fillOnLoad = false;
    m_noLoad->stop();
}

void TUpdate2WeiKuForm::fill()
{
    Stop();
    const QJsonObject a{{QStringLiteral("name"), QStringLiteral("xls_upload")}, {QStringLiteral("text"), uploadstr}};
    WebBrowser1->RunScript(Script(kFillTextArea, a), [this](const QVariant &filled) {
        if (filled.toBool())
            emit Filled(1);
    });
}

void TUpdate2WeiKuForm::PageLoaded(const QUrl &url)
{
    if (m_fillOnLoad) {
        // The page the "批量上传" click loaded.
        if (OnSite(url))
            fill();
        else
            Stop();
        return;
    }
    if (!OnSite(url))
        return;
    const QString key = PathKey(url);
    if (key == QLatin1String("/MEMBER/COMPANY/IC/")) {
        WebBrowser1->Open(QUrl(selfupload));
        return;
    }
    if (key != PathKey(QUrl(selfupload)))
        return;
    m_clicking = true;
    m_fillOnLoad = false;
    WebBrowser1->RunScript(Script(kWeiKuClick), [this](const QVariant &clicked) {
        if (!m_clicking)
            return;
        if (clicked.toInt() == 0)
            fill();
        else if (!m_fillOnLoad)
            m_noLoad->start();
    });
}
