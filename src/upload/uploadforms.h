#pragma once
// The three windows that publish stock on a trading website: each opens the
// site's own pages in the program's browser, follows the site's page sequence
// and fills the site's upload form or text area with the stock text, so that
// the user only logs in (the first time) and presses the site's own button.
// Pages are filled only when their scheme and host (and port) are the
// configured upload endpoint of the site.
#include "ui/baseform.h"
#include "app/websites.h"

#include <QJsonObject>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TWebView;

class TUpdate2WebForm : public Tbaseform
{
    Q_OBJECT
public:
    TUpdate2WebForm(WebSites::Site site, QWidget *parent);

    TWebView *WebBrowser1;
    QLabel *lblNoBrowser;   // says why no page shows when the browser cannot start
    // Shown instead of the browser when the site's page could not be loaded:
    // what happened, "重试", and the stock text to copy by hand.
    QWidget *pnlOffline;
    QLabel *lblOffline;
    QPushButton *btnRetry;
    QPlainTextEdit *mmoStock;
    QPushButton *btnCopy;
    QString uploadstr;      // the stock text to publish
    int opertype = 0;       // 1 when the stock query window hands the text over
    QString selfupload;     // the address of the site's upload page

    // The endpoint in use (read from the settings whenever the window shows).
    QUrl Endpoint() const { return m_endpoint; }
    // Whether the address is on the endpoint.
    bool OnSite(const QUrl &url) const;

signals:
    // The page received the stock text: rows filled (IC交易网) or 1.
    void Filled(int rows);

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;
    // Navigates to the site's start page.
    virtual void Start() = 0;
    // A top-level page finished loading.
    virtual void PageLoaded(const QUrl &url) = 0;
    virtual void Stop() {}
    // The script body run with the helpers of every script and `A`, the
    // argument (with the endpoint's origin added as A.origin).
    QString Script(const char *body, QJsonObject arg = {}) const;
    // The endpoint address plus a path.
    QString Address(const QString &path) const;
    // Path and query of the address in upper case ("/WEB/HQEN/INDEX.ASPX").
    static QString PathKey(const QUrl &url);

private:
    // The site could not be reached (or the page not loaded): say so.
    void ShowOffline(const QUrl &url);
    void Retry();
    WebSites::Site m_site;
    QUrl m_endpoint;
};

// "上传至IC交易网": main area page -> upload link -> add-stock link -> FORM1
// of the frame "库存添加", one row of fields per stock line.
class TUpdate2ICnetForm : public TUpdate2WebForm
{
    Q_OBJECT
public:
    explicit TUpdate2ICnetForm(QWidget *parent = nullptr);

    QString CurrentUrl;     // the last completed top-level page
    QTimer *Timer1;         // 1000 ms: looks after the frames until FORM1 is filled
    // Ticks before the timer gives up waiting for the pages.
    static constexpr int MaxTicks = 60;

    static const QString UploadLink;    // "INDEX=UPLOAD&DIRECTFLAG=3"
    static const QString AddStockPage;  // "SALES_HOME/STOCK/ADDNEWDB.ASP?INDEX=ADDNEWDB&DIRECTFLAG=3"

public slots:
    void Timer1Timer();

protected:
    void Start() override;
    void PageLoaded(const QUrl &url) override;
    void Stop() override;

private:
    void arm();
    int m_ticks = 0;
    bool m_addClicked = false;
    bool m_busy = false;
};

// "上传至华强网": batch-paste page (the site shows its index after the login,
// then the window goes back to the batch-paste page) -> text area "ExcelContent".
class TUpdate2HqewForm : public TUpdate2WebForm
{
    Q_OBJECT
public:
    explicit TUpdate2HqewForm(QWidget *parent = nullptr);

protected:
    void Start() override;
    void PageLoaded(const QUrl &url) override;
};

// "上传至维库网": home page -> member page -> upload page, whose "批量上传"
// links are clicked -> text area "xls_upload" of the page they load.
class TUpdate2WeiKuForm : public TUpdate2WebForm
{
    Q_OBJECT
public:
    explicit TUpdate2WeiKuForm(QWidget *parent = nullptr);
    // How long a "批量上传" click may take to start loading a page; a click
    // that loads nothing has the text area filled on the page at hand.
    static constexpr int ClickLoadWait = 1500;

protected:
    void Start() override;
    void PageLoaded(const QUrl &url) override;
    void Stop() override;

private:
    void fill();
    bool m_clicking = false;    // the "批量上传" links are being clicked
    bool m_fillOnLoad = false;  // their page is loading: fill once it completed
    QTimer *m_noLoad;
};
