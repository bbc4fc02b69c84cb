/*
 * A three-page update wizard (welcome, download, finish) on a stacked widget. Start verifies the
 * signed manifest, merges it with the handed-over one and refuses downgrades and paths outside the
 * program folder, then fills the file list. The download page fetches the files one after another:
 * nextFile opens a staging file and a GET, onReadyRead writes and hashes the chunks, and
 * onFileFinished checks size and digest and moves on. Any failure goes through fileFailed to a
 * queued retry question. finishWizard is the single exit: it stops the caller, commits the staged
 * files and restarts the caller, guarded by m_finishing.
 */
#include "frmmain.h"

#include "update/updatefiles.h"
#include "update/updatesignature.h"
#include "update/updmsg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Idle time after which a download counts as failed.
constexpr int kTransferTimeoutMs = 30000;
// Upper size for any manifest or signature file read here; a larger file counts as unreadable.
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;

// The file's bytes, or empty when it is missing, unreadable or too large.
QByteArray readSmall(const QString &fileName)
{
    QFile file(fileName);
    // The size is checked before the file is opened, so an oversized file is never read; read
    // still stops at the limit if the file grew after the check.
    if (!QFileInfo(fileName).isFile() || file.size() > kMaxManifestBytes || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxManifestBytes);
}

QString pathRefused(const QString &path)
{
    return QStringLiteral("升级清单中的文件路径“%1”指向程序文件夹以外，已拒绝本次升级，没有下载或替换任何文件。").arg(path);
}

// Kilobytes rounded to the nearest: 1536 bytes gives "2", 511 bytes gives "0".
QString kText(qint64 bytes)
{
    return QString::number(qRound64(double(bytes) / 1024.0));
}

