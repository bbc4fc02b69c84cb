#pragma once
// The balances store (table Balance): income, expense and balance of an
// account at a trade place, as the maker typed them.
#include "model/modelbalance.h"

#include <QDate>
#include <QString>

class TPoolQuery;

// What the balance list selects; blank texts and invalid days select all.
struct TBalanceCriteria {
    QString place;          // TradeAddress contains
    QDate fromDay;          // TradeDate from the start of fromDay ...
    QDate toDay;            // ... to the end of toDay
    QString userName;       // exactly this maker
};

class BllBalance
{
public:
    // Inserts the entry (joining a running transaction). Userid is the
    // logged-in user; the maker is value.Username for administrators and
    // the logged-in user for everybody else. On success value.ID is set.
    bool AddBalance(TModelBalance &value) const;
    // Deletes the row; false when the statement failed or no row had the id.
    bool DelBalance(int id) const;
    // The balance list into q: every column of Balance, by trade date.
    bool QryBalance(const TBalanceCriteria &criteria, TPoolQuery *q) const;
};
