/*
 * Stores and reads business partners, their contacts and follow-up notes in the Customer,
 * CustomerMan and CustomTrace tables, through the pooled connection from Store::pool. Column
 * lists, row reading, cleaning and statements come from three static Store::Record descriptions.
 * Queries are built with Where: the caller's criteria first, then a visibility condition from the
 * current user's data privileges or user type. Multi-statement writes run inside inBatch. The
 * public methods work on copies, so the caller's values change only when the batch returned true.
 * Adding partners takes a per-kind code lock, checks the code is free for that kind, inserts, then
 * reads back the database's ID and times.
 */
#include "bllcustomer.h"

#include "accounts/blldataprivilege.h"
#include "app/record.h"
#include "app/store.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "app/utils.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

using Store::inBatch;
using Store::placeholders;
using Store::pool;

// A one-line text as written: clean, no blanks around it, '' rather than NULL.
QString line(const QString &value)
{
    return Store::text(value);
}

// GUIDs are kept in upper case.
QString guidKey(const QString &guid)
{
    // Example: " ab12-cd " becomes "AB12-CD", so keys typed in any case or with blanks compare
    // equal to stored ones.
    return guid.trimmed().toUpper();
}

// ------------------------------------------------------------------ records

const Store::Record<TModelcustomer> &customerRecord()
{
    using R = TModelcustomer;
    // Built once, on the first call, as a function-local static. The columns map to members of
    // TModelcustomer, and the same description drives selectList, read, readAll, reader, cleaned,
    // insert and update below.
    static const Store::Record<R> r(QStringLiteral("Customer"),
                                    {{"CustomerID", &R::CustomerID},
                                     {"CustomerGUID", &R::CustomerGuid, Store::Form::Key},
                                     {"CompanyName", &R::CompanyName},
                                     {"Homepage", &R::Homepage},
                                     {"Address", &R::Address},
                                     {"LinkMan", &R::LinkMan},
                                     {"Phone", &R::Phone},
                                     {"Fax", &R::Fax},
                                     {"Bank", &R::Bank},
                                     {"BankCount", &R::BankCount},
                                     {"CompanyCode", &R::CompanyCode},
                                     {"PrimaryBusiness", &R::PrimaryBusiness, Store::Form::Memo},
                                     {"CustomerLevel", &R::CustomerLevel},
                                     {"Postcode", &R::Postcode},
                                     {"Introduction", &R::Introduction, Store::Form::Memo},
                                     {"Remark", &R::Remark, Store::Form::Memo},
                                     {"CustomerType", &R::CustomerType},
                                     {"IsSecrecy", &R::IsSecrecy},
                                     {"AddUserID", &R::AddUserID},
                                     {"AddUserName", &R::AddUserName},
                                     {"CreateTime", &R::CreateTime},
                                     {"UpdateTime", &R::UpdateTime},
                                     {"UpdateUserid", &R::UpdateUserid}});
    return r;
}

const Store::Record<TModelCustomerMan> &contactRecord()
{
    using R = TModelCustomerMan;
    // CustomerGUID is a key here as well: it is the link from a contact to its partner, which
    // replaceContacts fills in and DelLinkMan deletes by.
    static const Store::Record<R> r(QStringLiteral("CustomerMan"),
                                    {{"ContactID", &R::ContactID},
                                     {"CustomerContactGUID", &R::CustomerContactGUID, Store::Form::Key},
                                     {"Name", &R::Name},
                                     {"Position", &R::Position},
                                     {"Telephone", &R::Telephone},
                                     {"Mobile", &R::Mobile},
                                     {"Email", &R::Email},
                                     {"QQ", &R::QQ},
                                     {"Msn", &R::Msn},
                                     {"CustomerGUID", &R::CustomerGUID, Store::Form::Key}});
    return r;
}

const Store::Record<TModelCustomTrace> &traceRecord()
{
    using R = TModelCustomTrace;
    static const Store::Record<R> r(QStringLiteral("CustomTrace"),
                                    {{"TraceID", &R::TraceID},
                                     {"Title", &R::Title},
                                     {"Message", &R::Message, Store::Form::Memo},
                                     {"Remark", &R::Remark, Store::Form::Memo},
                                     {"CustomerID", &R::CustomerID},
                                     {"AddUserid", &R::AddUserid},
                                     {"AddUsername", &R::AddUsername},
                                     {"TraceTime", &R::TraceTime},
                                     {"CreateTime", &R::CreateTime}});
    return r;
}

// ------------------------------------------------------------------ conditions

using Store::Where;

// Partners of kind t and of kind 3.
SqlCond kindCond(int kind)
{
    // The kind is bound as a parameter next to the literal 3. Asking for kind 2, for example,
    // matches rows whose CustomerType is 2 or 3.
    return {QStringLiteral("Customer.CustomerType IN (?, 3)"), {kind}};
}

QString rightOfKind(int kind)
{
    // Only the Customer kind maps to SeeCustomerDetails; any other value maps to
    // SeeSupplierDetails.
    return kind == CustomerKind::Customer ? DataRight::SeeCustomerDetails : DataRight::SeeSupplierDetails;
}

// Whom the listing and the look-up by code of a kind show: everybody's
// partners with the kind's privilege, else the user's own.
SqlCond kindVisibility(int kind)
{
    // With the kind's privilege, an empty condition comes back, meaning no restriction of its own.
    if (HasDataPrivilege(rightOfKind(kind)))
        return {};
    return {QStringLiteral("Customer.AddUserID = ?"), {CurrentUserID}};
}

