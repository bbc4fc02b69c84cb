#include "app/application.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"

#include <QTextStream>

namespace {

// --print-schema sqlite|postgres|mssql: the creation script of a new database.
int printSchema(const QString &backend)
{
    const auto dialect = SqlDialect::create(SqlDialect::typeFromName(backend));
    QTextStream out(stdout);
    for (const QString &sql : Schema::creationScript(*dialect))
        out << sql << (dialect->type() == DbType::MSSql ? "\nGO\n" : ";\n");
    return 0;
}

}

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--print-schema")
            return printSchema(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());

    ZelkoApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppPaths::init(args);

    if (args.contains(QStringLiteral("--init-sqlite")))
        TSettingIni::createSqliteDefault();

    TDataModule1 dataModule;
    DataModule1 = &dataModule;
    const Startup::Result r = Startup::Run(&dataModule);
    if (r != Startup::Result::Connected)
        return 1;

    const ConnParams &p = dataModule.params();
    QTextStream(stdout) << QStringLiteral("已连接到数据库 (%1): %2\n")
                               .arg(SqlDialect::nameOf(p.type),
                                    p.type == DbType::SQLite ? p.file : p.host() + QLatin1Char('/') + p.database);
    return 0;
}
