#pragma once
// One row of ic: a stock item.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelsimpleIC {
    int ICID = 0;               // 0 while not stored
    QString ICGUID;             // key used by most operations
    QString PModel;             // part number
    QString PProductor;         // brand
    QString PPackage;
    QString PProductDate;       // date code
    double PQuantity = 0;       // may be negative
    QString Packaging;
    double PCostPrice = 0;
    double PPrice = 0;
    QString StoreLocation;
    QString Marking;
    QString PMemo;
    QString Description;
    QString CompanyCode;        // supplier that owns the item
    QString Punit;
    double WarnQuantity = 0;
    int AddUserID = 0;
    int UpdateUserID = 0;
    QDateTime UpdateTime;
    QString ReplaceModel;       // replacement part number
    // Carried with the row, never written.
    int StockType = 0;
    int CompanyID = 0;
};

using TModelsimpleICList = QList<TModelsimpleIC>;
