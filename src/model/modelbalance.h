#pragma once
// One row of Balance: an account balance entry (income, expense, balance).
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelBalance {
    int ID = 0;                 // 0 while not stored
    QDateTime TradeDate;
    QString TradeAddress;       // trade place
    double Recv = 0;            // income
    double Pay = 0;             // expense
    double Balance = 0;         // balance as typed (not computed)
    int Userid = 0;             // who entered it
    QString Username;           // the maker ("制单人")
    QDateTime CreateTime;       // the making date ("制单日期")
    QString remark;
};

using TModelBalanceList = QList<TModelBalance>;