// Whom the reads by key show: a partner of another owner when the user holds
// the privilege of one of its kinds. `alias` names the Customer row.
SqlCond keyVisibility(const QString &alias)
{
    const bool customers = HasDataPrivilege(DataRight::SeeCustomerDetails);
    const bool suppliers = HasDataPrivilege(DataRight::SeeSupplierDetails);
    // There are three cases. With both privileges, nothing is added. With neither, only the user's
    // own rows show. With one, the user's own rows show plus rows of that kind or kind 3. Example,
    // customer privilege only: "(Customer.AddUserID = ? OR Customer.CustomerType IN (?, 3))" with
    // CurrentUserID and CustomerKind::Customer.
    if (customers && suppliers)
        return {};
    const QString own = alias + QStringLiteral(".AddUserID = ?");
    if (!customers && !suppliers)
        return {own, {CurrentUserID}};
    return {QStringLiteral("(%1 OR %2.CustomerType IN (?, 3))").arg(own, alias),
            {CurrentUserID, customers ? CustomerKind::Customer : CustomerKind::Supplier}};
}

// The partner of a row of another table, visible to the user; empty when
// every partner is.
SqlCond partnerVisible(const QString &link)
{
    // The visibility test is written against the alias vc, so it can run inside a correlated
    // EXISTS. `link` ties vc to the outer row, for example "vc.CustomerGUID =
    // CustomerMan.CustomerGUID" for contacts.
    const SqlCond v = keyVisibility(QStringLiteral("vc"));
    if (v.sql.isEmpty())
        return {};
    return {QStringLiteral("EXISTS (SELECT 1 FROM Customer vc WHERE %1 AND %2)").arg(link, v.sql), v.params};
}

bool isContactField(TCustomerCriteria::Field f)
{
    using F = TCustomerCriteria::Field;
    // Only these three fields live in CustomerMan; a text search on them needs the first-contact
    // join that GetCusomers adds.
    return f == F::ContactName || f == F::ContactTelephone || f == F::QQ;
}

QString columnOf(TCustomerCriteria::Field f)
{
    using F = TCustomerCriteria::Field;
    switch (f) {
    case F::Code: return QStringLiteral("Customer.CompanyCode");
    case F::Name: return QStringLiteral("Customer.CompanyName");
    case F::Address: return QStringLiteral("Customer.Address");
    case F::LinkMan: return QStringLiteral("Customer.LinkMan");
    case F::Phone: return QStringLiteral("Customer.Phone");
    case F::ContactName: return QStringLiteral("CustomerMan.Name");
    case F::ContactTelephone: return QStringLiteral("CustomerMan.Telephone");
    case F::QQ: return QStringLiteral("CustomerMan.QQ");
    case F::Level: return QStringLiteral("Customer.CustomerLevel");
    case F::Remark: return QStringLiteral("Customer.Remark");
    }
    // Any value outside the listed ones falls back to the company name column.
    return QStringLiteral("Customer.CompanyName");
}

// The criteria as conditions on Customer and on the first contact, joined as CustomerMan.
void addCriteria(Where &w, const SqlDialect &d, const TCustomerCriteria &c)
{
    // A blank or all-space search text adds no text condition at all, whatever field and match
    // mode are set.
    const QString text = c.text.trimmed();
    if (!text.isEmpty()) {
        const QString col = columnOf(c.field);
        switch (c.match) {
        case TCustomerCriteria::Match::Exact: w.add(col + QStringLiteral(" = ?"), {text}); break;
        case TCustomerCriteria::Match::Prefix: w.add(d.likeExpr(col), {SqlLike::prefix(text)}); break;
        case TCustomerCriteria::Match::Contains: w.add(d.likeExpr(col), {SqlLike::contains(text)}); break;
        }
    }
    if (!c.ownerName.trimmed().isEmpty())
        w.add(QStringLiteral("Customer.AddUserName = ?"), {c.ownerName.trimmed()});
    if (c.ownerId != 0)
        w.add(QStringLiteral("Customer.AddUserID = ?"), {c.ownerId});
    // Secrecy 1 keeps only secret partners. Secrecy 0 keeps the rest, counting NULL as not secret
    // through COALESCE. Any other value adds no condition.
    if (c.secrecy == 1)
        w.add(QStringLiteral("Customer.IsSecrecy = 1"));
    else if (c.secrecy == 0)
        w.add(QStringLiteral("COALESCE(Customer.IsSecrecy, 0) <> 1"));
    if (!c.codes.isEmpty()) {
        QVariantList codes;
        for (const QString &code : c.codes)
            codes << line(code);
        // Codes are normalised the same way as when written, so " A1 " finds the stored "A1". They
        // are bound as one IN list with one placeholder per code.
        w.add(QStringLiteral("Customer.CompanyCode IN (%1)").arg(placeholders(codes.size())), codes);
    }
    if (!c.guids.isEmpty()) {
        QVariantList guids;
        for (const QString &g : c.guids)
            guids << guidKey(g);
        w.add(QStringLiteral("Customer.CustomerGUID IN (%1)").arg(placeholders(guids.size())), guids);
    }
}

// Customer joined with its first contact (the one with the smallest
// ContactID) under the name CustomerMan: one probe of the contacts' index
// (CustomerGUID, ContactID) per partner.
QString withFirstContact(const SqlDialect &d)
{
    return QStringLiteral("Customer")
           + d.firstRowJoin(QStringLiteral("CustomerMan"), QStringLiteral("CustomerMan"),
                            QStringLiteral("CustomerGUID"), QStringLiteral("Customer.CustomerGUID"),
                            QStringLiteral("ContactID"));
}

// ------------------------------------------------------------------ statements

// Holds, until the transaction ends, the lock under which codes of this kind
// are checked and taken.
bool lockCodes(TBaseDbMrg *p, int kind)
{
    // An empty lock statement from the dialect means the backend offers no such lock, and that
    // counts as success. The key names the kind, e.g. "Customer.CompanyCode:2", so different kinds
    // never wait on each other.
    const QString sql = p->dialect().keyLockSql();
    if (sql.isEmpty())
        return true;
    TPoolQuery *q = p->OpenDataset(sql, {QStringLiteral("Customer.CompanyCode:%1").arg(kind)});
    const bool ok = q->isOpen();
    q->close();
    return ok;
}

