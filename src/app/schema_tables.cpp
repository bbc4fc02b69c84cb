// The tables of the system in their current form: every column, the key and the
// indexes the stores' look-ups rely on. The dialects turn these into DDL.
//
// Conventions used throughout:
// - money, prices and quantities are Money (decimal(18,4));
// - the few columns that hold prices as typed text (quotations, receipts) stay
//   short Text columns, because other workstations read them that way;
// - times are DateTime, also where older code wrote them as text of the current
//   date and time (see the notes at the tables);
// - an Identity column is the key of its table; a table without one is keyed by
//   its GUID column; GUID columns that identify a row get a unique index;
// - index names are unique in the whole database: "ix_" + table + "_" + what.
// - texts longer than 4000 characters are LongText, since a longer bounded text
//   column is not available on every backend.
#include "schemadef.h"

namespace {

ColumnDef identity(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Identity;
    c.notNull = true;
    return c;
}

ColumnDef guid(const QString &name, bool notNull = false)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Guid;
    c.notNull = notNull;
    return c;
}

ColumnDef text(const QString &name, int length = 50, bool notNull = false)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Text;
    c.length = length;
    c.notNull = notNull;
    return c;
}

ColumnDef longText(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::LongText;
    return c;
}

ColumnDef integer(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Int;
    return c;
}

ColumnDef smallInt(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::SmallInt;
    return c;
}

// A state or flag column: 0 unless written otherwise, so rows that an older
// program left without it read as blank/0.
ColumnDef status(const QString &name, ColType type = ColType::Int)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.defaultValue = QStringLiteral("0");
    return c;
}

ColumnDef money(const QString &name, const QString &defaultValue = {})
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Money;
    c.defaultValue = defaultValue;
    return c;
}

ColumnDef dateTime(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::DateTime;
    return c;
}

ColumnDef blob(const QString &name)
{
    ColumnDef c;
    c.name = name;
    c.type = ColType::Blob;
    return c;
}

IndexDef index(const QString &name, const QStringList &columns)
{
    return IndexDef{name, columns, false};
}

IndexDef unique(const QString &name, const QStringList &columns)
{
    return IndexDef{name, columns, true};
}

// Widths shared by many tables.
constexpr int NameLen = 50;          // person and user names, contacts, phones, codes
constexpr int CompanyNameLen = 100;  // company names
constexpr int AddressLen = 200;      // postal addresses where no width is fixed
constexpr int RemarkLen = 500;       // remarks where no width is fixed

