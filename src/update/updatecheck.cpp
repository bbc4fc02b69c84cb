/*
 * Checks for a signed update when the program starts and, if one is taken, hands it to the
 * separate updater. It fetches the publisher's manifest and its signature, verifies the signature,
 * and only then parses the manifest. It then checks the file paths, drops files already present,
 * decides on the version and asks the user unless the update is forced. Finally it writes the
 * manifests beside the program, copies the updater and starts that copy. The result is false only
 * when the updater was started; every other outcome, a thrown exception included, returns true.
 */
#include "updatecheck.h"

#include "app/apppaths.h"
#include "ui/msgbox.h"
#include "app/settings.h"
#include "update/updatefiles.h"
#include "update/updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcUpdate, "zelko.update")

// A manifest is a short list; anything far larger is not one.
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;

// Fetches the address into memory; empty optional-like (ok false) on any
// failure: network error, an HTTP status other than success, too long.
QByteArray fetch(QNetworkAccessManager *http, const QUrl &url, const QByteArray &userAgent, int timeoutMs,
                 bool *ok)
{
    *ok = false;
    // When no manager is passed, a private one is made for this call. It is declared before the
    // reply, so the reply's deleter runs before this manager is destroyed.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!http) {
        own = std::make_unique<QNetworkAccessManager>();
        http = own.get();
    }
    QNetworkRequest request(url);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    // The deleter runs on every return path. It disconnects, aborts and schedules deletion, so a
    // late signal from the reply cannot reach the loop or timer after they are gone.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(http->get(request), [](QNetworkReply *r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // This timer is a second limit besides the transfer timeout. Aborting makes the reply finish,
    // which ends the wait below.
    QObject::connect(&timer, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QNetworkReply *r = reply.get();
    // The transfer is cut off as soon as more than 4 MiB arrive, rather than read in full. The
    // size check after reading still refuses oversized data if progress never reported it.
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 received, qint64) {
        if (received > kMaxManifestBytes)
            r->abort();
    });
    timer.start(timeoutMs);
    // Clicks wait until the check is over, so "登录" cannot run twice.
    if (!r->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // With no HTTP status the value reads as 0, which falls outside 200–299 and is refused like an
    // error status.
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // RemoveUserInfo keeps any user name or password in the address out of the log.
        qCInfo(lcUpdate) << "update manifest not read:" << url.toString(QUrl::RemoveUserInfo) << status
                         << r->errorString();
        return QByteArray();
    }
    const QByteArray data = r->readAll();
    if (data.size() > kMaxManifestBytes)
        return QByteArray();
    *ok = true;
    return data;
}