// Number of partners of exactly this kind with the code, other than `except`
// (a GUID); -1 when the query failed.
int codeCount(TBaseDbMrg *p, int kind, const QString &code, const QString &except = {})
{
    // The kind is matched exactly, without kind 3, and the code goes through line(), just as it is
    // written.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerType = ? AND CompanyCode = ?");
    QVariantList params{kind, line(code)};
    if (!except.isEmpty()) {
        sql += QStringLiteral(" AND CustomerGUID <> ?");
        params << except;
    }
    TPoolQuery *q = p->OpenDataset(sql, params);
    // A query that fails to open, or that returns no row, yields -1. Callers then treat the check
    // as a failure, not as a free code.
    const int n = q->isOpen() && q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

// The stored row of a partner, read inside the running transaction.
bool readCustomer(TBaseDbMrg *p, const QString &guid, TModelcustomer *out)
{
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM Customer WHERE Customer.CustomerGUID = ?")
            .arg(customerRecord().selectList(QStringLiteral("Customer"))),
        {guid});
    const bool found = q->isOpen() && q->recordCount() > 0;
    if (found)
        *out = customerRecord().read(*q, 0);
    q->close();
    return found;
}

// Inserts the row of a partner whose code is known to be free; the
// statement text is the same for every partner (prepared once).
bool insertRow(TBaseDbMrg *p, const TModelcustomer &v)
{
    // CreateTime and UpdateTime both get the dialect's own current-time expression instead of a
    // bound value. The database therefore stamps them, and the statement text does not change from
    // row to row.
    const QString now = p->dialect().now();
    const Store::Statement s = customerRecord().insert(
        v, {}, {{QStringLiteral("CreateTime"), now}, {QStringLiteral("UpdateTime"), now}});
    return p->ExecAnSql(s.sql, s.params) == 1;
}

// Inserts a partner whose code is known to be free; fills key and times.
bool insertCustomer(TBaseDbMrg *p, TModelcustomer &v)
{
    // After the insert, the row is read back by GUID so the caller gets the ID and times the
    // database assigned.
    if (!insertRow(p, v))
        return false;
    TModelcustomer stored;
    if (!readCustomer(p, v.CustomerGuid, &stored))
        return false;
    v.CustomerID = stored.CustomerID;
    v.CreateTime = stored.CreateTime;
    v.UpdateTime = stored.UpdateTime;
    return true;
}

// The record as AddCustomer writes it.
TModelcustomer newPartner(const TModelcustomer &value)
{
    // The owner fields are always overwritten with the current user, whatever the caller passed. A
    // GUID is generated only when none was given.
    TModelcustomer v = customerRecord().cleaned(value);
    if (v.CustomerGuid.isEmpty())
        v.CustomerGuid = NewGuid();
    v.AddUserID = CurrentUserID;
    v.UpdateUserid = CurrentUserID;
    v.AddUserName = line(CurrentUserName);
    return v;
}

// Adds a partner inside the running transaction. *taken is set when the code
// is already taken for the kind (nothing written, not a failure).
bool addPartner(TBaseDbMrg *p, TModelcustomer &value, bool *taken)
{
    TModelcustomer v = newPartner(value);
    *taken = false;
    // The lock comes before the count. Two writers of the same kind then cannot both see a code as
    // free, wherever the dialect supplies the lock.
    if (!lockCodes(p, v.CustomerType))
        return false;
    const int n = codeCount(p, v.CustomerType, v.CompanyCode);
    if (n < 0)
        return false;
    // A taken code returns true with *taken set and writes nothing. `value` keeps what the caller
    // passed.
    if (n > 0) {
        *taken = true;
        return true;
    }
    if (!insertCustomer(p, v))
        return false;
    value = v;
    return true;
}

// ------------------------------------------------------------------ batches of partners

// Codes per statement of a batch check or read-back: well within every
// backend's limit of bound values (SQL Server: 2100).
constexpr int kCodesPerStatement = 500;

// A code of a kind as the database compares codes: case-insensitively.
QString codeKey(int kind, const QString &code)
{
    // Example: kind 2 with code "AbC" gives "2:abc", the same key as "ABC". Repeats inside a list
    // are found just as the database would find them.
    return QString::number(kind) + QLatin1Char(':') + code.toCaseFolded();
}

// Adds the codes of `rows` that a stored partner of the same kind holds to
// *taken (as codeKey()s); a few statements for the whole list. False when
// one failed.
bool findTakenCodes(TBaseDbMrg *p, const TModelcustomerList &rows, QSet<QString> *taken)
{
    // Codes are grouped by kind, and each kind-and-code pair is asked only once. Kinds come out of
    // the QMap in ascending order.
    QMap<int, QStringList> byKind;
    QSet<QString> asked;
    for (const TModelcustomer &v : rows)
        if (!asked.contains(codeKey(v.CustomerType, v.CompanyCode))) {
            asked.insert(codeKey(v.CustomerType, v.CompanyCode));
            byKind[v.CustomerType] << v.CompanyCode;
        }
    for (auto k = byKind.cbegin(); k != byKind.cend(); ++k) {
        const QStringList &codes = k.value();
        // Long lists are split into statements of at most kCodesPerStatement codes, each binding
        // the kind first and then the codes.
        for (qsizetype at = 0; at < codes.size(); at += kCodesPerStatement) {
            const QStringList part = codes.mid(at, kCodesPerStatement);
            QVariantList params{k.key()};
            for (const QString &c : part)
                params << c;
            TPoolQuery *q = p->OpenDataset(
                QStringLiteral("SELECT CompanyCode FROM Customer WHERE CustomerType = ? AND CompanyCode IN (%1)")
                    .arg(placeholders(part.size())),
                params);
            const bool ok = q->isOpen();
            for (int r = 0; ok && r < q->recordCount(); ++r)
                taken->insert(codeKey(k.key(), Store::readText(q->value(r, 0)).trimmed()));
            q->close();
            if (!ok)
                return false;
        }
    }
    return true;
}

