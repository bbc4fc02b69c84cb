#include "webview.h"

#include "app/apppaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Qt WebEngine shares OpenGL contexts with the widgets; it must be said before
// the application object is made.
[[maybe_unused]] const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Pages ask for one profile per program folder; they live as long as the application.
QHash<QString, QWebEngineProfile *> &profiles()
{
    static QHash<QString, QWebEngineProfile *> map;
    return map;
}

const char *const kStripAds = R"JS(
(function () {
    var n = 0, all = document.querySelectorAll('*');
    for (var i = 0; i < all.length && n < 3; ++i) {
        var e = all[i], c = (e.getAttribute('class') || '').toLowerCase();
        if ((c === 'adbox' || c === 'top' || c === 'cf') && document.contains(e)) {
            e.innerHTML = '';
            e.removeAttribute('class');
            ++n;
        }
    }
    return n;
})()
)JS";

}

void TWebView::LoadTranslations()
{
    static bool loaded = false;
    if (loaded || !QCoreApplication::instance())
        return;
    loaded = true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")})
        if (translator->load(chinese, QStringLiteral("qtwebengine"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    delete translator;
}

TWebView::TWebView(QWidget *parent)
    : QWebEngineView(parent)
{
    LoadTranslations();
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok && m_stripAds)
            RunScript(QString::fromUtf8(kStripAds));
    });
}

QString TWebView::ProfileFolder()
{
    return AppPaths::file(QStringLiteral("webprofile"));
}

QWebEngineProfile *TWebView::Profile()
{
    const QString folder = ProfileFolder();
    if (QWebEngineProfile *p = profiles().value(folder))
        return p;
    QDir().mkpath(folder);
    // Logins and cookies are the user's alone.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString name = QStringLiteral("zelko-")
                         + QString::fromLatin1(
                             QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    auto *p = new QWebEngineProfile(name, QCoreApplication::instance());
    p->setPersistentStoragePath(folder + QStringLiteral("/storage"));
    p->setCachePath(folder + QStringLiteral("/cache"));
    p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    p->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profiles().insert(folder, p);
    return p;
}

bool TWebView::Available()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1 || flags.contains("--no-sandbox");
    }
#endif
    return true;
}

QString TWebView::UnavailableText()
{
    return QStringLiteral("以 root 身份运行时网页浏览器不能启动。请以普通用户运行本程序，"
                          "或设置环境变量 QTWEBENGINE_DISABLE_SANDBOX=1。");
}

QWebEnginePage *TWebView::sitePage()
{
    if (!m_page) {
        m_page = new QWebEnginePage(Profile(), this);
        setPage(m_page);
        connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
                return;
            switch (info.errorDomain()) {
            case QWebEngineLoadingInfo::ConnectionErrorDomain:
            case QWebEngineLoadingInfo::DnsErrorDomain:
            case QWebEngineLoadingInfo::CertificateErrorDomain:
                emit Unreachable(info.url());
                break;
            default:
                break;
            }
        });
    }
    return m_page;
}

void TWebView::Open(const QUrl &url)
{
    if (Available())
        sitePage()->load(url);
}

void TWebView::RunScript(const QString &script, std::function<void(const QVariant &)> done)
{
    if (!Available())
        return;
    QPointer<TWebView> self(this);
    sitePage()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                              [self, done = std::move(done)](const QVariant &result) {
                                  if (self && done)
                                      done(result);
                              });
}
