#pragma once
// Shared test fixtures: a fresh program folder, a recorder that answers message
// boxes, and the databases the store tests run against.
#include "ui/msgbox.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct ShownBox {
    MsgBox::Kind kind;
    QString caption;
    QString text;
};

// Records every message box while it lives; answers questions from a queue
// (default: yes).
class MsgRecorder
{
public:
    MsgRecorder();
    ~MsgRecorder();
    QList<ShownBox> shown;
    QList<bool> answers;
    // Answers of yes/no/cancel questions (default: from answers, else Yes).
    QList<MsgBox::Answer> choices;
    QStringList texts() const;
    int count(MsgBox::Kind kind) const;
    void clear() { shown.clear(); }
};

// A temporary program folder, made the program's home while it lives.
class TempHome
{
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const;
    void writeFile(const QString &name, const QByteArray &content) const;
private:
    QTemporaryDir m_dir;
};

namespace TestDb {
// The backends the store tests run on: "sqlite" always, "postgres" when
// ZELKO_TEST_PG names a server (a libpq-style key=value text or host[:port]).
QStringList backends();
// Adds one QTest data column "backend" with a row per backend; call in a _data() slot.
void addBackendColumn();
// Connects the program's data module to a fresh, empty database of the backend
// (a new SQLite file in a temporary folder, or a fresh schema-less PostgreSQL
// database) and creates the full schema. Returns false (with a QTest failure message) on error.
bool openFresh(const QString &backend, QString *error = nullptr, bool fromScratch = false);
// Closes the data module and its connection and drops the test's PostgreSQL
// databases; call it from cleanupTestCase().
void close();
}

// The login state of a user, set directly as a successful login leaves it
// (no database involved): for store and window tests that act as someone.
namespace TestUser {
void login(int userId, const QString &name, int userType, const QStringList &dataRights = {},
        const QStringList &userRights = {});

// Sets a login for its lifetime and puts the previous one back.
class Scope
{
public:
    Scope(int userId, const QString &name, int userType, const QStringList &dataRights = {},
          const QStringList &userRights = {});
    ~Scope();
private:
    int m_id, m_type;
    QString m_name;
    QStringList m_data, m_rights;
};
}

class QTemporaryDir;
class QTextStream;
class TDataModule1;

// A second workstation: this test executable started again in a mode of its
// own (its main() dispatches on the first argument), connected to the same
// database as the running test, with values handed over in its environment.
namespace TestWorker {
// Starts the worker; extra values are read back with value(key).
QProcess *start(QObject *parent, const QString &mode, const QHash<QString, QString> &extra = {});
// Its environment (for callers that start the process themselves).
QProcessEnvironment environment(const QHash<QString, QString> &extra = {});

// In the worker: a fresh program home, message boxes printed as
// "BOX:caption:text", and the data module connected to the database of the
// environment. False (after printing "CONNECT:error") when it cannot connect.
bool connect(QTextStream &out, TDataModule1 &dataModule, QTemporaryDir &home);
// A value handed over by start().
QString value(const QString &key);
}
