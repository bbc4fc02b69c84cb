#pragma once
// Signed update manifests: the publisher signs the manifest's bytes with an
// Ed25519 private key (libsodium) and publishes the detached signature, Base64,
// in a file beside it ("ZLupdate.xml.sig"). The program and the updater verify
// it with the publisher's public key before they read anything of the manifest.
// Keys and signatures travel as Base64 text: a public key of 32 bytes (the
// "updatekey" of setting.ini), a private key of 64 bytes (a file that only its
// owner may read), a signature of 64 bytes.
#include <QByteArray>
#include <QString>

namespace UpdateSignature {

// The signature file of a manifest: its name followed by ".sig".
QString signatureFile(const QString &manifestFile);

// The publisher's public key built into the program (Base64).
QString builtInKey();
// The key to verify with: the configured text ("updatekey" of setting.ini)
// when it is not blank, else the built-in key. Raw bytes; empty when the text
// is no public key.
QByteArray trustedKey(const QString &configured);
// A Base64 public key as its 32 bytes; empty when it is none.
QByteArray decodePublicKey(const QString &base64);

enum class Result {
    Valid,
    NoSignature,    // no signature file, or an empty one
    Malformed,      // not Base64 of a signature's length
    Invalid,        // another content or another key
    NoKey           // the configured public key is unusable
};
// Verifies the detached signature (the signature file's text) of data.
Result verify(const QByteArray &data, const QByteArray &signatureText, const QByteArray &publicKey);
// Why a manifest was refused, in the program's words.
QString refusal(Result result);

struct KeyPair {
    QByteArray publicKey;   // 32 bytes
    QByteArray secretKey;   // 64 bytes
};
KeyPair makeKeyPair();
// The signature file's text for data: Base64 and a line break. Empty when the
// key is no private key.
QByteArray sign(const QByteArray &data, const QByteArray &secretKey);
// The public key that belongs to a private key (empty when it is none).
QByteArray publicKeyOf(const QByteArray &secretKey);

// The command-line tools of the publisher. Each returns false and says why in
// error (Chinese) when it cannot do its work.
// Writes a new private key to keyFile (Base64, readable and writable only by
// its owner; an existing file is never overwritten) and its public key to
// keyFile + ".pub"; publicKeyText gets the public key as Base64.
bool writeKeyPair(const QString &keyFile, QString *publicKeyText, QString *error);
// Signs the manifest file with the private key of keyFile into the manifest's
// signature file. A manifest that the updater would refuse to read is not signed.
bool signManifest(const QString &manifestFile, const QString &keyFile, QString *error);

}
