#pragma once
// One row of IClack: a shortage record.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelICLack {
    int LackID = 0;
    QString LackGuid;
    QString PModel;
    QString PProductor;
    QString PProductDate;
    QString PPackage;
    double PQuantity = 0;       // quantity missing (positive)
    double PCostPrice = 0;
    double Pprice = 0;
    double ExpectPrice = 0;
    double QuotePrice = 0;
    QString Packaging;
    QString Remark;
    QString LackLevel;          // "诚信", "高", "中", "低"
    QString CompanyCode;        // customer
    QString CompanyName;
    QString Address;
    QString LinkMan;
    QString Phone;
    QString Fax;
    int AddUserid = 0;
    QString AddUsername;
    QDateTime CreateTime;       // invalid: the database's current time when stored
    int LackType = 0;           // 1 opened by a sale, 0 entered by hand
    QString ICGUID;             // stock item it belongs to
};

using TModelICLackList = QList<TModelICLack>;