QList<TableDef> buildTables()
{
    QList<TableDef> t;

    // ---- Stock -------------------------------------------------------------

    // Stock items. Text widths are the lengths the stock store cuts to before an
    // insert, except CompanyCode: 50 like the partner codes it is joined with
    // (the store still cuts new rows to 30).
    // UpdateTime is read back as text by the store but filtered by date ranges
    // ("UpdateTime between ..."), so it is a DateTime.
    t << TableDef{QStringLiteral("ic"),
                  {identity(QStringLiteral("ICID")),
                   guid(QStringLiteral("ICGUID"), true),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   money(QStringLiteral("PQuantity")),
                   money(QStringLiteral("PCostPrice")),
                   money(QStringLiteral("PPrice")),
                   text(QStringLiteral("PUnit")),
                   text(QStringLiteral("StoreLocation")),
                   text(QStringLiteral("PMemo"), 100),
                   text(QStringLiteral("CompanyCode")),
                   money(QStringLiteral("WarnQuantity")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("Description"), 100),
                   text(QStringLiteral("Packaging")),
                   text(QStringLiteral("Marking")),
                   integer(QStringLiteral("StockType")),
                   integer(QStringLiteral("CompanyID")),
                   dateTime(QStringLiteral("UpdateTime")),
                   integer(QStringLiteral("UpdateUserID")),
                   text(QStringLiteral("ReplaceModel"))},
                  QStringLiteral("ICID"),
                  {unique(QStringLiteral("ix_ic_ICGUID"), {QStringLiteral("ICGUID")}),
                   index(QStringLiteral("ix_ic_tpmodel"), {QStringLiteral("PModel")}),
                   index(QStringLiteral("ix_ic_ReplaceModel"), {QStringLiteral("ReplaceModel")}),
                   // identity of a stock item: merging purchases, moving stock
                   index(QStringLiteral("ix_ic_identity"),
                         {QStringLiteral("PModel"), QStringLiteral("PProductor"),
                          QStringLiteral("PPackage"), QStringLiteral("PProductDate"),
                          QStringLiteral("StoreLocation"), QStringLiteral("CompanyCode")}),
                   index(QStringLiteral("ix_ic_CompanyCode"), {QStringLiteral("CompanyCode")}),
                   index(QStringLiteral("ix_ic_UpdateTime"), {QStringLiteral("UpdateTime")})}};

    // Stock search keywords per user. Createtime was written as the text of the
    // current date and time; it is only ordered and filtered by range, which a
    // DateTime does the same way.
    t << TableDef{QStringLiteral("ICHistory"),
                  {guid(QStringLiteral("ICQryHistoryGUID"), true),
                   text(QStringLiteral("QryKeyWord"), 100),
                   dateTime(QStringLiteral("Createtime")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen)},
                  QStringLiteral("ICQryHistoryGUID"),
                  {index(QStringLiteral("ix_ICHistory_AddUserID"),
                         {QStringLiteral("AddUserID"), QStringLiteral("Createtime")}),
                   index(QStringLiteral("ix_ICHistory_Createtime"), {QStringLiteral("Createtime")})}};

    // Shortage records.
    t << TableDef{QStringLiteral("IClack"),
                  {identity(QStringLiteral("LackID")),
                   guid(QStringLiteral("LackGuid"), true),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   money(QStringLiteral("PQuantity")),
                   money(QStringLiteral("PCostPrice")),
                   money(QStringLiteral("Pprice")),
                   money(QStringLiteral("ExpectPrice")),
                   money(QStringLiteral("QuotePrice")),
                   text(QStringLiteral("Packaging")),
                   text(QStringLiteral("Remark"), RemarkLen),
                   text(QStringLiteral("LackLevel")),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("CompanyName"), CompanyNameLen),
                   text(QStringLiteral("Address"), AddressLen),
                   text(QStringLiteral("LinkMan"), NameLen),
                   text(QStringLiteral("Phone"), NameLen),
                   text(QStringLiteral("Fax"), NameLen),
                   integer(QStringLiteral("AddUserid")),
                   text(QStringLiteral("AddUsername"), NameLen),
                   dateTime(QStringLiteral("CreateTime")),
                   integer(QStringLiteral("LackType")),
                   guid(QStringLiteral("ICGUID"))},
                  QStringLiteral("LackID"),
                  {unique(QStringLiteral("ix_IClack_LackGuid"), {QStringLiteral("LackGuid")}),
                   index(QStringLiteral("ix_IClack_ICGUID"), {QStringLiteral("ICGUID")}),
                   index(QStringLiteral("ix_IClack_CreateTime"), {QStringLiteral("CreateTime")})}};

    // Virtual-stock settings for the website upload (one row).
    t << TableDef{QStringLiteral("virtualset"),
                  {identity(QStringLiteral("ID")),
                   smallInt(QStringLiteral("QuantityType")),
                   integer(QStringLiteral("QuantityAdd")),
                   smallInt(QStringLiteral("CostPricetype")),
                   integer(QStringLiteral("Costpriceadd")),
                   smallInt(QStringLiteral("ppricetype")),
                   integer(QStringLiteral("ppriceadd"))},
                  QStringLiteral("ID"),
                  {}};

    // ---- Orders ------------------------------------------------------------

    // Sales order headers; columns in the order the store inserts them.
    t << TableDef{QStringLiteral("SalesOrder"),
                  {identity(QStringLiteral("SalesOrderID")),
                   guid(QStringLiteral("SalesOrderGUID"), true),
                   text(QStringLiteral("OrderCode"), 50, true),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("CompanyName"), CompanyNameLen),
                   text(QStringLiteral("Linkman"), NameLen),
                   text(QStringLiteral("Phone"), NameLen),
                   text(QStringLiteral("Fax"), NameLen),
                   text(QStringLiteral("Address"), AddressLen),
                   dateTime(QStringLiteral("OrderDate")),
                   status(QStringLiteral("SalesStatus")),
                   dateTime(QStringLiteral("SalesDate")),
                   text(QStringLiteral("ReleaseMethod")),
                   integer(QStringLiteral("SalesUserID")),
                   text(QStringLiteral("SalesUserName"), NameLen),
                   text(QStringLiteral("SalePart")),
                   dateTime(QStringLiteral("Deliverdate")),
                   money(QStringLiteral("DepositAmount")),
                   status(QStringLiteral("PayStatus")),
                   integer(QStringLiteral("PayCurrency")),
                   integer(QStringLiteral("PayMethod")),
                   money(QStringLiteral("PayAmount")),
                   money(QStringLiteral("NeedPay")),
                   money(QStringLiteral("TaxRate")),
                   text(QStringLiteral("Deliveryman"), NameLen),
                   money(QStringLiteral("CarriageAmount")),
                   money(QStringLiteral("OthersAmount")),
                   text(QStringLiteral("ReceMoneyman"), NameLen),
                   text(QStringLiteral("Remark"), RemarkLen),
                   status(QStringLiteral("DataFrom")),
                   dateTime(QStringLiteral("CreateTime")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   integer(QStringLiteral("UpdateUserID")),
                   dateTime(QStringLiteral("UpdateTime")),
                   dateTime(QStringLiteral("recvmoneydate")),
                   // 1: saved without reducing stock (data privilege "3001"),
                   // so deleting or changing it moves no stock either.
                   status(QStringLiteral("WithoutStock"), ColType::SmallInt)},
                  QStringLiteral("SalesOrderID"),
                  {unique(QStringLiteral("ix_SalesOrder_SalesOrderGUID"), {QStringLiteral("SalesOrderGUID")}),
                   unique(QStringLiteral("ix_SalesOrder_OrderCode"), {QStringLiteral("OrderCode")}),
                   index(QStringLiteral("ix_SalesOrder_CreateTime"), {QStringLiteral("CreateTime")}),
                   index(QStringLiteral("ix_SalesOrder_CompanyCode"), {QStringLiteral("CompanyCode")})}};

    // Sales order lines, joined to the header by SalesOrderGUID.
    // PModelReplace: the part actually taken from stock, so that changing or
    // returning the line moves the same stock row.
    t << TableDef{QStringLiteral("SalesOrderDetail"),
                  {identity(QStringLiteral("SalesOrderDetailID")),
                   guid(QStringLiteral("SalesOrderDetailGUID"), true),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PModelReplace")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   text(QStringLiteral("Punit")),
                   money(QStringLiteral("PQuantity")),
                   money(QStringLiteral("PCostPrice")),
                   money(QStringLiteral("PPrice")),
                   text(QStringLiteral("StoreLocation")),
                   text(QStringLiteral("CompanyCode")),
                   money(QStringLiteral("PaymentAmount")),
                   money(QStringLiteral("PaymentTaxAmount")),
                   text(QStringLiteral("PRemark"), RemarkLen),
                   guid(QStringLiteral("SalesOrderGUID")),
                   guid(QStringLiteral("StockICGuid"))},
                  QStringLiteral("SalesOrderDetailID"),
                  {unique(QStringLiteral("ix_SalesOrderDetail_SalesOrderDetailGUID"),
                          {QStringLiteral("SalesOrderDetailGUID")}),
                   index(QStringLiteral("ix_SalesOrderDetail_SalesOrderGUID"), {QStringLiteral("SalesOrderGUID")}),
                   index(QStringLiteral("ix_SalesOrderDetail_PModel"),
                         {QStringLiteral("PModel"), QStringLiteral("PProductor"), QStringLiteral("PPackage")})}};

    // Purchase (stock-in) order headers.
    t << TableDef{QStringLiteral("InStockOrder"),
                  {identity(QStringLiteral("InStockID")),
                   guid(QStringLiteral("InStockGUID"), true),
                   text(QStringLiteral("OrderCode"), 50, true),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("CompanyName"), CompanyNameLen),
                   text(QStringLiteral("Linkman"), NameLen),
                   text(QStringLiteral("Phone"), NameLen),
                   text(QStringLiteral("Fax"), NameLen),
                   text(QStringLiteral("Address"), AddressLen),
                   dateTime(QStringLiteral("InStockDate")),
                   integer(QStringLiteral("BuyerUserID")),
                   text(QStringLiteral("BuyerUserName"), NameLen),
                   status(QStringLiteral("PayStatus")),
                   integer(QStringLiteral("PayCurrency")),
                   integer(QStringLiteral("PayMethod")),
                   money(QStringLiteral("PayAmount")),
                   money(QStringLiteral("TaxRate")),
                   text(QStringLiteral("ReceiveMan"), NameLen),
                   money(QStringLiteral("CarriageAmount")),
                   money(QStringLiteral("OthersAmount")),
                   text(QStringLiteral("Remark"), RemarkLen),
                   dateTime(QStringLiteral("CreateTime")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   dateTime(QStringLiteral("UpdateTime")),
                   integer(QStringLiteral("UpdateUserID")),
                   // 1: saved without adding stock (a batch paste without
                   // stock), so deleting or changing it moves no stock either.
                   status(QStringLiteral("WithoutStock"), ColType::SmallInt)},
                  QStringLiteral("InStockID"),
                  {unique(QStringLiteral("ix_InStockOrder_InStockGUID"), {QStringLiteral("InStockGUID")}),
                   unique(QStringLiteral("ix_InStockOrder_OrderCode"), {QStringLiteral("OrderCode")}),
                   index(QStringLiteral("ix_InStockOrder_CreateTime"), {QStringLiteral("CreateTime")}),
                   index(QStringLiteral("ix_InStockOrder_CompanyCode"), {QStringLiteral("CompanyCode")})}};

    // Purchase order lines, joined to the header by InStockGUID.
    t << TableDef{QStringLiteral("InStockOrderDetail"),
                  {identity(QStringLiteral("InStockDetailID")),
                   guid(QStringLiteral("InStockDetailGUID"), true),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   text(QStringLiteral("Punit")),
                   money(QStringLiteral("PQuantity")),
                   money(QStringLiteral("PCostPrice")),
                   money(QStringLiteral("PPrice")),
                   text(QStringLiteral("StoreLocation")),
                   text(QStringLiteral("CompanyCode")),
                   money(QStringLiteral("PayAmount")),
                   money(QStringLiteral("PayTaxAmount")),
                   text(QStringLiteral("PMemo"), RemarkLen),
                   text(QStringLiteral("Description"), RemarkLen),
                   text(QStringLiteral("Packaging")),
                   text(QStringLiteral("Marking")),
                   guid(QStringLiteral("InStockGUID"))},
                  QStringLiteral("InStockDetailID"),
                  {unique(QStringLiteral("ix_InStockOrderDetail_InStockDetailGUID"),
                          {QStringLiteral("InStockDetailGUID")}),
                   index(QStringLiteral("ix_InStockOrderDetail_InStockGUID"), {QStringLiteral("InStockGUID")}),
                   index(QStringLiteral("ix_InStockOrderDetail_PModel"),
                         {QStringLiteral("PModel"), QStringLiteral("PProductor"), QStringLiteral("PPackage")})}};

    // Sales returns, one row per returned line. Free returns leave both order
    // GUIDs NULL and carry the order number as text only.
    t << TableDef{QStringLiteral("SalesReturn"),
                  {identity(QStringLiteral("SalesReturnID")),
                   guid(QStringLiteral("SalesReturnGUID"), true),
                   dateTime(QStringLiteral("CreateTime")),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PPackage")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("Punit")),
                   money(QStringLiteral("PQuantity")),
                   money(QStringLiteral("Pprice")),
                   money(QStringLiteral("Amount")),
                   money(QStringLiteral("TaxAmount")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   text(QStringLiteral("Remark"), RemarkLen),
                   text(QStringLiteral("OrderCode")),
                   guid(QStringLiteral("SalesOrderGUID")),
                   guid(QStringLiteral("SalesOrderDetailGUID")),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("CompanyName"), CompanyNameLen)},
                  QStringLiteral("SalesReturnID"),
                  {unique(QStringLiteral("ix_SalesReturn_SalesReturnGUID"), {QStringLiteral("SalesReturnGUID")}),
                   index(QStringLiteral("ix_SalesReturn_OrderCode"), {QStringLiteral("OrderCode")}),
                   index(QStringLiteral("ix_SalesReturn_SalesOrderGUID"), {QStringLiteral("SalesOrderGUID")}),
                   index(QStringLiteral("ix_SalesReturn_CreateTime"), {QStringLiteral("CreateTime")})}};

    // ---- Money and goods flow ------------------------------------------------

    // Receipts. The three amounts are kept as text of at most 20 characters, the
    // form every workstation writes and reads (the list casts RecvMM to a number).
    t << TableDef{QStringLiteral("recvmm"),
                  {identity(QStringLiteral("ID")),
                   text(QStringLiteral("Customer")),
                   text(QStringLiteral("OrderCode")),
                   text(QStringLiteral("TotalAmount"), 20),
                   text(QStringLiteral("Recved"), 20),
                   text(QStringLiteral("RecvMM"), 20),
                   integer(QStringLiteral("Userid")),
                   text(QStringLiteral("Username")),
                   text(QStringLiteral("remark"), 500),
                   dateTime(QStringLiteral("CreateTime")),
                   text(QStringLiteral("PayMethod")),
                   text(QStringLiteral("paycurrency"))},
                  QStringLiteral("ID"),
                  {index(QStringLiteral("ix_recvmm_OrderCode"), {QStringLiteral("OrderCode")}),
                   index(QStringLiteral("ix_recvmm_CreateTime"), {QStringLiteral("CreateTime")})}};

    // Payments to suppliers.
    t << TableDef{QStringLiteral("paymm"),
                  {identity(QStringLiteral("ID")),
                   text(QStringLiteral("Provider")),
                   text(QStringLiteral("OrderCode")),
                   money(QStringLiteral("TotalAmount")),
                   integer(QStringLiteral("Userid")),
                   text(QStringLiteral("Username")),
                   text(QStringLiteral("PayMethod")),
                   text(QStringLiteral("paycurrency")),
                   dateTime(QStringLiteral("CreateTime")),
                   text(QStringLiteral("remark"), 500),
                   text(QStringLiteral("Pmodel")),
                   money(QStringLiteral("Pquantity")),
                   money(QStringLiteral("PPrice"))},
                  QStringLiteral("ID"),
                  {index(QStringLiteral("ix_paymm_CreateTime"), {QStringLiteral("CreateTime")}),
                   index(QStringLiteral("ix_paymm_OrderCode"), {QStringLiteral("OrderCode")})}};

    // Account balances. remark is 5000 characters wide: LongText.
    t << TableDef{QStringLiteral("Balance"),
                  {identity(QStringLiteral("ID")),
                   dateTime(QStringLiteral("TradeDate")),
                   text(QStringLiteral("TradeAddress")),
                   money(QStringLiteral("Recv"), QStringLiteral("0")),
                   money(QStringLiteral("Pay"), QStringLiteral("0")),
                   money(QStringLiteral("Balance")),
                   integer(QStringLiteral("Userid")),
                   text(QStringLiteral("Username")),
                   dateTime(QStringLiteral("CreateTime")),
                   longText(QStringLiteral("remark"))},
                  QStringLiteral("ID"),
                  {index(QStringLiteral("ix_Balance_TradeDate"), {QStringLiteral("TradeDate")})}};

    // Goods flow (stock moved to another location or to a customer).
    t << TableDef{QStringLiteral("stockLD"),
                  {identity(QStringLiteral("ID")),
                   text(QStringLiteral("Pmodel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   text(QStringLiteral("PUnit")),
                   text(QStringLiteral("StoreLocation")),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("Packaging")),
                   text(QStringLiteral("Marking")),
                   text(QStringLiteral("TargetLocation")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("Username")),
                   money(QStringLiteral("PQuantity")),
                   dateTime(QStringLiteral("CreateTime")),
                   text(QStringLiteral("Description"), 500),
                   money(QStringLiteral("Pprice")),
                   money(QStringLiteral("TotalCount")),
                   text(QStringLiteral("Customer")),
                   text(QStringLiteral("Linkman")),
                   text(QStringLiteral("Tel")),
                   text(QStringLiteral("Fax")),
                   text(QStringLiteral("Address")),
                   dateTime(QStringLiteral("DeliveryDate"))},
                  QStringLiteral("ID"),
                  {index(QStringLiteral("ix_stockLD_CreateTime"), {QStringLiteral("CreateTime")}),
                   index(QStringLiteral("ix_stockLD_Pmodel"), {QStringLiteral("Pmodel")})}};

    // Report templates for printing (Base64 design file and its MD5).
    t << TableDef{QStringLiteral("PrintTemplate"),
                  {identity(QStringLiteral("SetID")),
                   text(QStringLiteral("PrintItem")),
                   longText(QStringLiteral("Template")),
                   text(QStringLiteral("MD5"), 32)},
                  QStringLiteral("SetID"),
                  {index(QStringLiteral("ix_PrintTemplate_PrintItem"), {QStringLiteral("PrintItem")})}};

    // ---- Customers and quotations ---------------------------------------------

    // Trading partners (customers, suppliers, both).
    t << TableDef{QStringLiteral("Customer"),
                  {identity(QStringLiteral("CustomerID")),
                   guid(QStringLiteral("CustomerGUID"), true),
                   text(QStringLiteral("CompanyName"), CompanyNameLen),
                   text(QStringLiteral("Homepage"), 100),
                   text(QStringLiteral("Address"), AddressLen),
                   text(QStringLiteral("LinkMan"), NameLen),
                   text(QStringLiteral("Phone"), NameLen),
                   text(QStringLiteral("Fax"), NameLen),
                   text(QStringLiteral("Bank"), 100),
                   text(QStringLiteral("BankCount"), NameLen),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("PrimaryBusiness"), RemarkLen),
                   text(QStringLiteral("CustomerLevel")),
                   text(QStringLiteral("Postcode"), 20),
                   text(QStringLiteral("Introduction"), 2000),
                   text(QStringLiteral("Remark"), RemarkLen),
                   integer(QStringLiteral("CustomerType")),
                   status(QStringLiteral("IsSecrecy")),
                   integer(QStringLiteral("CompanyID")),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   dateTime(QStringLiteral("CreateTime")),
                   dateTime(QStringLiteral("UpdateTime")),
                   integer(QStringLiteral("UpdateUserid"))},
                  QStringLiteral("CustomerID"),
                  {unique(QStringLiteral("ix_Customer_CustomerGUID"), {QStringLiteral("CustomerGUID")}),
                   index(QStringLiteral("ix_Customer_CompanyCode"),
                         {QStringLiteral("CompanyCode"), QStringLiteral("CustomerType")}),
                   index(QStringLiteral("ix_Customer_AddUserID"), {QStringLiteral("AddUserID")})}};

    // Contact persons of a partner. The index on (CustomerGUID, ContactID)
    // holds a partner's contacts in order, so the first one is a single probe
    // (databases made before it came keep their CustomerGUID index as well).
    t << TableDef{QStringLiteral("CustomerMan"),
                  {identity(QStringLiteral("ContactID")),
                   guid(QStringLiteral("CustomerContactGUID"), true),
                   guid(QStringLiteral("CustomerGUID")),
                   text(QStringLiteral("Name"), NameLen),
                   text(QStringLiteral("Position"), NameLen),
                   text(QStringLiteral("Telephone"), NameLen),
                   text(QStringLiteral("Mobile"), NameLen),
                   text(QStringLiteral("Email"), 100),
                   text(QStringLiteral("QQ"), NameLen),
                   text(QStringLiteral("Msn"), 100)},
                  QStringLiteral("ContactID"),
                  {unique(QStringLiteral("ix_CustomerMan_CustomerContactGUID"), {QStringLiteral("CustomerContactGUID")}),
                   index(QStringLiteral("ix_CustomerMan_CustomerGUID_ContactID"),
                         {QStringLiteral("CustomerGUID"), QStringLiteral("ContactID")})}};

    // Follow-up notes of a partner. Message is 5000 characters wide: LongText.
    t << TableDef{QStringLiteral("CustomTrace"),
                  {identity(QStringLiteral("TraceID")),
                   text(QStringLiteral("Title")),
                   longText(QStringLiteral("Message")),
                   text(QStringLiteral("Remark"), 2000),
                   status(QStringLiteral("NeedPrompt"), ColType::SmallInt),
                   dateTime(QStringLiteral("PromptDate")),
                   integer(QStringLiteral("CustomerID")),
                   integer(QStringLiteral("AddUserid")),
                   text(QStringLiteral("AddUsername")),
                   dateTime(QStringLiteral("TraceTime")),
                   dateTime(QStringLiteral("CreateTime"))},
                  QStringLiteral("TraceID"),
                  {index(QStringLiteral("ix_CustomTrace_CustomerID"), {QStringLiteral("CustomerID")})}};

    // Enquiry lines. ExpectPrice and QuotePrice hold prices as typed (text of at
    // most 20 characters); huoqi likewise. Remark is 100 wide like
    // QuoteBao.Remark, into which the first quote copies it.
    t << TableDef{QStringLiteral("QuotePrice"),
                  {identity(QStringLiteral("QuotePriceID")),
                   guid(QStringLiteral("QuotePriceGUID"), true),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   money(QStringLiteral("PQuantity")),
                   text(QStringLiteral("PMemo"), 100),
                   text(QStringLiteral("CompanyCode")),
                   text(QStringLiteral("Linkman"), NameLen),
                   text(QStringLiteral("Phone"), NameLen),
                   text(QStringLiteral("ExpectPrice"), 20),
                   text(QStringLiteral("QuotePrice"), 20),
                   text(QStringLiteral("Remark"), 100),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   dateTime(QStringLiteral("CreateTime")),
                   dateTime(QStringLiteral("UpdateTime")),
                   integer(QStringLiteral("UpdateUserID")),
                   status(QStringLiteral("Finished"), ColType::SmallInt),
                   text(QStringLiteral("OrderLevel")),
                   text(QStringLiteral("huoqi"), 20),
                   smallInt(QStringLiteral("QuoteType")),
                   integer(QStringLiteral("CompanyID"))},
                  QStringLiteral("QuotePriceID"),
                  {unique(QStringLiteral("ix_QuotePrice_QuotePriceGUID"), {QStringLiteral("QuotePriceGUID")}),
                   index(QStringLiteral("ix_QuotePrice_CompanyCode"), {QStringLiteral("CompanyCode")}),
                   index(QStringLiteral("ix_QuotePrice_PModel"),
                         {QStringLiteral("PModel"), QStringLiteral("PProductor"), QStringLiteral("PPackage")}),
                   index(QStringLiteral("ix_QuotePrice_CreateTime"), {QStringLiteral("CreateTime")})}};

    // Quotes given against an enquiry line; BaoID orders them.
    t << TableDef{QStringLiteral("QuoteBao"),
                  {identity(QStringLiteral("BaoID")),
                   guid(QStringLiteral("QuotePriceGUID"), true),
                   text(QStringLiteral("BaoCmpCode")),
                   text(QStringLiteral("BaoLinkMan")),
                   text(QStringLiteral("BaoPhone")),
                   text(QStringLiteral("QuotePrice"), 20),
                   dateTime(QStringLiteral("AddTime")),
                   text(QStringLiteral("Remark"), 100),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"))},
                  QStringLiteral("BaoID"),
                  {index(QStringLiteral("ix_QuoteBao_QuotePriceGUID"), {QStringLiteral("QuotePriceGUID")})}};

    // Stock items paired with an enquiry line.
    t << TableDef{QStringLiteral("QuotePriceDui"),
                  {identity(QStringLiteral("QuoteDuiID")),
                   guid(QStringLiteral("QuoteDuiGUID"), true),
                   guid(QStringLiteral("QuotePriceGUID")),
                   text(QStringLiteral("PModel")),
                   text(QStringLiteral("PProductor")),
                   text(QStringLiteral("PProductDate")),
                   text(QStringLiteral("PPackage")),
                   text(QStringLiteral("PMemo"), 100),
                   money(QStringLiteral("PQuantity")),
                   text(QStringLiteral("CompanyCode")),
                   money(QStringLiteral("PCostPrice")),
                   money(QStringLiteral("PPrice")),
                   text(QStringLiteral("Remark"), RemarkLen),
                   integer(QStringLiteral("AddUserID")),
                   text(QStringLiteral("AddUserName"), NameLen),
                   dateTime(QStringLiteral("CreateTime"))},
                  QStringLiteral("QuoteDuiID"),
                  {unique(QStringLiteral("ix_QuotePriceDui_QuoteDuiGUID"), {QStringLiteral("QuoteDuiGUID")}),
                   index(QStringLiteral("ix_QuotePriceDui_QuotePriceGUID"), {QStringLiteral("QuotePriceGUID")})}};

    // ---- Accounts, privileges, log -------------------------------------------

    // Accounts. UserName is unique: the heartbeat, the password change and the
    // login all address the account by its name. COMPANYID and times are carried
    // for the administrator-protection trigger, which copies every column back.
    t << TableDef{QStringLiteral("UserAccount"),
                  {identity(QStringLiteral("UserID")),
                   text(QStringLiteral("UserName"), NameLen, true),
                   text(QStringLiteral("UserPwd"), 32),
                   integer(QStringLiteral("UserType")),
                   dateTime(QStringLiteral("CreateTime")),
                   status(QStringLiteral("OnlineStatus")),
                   integer(QStringLiteral("AccountStatus")),
                   text(QStringLiteral("RealName"), NameLen),
                   text(QStringLiteral("Tel"), NameLen),
                   dateTime(QStringLiteral("LastLoginTime")),
                   text(QStringLiteral("LastLoginIp"), NameLen),
                   status(QStringLiteral("LoginTimes")),
                   status(QStringLiteral("ValidationType")),
                   text(QStringLiteral("ComputerGUID"), NameLen),
                   integer(QStringLiteral("COMPANYID")),
                   integer(QStringLiteral("times"))},
                  QStringLiteral("UserID"),
                  {unique(QStringLiteral("ix_UserAccount_UserName"), {QStringLiteral("UserName")})}};

    // Function privileges: window name + control name per row.
    t << TableDef{QStringLiteral("UserPrivilege"),
                  {identity(QStringLiteral("ID")),
                   integer(QStringLiteral("UserID")),
                   text(QStringLiteral("Itemname"), 100),
                   text(QStringLiteral("cnname"), 100)},
                  QStringLiteral("ID"),
                  {index(QStringLiteral("ix_UserPrivilege_UserID"), {QStringLiteral("UserID")})}};

    // Data privileges: one code ("1001" ...) per row.
    t << TableDef{QStringLiteral("DataPrivilege"),
                  {identity(QStringLiteral("DataPrivilegeID")),
                   integer(QStringLiteral("UserID")),
                   text(QStringLiteral("DataCode"), 20)},
                  QStringLiteral("DataPrivilegeID"),
                  {index(QStringLiteral("ix_DataPrivilege_UserID"), {QStringLiteral("UserID")})}};

    // Operation log. OldData/NewData carry joined lists (exports log every row).
    t << TableDef{QStringLiteral("OperationLog"),
                  {guid(QStringLiteral("LogGUID"), true),
                   identity(QStringLiteral("LogID")),
                   integer(QStringLiteral("UserID")),
                   text(QStringLiteral("UserName"), NameLen),
                   dateTime(QStringLiteral("CreateTime")),
                   text(QStringLiteral("OperateName"), 200),
                   longText(QStringLiteral("OldData")),
                   longText(QStringLiteral("NewData")),
                   integer(QStringLiteral("OperateType")),
                   text(QStringLiteral("RequestIP"), NameLen),
                   integer(QStringLiteral("Status"))},
                  QStringLiteral("LogID"),
                  {unique(QStringLiteral("ix_OperationLog_LogGUID"), {QStringLiteral("LogGUID")}),
                   index(QStringLiteral("ix_OperationLog_CreateTime"), {QStringLiteral("CreateTime")}),
                   index(QStringLiteral("ix_OperationLog_UserID"), {QStringLiteral("UserID")})}};

    // ---- Company profile, notices, print texts -----------------------------------

    // Company profile (one row). The table has no key of its own in older
    // databases; CompanyID is the name the other tables use for a company.
    t << TableDef{QStringLiteral("Companys"),
                  {identity(QStringLiteral("CompanyID")),
                   text(QStringLiteral("CompanyEngName"), CompanyNameLen),
                   text(QStringLiteral("Linkman"), NameLen),
                   text(QStringLiteral("Postcode"), 20),
                   text(QStringLiteral("MysellSign"), 20),
                   text(QStringLiteral("SELLFOOT"), 50),
                   text(QStringLiteral("SELLDISPLINE"), 1),
                   blob(QStringLiteral("LogoImg")),
                   // The company profile, entered at the first start and in
                   // the company window, the same on every workstation.
                   text(QStringLiteral("CompanyName"), CompanyNameLen),
                   text(QStringLiteral("CompanyCode"), NameLen),
                   text(QStringLiteral("CompanyAddress"), AddressLen),
                   text(QStringLiteral("CompanyTel"), NameLen),
                   text(QStringLiteral("CompanyFax"), NameLen),
                   text(QStringLiteral("CompanyEmail"), CompanyNameLen),
                   text(QStringLiteral("CompanyWeb"), CompanyNameLen)},
                  QStringLiteral("CompanyID"),
                  {}};

    // Notices for a user. noticeguid is the key (an enquiry handed to a colleague
    // uses the enquiry line's GUID); message holds the GUID of the quotation the
    // notice is about, so it has the same type as QuotePrice.QuotePriceGUID, with
    // which the reminder list unites it.
    t << TableDef{QStringLiteral("noticeinfo"),
                  {guid(QStringLiteral("noticeguid"), true),
                   text(QStringLiteral("title"), 100),
                   guid(QStringLiteral("message")),
                   dateTime(QStringLiteral("createtime")),
                   integer(QStringLiteral("receuserid")),
                   integer(QStringLiteral("noticetype"))},
                  QStringLiteral("noticeguid"),
                  {index(QStringLiteral("ix_noticeinfo_receuserid"), {QStringLiteral("receuserid")})}};

    // Print texts (the sales contract body). ItemContent is 8000 wide: LongText.
    t << TableDef{QStringLiteral("PrintSet"),
                  {identity(QStringLiteral("SetID")),
                   text(QStringLiteral("PrintItem")),
                   longText(QStringLiteral("ItemContent"))},
                  QStringLiteral("SetID"),
                  {index(QStringLiteral("ix_PrintSet_PrintItem"), {QStringLiteral("PrintItem")})}};

    return t;
}

} // namespace

const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace Schema {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace Schema
