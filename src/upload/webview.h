#pragma once
// The program's embedded browser: a QWebEngineView on a persistent profile of
// its own per program folder (logins and cookies of the trading websites stay
// between runs; the folder "webprofile" is readable only by the user). The
// page is made on first use, so a view that never shows a page costs nothing.
#include <QUrl>
#include <QWebEngineView>
#include <functional>

class QWebEngineProfile;

class TWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit TWebView(QWidget *parent = nullptr);

    // The profile of the current program folder (made on first use).
    static QWebEngineProfile *Profile();
    // Where that profile keeps its data.
    static QString ProfileFolder();

    // Whether the browser can start here: on Linux it refuses to run as root
    // with its sandbox (and would end the program), so as root it runs only
    // when the sandbox has been switched off for it (QTWEBENGINE_DISABLE_SANDBOX=1
    // or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
    static bool Available();
    static QString UnavailableText();

    // Loads the address (nothing when the browser is not available).
    void Open(const QUrl &url);
    // Runs a script in the top document, apart from the page's own scripts;
    // done gets its result (never called once the view is gone).
    void RunScript(const QString &script, std::function<void(const QVariant &)> done = {});
    bool HasPage() const { return m_page != nullptr; }

    // The web panel of the stock query: after every page the first three
    // elements of class "adbox", "top" or "cf" are emptied and lose their class.
    void SetStripAds(bool on) { m_stripAds = on; }

    // The browser's context menu and messages in Chinese (once per program).
    static void LoadTranslations();

signals:
    // A page of the site could not be reached (no connection, unknown host,
    // refused, bad certificate); a stopped or replaced load is no failure.
    void Unreachable(const QUrl &url);

private:
    QWebEnginePage *sitePage();
    QWebEnginePage *m_page = nullptr;
    bool m_stripAds = false;
};