// Reads CustomerID and the times the database gave the partners `rows` at
// positions `which`; a few statements for the whole list.
bool readBackKeys(TBaseDbMrg *p, TModelcustomerList &rows, const QList<int> &which)
{
    // Maps each upper-cased GUID to its list position, so rows can be matched however the database
    // returns the GUID's case.
    QHash<QString, int> at;
    QStringList guids;
    for (int i : which) {
        at.insert(rows.at(i).CustomerGuid.toUpper(), i);
        guids << rows.at(i).CustomerGuid;
    }
    // Example: 1200 inserted rows are read back in three statements of 500, 500 and 200 GUIDs.
    for (qsizetype from = 0; from < guids.size(); from += kCodesPerStatement) {
        const QStringList part = guids.mid(from, kCodesPerStatement);
        QVariantList params;
        for (const QString &g : part)
            params << g;
        TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT CustomerGUID, CustomerID, CreateTime, UpdateTime "
                                                      "FROM Customer WHERE CustomerGUID IN (%1)")
                                           .arg(placeholders(part.size())),
                                       params);
        // The count must match exactly. A missing GUID, or a GUID found twice, fails the whole
        // read-back.
        const bool ok = q->isOpen() && q->recordCount() == part.size();
        const auto read = customerRecord().reader(*q);
        for (int r = 0; ok && r < q->recordCount(); ++r) {
            const TModelcustomer v = read(r);
            TModelcustomer &row = rows[at.value(v.CustomerGuid.toUpper())];
            row.CustomerID = v.CustomerID;
            row.CreateTime = v.CreateTime;
            row.UpdateTime = v.UpdateTime;
        }
        q->close();
        if (!ok)
            return false;
    }
    return true;
}

// Adds a list of partners inside the running transaction. The codes of all
// partners are checked in a few statements under the kinds' key locks, then
// the rows are inserted by one statement prepared once. Strict: the first
// partner with a blank code or name, or a code taken (stored, or by an
// earlier partner of the list), fails the whole list (*fault says which);
// otherwise partners with a taken code are left out (CustomerID stays 0).
bool addPartners(TBaseDbMrg *p, TModelcustomerList &list, bool strict, int *added, TCustomerBatchFault *fault,
                 const std::function<bool(int, int)> &progress = {})
{
    // Records the fault, when the caller asked for one, and returns false, so each `return
    // failAt(...)` both reports and aborts.
    auto failAt = [&](TCustomerBatchFault::Kind kind, int index, const QString &code = QString()) {
        if (fault)
            *fault = {kind, index, code};
        return false;
    };
    TModelcustomerList rows;
    rows.reserve(list.size());
    QList<int> kinds;
    for (const TModelcustomer &v : list) {
        rows << newPartner(v);
        if (!kinds.contains(rows.last().CustomerType))
            kinds << rows.last().CustomerType;
    }
    std::sort(kinds.begin(), kinds.end());   // locks always taken in the same order
    // All locks are taken before any check. A failed lock reports Failed with index -1.
    for (int kind : kinds)
        if (!lockCodes(p, kind))
            return failAt(TCustomerBatchFault::Failed, -1);
    QSet<QString> taken;
    if (!findTakenCodes(p, rows, &taken))
        return failAt(TCustomerBatchFault::Failed, -1);

    QSet<QString> seen;
    QList<int> insert;
    insert.reserve(rows.size());
    // Strict mode checks a blank code before a blank name, and reports the first offending index.
    for (int i = 0; i < rows.size(); ++i) {
        const TModelcustomer &v = rows.at(i);
        if (strict && v.CompanyCode.isEmpty())
            return failAt(TCustomerBatchFault::BlankCode, i);
        if (strict && v.CompanyName.isEmpty())
            return failAt(TCustomerBatchFault::BlankName, i, v.CompanyCode);
        // The first occurrence of a code in the list is a candidate; later ones are Repeated.
        // Example, with "A" already stored: codes A, a, B. Strict mode fails at index 0 with
        // Taken; otherwise only B is inserted. Without strict, two blank codes of one kind keep
        // the first.
        const QString key = codeKey(v.CustomerType, v.CompanyCode);
        const bool repeated = seen.contains(key);
        seen.insert(key);
        if (repeated || taken.contains(key)) {
            if (strict)
                return failAt(repeated ? TCustomerBatchFault::Repeated : TCustomerBatchFault::Taken, i, v.CompanyCode);
            continue;
        }
        insert << i;
    }
    const int total = int(insert.size());
    for (int n = 0; n < total; ++n) {
        const int i = insert.at(n);
        // Progress is reported before inserts 0, 500, 1000 and so on, then once more as total of
        // total. A false answer from the callback returns Cancelled.
        if (progress && n % 500 == 0 && !progress(n, total))
            return failAt(TCustomerBatchFault::Cancelled, -1);
        if (!insertRow(p, rows[i]))
            return failAt(TCustomerBatchFault::Refused, i, rows.at(i).CompanyCode);
    }
    if (progress && !progress(total, total))
        return failAt(TCustomerBatchFault::Cancelled, -1);
    if (!readBackKeys(p, rows, insert))
        return failAt(TCustomerBatchFault::Failed, -1);
    // Only the inserted positions are copied back to the caller's list; skipped entries stay
    // exactly as passed in.
    for (int i : insert)
        list[i] = rows.at(i);
    if (added)
        *added = int(insert.size());
    return true;
}

