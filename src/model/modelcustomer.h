#pragma once
// One row of Customer: a trading partner (customer, supplier or both).
#include <QDateTime>
#include <QList>
#include <QString>

// Partner kinds (column CustomerType). A look-up of kind 1 or 2 also finds
// partners of kind 3.
namespace CustomerKind {
constexpr int Customer = 1;
constexpr int Supplier = 2;
constexpr int Both = 3;
}

struct TModelcustomer {
    int CustomerID = 0;         // 0 while not stored; key of the follow-up notes
    QString CustomerGuid;       // column CustomerGUID; key used by the store and by contacts
    QString CompanyName;
    QString Homepage;
    QString Address;
    QString LinkMan;            // main contact person
    QString Phone;
    QString Fax;
    QString Bank;
    QString BankCount;          // bank account number
    QString CompanyCode;        // code shown to the user; other tables refer to the partner by it
    QString PrimaryBusiness;
    QString CustomerLevel;      // trading grade: "诚信", "高级", "普通" or any text
    QString Postcode;
    QString Introduction;
    QString Remark;
    int CustomerType = 0;       // CustomerKind
    int IsSecrecy = 0;          // 1 locked, 0 not locked
    int AddUserID = 0;          // owner
    QString AddUserName;
    QDateTime CreateTime;
    QDateTime UpdateTime;
    int UpdateUserid = 0;       // account of the last change
};

using TModelcustomerList = QList<TModelcustomer>;
