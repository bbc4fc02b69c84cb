#pragma once
// Shared test fixtures: a fresh program folder, a recorder that answers message
// boxes, and the databases the store tests run against.
#include "app/msgbox.h"

#include <QList>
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
