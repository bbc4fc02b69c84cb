#pragma once
// One row of paymm: a payment to a supplier or another party.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelPaymm {
    int ID = 0;                 // 0 while not stored
    QString Provider;           // the paid party
    QString OrderCode;          // purchase order number (blank when not linked)
    double TotalAmount = 0;     // the amount paid
    int Userid = 0;
    QString Username;
    QString PayMethod;          // "现金", "银行转帐", "支票", "其他" or any text
    QString paycurrency;        // "人民币", "美元", "港元", "其他" or any text
    QDateTime CreateTime;       // invalid: the time of the insert
    QString remark;
    QString Pmodel;             // product
    double Pquantity = 0;
    double PPrice = 0;
};

using TModelPaymmList = QList<TModelPaymm>;