bool updatePartner(TBaseDbMrg *p, TModelcustomer &value)
{
    TModelcustomer v = customerRecord().cleaned(value);
    // Without a GUID there is no row to address, so the update fails.
    if (v.CustomerGuid.isEmpty())
        return false;
    TModelcustomer stored;
    // A missing partner, or a secret one, cannot be updated.
    if (!readCustomer(p, v.CustomerGuid, &stored) || stored.IsSecrecy == 1)
        return false;
    // A partner that keeps its code and kind keeps its place, even where an
    // older database holds the code twice.
    const bool recoded = v.CustomerType != stored.CustomerType
                         || v.CompanyCode.compare(stored.CompanyCode.trimmed(), Qt::CaseInsensitive) != 0;
    // Example: stored code "abc " and new code "ABC" of the same kind compare equal. No lock is
    // taken and no count is made. When the code or kind does change, any count but 0 fails,
    // including the -1 of a failed query.
    if (recoded) {
        if (!lockCodes(p, v.CustomerType))
            return false;
        if (codeCount(p, v.CustomerType, v.CompanyCode, v.CustomerGuid) != 0)
            return false;
    }
    v.UpdateUserid = CurrentUserID;
    // Owner, CreateTime, IsSecrecy and the GUID are left out of the list, so an update never
    // changes them.
    static const QStringList columns{
        QStringLiteral("CompanyName"), QStringLiteral("Homepage"), QStringLiteral("Address"),
        QStringLiteral("LinkMan"), QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("Bank"),
        QStringLiteral("BankCount"), QStringLiteral("CompanyCode"), QStringLiteral("PrimaryBusiness"),
        QStringLiteral("CustomerLevel"), QStringLiteral("Postcode"), QStringLiteral("Introduction"),
        QStringLiteral("Remark"), QStringLiteral("CustomerType"), QStringLiteral("UpdateUserid")};
    // The WHERE repeats the secrecy test. A row made secret after the read is then left untouched,
    // and its 0 changed rows fail the update.
    const Store::Statement s =
        customerRecord().update(v, columns, QStringLiteral("CustomerGUID = ? AND COALESCE(IsSecrecy, 0) <> 1"),
                                {v.CustomerGuid}, {{QStringLiteral("UpdateTime"), p->dialect().now()}});
    if (p->ExecAnSql(s.sql, s.params) != 1)
        return false;
    // Read back, so the caller gets the stored values, including the new UpdateTime.
    if (!readCustomer(p, v.CustomerGuid, &stored))
        return false;
    value = stored;
    return true;
}

// Deletes a partner with contacts and notes inside the running transaction.
// *gone is false when it was missing or locked (nothing deleted, not a failure).
bool deletePartner(TBaseDbMrg *p, const QString &guid, bool *gone)
{
    *gone = false;
    TModelcustomer stored;
    // An empty GUID, a missing row or a secret partner all return true with *gone false, so batch
    // deletes can skip them.
    if (guid.isEmpty() || !readCustomer(p, guid, &stored) || stored.IsSecrecy == 1)
        return true;
    // Notes go first, by the partner's CustomerID, then contacts by GUID, then the partner itself.
    // Zero rows deleted from the child tables is not a failure; only a negative result is.
    if (p->ExecAnSql(QStringLiteral("DELETE FROM CustomTrace WHERE CustomerID = ?"), {stored.CustomerID}) < 0)
        return false;
    if (p->ExecAnSql(QStringLiteral("DELETE FROM CustomerMan WHERE CustomerGUID = ?"), {guid}) < 0)
        return false;
    const int n = p->ExecAnSql(
        QStringLiteral("DELETE FROM Customer WHERE CustomerGUID = ? AND COALESCE(IsSecrecy, 0) <> 1"), {guid});
    if (n < 0)
        return false;
    *gone = n > 0;
    return true;
}

bool insertContacts(TBaseDbMrg *p, TModelCustomerManList &list)
{
    for (TModelCustomerMan &item : list) {
        // Each contact is cleaned and given a GUID when it has none. After its insert, ContactID
        // comes from the table's last insert id. On failure, earlier items are already updated,
        // which is why callers pass copies.
        TModelCustomerMan v = contactRecord().cleaned(item);
        if (v.CustomerContactGUID.isEmpty())
            v.CustomerContactGUID = NewGuid();
        const Store::Statement s = contactRecord().insert(v);
        if (p->ExecAnSql(s.sql, s.params) != 1)
            return false;
        v.ContactID = int(p->LastInsertId(QStringLiteral("CustomerMan"), QStringLiteral("ContactID")));
        item = v;
    }
    return true;
}

bool replaceContacts(TBaseDbMrg *p, const QString &guid, TModelCustomerManList &list)
{
    if (guid.isEmpty())
        return false;
    // All existing contacts of the partner go first. Each new contact is then tied to this GUID,
    // whatever CustomerGUID it carried.
    if (p->ExecAnSql(QStringLiteral("DELETE FROM CustomerMan WHERE CustomerGUID = ?"), {guid}) < 0)
        return false;
    for (TModelCustomerMan &c : list)
        c.CustomerGUID = guid;
    return insertContacts(p, list);
}

// One statement per partner, all in one transaction; each must change its row.
bool updateEach(const QStringList &guids, const QString &sql, const QVariantList &values)
{
    TBaseDbMrg *p = pool();
    return inBatch(p, [&] {
        for (const QString &g : guids) {
            QVariantList params = values;
            // The GUID is appended after the fixed values to match the statement's last
            // placeholder. Example for SetSecrecy: {1, "AB12-CD"}. A GUID that changes no row
            // fails the whole batch.
            params << guidKey(g);
            if (p->ExecAnSql(sql, params) != 1)
                return false;
        }
        return true;
    });
}

} // namespace

// ------------------------------------------------------------------ criteria

bool TCustomerCriteria::isEmpty() const
{
    // A secrecy below 0 means "no secrecy filter", matching addCriteria, which filters only on 0
    // and 1.
    return text.trimmed().isEmpty() && ownerName.trimmed().isEmpty() && ownerId == 0 && secrecy < 0
           && codes.isEmpty() && guids.isEmpty();
}

