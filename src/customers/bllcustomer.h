#pragma once
// The customer store (tables Customer, CustomerMan, CustomTrace): trading
// partners, their contact persons and the follow-up notes on them.
//
// Kinds: a look-up of kind 1 (customers) or 2 (suppliers) also finds partners
// of kind 3 (both); only ExistsByCode and the code-uniqueness rule take the
// kind exactly. A company code is unique per exact kind: adding a partner, or
// changing a partner's code or kind, checks and writes inside one transaction
// that holds the kind's key lock, so two workstations cannot both take a code.
//
// Who sees which partner (applied in the SQL of every read below except
// ExistsByCode):
// - administrators see every partner;
// - the listing and the look-up by code for kind 1 show everybody's partners
//   to holders of data privilege "2001", for any other kind to holders of
//   "2002", and otherwise only the user's own (AddUserID);
// - reads by key (partner, contacts, notes) show a partner of another owner
//   when its kind is one the user holds the privilege for (kind 3 counts for
//   both);
// - the picker list (GetCusomers) shows non-administrators only their own
//   partners, whatever their privileges.
//
// Texts are compared case-insensitively by the database; search text and
// codes are trimmed before they are matched, and every text is trimmed before
// it is written (memo texts only at the end). Locked partners (IsSecrecy = 1)
// are neither changed by UpdateCustomer nor deleted.
#include <functional>
#include "model/modelcustomer.h"
#include "model/modelcustomerman.h"
#include "model/modelcustomtrace.h"

#include <QList>
#include <QString>
#include <QStringList>

class TPoolQuery;

// What a partner search selects. Every criterion that is set must hold; an
// empty criteria object selects every partner of the kind.
struct TCustomerCriteria {
    // The fields a search text can be matched against. Contact fields are
    // those of the partner's first contact (smallest ContactID).
    enum class Field {
        Code,               // Customer.CompanyCode
        Name,               // Customer.CompanyName
        Address,            // Customer.Address
        LinkMan,            // Customer.LinkMan, the partner's main contact person
        Phone,              // Customer.Phone
        ContactName,        // CustomerMan.Name
        ContactTelephone,   // CustomerMan.Telephone
        QQ,                 // CustomerMan.QQ
        Level,              // Customer.CustomerLevel
        Remark              // Customer.Remark
    };
    enum class Match { Exact, Prefix, Contains };

    // Search text (blank: no condition), taken literally ('%', '_' and quotes
    // are ordinary characters) and case-insensitively.
    QString text;
    Field field = Field::Name;
    Match match = Match::Contains;
    QString ownerName;          // AddUserName equal to this (blank: any)
    int ownerId = 0;            // AddUserID equal to this (0: any)
    int secrecy = -1;           // IsSecrecy: -1 any, 0 not locked, 1 locked
    QStringList codes;          // CompanyCode any of these (empty: any)
    QStringList guids;          // CustomerGUID any of these (empty: any)

    bool isEmpty() const;
};

// Why a batch of partners was not stored: the first partner of the list
// (by index) that fails.
struct TCustomerBatchFault {
    enum Kind {
        None,
        BlankCode,      // the code is blank
        BlankName,      // the name is blank
        Repeated,       // the code repeats an earlier partner's of the list (same kind)
        Taken,          // a stored partner of the kind has the code
        Refused,        // the database refused the partner's row
        Failed,         // a statement of the batch as a whole failed (index -1)
        Cancelled       // the progress callback said stop (index -1)
    };
    Kind kind = None;
    int index = -1;
    QString code;       // the partner's code as it would have been stored
};

class BllCustomer
{
public:
    // Whether a partner of exactly this kind has the code (whoever owns it).
    bool ExistsByCode(int customtype, const QString &code) const;

    // Adds the partner. A blank CustomerGuid gets a new GUID; owner and last
    // editor become the current user, both times now. False (nothing written)
    // when a partner of the same kind already has the code or a statement
    // failed. On success value holds CustomerID, the GUID and the times.
    bool AddCustomer(TModelcustomer &value) const;
    // The same with the partner's contacts, in one transaction.
    bool AddCustomer(TModelcustomer &value, TModelCustomerManList &contacts) const;

    // Rewrites the partner found by value.CustomerGuid: every field except
    // the owner (AddUserID, AddUserName), the creation time and the lock
    // flag, which stay as stored; UpdateUserid and UpdateTime become the
    // current user and now. False when the partner does not exist, is locked,
    // would take a code that another partner of its new kind has, or a
    // statement failed. On success value holds the stored owner, creation
    // time and update values.
    bool UpdateCustomer(TModelcustomer &value) const;
    // The same, and the partner's contacts replaced by contacts, in one transaction.
    bool UpdateCustomer(TModelcustomer &value, TModelCustomerManList &contacts) const;

    // Deletes the partner with its contacts and follow-up notes in one
    // transaction. False when it does not exist, is locked or a statement failed.
    bool DelCustomer(const QString &guid) const;

