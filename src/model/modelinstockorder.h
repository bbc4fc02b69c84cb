#pragma once
// Purchase (stock-in) orders: one row of InStockOrder (header), one row of
// InStockOrderDetail (line), and the header with its lines.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelInstockOrder {
    int InStockID = 0;              // identity, read only
    QString InStockGUID;            // key
    QString OrderCode;              // 入库单号
    QString CompanyCode;            // supplier code
    QString CompanyName;
    QString Linkman;
    QString Phone;
    QString Fax;
    QString Address;
    QDateTime InStockDate;          // 入库日期
    int BuyerUserID = 0;
    QString BuyerUserName;          // 采购员
    int PayStatus = 2;              // 1 全付, 2 未付, 3 未全付 (OrderCodes::Paid...)
    int PayCurrency = 1;
    int PayMethod = 1;
    double PayAmount = 0;           // 已付货款
    double TaxRate = 0;             // percent
    QString ReceiveMan;             // 收货人
    double CarriageAmount = 0;
    double OthersAmount = 0;
    QString Remark;
    QDateTime CreateTime;
    int AddUserID = 0;
    QString AddUserName;
    QDateTime UpdateTime;
    int UpdateUserID = 0;
    int WithoutStock = 0;           // 1: saved without adding stock, so it moves no stock later either
};

struct TModelInstockOrderDetail {
    int InStockDetailID = 0;        // identity, read only; gives the line order
    QString InStockDetailGUID;      // key
    QString PModel;
    QString PProductor;
    QString PProductDate;
    QString PPackage;
    QString Punit;
    double PQuantity = 0;
    double PCostPrice = 0;          // 进价
    double PPrice = 0;              // 定价
    QString StoreLocation;
    QString CompanyCode;            // the order's supplier code, copied into every line
    double PayAmount = 0;           // 金额
    double PayTaxAmount = 0;        // 含税金额
    QString PMemo;                  // remark
    QString Description;
    QString Packaging;              // 包装
    QString Marking;                // Mark
    QString InStockGUID;            // the header
};

using TModelInstockOrderDetailList = QList<TModelInstockOrderDetail>;

struct TModelInstockEx : TModelInstockOrder {
    TModelInstockOrderDetailList Stocks;    // the lines, in order
};