// ------------------------------------------------------------------ partners

bool BllCustomer::ExistsByCode(int customtype, const QString &code) const
{
    TBaseDbMrg *p = pool();
    // Runs outside any transaction and without the code lock. A failed query counts as "does not
    // exist".
    return p && codeCount(p, customtype, code) > 0;
}

bool BllCustomer::AddCustomer(TModelcustomer &value) const
{
    TBaseDbMrg *p = pool();
    TModelcustomer v = value;
    bool taken = false;
    // addPartner returns true for a taken code, so `!taken` turns that case into a failed batch.
    // The caller's value changes only on success.
    if (!inBatch(p, [&] { return addPartner(p, v, &taken) && !taken; }))
        return false;
    value = v;
    return true;
}

bool BllCustomer::AddCustomer(TModelcustomer &value, TModelCustomerManList &contacts) const
{
    TBaseDbMrg *p = pool();
    TModelcustomer v = value;
    TModelCustomerManList c = contacts;
    bool taken = false;
    // The contacts are tied to the new partner's GUID, which may have been generated in
    // newPartner.
    if (!inBatch(p, [&] { return addPartner(p, v, &taken) && !taken && replaceContacts(p, v.CustomerGuid, c); }))
        return false;
    value = v;
    contacts = c;
    return true;
}

bool BllCustomer::UpdateCustomer(TModelcustomer &value) const
{
    TBaseDbMrg *p = pool();
    TModelcustomer v = value;
    if (!inBatch(p, [&] { return updatePartner(p, v); }))
        return false;
    value = v;
    return true;
}

bool BllCustomer::UpdateCustomer(TModelcustomer &value, TModelCustomerManList &contacts) const
{
    TBaseDbMrg *p = pool();
    TModelcustomer v = value;
    TModelCustomerManList c = contacts;
    if (!inBatch(p, [&] { return updatePartner(p, v) && replaceContacts(p, v.CustomerGuid, c); }))
        return false;
    value = v;
    contacts = c;
    return true;
}

bool BllCustomer::DelCustomer(const QString &guid) const
{
    TBaseDbMrg *p = pool();
    bool gone = false;
    // True only when a row was actually deleted. A missing or secret partner makes the batch fail.
    return inBatch(p, [&] { return deletePartner(p, guidKey(guid), &gone) && gone; });
}

TModelcustomer BllCustomer::GetCustomer(const QString &gid) const
{
    TBaseDbMrg *p = pool();
    const QString guid = guidKey(gid);
    // A blank key returns a default record without querying.
    if (!p || guid.isEmpty())
        return {};
    Where w;
    w.add(QStringLiteral("Customer.CustomerGUID = ?"), {guid});
    w.add(keyVisibility(QStringLiteral("Customer")));
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM Customer%2").arg(customerRecord().selectList(QStringLiteral("Customer")), w.clause()), w.params);
    TModelcustomer r;
    if (q->recordCount() > 0)
        r = customerRecord().read(*q, 0);
    q->close();
    return r;
}

TModelcustomer BllCustomer::GetCustomerByCode(const QString &code, int CustomerType) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return {};
    Where w;
    w.add(QStringLiteral("Customer.CompanyCode = ?"), {line(code)});
    w.add(kindCond(CustomerType));
    w.add(kindVisibility(CustomerType));
    // Kind 3 partners can share a code with the asked kind. Ordering by CustomerID and limiting to
    // one row returns the oldest match.
    const QString sql = p->dialect().limited(QStringLiteral("SELECT %1 FROM Customer%2 ORDER BY Customer.CustomerID")
                                                 .arg(customerRecord().selectList(QStringLiteral("Customer")), w.clause()),
                                             1);
    TPoolQuery *q = p->OpenDataset(sql, w.params);
    TModelcustomer r;
    if (q->recordCount() > 0)
        r = customerRecord().read(*q, 0);
    q->close();
    return r;
}

TModelcustomerList BllCustomer::GetCusomers(const TCustomerCriteria &criteria, int customertype) const
{
    TModelcustomerList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    Where w;
    w.add(kindCond(customertype));
    addCriteria(w, p->dialect(), criteria);
    // Non-administrators pick only their own partners.
    if (CurrentUserType != 1)
        w.add(QStringLiteral("Customer.AddUserID = ?"), {CurrentUserID});
    // The first-contact join is added only when a contact field is searched with non-blank text.
    // Otherwise, partners without contacts would be affected needlessly.
    const bool contact = !criteria.text.trimmed().isEmpty() && isContactField(criteria.field);
    const QString from = contact ? withFirstContact(p->dialect()) : QStringLiteral("Customer");
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY Customer.CustomerID")
                                       .arg(customerRecord().selectList(QStringLiteral("Customer")), from, w.clause()),
                                   w.params);
    out = customerRecord().readAll(*q);
    q->close();
    return out;
}

