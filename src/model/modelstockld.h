#pragma once
// One row of stockLD: goods moved out of a stock location, to another
// location or to a customer.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelStockLD {
    int ID = 0;                 // 0 while not stored
    QString Pmodel;             // part number
    QString PProductor;         // brand
    QString PProductDate;       // date code
    QString PPackage;
    QString PUnit;
    QString StoreLocation;      // where the goods came from
    QString CompanyCode;        // supplier code of the stock item
    QString Packaging;
    QString Marking;
    QString TargetLocation;     // where they went (blank: out of stock, to the customer)
    int AddUserID = 0;
    QString Username;
    double PQuantity = 0;
    QDateTime CreateTime;       // invalid: the time of the insert
    QString Description;        // remark
    double Pprice = 0;
    double TotalCount = 0;      // amount: quantity x price
    QString Customer;
    QString Linkman;
    QString Tel;
    QString Fax;
    QString Address;
    QDateTime DeliveryDate;
};

using TModelStockLDList = QList<TModelStockLD>;
