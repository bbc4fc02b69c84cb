#pragma once
// A customer statement (对帐单): the shipped sales orders of one customer in a
// period with what was receivable, received and is still outstanding, and the
// customer as his record holds him.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

struct TSellStatementLine {
    QDateTime OrderDate;
    QString OrderCode;
    double NeedPay = 0;     // receivable
    double PayAmount = 0;   // received
    double NotPay = 0;      // outstanding: NeedPay - PayAmount
    QString Remark;
};

struct TSellStatement {
    // The customer (from the customer record; the order's own fields when
    // there is no record the user may read).
    QString CompanyCode;
    QString CompanyName;
    QString Linkman;
    QString Phone;
    QString Fax;
    QString Address;
    // The period (invalid: none).
    QDate fromDay;
    QDate toDay;
    QList<TSellStatementLine> lines;
    double sumNeedPay = 0;
    double sumPayAmount = 0;
    double sumNotPay = 0;
};
