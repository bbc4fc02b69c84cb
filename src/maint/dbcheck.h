#pragma once
// The check of a database: the engine's own integrity check, then the rules
// the books keep whatever the workstations do:
// - an item's open shortage records hold exactly the quantity its stock is
//   below zero (every stock movement keeps the two in step);
// - what a sales order has received (PayAmount) is the sum of its receipts;
// - what a sales order asks (NeedPay) is its lines plus freight and other charges;
// - no order without lines, no line without its order;
// - no order number used twice.
#include "app/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMaintConnection;

namespace DbCheck {

struct Problem {
    QString rule;       // which rule, e.g. "重复单号"
    QString text;       // what was found
};

struct Result {
    bool connected = false;
    QString error;              // could not connect or read
    QList<Problem> problems;
    QStringList lines;          // what was checked and found, for printing
    bool ok() const { return connected && error.isEmpty() && problems.isEmpty(); }
};

Result run(TMaintConnection &connection);
// A database file that does not exist is refused (never made).
Result run(const ConnParams &params);

}
