#pragma once
// One row of SalesReturn: one returned line. A return made from a sales order
// carries the order's and the line's GUID; a free return carries the order
// number as typed and leaves both GUIDs blank (stored as NULL).
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelSellReturn {
    int SalesReturnID = 0;          // identity, read only
    QString SalesReturnGUID;        // key
    QDateTime CreateTime;           // when the goods came back
    QString PModel;
    QString PProductor;             // brand
    QString PPackage;
    QString PProductDate;           // date code
    QString Punit;
    double PQuantity = 0;           // returned quantity
    double Pprice = 0;              // unit price before tax
    double Amount = 0;              // quantity x price
    double TaxAmount = 0;           // amount with the order's tax
    int AddUserID = 0;
    QString AddUserName;
    QString Remark;                 // reason for the return
    QString OrderCode;              // the sales order's number
    QString SalesOrderGUID;         // blank for a free return
    QString SalesOrderDetailGUID;   // blank for a free return
    QString CompanyCode;            // customer
    QString CompanyName;
};

using TModelSellReturnList = QList<TModelSellReturn>;