bool check(QWidget *parent, QNetworkAccessManager *http, const UpdateCheck::Options &o)
{
    const QString address = UpdateCheck::ManifestAddress(o.address);
    if (address.isEmpty() || o.programDir.isEmpty())
        return true;
    bool ok = false;
    const QByteArray xml = fetch(http, QUrl(address), o.userAgent, o.timeoutMs, &ok);
    if (!ok)
        return true;
    // Nothing of the manifest is read before its signature is verified.
    const QByteArray signature = fetch(http, QUrl(UpdateSignature::signatureFile(address)), o.userAgent, o.timeoutMs, &ok);
    // A signature that could not be fetched is passed as empty, so verification judges an absent
    // signature rather than a stale buffer.
    const UpdateSignature::Result verified = UpdateSignature::verify(xml, ok ? signature : QByteArray(), o.publicKey);
    if (verified != UpdateSignature::Result::Valid) {
        qCWarning(lcUpdate) << "update manifest refused, signature not verified:" << int(verified);
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), UpdateSignature::refusal(verified), parent);
        return true;
    }
    TUpdateManifest manifest;
    QString error;
    if (TUpdateManifest::read(xml, &manifest, &error) != TUpdateManifest::ReadError::None) {
        qCInfo(lcUpdate) << "update manifest refused:" << error;
        return true;
    }
    // A single path that leads out of the program folder refuses the whole manifest.
    for (const TUpdateFile &f : std::as_const(manifest.files)) {
        if (!UpdatePath::staysInside(o.programDir, f.path)) {
            qCInfo(lcUpdate) << "update manifest refused, path leads out of the program folder:" << f.rawPath;
            return true;
        }
    }
    // Files already present with the same digest are not downloaded again.
    UpdateFiles::dropPresent(&manifest, o.programDir);
    // The caller and the program folder come from the running program, not from the downloaded
    // manifest.
    manifest.caller = QDir::toNativeSeparators(QFileInfo(o.executable).absoluteFilePath());
    manifest.localLocation = QDir::toNativeSeparators(QDir(o.programDir).absolutePath() + QLatin1Char('/'));

    const UpdateDecision decision = DecideUpdate(o.running, manifest.version, manifest.forceVersion);
    if (decision == UpdateDecision::None) {
        // Only a manifest older than the running release is logged; an equal version returns
        // silently.
        if (TUpdateVersion::parse(manifest.version) < o.running)
            qCInfo(lcUpdate) << "update manifest older than the running release, ignored:" << manifest.version;
        return true;
    }
    const bool forced = decision == UpdateDecision::Forced;
    // A forced update skips the question; a declined one counts as no update.
    if (!forced && !MsgBox::show(MsgBox::Ask, QStringLiteral("升级提示"), manifest.versionText, parent))
        return true;

    const QDir dir(o.programDir);
    const QString manifestFile = QDir::toNativeSeparators(dir.filePath(UpdateFiles::manifestName()));
    // The updater verifies the publisher's manifest again: it goes along as
    // signed, with its signature.
    const QString signedFile = dir.filePath(UpdateFiles::signedManifestName());
    // Any failed write stops here, before the updater is copied or started.
    if (!UpdateFiles::writeAtomically(signedFile, xml)
        || !UpdateFiles::writeAtomically(UpdateSignature::signatureFile(signedFile), signature)
        || !UpdateFiles::writeAtomically(manifestFile, manifest.write())) {
        qCInfo(lcUpdate) << "cannot write" << manifestFile;
        return true;
    }
    const QString updater = dir.filePath(UpdateFiles::updaterName());
    const QString runningUpdater = QDir::toNativeSeparators(dir.filePath(UpdateFiles::runningUpdaterName()));
    if (!QFileInfo(updater).isFile()) {
        // A missing updater is reported only for optional updates; a forced one fails silently.
        if (!forced)
            MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("\r失败，请重新下载安装!!\r"), parent);
        return true;
    }
    // The updater runs from a copy, so that a new updater can be one of the files.
    if (!UpdateFiles::replaceByCopy(updater, runningUpdater)) {
        qCInfo(lcUpdate) << "cannot copy the updater to" << runningUpdater;
        return true;
    }
    UpdateProcess::Request request;
    request.program = runningUpdater;
    request.arguments = QStringList{manifestFile};
    request.workingDirectory = dir.absolutePath();
    // Passing ZELKO_HOME lets the updater read the same setting.ini as the program.
    if (!o.home.isEmpty())
        request.environment << qMakePair(QStringLiteral("ZELKO_HOME"), o.home);
    if (!UpdateProcess::start(request)) {
        qCInfo(lcUpdate) << "cannot start" << runningUpdater;
        return true;
    }
    // False tells the caller that the updater is now running.
    return false;
}

} // namespace

QString UpdateCheck::ManifestAddress(const QString &address)
{
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || !IsWebAddress(base))
        return QString();
    return base + QStringLiteral("/tools/ZLupdate.xml");
}

UpdateCheck::Options UpdateCheck::FromSettings()
{
    Options o;
    const TSettingIni settings;
    o.address = settings.value(QStringLiteral("updateurl")).trimmed();
    o.publicKey = UpdateSignature::trustedKey(settings.value(QStringLiteral("updatekey")));
    o.programDir = QCoreApplication::applicationDirPath();
    o.executable = QCoreApplication::applicationFilePath();
    o.home = AppPaths::home();
    o.running = TUpdateVersion::of(ZELKO_VERSION_MAJOR, ZELKO_VERSION_MINOR, ZELKO_VERSION_RELEASE);
    return o;
}

bool UpdateCheck::Run(QWidget *parent, QNetworkAccessManager *http, const Options &options)
{
    try {
        return check(parent, http, options);
    } catch (...) {
        // Any exception is treated as "no update", so the program keeps running.
        return true;
    }
}

bool UpdateCheck::Run(QWidget *parent, QNetworkAccessManager *http)
{
    return Run(parent, http, FromSettings());
}
