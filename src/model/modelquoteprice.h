#pragma once
// Enquiries and quotations: one row of QuotePrice (an enquiry line for one
// part) and one row of QuoteBao (a price quoted against a line).
#include <QDateTime>
#include <QList>
#include <QString>

// Kinds of enquiry (column QuoteType).
namespace QuoteKind {
constexpr int Customer = 1;     // "客户询价": a customer asks, the company quotes
constexpr int Own = 2;          // "我的询价": the company asks a supplier, the supplier quotes
}

struct TModelQuotePrice {
    int QuotePriceID = 0;       // read only; not filled in by the inserts
    QString QuotePriceGUID;     // key; a blank one gets a new GUID when stored
    QString PModel;             // part number
    QString PProductor;         // brand
    QString PProductDate;       // date code
    QString PPackage;
    double PQuantity = 0;       // quantity asked for
    QString PMemo;
    QString CompanyCode;        // enquiring party
    QString Linkman;
    QString Phone;
    QString ExpectPrice;        // as typed
    QString QuotePrice;         // the price given with the line (blank: not quoted yet)
    QString Remark;
    int AddUserID = 0;
    QString AddUserName;
    QDateTime CreateTime;
    QDateTime UpdateTime;
    int UpdateUserID = 0;       // last to change or quote the line; the colleague it was handed to
    qint16 Finished = 0;        // 1 when the line has at least one quote
    QString OrderLevel;         // grade: "诚信", "高", "中", "低"
    QString huoqi;              // delivery time, as typed
    // Quoting party of the first quote (written with the line when it is quoted).
    QString BaoCmpCode;
    QString BaoLinkMan;
    QString BaoPhone;
    qint16 QuoteType = QuoteKind::Customer;
};

using TModelQuotePriceList = QList<TModelQuotePrice>;

// One quote of an enquiry line; BaoID gives the order of a line's quotes.
struct TModelQuoteBao {
    int BaoID = 0;
    QString QuotePriceGUID;
    QString BaoCmpCode;         // quoting party
    QString BaoLinkMan;
    QString BaoPhone;
    QString QuotePrice;         // as typed
    QDateTime AddTime;
    QString Remark;
    int AddUserID = 0;          // account that recorded the quote
    QString AddUserName;
};

using TModelQuoteBaoList = QList<TModelQuoteBao>;
