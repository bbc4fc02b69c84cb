#pragma once
// One row of CustomTrace: a follow-up note on a partner. The table's columns
// NeedPrompt and PromptDate are reserved and never read or written.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelCustomTrace {
    int TraceID = 0;            // 0 while not stored
    QString Title;
    QString Message;
    QString Remark;
    int CustomerID = 0;         // the partner (Customer.CustomerID)
    int AddUserid = 0;          // account that wrote or last changed the note
    QString AddUsername;
    QDateTime TraceTime;        // when the contact with the partner took place
    QDateTime CreateTime;       // when the note was entered
};

using TModelCustomTraceList = QList<TModelCustomTrace>;
