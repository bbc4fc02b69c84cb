#pragma once
// The quotation store (tables QuotePrice, QuoteBao; QuotePriceDui is part of
// the schema only): enquiry lines and the prices quoted against them.
//
// Completion: a line is "已完成" (Finished 1) exactly when it has at least one
// quote. A line and its first quote are written in one transaction, a further
// quote together with the line's new UpdateTime/UpdateUserID and Finished 1,
// and deleting a line's last quote sets it back to 0 in the same transaction.
// Finished is always written, never left NULL.
//
// Texts are checked against the width of their column (in characters) before
// anything is written; a value that does not fit is refused with a message
// naming the field (CheckQuotePrice, CheckQuote), never cut silently.
//
// Who sees what (the reads below apply it in their SQL, from the login state):
// - ordinary accounts (user type 0 or below) see the lines they entered
//   (AddUserID) or that they handle (UpdateUserID); types 1 and 2 see all;
// - the enquirer's contact and telephone of a line entered by somebody else
//   read empty unless the user is an administrator;
// - the quoting party (code, contact, telephone) of a quote recorded by
//   somebody else reads "***" unless the user holds data privilege "4001"
//   (administrators hold every privilege).
#include "model/modelquoteprice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TPoolQuery;

// What the quotation listing and the export select. Every criterion that is
// set must hold; the visibility rules above always apply.
struct TQuoteCriteria {
    // The part field the search text is matched against: part number, brand
    // and package from their start, date code exactly; taken literally and
    // case-insensitively.
    enum class Field { Model, Productor, Package, ProductDate };
    QString text;
    Field field = Field::Model;
    // The enquiring party: contained in the code, contact or telephone.
    enum class Target { Code, Linkman, Phone };
    QString target;
    Target targetField = Target::Code;
    QString addUserName;        // AddUserName equal to this (blank: anybody)
    QDateTime from;             // CreateTime within [from, to]; an invalid end is open
    QDateTime to;
    enum class Status { All, Quoted, NotQuoted };
    Status status = Status::All;
    int quoteType = 0;          // 0 any kind, else QuoteKind::Customer or QuoteKind::Own
    QStringList guids;          // any of these lines (empty: any)
    int limit = 0;              // the listing: only its first rows (0: all)

    // The range from the start of `from` to the last instant of `to`.
    void setDays(const QDate &from, const QDate &to);
};

// Hands the lines of a save over to a colleague: each line names him as the
// one responsible (UpdateUserID) and he gets a notice of kind 6 ("发来询价")
// per line, written in the same transaction as the line.
struct TQuoteHandOver {
    int receiverId = 0;         // 0: nobody
    QString senderName;         // for the notice's title "用户:<name>向你发送询价"
};

class BllQuotePrice
{
public:
    // Empty when every text of the line fits its column and the quantity can
    // be stored; otherwise the message for the user, naming the first field
    // that does not ("“型号”不能超过 50 个字符").
    static QString CheckQuotePrice(const TModelQuotePrice &value);
    // The same for a quote.
    static QString CheckQuote(const QString &baocmpcode, const QString &baolinkman, const QString &baophone,
                              const QString &quoteprice, const QString &remark);
    // The user's name of a column of QuotePrice or QuoteBao ("PModel" -> "型号").
    static QString FieldTitle(const QString &column);

    // Adds one enquiry line and, when its trimmed QuotePrice is not blank, its
    // first quote (quoting party BaoCmpCode/BaoLinkMan/BaoPhone, AddTime equal
    // to the line's UpdateTime, the line's remark and adder), all in one
    // transaction (joining a running one). A blank GUID gets a new one; a
    // line without adder gets the current user; CreateTime and UpdateTime
    // become now; Finished is set from the price. On success value holds the
    // GUID, the times and Finished. False, with nothing written and *error
    // set, when a text does not fit or a statement failed.
    bool AddQuotePrice(TModelQuotePrice &value, QString *error = nullptr) const;
    // Adds the lines in order, in one transaction: all of them or none (then
    // *error names the line, from 1, and the reason). One time stamp for all.
    bool AddQuotePriceList(TModelQuotePriceList &values, QString *error = nullptr) const;
    // The same, each line handed over as the hand-over says (nothing handed
    // over when its receiverId is 0).
    bool AddQuotePriceList(TModelQuotePriceList &values, const TQuoteHandOver &handOver,
                           QString *error = nullptr) const;

