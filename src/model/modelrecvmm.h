#pragma once
// One row of recvmm: a receipt of money from a customer against a sales order.
// The three amounts are stored as text of at most 20 characters (the form
// every workstation writes and reads); here they are numbers.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelRecvmm {
    int ID = 0;                 // 0 while not stored
    QString Customer;           // customer name
    QString OrderCode;          // sales order number
    double TotalAmount = 0;     // the order's receivable
    double Recved = 0;          // received before this receipt
    double RecvMM = 0;          // this receipt
    int Userid = 0;
    QString Username;
    QString remark;
    QDateTime CreateTime;       // invalid: the time of the insert
    QString PayMethod;          // "现金", "银行转帐", "支票", "其他"
    QString paycurrency;        // "人民币", "美元", "港元", "其他"
};

using TModelRecvmmList = QList<TModelRecvmm>;
