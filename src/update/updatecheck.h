#pragma once
// The update check that "登录" runs before the credentials are tested: it reads
// the release manifest and its signature from the update address, verifies the
// signature with the publisher's public key before it reads the manifest, and
// when a newer release is listed (after asking, unless the update is forced)
// hands the manifest to the updater, starts it and tells the login window to
// end the program.
#include "update/updatemanifest.h"

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QWidget;

class UpdateCheck
{
public:
    struct Options {
        QString address;        // update address; the manifest is address + "/tools/ZLupdate.xml"
        QByteArray publicKey;   // the publisher's public key (32 bytes); empty: nothing is trusted
        QString programDir;     // folder of the program's files, where the updater lies
        QString executable;     // the running program (Caller)
        QString home;           // the program's home, handed on to the restarted program
        TUpdateVersion running;
        QByteArray userAgent;
        int timeoutMs = 10000;  // the whole manifest download
    };
    // The settings of this program: "updateurl" and "updatekey" (else the
    // built-in key) of setting.ini, the folder and path of the executable and
    // the version compiled in.
    static Options FromSettings();

    // Runs the check. Returns true when the login continues (no newer release,
    // the user declined, or anything failed), false when the updater has been
    // started and the program must end. A manifest whose signature is missing
    // or does not verify is refused with a warning; other failures are silent.
    static bool Run(QWidget *parent, QNetworkAccessManager *http, const Options &options);
    static bool Run(QWidget *parent, QNetworkAccessManager *http);

    // The manifest address of an update address (empty when it is no web address).
    static QString ManifestAddress(const QString &address);
};