bool BllCustomer::GetViewCustomers(const TCustomerCriteria &criteria, int customtype, TPoolQuery *qry) const
{
    TBaseDbMrg *p = pool();
    if (!p || !qry)
        return false;
    Where w;
    w.add(kindCond(customtype));
    addCriteria(w, p->dialect(), criteria);
    w.add(kindVisibility(customtype));
    // Quotation rows of the customer's code, of any quotation kind, NULL when
    // none: one probe of the quotations' CompanyCode index per partner.
    SqlDialect::JoinedValue quotes{QString(), QStringLiteral("0")};
    // Only the customer kind counts quotation rows. Other kinds get the literal 0 and no extra
    // join.
    if (customtype == CustomerKind::Customer)
        quotes = p->dialect().rowCountJoin(QStringLiteral("QuotePrice"), QStringLiteral("qc"),
                                           QStringLiteral("CompanyCode"), QStringLiteral("Customer.CompanyCode"));
    const QString sql = QStringLiteral(
        "SELECT Customer.CustomerGUID, Customer.CustomerID, Customer.CompanyName, Customer.Homepage, "
        "Customer.Address, Customer.Remark, Customer.CompanyCode, Customer.PrimaryBusiness, Customer.Postcode, "
        "Customer.Introduction, Customer.CustomerType, Customer.IsSecrecy, Customer.CompanyID, Customer.AddUserID, "
        "Customer.CreateTime, Customer.Fax AS fax, CustomerMan.ContactID, CustomerMan.QQ, CustomerMan.Msn, "
        "CustomerMan.Email, Customer.UpdateTime, Customer.Phone AS Telephone, CustomerMan.Mobile, "
        "CustomerMan.Position, Customer.LinkMan AS name, Customer.CustomerLevel, Customer.AddUserName, "
        "CustomerMan.CustomerContactGUID, %1 AS Quotecount FROM %2%3%4 ORDER BY Customer.CustomerID")
                            .arg(quotes.value, withFirstContact(p->dialect()), quotes.join, w.clause());
    // False also when the query succeeds with no rows, so callers cannot tell an empty result from
    // a failure here.
    return p->Opendataset(sql, qry, w.params) && qry->recordCount() > 0;
}

// ------------------------------------------------------------------ contacts

TModelCustomerManList BllCustomer::GetLinkManlist(const QString &guid) const
{
    TModelCustomerManList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    Where w;
    const QString g = guidKey(guid);
    // With a blank key, no partner condition is added, and contacts of every visible partner are
    // listed.
    if (!g.isEmpty())
        w.add(QStringLiteral("CustomerMan.CustomerGUID = ?"), {g});
    w.add(partnerVisible(QStringLiteral("vc.CustomerGUID = CustomerMan.CustomerGUID")));
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM CustomerMan%2 ORDER BY CustomerMan.ContactID")
                                       .arg(contactRecord().selectList(QStringLiteral("CustomerMan")), w.clause()),
                                   w.params);
    out = contactRecord().readAll(*q);
    q->close();
    return out;
}

bool BllCustomer::AddLinkManList(TModelCustomerManList &value) const
{
    TBaseDbMrg *p = pool();
    TModelCustomerManList c = value;
    if (!inBatch(p, [&] { return insertContacts(p, c); }))
        return false;
    value = c;
    return true;
}

bool BllCustomer::DelLinkMan(const QString &guid) const
{
    TBaseDbMrg *p = pool();
    const QString g = guidKey(guid);
    if (!p || g.isEmpty())
        return false;
    // Deletes every contact whose CustomerGUID matches. The result is true only when at least one
    // row went.
    return p->ExecAnSql(QStringLiteral("DELETE FROM CustomerMan WHERE CustomerGUID = ?"), {g}) > 0;
}

bool BllCustomer::ReplaceLinkManList(const QString &guid, TModelCustomerManList &value) const
{
    TBaseDbMrg *p = pool();
    TModelCustomerManList c = value;
    if (!inBatch(p, [&] { return replaceContacts(p, guidKey(guid), c); }))
        return false;
    value = c;
    return true;
}

// ------------------------------------------------------------------ batches

bool BllCustomer::AddCustomers(TModelcustomerList &values, int *added) const
{
    TBaseDbMrg *p = pool();
    TModelcustomerList list = values;
    int n = 0;
    // Non-strict: taken and repeated codes are skipped, not faults. *added is 0 whenever the batch
    // failed.
    const bool ok = inBatch(p, [&] { return addPartners(p, list, false, &n, nullptr); });
    if (added)
        *added = ok ? n : 0;
    if (ok)
        values = list;
    return ok;
}

bool BllCustomer::AddCustomersStrict(TModelcustomerList &values, TCustomerBatchFault *fault,
                                     const std::function<bool(int, int)> &progress) const
{
    TBaseDbMrg *p = pool();
    TModelcustomerList list = values;
    TCustomerBatchFault f;
    // Preset to Failed so a failure that addPartners did not describe still reports a kind.
    // Success resets it to the default.
    f.kind = TCustomerBatchFault::Failed;
    const bool ok = inBatch(p, [&] { return addPartners(p, list, true, nullptr, &f, progress); });
    if (ok) {
        values = list;
        f = {};
    }
    if (fault)
        *fault = f;
    return ok;
}

bool BllCustomer::DelCustomers(const QStringList &guids, int *deleted) const
{
    TBaseDbMrg *p = pool();
    int n = 0;
    const bool ok = inBatch(p, [&] {
        for (const QString &g : guids) {
            bool gone = false;
            // Missing or secret partners are skipped without failing; only partners actually
            // deleted are counted.
            if (!deletePartner(p, guidKey(g), &gone))
                return false;
            if (gone)
                ++n;
        }
        return true;
    });
    if (deleted)
        *deleted = ok ? n : 0;
    return ok;
}

bool BllCustomer::SetSecrecy(const QStringList &guids, int isSecrecy) const
{
    // Any value other than 1 clears secrecy; 2, for example, stores 0.
    return updateEach(guids, QStringLiteral("UPDATE Customer SET IsSecrecy = ? WHERE CustomerGUID = ?"),
                      {isSecrecy == 1 ? 1 : 0});
}

bool BllCustomer::GiveCustomers(const QStringList &guids, int userId, const QString &userName) const
{
    // Hands each listed partner to another owner in one transaction, with the user name normalised
    // by line().
    return updateEach(guids, QStringLiteral("UPDATE Customer SET AddUserID = ?, AddUserName = ? WHERE CustomerGUID = ?"),
                      {userId, line(userName)});
}

// ------------------------------------------------------------------ follow-up notes

