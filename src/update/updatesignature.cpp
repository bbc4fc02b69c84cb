#include "updatesignature.h"

#include "updatefiles.h"
#include "updatemanifest.h"

#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace {

// The project's own publishing key; its private half is kept by the publisher,
// never in the sources.
const char kBuiltInKey[] = "humAZoWJF7eLZ+sZ3SdqtsAf5E+SV/Qxw8WW1Sj0z18=";

// Larger files are no manifest and no key.
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxKeyFileBytes = 4096;

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray strictBase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

bool readSmallFile(const QString &fileName, qint64 limit, QByteArray *data)
{
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly) || f.size() > limit)
        return false;
    *data = f.readAll();
    return true;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace UpdateSignature {

QString signatureFile(const QString &manifestFile)
{
    return manifestFile + QStringLiteral(".sig");
}

QString builtInKey()
{
    return QString::fromLatin1(kBuiltInKey);
}

QByteArray decodePublicKey(const QString &base64)
{
    const QByteArray key = strictBase64(base64.toLatin1());
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

QByteArray trustedKey(const QString &configured)
{
    return decodePublicKey(configured.trimmed().isEmpty() ? builtInKey() : configured);
}

Result verify(const QByteArray &data, const QByteArray &signatureText, const QByteArray &publicKey)
{
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || !ready())
        return Result::NoKey;
    if (signatureText.trimmed().isEmpty())
        return Result::NoSignature;
    const QByteArray signature = strictBase64(signatureText);
    if (signature.size() != crypto_sign_BYTES)
        return Result::Malformed;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                               reinterpret_cast<const unsigned char *>(data.constData()),
                                               quint64(data.size()),
                                               reinterpret_cast<const unsigned char *>(publicKey.constData()));
    return rc == 0 ? Result::Valid : Result::Invalid;
}

QString refusal(Result result)
{
    switch (result) {
    case Result::Valid:
        return QString();
    case Result::NoSignature:
        return QStringLiteral("升级清单没有签名（缺少 ZLupdate.xml.sig），无法确认它来自发布者，已拒绝本次升级，没有下载或替换任何文件。");
    case Result::Malformed:
        return QStringLiteral("升级清单的签名文件格式错误，已拒绝本次升级，没有下载或替换任何文件。");
    case Result::Invalid:
        return QStringLiteral("升级清单的签名无效：清单在签名后被改动过，或不是用发布者的密钥签名的。已拒绝本次升级，没有下载或替换任何文件。");
    case Result::NoKey:
        return QStringLiteral("setting.ini 中的 updatekey 不是有效的升级公钥，无法验证升级清单，已拒绝本次升级。");
    }
    return QString();
}

KeyPair makeKeyPair()
{
    KeyPair pair;
    if (!ready())
        return pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !ready())
        return QByteArray();
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(key.data()),
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return key;
}

QByteArray sign(const QByteArray &data, const QByteArray &secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !ready())
        return QByteArray();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature.toBase64() + '\n';
}

bool writeKeyPair(const QString &keyFile, QString *publicKeyText, QString *error)
{
    const QString publicFile = keyFile + QStringLiteral(".pub");
    if (QFileInfo::exists(keyFile) || QFileInfo(keyFile).isSymLink() || QFileInfo::exists(publicFile)) {
        setError(error, QStringLiteral("密钥文件已存在，不会覆盖：%1").arg(keyFile));
        return false;
    }
    KeyPair pair = makeKeyPair();
    if (pair.secretKey.isEmpty()) {
        setError(error, QStringLiteral("不能生成密钥"));
        return false;
    }
    const QByteArray secretText = pair.secretKey.toBase64() + '\n';
    sodium_memzero(pair.secretKey.data(), size_t(pair.secretKey.size()));
    {
        // Created with owner-only permissions, never over an existing file.
        QFile f(keyFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(secretText) != secretText.size() || !f.flush()) {
            f.close();
            QFile::remove(keyFile);
            setError(error, QStringLiteral("不能写入私钥文件：%1").arg(keyFile));
            return false;
        }
    }
    const QByteArray publicText = pair.publicKey.toBase64();
    if (!UpdateFiles::writeAtomically(publicFile, publicText + '\n')) {
        setError(error, QStringLiteral("不能写入公钥文件：%1").arg(publicFile));
        return false;
    }
    if (publicKeyText)
        *publicKeyText = QString::fromLatin1(publicText);
    return true;
}

bool signManifest(const QString &manifestFile, const QString &keyFile, QString *error)
{
    QByteArray keyText;
    if (!readSmallFile(keyFile, kMaxKeyFileBytes, &keyText)) {
        setError(error, QStringLiteral("不能读取私钥文件：%1").arg(keyFile));
        return false;
    }
    QByteArray secretKey = strictBase64(keyText);
    sodium_memzero(keyText.data(), size_t(keyText.size()));
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        setError(error, QStringLiteral("私钥文件的内容不是升级签名私钥：%1").arg(keyFile));
        return false;
    }
    QByteArray manifest;
    if (!readSmallFile(manifestFile, kMaxManifestBytes, &manifest)) {
        setError(error, QStringLiteral("不能读取升级清单：%1").arg(manifestFile));
        return false;
    }
    QString why;
    if (TUpdateManifest::read(manifest, nullptr, &why) != TUpdateManifest::ReadError::None) {
        setError(error, QStringLiteral("升级清单有错误，没有签名：%1").arg(why));
        return false;
    }
    const QByteArray signature = sign(manifest, secretKey);
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    if (signature.isEmpty() || !UpdateFiles::writeAtomically(signatureFile(manifestFile), signature)) {
        setError(error, QStringLiteral("不能写入签名文件：%1").arg(signatureFile(manifestFile)));
        return false;
    }
    return true;
}

} // namespace UpdateSignature
