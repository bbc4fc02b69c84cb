#pragma once
// The updater's wizard: a welcome page, the download page with the list of
// files and two progress bars, and the finish page. The publisher's manifest
// is taken only when its signature verifies and it is not older than the
// installed release. Files are downloaded into a staging folder and checked
// against the manifest's size and digest (SHA-256 when listed, else MD5); they
// replace the program's files only when the user finishes, after which the
// program is started again.
#include "update/updatemanifest.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <memory>

class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TUpdateStaging;

class TfrmMain : public QDialog
{
    Q_OBJECT
public:
    enum Page { Welcome = 0, DownLoad = 1, Finish = 2 };

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Reads the manifest handed over by the program and shows the welcome page.
    // Beside it lies the publisher's manifest as signed, with its signature
    // file: it is verified first, and every part of the update but the caller
    // and the program folder (which the program wrote) is taken from it. On
    // failure the message is shown and false returned; the updater then ends.
    bool Start(const QString &manifestPath);
    // The publisher's public key (32 bytes); "updatekey" of the program's
    // setting.ini, else the built-in key, unless set.
    void SetPublicKey(const QByteArray &key) { m_publicKey = key; }
    // The release installed now: a manifest older than it is refused.
    void SetInstalledVersion(const TUpdateVersion &version) { m_installed = version; }
    // The key the updater trusts by default: "updatekey" of setting.ini in the
    // program's home (ZELKO_HOME, else the updater's own folder).
    static QByteArray ConfiguredKey();
    // Runs through the pages without waiting for clicks (scripted installs).
    void SetUnattended(bool unattended) { m_unattended = unattended; }

    Page currentPage() const;
    bool CallerStarted() const { return m_callerStarted; }
    bool IsFinished() const { return m_finished; }
    QString StagingDir() const;

    QLabel *imgLeft;
    QStackedWidget *nb;
    QLabel *lblTitle;
    QLabel *lblDesc;
    QLabel *lblDownHead;
    QListWidget *clist;
    QLabel *lblCurr;
    QProgressBar *pBar;
    QLabel *lblCurrK;
    QLabel *lblAll;
    QProgressBar *paBar;
    QLabel *lblAllK;
    QLabel *lblFinishHead;
    QLabel *lblFinishText;
    QPushButton *btnPrev;
    QPushButton *btnNext;
    QPushButton *btnCancel;

    // The state read from the manifest and of the download.
    QString FCaller;
    QString FTitle;
    QString FDescText;
    QString FFinishText;
    QString FRemoteLocation;
    QString FLocalLocation;
    QString FRunAfterDone;
    QStringList FFiles;     // "/" separators
    int FFileCount = 0;
    qint64 FTotalSize = 0;
    qint64 awCount = 0;
    bool FHasDown = false;
    bool usCancel = false;

signals:
    void wizardFinished();

public slots:
    void btnPrevClick();
    void btnNextClick();
    void btnCancelClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPage(Page page);
    void startDownload();
    void nextFile();
    void onReadyRead();
    void onFileFinished();
    void fileFailed();
    void askRetry();
    void abortTransfer();
    void finishWizard();
    bool install();
    void startCaller();
    bool callerInFolder() const;
    void setBar(QProgressBar *bar, qint64 value, qint64 maximum);
    void showProgress();

    TUpdateManifest m_manifest;
    QNetworkAccessManager *m_http;
    std::unique_ptr<TUpdateStaging> m_staging;
    QNetworkReply *m_reply = nullptr;
    QFile m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
    QByteArray m_publicKey;
    TUpdateVersion m_installed = TUpdateVersion::of(ZELKO_VERSION_MAJOR, ZELKO_VERSION_MINOR, ZELKO_VERSION_RELEASE);
    qint64 m_received = 0;
    bool m_writeFailed = false;
    QString m_failReason;       // said before the retry question, when known
    int m_index = 0;
    bool m_downloading = false;
    bool m_finishing = false;
    bool m_finished = false;
    bool m_callerStarted = false;
    bool m_unattended = false;
    qint64 m_barScale = 1;
};