QPixmap sidePicture()
{
    QPixmap pm(137, 230);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2b, 0x5d, 0x9c));
    g.setColorAt(1, QColor(0x12, 0x2c, 0x4e));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 6));
    const QRectF ring(33, 50, 70, 70);
    // QPainter angles are in sixteenths of a degree: the arc starts at 40° and spans 280°, leaving
    // a gap in the ring.
    p.drawArc(ring, 40 * 16, 280 * 16);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    // The arrow tip lies on the ring at its 40° start, 35 being half the ring's 70-pixel width;
    // the sine is subtracted because screen y grows downward.
    const QPointF tip(ring.center().x() + 35 * std::cos(M_PI * 40 / 180) + 1, ring.center().y() - 35 * std::sin(M_PI * 40 / 180));
    p.drawPolygon(QPolygonF{tip + QPointF(-12, -6), tip + QPointF(10, -8), tip + QPointF(2, 14)});
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 140, pm.width(), 40), Qt::AlignCenter, QStringLiteral("更新"));
    return pm;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QDialog(parent)
    , m_http(new QNetworkAccessManager(this))
    , m_publicKey(ConfiguredKey())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("更新"));
    setFixedSize(525, 270);

    imgLeft = new QLabel(this);
    imgLeft->setObjectName(QStringLiteral("imgLeft"));
    imgLeft->setFixedWidth(137);
    imgLeft->setPixmap(sidePicture());
    imgLeft->setScaledContents(true);

    nb = new QStackedWidget(this);
    nb->setObjectName(QStringLiteral("nb"));

    auto *welcome = new QWidget(nb);
    welcome->setObjectName(QStringLiteral("Welcome"));
    lblTitle = new QLabel(welcome);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setWordWrap(true);
    lblDesc = new QLabel(welcome);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *wl = new QVBoxLayout(welcome);
    wl->addWidget(lblTitle);
    wl->addWidget(lblDesc, 1);

    auto *down = new QWidget(nb);
    down->setObjectName(QStringLiteral("DownLoad"));
    lblDownHead = new QLabel(QStringLiteral("下载文件"), down);
    QFont head = lblDownHead->font();
    head.setBold(true);
    lblDownHead->setFont(head);
    clist = new QListWidget(down);
    clist->setObjectName(QStringLiteral("clist"));
    clist->setEnabled(false);
    lblCurr = new QLabel(QStringLiteral("当前文件"), down);
    pBar = new QProgressBar(down);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    lblCurrK = new QLabel(down);
    lblCurrK->setObjectName(QStringLiteral("lblCurrK"));
    lblAll = new QLabel(QStringLiteral("总进度"), down);
    paBar = new QProgressBar(down);
    paBar->setObjectName(QStringLiteral("paBar"));
    paBar->setTextVisible(false);
    lblAllK = new QLabel(down);
    lblAllK->setObjectName(QStringLiteral("lblAllK"));
    auto *dl = new QVBoxLayout(down);
    dl->setSpacing(3);
    dl->addWidget(lblDownHead);
    dl->addWidget(clist, 1);
    auto *currRow = new QHBoxLayout;
    currRow->addWidget(lblCurr);
    currRow->addStretch();
    currRow->addWidget(lblCurrK);
    dl->addLayout(currRow);
    dl->addWidget(pBar);
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(lblAll);
    allRow->addStretch();
    allRow->addWidget(lblAllK);
    dl->addLayout(allRow);
    dl->addWidget(paBar);

    auto *finish = new QWidget(nb);
    finish->setObjectName(QStringLiteral("Finish"));
    lblFinishHead = new QLabel(QStringLiteral("下载完成！"), finish);
    lblFinishHead->setFont(big);
    lblFinishText = new QLabel(finish);
    lblFinishText->setObjectName(QStringLiteral("lblFinishText"));
    lblFinishText->setWordWrap(true);
    lblFinishText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *fl = new QVBoxLayout(finish);
    fl->addWidget(lblFinishHead);
    fl->addWidget(lblFinishText, 1);

    // Pages are added in the order of the Page values, because currentPage casts the stack index
    // straight to Page.
    nb->addWidget(welcome);
    nb->addWidget(down);
    nb->addWidget(finish);

    btnPrev = new QPushButton(QStringLiteral("上一步"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    // Only Next is the default button, so Enter advances the wizard; the other buttons have
    // auto-default turned off so they do not take Enter when focused.
    btnPrev->setAutoDefault(false);
    btnNext = new QPushButton(QStringLiteral("下一步"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取  消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnCancel);
    auto *right = new QVBoxLayout;
    right->addWidget(nb, 1);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 8, 8);
    main->addWidget(imgLeft);
    main->addLayout(right, 1);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmMain::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmMain::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
}

TfrmMain::~TfrmMain()
{
    // Stops any running reply and closes a partial file, so no reply slot runs into a destroyed
    // dialog.
    abortTransfer();
}

QByteArray TfrmMain::ConfiguredKey()
{
    // setting.ini is looked up in the folder an environment variable names, else beside the
    // executable; its system/updatekey value goes through UpdateSignature::trustedKey.
    const QString home = qEnvironmentVariable("ZELKO_HOME");
    const QString folder = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    const QSettings settings(QDir(folder).filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    return UpdateSignature::trustedKey(settings.value(QStringLiteral("system/updatekey")).toString());
}

bool TfrmMain::Start(const QString &manifestPath)
{
    const QString openError = QStringLiteral("不能打开XML配置文件，程序将关闭！");
    const QString formatError = QStringLiteral("XML配置文件格式错误，程序将关闭！");
    QFile file(manifestPath);
    // A missing, unreadable or oversized handed-over manifest stops with the open error.
    if (!QFileInfo(manifestPath).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxManifestBytes) {
        UpdMsg::info(openError, this);
        return false;
    }
    const QByteArray handedOver = file.readAll();
    // Nothing of the publisher's manifest is read before its signature is verified.
    const QString signedFile = QFileInfo(manifestPath).absoluteDir().filePath(UpdateFiles::signedManifestName());
    const QByteArray published = readSmall(signedFile);
    // Without the signed manifest there is nothing signed to go by.
    const UpdateSignature::Result verified =
        published.isEmpty() ? UpdateSignature::Result::NoSignature
                            : UpdateSignature::verify(published, readSmall(UpdateSignature::signatureFile(signedFile)),
                                                      m_publicKey);
    // Any result other than Valid stops with that result's refusal text; this includes NoSignature
    // for a missing or empty signed manifest.
    if (verified != UpdateSignature::Result::Valid) {
        UpdMsg::info(UpdateSignature::refusal(verified), this);
        return false;
    }
    TUpdateManifest m;
    TUpdateManifest local;
    QString refusedPath;
    // The signed text is parsed into m and the handed-over text into local; if either fails, Start
    // stops. read fills refusedPath when it rejects a path, which lets Content tell a path refusal
    // from other format errors.
    for (auto [xml, target] : {std::pair{&published, &m}, std::pair{&handedOver, &local}}) {
        switch (TUpdateManifest::read(*xml, target, nullptr, &refusedPath)) {
        case TUpdateManifest::ReadError::NotXml:
            UpdMsg::info(openError, this);
            return false;
        case TUpdateManifest::ReadError::Content:
            UpdMsg::info(refusedPath.isEmpty() ? formatError : pathRefused(refusedPath), this);
            return false;
        case TUpdateManifest::ReadError::None:
            break;
        }
    }
    // The caller and the program folder are the program's; everything else is the publisher's.
    m.caller = local.caller;
    m.localLocation = local.localLocation;
    m.hasLocalLocation = local.hasLocalLocation;
    const TUpdateVersion offered = TUpdateVersion::parse(m.version);
    // A version that does not parse counts as a downgrade; the message then shows the raw text
    // instead of a normalised one.
    if (!offered.valid || offered < m_installed) {
        UpdMsg::info(QStringLiteral("升级清单的版本（%1）低于已安装的版本（%2），拒绝降级，没有下载或替换任何文件。")
                         .arg(offered.valid ? offered.text() : m.version.trimmed(), m_installed.text()),
                     this);
        return false;
    }
    // The files go into the program folder named by the main program; every one
    // of them must stay inside it, and they are fetched only from web addresses.
    const QString folder = m.localLocation.trimmed();
    // The folder must be given, absolute and resolvable to a canonical folder; a web address for
    // the remote location is required only when files remain to fetch.
    bool ok = m.hasLocalLocation && QDir::isAbsolutePath(folder) && !UpdatePath::canonicalFolder(folder).isEmpty();
    if (ok && !m.files.isEmpty())
        ok = IsWebAddress(m.remoteLocation);
    if (!ok) {
        UpdMsg::info(formatError, this);
        return false;
    }
    // Every path is checked before anything is downloaded; a single escaping path refuses the
    // whole update.
    for (const TUpdateFile &f : std::as_const(m.files)) {
        if (!UpdatePath::staysInside(folder, f.path)) {
            UpdMsg::info(pathRefused(f.rawPath), this);
            return false;
        }
    }
    // Files already in place are not fetched again.
    UpdateFiles::dropPresent(&m, folder);

    m_manifest = m;
    FCaller = m.caller.trimmed();
    FTitle = m.title;
    FDescText = m.descText;
    FFinishText = m.finishText;
    FRemoteLocation = m.remoteLocation.trimmed();
    FLocalLocation = folder;
    FRunAfterDone = m.runAfterDoneExpanded();
    FFiles.clear();
    for (const TUpdateFile &f : std::as_const(m.files))
        FFiles << f.path;
    FFileCount = FFiles.size();
    FTotalSize = m.totalSize();
    // QProgressBar takes int values, so when the total exceeds INT_MAX bytes every bar counts in
    // units of 1024 bytes; e.g. 3221225472 bytes becomes a range of 3145728.
    m_barScale = FTotalSize > INT_MAX ? 1024 : 1;

    clist->clear();
    for (const QString &path : std::as_const(FFiles)) {
        // Each file starts unchecked and is checked once it has arrived and matched its digest.
        auto *item = new QListWidgetItem(path, clist);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Start may be called again; these flags reset the wizard for the new manifest.
    FHasDown = false;
    usCancel = false;
    showPage(Welcome);
    return true;
}

TfrmMain::Page TfrmMain::currentPage() const
{
    return Page(nb->currentIndex());
}

QString TfrmMain::StagingDir() const
{
    return m_staging ? m_staging->stagingDir() : QString();
}

void TfrmMain::showPage(Page page)
{
    // Once finishing has begun, page changes are ignored, so a queued unattended click or a late
    // reply cannot move the dialog.
    if (m_finishing)
        return;
    nb->setCurrentIndex(page);
    switch (page) {
    case Welcome:
        btnPrev->hide();
        btnNext->show();
        btnNext->setEnabled(true);
        btnNext->setText(QStringLiteral("下一步"));
        btnCancel->show();
        lblTitle->setText(FTitle);
        setWindowTitle(FTitle + QStringLiteral(" - 欢迎"));
        lblDesc->setText(FDescText);
        // In unattended mode Next is pressed from the event loop; the page check drops the click
        // if the page changed in the meantime.
        if (m_unattended)
            QTimer::singleShot(0, this, [this] { if (currentPage() == Welcome) btnNextClick(); });
        break;
    case DownLoad:
        btnPrev->show();
        btnPrev->setEnabled(true);
        btnNext->show();
        btnNext->setEnabled(true);
        btnNext->setText(QStringLiteral("下一步"));
        btnCancel->show();
        setWindowTitle(FTitle + QStringLiteral(" - 下载文件"));
        // Returning to this page after a completed download goes on to Finish instead of fetching
        // again; otherwise each visit restarts the download from the first file.
        if (FHasDown)
            showPage(Finish);
        else
            startDownload();
        break;
    case Finish:
        btnPrev->show();
        btnPrev->setEnabled(true);
        btnNext->show();
        btnNext->setEnabled(true);
        btnNext->setText(QStringLiteral("完  成"));
        btnCancel->hide();
        lblFinishText->setText(FFinishText);
        setWindowTitle(FTitle + QStringLiteral(" - 下载完成"));
        if (m_unattended)
            QTimer::singleShot(0, this, [this] { if (currentPage() == Finish) btnNextClick(); });
        break;
    }
}

void TfrmMain::btnPrevClick()
{
    // Navigation is blocked during a download; startDownload also disables both buttons.
    if (m_downloading)
        return;
    if (currentPage() == DownLoad)
        showPage(Welcome);
    else if (currentPage() == Finish)
        showPage(DownLoad);
}

void TfrmMain::btnNextClick()
{
    if (m_downloading)
        return;
    switch (currentPage()) {
    case Welcome: showPage(DownLoad); break;
    // Next on the download page acts only after every file has arrived.
    case DownLoad: if (FHasDown) showPage(Finish); break;
    case Finish: finishWizard(); break;
    }
}

void TfrmMain::btnCancelClick()
{
    if (m_finishing)
        return;
    // Cancelling is always confirmed; answering no leaves any download running.
    if (!UpdMsg::ask(QStringLiteral("你确定要取消当前的操作吗？"), QStringLiteral("取消确认"), this))
        return;
    usCancel = true;
    finishWizard();
}

// Escape ends up here; until finishing has begun it becomes the confirmed cancel instead of
// closing the dialog.
void TfrmMain::reject()
{
    if (m_finishing)
        QDialog::reject();
    else
        btnCancelClick();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_finishing) {
        event->accept();
        return;
    }
    // Closing the window is a cancel: asked, never done directly.
    event->ignore();
    // Queued, so the confirmation is not shown from inside the close event.
    QTimer::singleShot(0, this, &TfrmMain::btnCancelClick);
}

// ---- download

void TfrmMain::setBar(QProgressBar *bar, qint64 value, qint64 maximum)
{
    // Range and value are both divided by m_barScale; the range is at least 1, so an empty file
    // still gives a valid bar, and the value is clamped to 0..maximum before scaling.
    bar->setRange(0, int(qMax<qint64>(1, maximum / m_barScale)));
    bar->setValue(int(qBound<qint64>(0, value, maximum) / m_barScale));
}

void TfrmMain::startDownload()
{
    // Each attempt, a retry included, gets a fresh staging area and starts from the first file, so
    // files already fetched are fetched again.
    abortTransfer();
    m_staging = std::make_unique<TUpdateStaging>(FLocalLocation);
    awCount = 0;
    m_index = 0;
    for (int i = 0; i < clist->count(); ++i)
        clist->item(i)->setCheckState(Qt::Unchecked);
    setBar(paBar, 0, FTotalSize);
    pBar->setRange(0, 1);
    pBar->setValue(0);
    lblCurrK->clear();
    lblAllK->clear();
    m_downloading = true;
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    nextFile();
}

void TfrmMain::nextFile()
{
    // With all files done, navigation is enabled again and the Finish page is shown; with no files
    // this happens immediately.
    if (m_index >= FFiles.size()) {
        m_downloading = false;
        FHasDown = true;
        btnPrev->setEnabled(true);
        btnNext->setEnabled(true);
        showPage(Finish);
        return;
    }
    const TUpdateFile &f = m_manifest.files.at(m_index);
    clist->setCurrentRow(m_index);
    setBar(pBar, 0, f.size);
    m_received = 0;
    m_writeFailed = false;
    // A new hash per file, of the algorithm checkedDigest picks for that file.
    m_hash = std::make_unique<QCryptographicHash>(UpdateFiles::checkedDigest(f));
    // Without a valid staging area the target is empty and the file fails at once, which leads to
    // the retry question.
    const QString target = m_staging && m_staging->isValid() ? m_staging->prepare(f.path) : QString();
    m_file.setFileName(target);
    if (target.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fileFailed();
        return;
    }
    QNetworkRequest request(QUrl(UpdateFileAddress(FRemoteLocation, f.path), QUrl::TolerantMode));
    // Always fetched over the network, never from a cache; redirects may not go to a less safe
    // scheme; a transfer idle for kTransferTimeoutMs fails.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &TfrmMain::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TfrmMain::onFileFinished);
}

void TfrmMain::onReadyRead()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray chunk = m_reply->readAll();
    // A missing status (0) is let through; any non-2xx status only marks failure without writing,
    // and onFileFinished then sees the status and fails the file.
    if (status != 0 && (status < 200 || status > 299)) {
        m_writeFailed = true;   // the body of an error page is not a file
        return;
    }
    const qint64 expected = m_manifest.files.at(m_index).size;
    m_received += chunk.size();
    // More bytes than the manifest size are refused as soon as they arrive: with 1000 expected, a
    // chunk that brings the count to 1200 aborts the reply. A short write fails the same way.
    if (m_received > expected || m_file.write(chunk) != chunk.size()) {
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    // Only bytes that were written are hashed, so the digest describes the staged file.
    m_hash->addData(chunk);
    showProgress();
}

void TfrmMain::showProgress()
{
    const qint64 size = m_manifest.files.at(m_index).size;
    lblCurrK->setText(kText(m_received) + QStringLiteral("K"));
    setBar(pBar, m_received, size);
    // Overall progress is the bytes of the finished files plus those of the current file, capped
    // at the total.
    const qint64 all = qMin(awCount + m_received, FTotalSize);
    setBar(paBar, all, FTotalSize);
    lblAllK->setText(kText(all) + QStringLiteral("K of ") + kText(FTotalSize) + QStringLiteral("K"));
}

void TfrmMain::onFileFinished()
{
    // The reply is taken into a local and m_reply is cleared first, so a later abortTransfer
    // leaves this reply alone.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (reply->error() == QNetworkReply::NoError)
        onReadyRead();      // whatever is still buffered
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool transferred = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const TUpdateFile &f = m_manifest.files.at(m_index);
    const bool flushed = m_file.flush();
    m_file.close();
    // A file counts only if the reply ended without error and with a 2xx status, the data was
    // flushed, no write failed and exactly the manifest size arrived; 999 of 1000 bytes fails.
    const bool arrived = transferred && flushed && !m_writeFailed && m_received == f.size;
    if (!arrived) {
        fileFailed();
        return;
    }
    // The message names SHA-256 when the manifest gives one and MD5 otherwise.
    if (!UpdateFiles::sameDigest(QString::fromLatin1(m_hash->result().toHex()), UpdateFiles::expectedDigest(f))) {
        m_failReason = QStringLiteral("文件“%1”与升级清单中的 %2 校验值不符，可能已被替换，不会安装。")
                           .arg(f.path, f.sha256.isEmpty() ? QStringLiteral("MD5") : QStringLiteral("SHA-256"));
        fileFailed();
        return;
    }
    clist->item(m_index)->setCheckState(Qt::Checked);
    // awCount adds up completed file sizes for the overall bar.
    awCount += f.size;
    setBar(pBar, f.size, f.size);
    lblCurrK->clear();
    ++m_index;
    nextFile();
}

void TfrmMain::abortTransfer()
{
    // Signals are disconnected before abort, because abort emits finished, which would otherwise
    // run onFileFinished again.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file.isOpen())
        m_file.close();
}

void TfrmMain::fileFailed()
{
    abortTransfer();
    // Asked once the network reply has unwound.
    QMetaObject::invokeMethod(this, &TfrmMain::askRetry, Qt::QueuedConnection);
}

void TfrmMain::askRetry()
{
    // A queued question that arrives after the wizard finished is dropped.
    if (m_finishing)
        return;
    QString question = QStringLiteral("不能下载文件，是否重试？");
    // The reason is shown once and then cleared, so a later failure without a reason does not
    // repeat it.
    if (!m_failReason.isEmpty())
        question = m_failReason + QLatin1Char('\n') + question;
    m_failReason.clear();
    // Yes restarts the download from the first file; no ends the wizard as cancelled.
    if (UpdMsg::ask(question, QStringLiteral("是否重试？"), this)) {
        startDownload();
        return;
    }
    m_downloading = false;
    usCancel = true;
    finishWizard();
}

// ---- finishing

void TfrmMain::finishWizard()
{
    // Runs only once: m_finishing blocks re-entry from cancel, the retry question and close.
    if (m_finishing)
        return;
    m_finishing = true;
    abortTransfer();
    // Files are committed only after a complete download that was not cancelled; on cancel or
    // failure install is never called.
    if (!usCancel && FHasDown) {
        // No copy of the program may run while its files are replaced. Only a
        // caller inside the program folder is stopped (or started again).
        if (callerInFolder() && !UpdateProcess::stopAll(FCaller))
            UpdMsg::info(QStringLiteral("不能停止进程：“") + FCaller + QStringLiteral("”"), this);
        else if (install())
            startCaller();
    }
    // The staging area is released on every path; wizardFinished is emitted after m_finished is
    // set and before the dialog closes.
    m_staging.reset();
    m_finished = true;
    emit wizardFinished();
    close();
}

bool TfrmMain::install()
{
    // With nothing to fetch there is nothing to commit; this counts as success, so the caller is
    // still restarted.
    if (FFiles.isEmpty())
        return true;
    QString failed;
    if (m_staging && m_staging->commit(FFiles, &failed))
        return true;
    UpdMsg::info(QStringLiteral("不能更新文件：“") + failed + QStringLiteral("”，原有文件保持不变。"), this);
    return false;
}

bool TfrmMain::callerInFolder() const
{
    // The caller must be named, exist as a file and lie inside the program folder; otherwise it is
    // neither stopped nor restarted.
    return !FCaller.isEmpty() && QFileInfo(FCaller).isFile() && UpdatePath::isInside(FLocalLocation, FCaller);
}

void TfrmMain::startCaller()
{
    // Whatever RunAfterDone says ("%Copy%" or a command line), the only program
    // ever started is the caller, directly and only when it lies in the program
    // folder: the files are already in place.
    const QFileInfo caller(FCaller);
    // Checked again after install because the files changed; the caller must also be executable.
    if (!callerInFolder() || !caller.isExecutable())
        return;
    UpdateProcess::Request request;
    request.program = caller.absoluteFilePath();
    request.workingDirectory = caller.absolutePath();
    // m_callerStarted records whether the start succeeded.
    m_callerStarted = UpdateProcess::start(request);
}
