#pragma once
// Opening a database connection from connection parameters: the program's
// main connection (TDataModule1) and the connections of the maintenance work
// on a second database (copy, check, backup) are made the same way.
#include "settings.h"

#include <QString>

namespace DbConnection {
// Opens a connection of the given name (no pool, no schema). An SQLite file
// that exists but is not a database is refused. On failure the connection is
// removed again and the error says why.
bool open(const ConnParams &params, const QString &name, QString *error = nullptr);
void close(const QString &name);
}