    // Records one more quote for the line (AddTime now) and, in the same
    // transaction, makes the quoting account the line's UpdateUserID, now its
    // UpdateTime and sets Finished 1. False, with nothing written, when the
    // line does not exist, the price is blank, a text does not fit or a
    // statement failed.
    bool AddAgainQuote(const QString &quotepriceguid, const QString &baocmpcode, const QString &baolinkman,
                       const QString &baophone, const QString &quoteprice, const QString &remark,
                       const QString &addusername, int adduserid, QString *error = nullptr) const;
    // Sets Finished from the line's quotes (1 when it has one, else 0).
    // True when the line exists and the statement ran.
    bool SetQuoteFinished(const QString &quotepriceguid) const;
    // Deletes the line with its quotes, its pairing records and the notices
    // about it, in one transaction. True when no statement failed (also when
    // the line was already gone).
    bool DeleteAllQuote(const QString &quotepriceguid) const;

    // ---- for the quotation query window

    // Deletes, in one transaction, those of the lines that the user may
    // delete (his own, or any for an administrator) with their quotes,
    // pairing records and notices. *deleted counts the lines deleted,
    // *refused those of other users left in place. False (nothing deleted)
    // when a statement failed.
    bool DeleteQuotePrices(const QStringList &guids, int *deleted = nullptr, int *refused = nullptr) const;

    enum class DeleteResult { Deleted, NotAllowed, Missing, Failed };
    // Deletes one quote, when the user recorded it, entered its line or is an
    // administrator; the line's Finished goes back to 0 with its last quote,
    // in the same transaction.
    DeleteResult DeleteQuote(int baoId) const;

    // The line as the user may see it (contact and telephone masked as
    // above, whoever entered it); an empty record (blank GUID) when there is
    // none. No row rule: a line named by a notice is always shown.
    TModelQuotePrice GetQuotePrice(const QString &quotepriceguid) const;
    // The quotes of a line in BaoID order, the quoting party masked as above.
    TModelQuoteBaoList GetQuotes(const QString &quotepriceguid) const;

    // The listing of the query window into the caller's query: one row per
    // line the user may see, by CreateTime. Columns: QuotePriceID,
    // QuotePriceGUID, PModel, PQuantity, PProductor, PProductDate, PPackage,
    // ExpectPrice, QuotePrice, CompanyCode, Linkman, Phone (masked), Remark,
    // OrderLevel, CreateTime, UpdateTime, AddUserID, AddUserName, UpdateUserID,
    // Finished ("已完成"/"未完成"), huoqi, QuoteType. False when the query failed.
    bool QryQuotePrice(const TQuoteCriteria &criteria, TPoolQuery *qry) const;

    // The export: one row per quote, and one with empty quote columns for a
    // line without quotes, for the lines the user may see, by CreateTime and
    // BaoID. Columns in the order of ExportTitle(): PModel, PProductor,
    // PProductDate, PPackage, PQuantity, PMemo, CompanyCode, Linkman, Phone,
    // ExpectPrice, BaoCmpCode, BaoLinkMan, BaoPhone, QuotePrice, Remark (of
    // the quote), AddUserName (of the quote), CreateTime, UpdateTime,
    // Finished ("已完成"/"未完成"), OrderLevel.
    bool QryQuoteExport(const TQuoteCriteria &criteria, TPoolQuery *qry) const;
    static QString ExportTitle();

    // "已完成" for 1, "未完成" otherwise.
    static QString FinishedText(int finished);

private:
    bool addLines(TModelQuotePriceList &values, const TQuoteHandOver &handOver, QString *error,
                  bool numbered) const;
};
