#include "testsupport.h"

#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/globals.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// ------------------------------------------------------------------ MsgRecorder

MsgRecorder::MsgRecorder()
{
    MsgBox::setHandler([this](MsgBox::Kind kind, const QString &caption, const QString &text) {
        shown.append({kind, caption, text});
        return answers.isEmpty() ? true : answers.takeFirst();
    });
    MsgBox::setChoiceHandler([this](const QString &caption, const QString &text) {
        shown.append({MsgBox::Ask, caption, text});
        if (!choices.isEmpty())
            return choices.takeFirst();
        return answers.isEmpty() || answers.takeFirst() ? MsgBox::Yes : MsgBox::No;
    });
}

MsgRecorder::~MsgRecorder()
{
    MsgBox::setHandler({});
    MsgBox::setChoiceHandler({});
}

QStringList MsgRecorder::texts() const
{
    QStringList out;
    for (const ShownBox &b : shown)
        out << b.text;
    return out;
}

int MsgRecorder::count(MsgBox::Kind kind) const
{
    int n = 0;
    for (const ShownBox &b : shown)
        n += b.kind == kind ? 1 : 0;
    return n;
}

// ------------------------------------------------------------------ TempHome

TempHome::TempHome()
{
    AppPaths::setHome(m_dir.path());
    ExceptionLog::Reset();
}

QString TempHome::file(const QString &name) const
{
    return m_dir.filePath(name);
}

void TempHome::writeFile(const QString &name, const QByteArray &content) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

// ------------------------------------------------------------------ TestDb

namespace TestDb {
namespace {

const QString kAdmin = QStringLiteral("zelko_test_admin");

QString pgSpec()
{
    return qEnvironmentVariable("ZELKO_TEST_PG").trimmed();
}

// "host=... port=... user=... password=... dbname=..." or "host[:port]".
ConnParams pgParams(const QString &database)
{
    ConnParams p;
    p.type = DbType::Postgres;
    p.user = QStringLiteral("postgres");
    p.server = QStringLiteral("127.0.0.1");
    const QString spec = pgSpec();
    if (spec.contains(QLatin1Char('='))) {
        for (const QString &part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = part.section(QLatin1Char('='), 0, 0);
            const QString value = part.section(QLatin1Char('='), 1);
            if (key == QLatin1String("host")) p.server = value;
            else if (key == QLatin1String("port")) p.port = value.toInt();
            else if (key == QLatin1String("user")) p.user = value;
            else if (key == QLatin1String("password")) p.password = value;
        }
    } else if (!spec.isEmpty()) {
        p.server = spec.section(QLatin1Char(':'), 0, 0);
        p.port = spec.section(QLatin1Char(':'), 1, 1).toInt();
    }
    p.database = database;
    return p;
}

QString dbName(const char *kind)
{
    return QStringLiteral("zelko_%1_%2").arg(QLatin1String(kind)).arg(QCoreApplication::applicationPid());
}

bool adminExec(const QString &sql, QString *error)
{
    if (!QSqlDatabase::contains(kAdmin)) {
        const ConnParams p = pgParams(QStringLiteral("postgres"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
        db.setHostName(p.host());
        db.setPort(p.effectivePort());
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            return false;
        }
    }
    QSqlQuery q(QSqlDatabase::database(kAdmin));
    if (!q.exec(sql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

struct PgCleanup {
    bool templateMade = false;
};
PgCleanup pgCleanup;

TDataModule1 &module()
{
    if (!DataModule1)
        DataModule1 = new TDataModule1(QCoreApplication::instance());
    return *DataModule1;
}

} // namespace

QStringList backends()
{
    QStringList b{QStringLiteral("sqlite")};
    if (!pgSpec().isEmpty())
        b << QStringLiteral("postgres");
    return b;
}

void addBackendColumn()
{
    QTest::addColumn<QString>("backend");
    for (const QString &b : backends())
        QTest::newRow(qPrintable(b)) << b;
}

bool openFresh(const QString &backend, QString *error, bool fromScratch)
{
    static QTemporaryDir dir;
    static int serial = 0;
    QString err;
    module().Disconnect();
    bool ok = false;
    if (backend == QLatin1String("sqlite")) {
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = dir.filePath(QStringLiteral("test%1.db").arg(++serial));
        ok = module().Connect(p, &err);
    } else if (backend == QLatin1String("postgres")) {
        ok = true;
        if (!pgCleanup.templateMade) {
            ok = adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName("tpl"), &err)
                 && adminExec(QStringLiteral("CREATE DATABASE ") + dbName("tpl"), &err)
                 && module().Connect(pgParams(dbName("tpl")), &err);
            module().Disconnect();
            pgCleanup.templateMade = ok;
        }
        ok = ok && adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName("t"), &err)
             && adminExec(fromScratch ? QStringLiteral("CREATE DATABASE %1").arg(dbName("t"))
                                      : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbName("t"), dbName("tpl")),
                          &err)
             && module().Connect(pgParams(dbName("t")), &err);
    } else {
        err = QStringLiteral("unknown backend ") + backend;
    }
    if (!ok) {
        if (error) *error = err;
        qWarning("cannot open a fresh %s database: %s", qPrintable(backend), qPrintable(err));
    }
    return ok;
}

void close()
{
    if (DataModule1)
        DataModule1->Disconnect();
    if (QSqlDatabase::contains(kAdmin)) {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName("t"), nullptr);
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName("tpl"), nullptr);
        pgCleanup.templateMade = false;
        QSqlDatabase::database(kAdmin, false).close();
        QSqlDatabase::removeDatabase(kAdmin);
    }
}

} // namespace TestDb