bool BllCustomer::GetTraceList(int customerId, TPoolQuery *qry) const
{
    TBaseDbMrg *p = pool();
    if (!p || !qry)
        return false;
    Where w;
    w.add(QStringLiteral("CustomTrace.CustomerID = ?"), {customerId});
    // A note is shown only when its partner, found by CustomerID, is visible to the user.
    w.add(partnerVisible(QStringLiteral("vc.CustomerID = CustomTrace.CustomerID")));
    return p->Opendataset(QStringLiteral("SELECT CustomTrace.TraceID, CustomTrace.Title, CustomTrace.AddUsername, "
                                         "CustomTrace.TraceTime, CustomTrace.CreateTime FROM CustomTrace%1 "
                                         "ORDER BY CustomTrace.TraceID")
                              .arg(w.clause()),
                          qry, w.params);
}

TModelCustomTraceList BllCustomer::GetTraces(int customerId) const
{
    TModelCustomTraceList out;
    TBaseDbMrg *p = pool();
    if (!p)
        return out;
    Where w;
    w.add(QStringLiteral("CustomTrace.CustomerID = ?"), {customerId});
    w.add(partnerVisible(QStringLiteral("vc.CustomerID = CustomTrace.CustomerID")));
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM CustomTrace%2 ORDER BY CustomTrace.TraceID")
                                       .arg(traceRecord().selectList(QStringLiteral("CustomTrace")), w.clause()),
                                   w.params);
    out = traceRecord().readAll(*q);
    q->close();
    return out;
}

TModelCustomTrace BllCustomer::GetTrace(int traceId) const
{
    TBaseDbMrg *p = pool();
    // IDs of 0 or below are never queried and yield a default note.
    if (!p || traceId <= 0)
        return {};
    Where w;
    w.add(QStringLiteral("CustomTrace.TraceID = ?"), {traceId});
    w.add(partnerVisible(QStringLiteral("vc.CustomerID = CustomTrace.CustomerID")));
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM CustomTrace%2").arg(traceRecord().selectList(QStringLiteral("CustomTrace")), w.clause()), w.params);
    TModelCustomTrace r;
    if (q->recordCount() > 0)
        r = traceRecord().read(*q, 0);
    q->close();
    return r;
}

bool BllCustomer::AddTrace(TModelCustomTrace &value) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    // The note is cleaned and stamped with the current user before the insert. CreateTime comes
    // from the database's clock.
    TModelCustomTrace v = traceRecord().cleaned(value);
    v.AddUserid = CurrentUserID;
    v.AddUsername = line(CurrentUserName);
    return inBatch(p, [&] {
        const Store::Statement s = traceRecord().insert(
            v,
            {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Remark"), QStringLiteral("CustomerID"),
             QStringLiteral("AddUserid"), QStringLiteral("AddUsername"), QStringLiteral("TraceTime")},
            {{QStringLiteral("CreateTime"), p->dialect().now()}});
        if (p->ExecAnSql(s.sql, s.params) != 1)
            return false;
        v.TraceID = int(p->LastInsertId(QStringLiteral("CustomTrace"), QStringLiteral("TraceID")));
        // A non-positive last insert id fails the batch, so the caller never gets a note without
        // an ID.
        if (v.TraceID <= 0)
            return false;
        value = v;
        return true;
    });
}

bool BllCustomer::UpdateTrace(const TModelCustomTrace &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || value.TraceID <= 0)
        return false;
    // Not cleaned, and not limited to the note's author. The author fields are overwritten with
    // the current user.
    TModelCustomTrace v = value;
    v.AddUserid = CurrentUserID;
    v.AddUsername = CurrentUserName;
    const Store::Statement s =
        traceRecord().update(v,
                             {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Remark"),
                              QStringLiteral("TraceTime"), QStringLiteral("AddUserid"), QStringLiteral("AddUsername")},
                             QStringLiteral("TraceID = ?"), {value.TraceID});
    return p->ExecAnSql(s.sql, s.params) == 1;
}

bool BllCustomer::DelTrace(int traceId) const
{
    TBaseDbMrg *p = pool();
    if (!p || traceId <= 0)
        return false;
    return p->ExecAnSql(QStringLiteral("DELETE FROM CustomTrace WHERE TraceID = ?"), {traceId}) == 1;
}

bool BllCustomer::ChangeTrace(const TModelCustomTrace &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || value.TraceID <= 0)
        return false;
    QString where = QStringLiteral("TraceID = ?");
    QVariantList params{value.TraceID};
    // Users other than type 1 may change only their own notes. Another user's note changes no row
    // and returns false.
    if (CurrentUserType != 1) {
        where += QStringLiteral(" AND AddUserid = ?");
        params << CurrentUserID;
    }
    const Store::Statement s = traceRecord().update(
        value, {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Remark"), QStringLiteral("TraceTime")},
        where, params);
    return p->ExecAnSql(s.sql, s.params) == 1;
}

bool BllCustomer::RemoveTrace(int traceId) const
{
    TBaseDbMrg *p = pool();
    if (!p || traceId <= 0)
        return false;
    QString sql = QStringLiteral("DELETE FROM CustomTrace WHERE TraceID = ?");
    QVariantList params{traceId};
    // The same author rule as ChangeTrace. The delete must remove exactly one row.
    if (CurrentUserType != 1) {
        sql += QStringLiteral(" AND AddUserid = ?");
        params << CurrentUserID;
    }
    return p->ExecAnSql(sql, params) == 1;
}

// ------------------------------------------------------------------ transactions

bool BllCustomer::StartBatch() const
{
    TBaseDbMrg *p = pool();
    // Each batch call goes to the pooled connection and returns false when there is none.
    return p && p->StartBatch();
}

bool BllCustomer::CommitBatch() const
{
    TBaseDbMrg *p = pool();
    return p && p->CommitBatch();
}

void BllCustomer::CancelBatch() const
{
    if (TBaseDbMrg *p = pool())
        p->CancelBatch();
}