    // The partner of the GUID, or an empty record (blank CustomerGuid) when
    // there is none the user may see.
    TModelcustomer GetCustomer(const QString &gid) const;
    // The first partner (lowest CustomerID) of the code that is of the kind
    // or of kind 3 and that the user may see; an empty record when none.
    TModelcustomer GetCustomerByCode(const QString &code, int CustomerType) const;

    // Partners of the kind (or of kind 3) for the pickers, by CustomerID.
    TModelcustomerList GetCusomers(const TCustomerCriteria &criteria, int customertype) const;

    // The partner listing of the management windows into the caller's query:
    // one row per partner of the kind (or of kind 3), by CustomerID, with the
    // values of its first contact (empty without contacts) and the number of
    // quotation rows with its code (Quotecount: NULL when there are none; 0
    // for any kind but 1). Columns: CustomerGUID, CustomerID, CompanyName,
    // Homepage, Address, Remark, CompanyCode, PrimaryBusiness, Postcode,
    // Introduction, CustomerType, IsSecrecy, CompanyID, AddUserID, CreateTime,
    // fax, ContactID, QQ, Msn, Email, UpdateTime, Telephone (the partner's
    // Phone), Mobile, Position, name (the partner's LinkMan), CustomerLevel,
    // AddUserName, CustomerContactGUID, Quotecount. True when rows came back;
    // qry->isOpen() tells an empty result from a failed one.
    bool GetViewCustomers(const TCustomerCriteria &criteria, int customtype, TPoolQuery *qry) const;

    // Contacts of the partner (every partner the user may see when guid is
    // blank), by ContactID.
    TModelCustomerManList GetLinkManlist(const QString &guid) const;
    // Inserts the contacts in order, in one transaction; a blank
    // CustomerContactGUID gets a new GUID, ContactID is filled in. True for
    // an empty list; false (nothing inserted) when one insert failed.
    bool AddLinkManList(TModelCustomerManList &value) const;
    // Deletes every contact of the partner; true when at least one was deleted.
    bool DelLinkMan(const QString &guid) const;
    // Replaces every contact of the partner by value (their CustomerGUID set
    // to guid), in one transaction.
    bool ReplaceLinkManList(const QString &guid, TModelCustomerManList &value) const;

    // Batch operations, each one transaction: on a failure nothing is left
    // changed and the result is false.
    // Adds every partner whose code is not yet taken for its kind (also not
    // by an earlier partner of the list); *added counts them.
    bool AddCustomers(TModelcustomerList &values, int *added = nullptr) const;
    // Adds the partners in list order, every one or none (the paste and
    // import windows): a partner with a blank code or name, or whose code is
    // taken for its kind (by a stored partner or an earlier one of the list),
    // fails the batch, and *fault names the first partner that fails. The
    // codes of the list are checked in one statement per few hundred, the
    // rows inserted by one prepared statement, all in one transaction. On
    // success values hold their GUIDs, CustomerIDs and times.
    // progress hears (rows inserted, rows) now and then; false from it rolls
    // everything back (fault Cancelled).
    bool AddCustomersStrict(TModelcustomerList &values, TCustomerBatchFault *fault = nullptr,
                            const std::function<bool(int, int)> &progress = {}) const;
    // Deletes the partners with contacts and notes; locked or missing ones
    // are left out; *deleted counts the others.
    bool DelCustomers(const QStringList &guids, int *deleted = nullptr) const;
    // Sets the lock flag (1 locked, 0 not) of every partner; false when one is missing.
    bool SetSecrecy(const QStringList &guids, int isSecrecy) const;
    // Hands the partners over to another account (owner); false when one is missing.
    bool GiveCustomers(const QStringList &guids, int userId, const QString &userName) const;

    // Follow-up notes.
    // The note list of a partner into the caller's query: TraceID, Title,
    // AddUsername, TraceTime, CreateTime, by TraceID. False when the query failed.
    bool GetTraceList(int customerId, TPoolQuery *qry) const;
    TModelCustomTraceList GetTraces(int customerId) const;
    // The note, or an empty record (TraceID 0).
    TModelCustomTrace GetTrace(int traceId) const;
    // Adds the note: author the current user, CreateTime now. On success
    // value holds TraceID and the author.
    bool AddTrace(TModelCustomTrace &value) const;
    // Rewrites title, message, remark and trace time of value.TraceID; the
    // current user becomes its author. True when the note was changed.
    bool UpdateTrace(const TModelCustomTrace &value) const;
    bool DelTrace(int traceId) const;
    // The follow-up windows' forms: only the note's author or an
    // administrator changes or deletes it (tested in the statement), and a
    // change keeps the author. True when the note was changed / deleted.
    bool ChangeTrace(const TModelCustomTrace &value) const;
    bool RemoveTrace(int traceId) const;

    // The pool's transaction; an inner StartBatch joins the running one.
    bool StartBatch() const;
    bool CommitBatch() const;
    void CancelBatch() const;
};
