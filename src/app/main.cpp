#include "app/application.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"

#include <QTextStream>

int main(int argc, char *argv[])
{
    ZelkoApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppPaths::init(args);

    // --print-schema sqlite|postgres|mssql: the creation script of a new database.
    const int printAt = args.indexOf(QStringLiteral("--print-schema"));
    if (printAt >= 0) {
        const auto dialect = SqlDialect::create(SqlDialect::typeFromName(args.value(printAt + 1)));
        QTextStream out(stdout);
        for (const QString &sql : Schema::creationScript(*dialect))
            out << sql << (dialect->type() == DbType::MSSql ? "\nGO\n" : ";\n");
        return 0;
    }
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
