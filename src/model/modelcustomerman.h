#pragma once
// One row of CustomerMan: a contact person of a partner.
#include <QList>
#include <QString>

struct TModelCustomerMan {
    int ContactID = 0;          // 0 while not stored; the smallest one is the partner's first contact
    QString CustomerContactGUID;
    QString Name;
    QString Position;           // job title
    QString Telephone;
    QString Mobile;
    QString Email;
    QString QQ;
    QString Msn;
    QString CustomerGUID;       // the partner
};

using TModelCustomerManList = QList<TModelCustomerMan>;