// ------------------------------------------------------------------ TestUser

namespace TestUser {

void login(int userId, const QString &name, int userType, const QStringList &dataRights, const QStringList &userRights)
{
    CurrentUserID = userId;
    CurrentUserName = name;
    CurrentUserType = userType;
    DataRightList = dataRights;
    UserRightList = userRights;
}

Scope::Scope(int userId, const QString &name, int userType, const QStringList &dataRights,
             const QStringList &userRights)
    : m_id(CurrentUserID), m_type(CurrentUserType), m_name(CurrentUserName), m_data(DataRightList),
      m_rights(UserRightList)
{
    login(userId, name, userType, dataRights, userRights);
}

Scope::~Scope()
{
    login(m_id, m_name, m_type, m_data, m_rights);
}

}

// ------------------------------------------------------------------ TestWorker

namespace TestWorker {

namespace {
QString key(const QString &name)
{
    return QStringLiteral("ZELKO_WORKER_") + name;
}
}

QProcessEnvironment environment(const QHash<QString, QString> &extra)
{
    const ConnParams &p = DataModule1->params();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(key(QStringLiteral("DBTYPE")), SqlDialect::nameOf(p.type));
    env.insert(key(QStringLiteral("FILE")), p.file);
    env.insert(key(QStringLiteral("HOST")), p.server);
    env.insert(key(QStringLiteral("PORT")), QString::number(p.port));
    env.insert(key(QStringLiteral("DATABASE")), p.database);
    env.insert(key(QStringLiteral("USER")), p.user);
    env.insert(key(QStringLiteral("PASSWORD")), p.password);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(key(it.key()), it.value());
    return env;
}

QProcess *start(QObject *parent, const QString &mode, const QHash<QString, QString> &extra)
{
    auto *proc = new QProcess(parent);
    proc->setProcessEnvironment(environment(extra));
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc->start(QCoreApplication::applicationFilePath(), {mode});
    return proc;
}

QString value(const QString &name)
{
    return qEnvironmentVariable(qPrintable(key(name)));
}

bool connect(QTextStream &out, TDataModule1 &dm, QTemporaryDir &home)
{
    AppPaths::setHome(home.path());
    MsgBox::setHandler([&out](MsgBox::Kind, const QString &caption, const QString &text) {
        out << "BOX:" << caption << ':' << text << Qt::endl;
        return true;
    });
    ConnParams p;
    p.type = SqlDialect::typeFromName(value(QStringLiteral("DBTYPE")));
    p.file = value(QStringLiteral("FILE"));
    p.server = value(QStringLiteral("HOST"));
    p.port = value(QStringLiteral("PORT")).toInt();
    p.database = value(QStringLiteral("DATABASE"));
    p.user = value(QStringLiteral("USER"));
    p.password = value(QStringLiteral("PASSWORD"));
    DataModule1 = &dm;
    QString err;
    if (!dm.Connect(p, &err)) {
        out << "CONNECT:" << err << Qt::endl;
        return false;
    }
    return true;
}

}
