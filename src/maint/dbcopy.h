#pragma once
// Copies a whole database to another one, between any two backends: the
// schema is made on the empty target through its dialect, every table of the
// schema is copied with its identities, GUIDs, texts, amounts, dates and NULLs
// as they are, identity numbering and search indexes are brought up to date,
// and the two databases are compared table by table (rows, and the sum of
// every amount and quantity column). A target that holds data is refused; a
// copy that fails or differs leaves the target empty again.
#include "app/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace DbCopy {

// Rows copied of rows in all; false stops the copy (the target is emptied).
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Sum {
    QString column;
    qint64 source = 0;      // ten-thousandths
    qint64 target = 0;
};

struct TableCheck {
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    QList<Sum> sums;
    bool same() const;
};

struct Result {
    bool ok = false;
    QString error;              // why it failed, empty on success
    QList<TableCheck> tables;   // the comparison (when it got that far)
    qint64 rows = 0;            // rows copied
    qint64 milliseconds = 0;
    // The comparison as printable lines, one per table, then the outcome.
    QStringList report() const;
};

Result copy(const ConnParams &from, const ConnParams &to, const Progress &progress = {});

// Why the target cannot take a copy (it holds data); empty when it can.
QString refusal(const ConnParams &to);

}
