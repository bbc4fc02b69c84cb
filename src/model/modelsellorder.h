#pragma once
// Sales orders: one row of SalesOrder (header), one row of SalesOrderDetail
// (line), and the header with its lines.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Code values of the order columns.
namespace OrderCodes {
// SalesStatus
constexpr int Shipped = 1;          // 已出库
constexpr int NotShipped = 2;       // 未出库
// PayStatus of sales orders (receipts) and of purchase orders (payments)
constexpr int PaidFull = 1;         // 全收 / 全付
constexpr int PaidNone = 2;         // 未收 / 未付
constexpr int PaidPart = 3;         // 未全收 / 未全付
// DataFrom
constexpr int FromEntry = 1;        // entered in the sales order window
constexpr int FromPaste = 2;        // batch paste

// Texts of the codes; empty for a code outside the list.
QString salesStatusText(int code);   // "已出库", "未出库"
QString receiptStatusText(int code); // "全收", "未收", "未全收"
QString paymentStatusText(int code); // "全付", "未付", "未全付"
QString payMethodText(int code);     // "现金", "银行转帐", "支票", "其他"
QString currencyText(int code);      // "人民币", "美元", "港元", "其他"
}

struct TModelSellOrder {
    int SalesOrderID = 0;           // identity, read only
    QString SalesOrderGUID;         // key
    QString OrderCode;              // 销售单号
    QString CompanyCode;            // customer code
    QString CompanyName;
    QString Linkman;                // contact, telephone, fax and address as typed on the order
    QString Phone;
    QString Fax;
    QString Address;
    QDateTime OrderDate;            // 订单日期
    int SalesStatus = OrderCodes::NotShipped;
    QDateTime SalesDate;            // 出库日期
    QString ReleaseMethod;          // "销售送货", "客户自提", "货运" or as typed
    int SalesUserID = 0;
    QString SalesUserName;          // salesman
    QString SalePart;
    QDateTime Deliverdate;          // 交货日期
    double DepositAmount = 0;       // 客户定金
    int PayStatus = OrderCodes::PaidNone;
    int PayCurrency = 1;
    int PayMethod = 1;
    double PayAmount = 0;           // 已收货款; changed by receipts
    double NeedPay = 0;             // 应收: line amounts with tax + freight + other charges
    double TaxRate = 0;             // percent
    QString Deliveryman;
    double CarriageAmount = 0;      // 运费
    double OthersAmount = 0;        // 其他费用
    QString ReceMoneyman;           // 收款人
    QString Remark;
    int DataFrom = OrderCodes::FromEntry;
    QDateTime CreateTime;
    int AddUserID = 0;
    QString AddUserName;
    int UpdateUserID = 0;
    QDateTime UpdateTime;
    QDate recvmoneydate;            // 预收款日期 (a date only)
    int WithoutStock = 0;           // 1: saved without reducing stock, so it moves no stock later either

    // What changed from this order (old) to target (new), for the operation
    // log: "客户从" + old + "修改为" + new, and so on for each differing field,
    // joined without separator.
    QString Compare(const TModelSellOrder &target) const;
};

struct TModelSellOrderDetail {
    int SalesOrderDetailID = 0;     // identity, read only; gives the line order
    QString SalesOrderDetailGUID;   // key
    QString PModel;                 // part number as ordered by the customer
    // 替代型号: the part number actually taken from stock when it differs
    // from PModel (blank: PModel itself). Kept with the line, so changing,
    // deleting or returning the line moves the stock row the sale moved.
    QString PModelReplace;
    QString PProductor;             // brand
    QString PProductDate;           // date code
    QString PPackage;
    QString Punit;
    double PQuantity = 0;
    double PCostPrice = 0;          // 进价
    double PPrice = 0;              // 售价 before tax
    QString StoreLocation;          // location of the stock row shipped
    QString CompanyCode;            // code of the stock row shipped (编码)
    double PaymentAmount = 0;       // 金额
    double PaymentTaxAmount = 0;    // 含税金额
    QString PRemark;
    QString SalesOrderGUID;         // the header
    QString StockICGuid;            // read when present, never written

    // The part number the stock moves on.
    QString stockModel() const { return PModelReplace.trimmed().isEmpty() ? PModel : PModelReplace; }

    // What changed from this line (old) to Target (new): "型号从" + old +
    // " 修改为" + new, ... ; prefixed with "产品型号" + part number + "," when
    // anything changed, empty otherwise.
    QString Compare(const TModelSellOrderDetail &Target) const;
};

using TModelSellOrderDetailList = QList<TModelSellOrderDetail>;

struct TModelSellOrderEx : TModelSellOrder {
    TModelSellOrderDetailList Stocks;   // the lines, in order

    // Compare of the headers followed by Compare of every line of this order
    // that target still has (lines matched by their GUID).
    QString Comparelist(const TModelSellOrderEx &target) const;
};

// Numbers as the order texts show them: at most 15 significant digits, no
// trailing zeros ("1.5", "10", "1.2346").
QString OrderNumberText(double value);
