#pragma once
// The purchase order list of "采购管理": one row per order line with its
// order's header, selected by the window's filters. Prices leave the database
// only for those who may see them: the purchase price (PCostPrice) and the
// amounts made from it (PayAmount, PayTaxAmount) with data privilege "1001",
// the list price (PPrice) with "1002".
#include <QDate>
#include <QString>

class TPoolQuery;

struct TInStockQryCriteria {
    enum ProductField { ByModel, ByProductor, ByPackage, ByProductDate };
    enum ProviderField { ByCode, ByName, ByAddress, ByLinkman, ByPhone, ByFax };

    // An order number selects that order only; the other filters are ignored.
    QString orderCode;
    int payStatus = 0;          // 0 all, else 1 全付, 2 未付, 3 未全付
    QString buyer;              // blank: every buyer
    ProductField productField = ByModel;
    QString product;            // exact value of the field; blank: any
    ProviderField providerField = ByCode;
    QString provider;           // code, linkman, phone, fax exact; name, address contained
    // Orders created from the start of `fromDay` to the end of `toDay`; no
    // range when either is invalid.
    QDate fromDay;
    QDate toDay;

    // What the operation log records of a query ("入库单号：..." or "付款状态：...
    // 采购员：... 产品关键字：... 供应商关键字：..." and the date range).
    QString describe() const;
};

class BllInStockQry
{
public:
    // Columns: InStockDate, InStockGUID, InStockID, OrderCode, CompanyCode,
    // CompanyName, Linkman, Phone, Address, Fax, BuyerUserName, PayStatus,
    // CreateTime, AddUserID, AddUserName, UpdateTime, pmodel, pproductor,
    // Ppackage, PProductDate, pquantity, [Pcostprice, payamount,
    // paytaxamount with "1001"], [pprice with "1002"], Storelocation,
    // InStockDetailGUID; by creation time, then line. False when it failed.
    bool Query(const TInStockQryCriteria &criteria, TPoolQuery *q) const;
};
