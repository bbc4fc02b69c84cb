#include "bllcustomer.h"

#include "accounts/blldataprivilege.h"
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

// A memo text as written: trailing blanks and line breaks removed.
QString memo(const QString &value)
{
    return Store::memo(value);
}

// GUIDs are kept in upper case.
QString guidKey(const QString &guid)
{
    return guid.trimmed().toUpper();
}

TModelcustomer normalised(const TModelcustomer &v)
{
    TModelcustomer r = v;
    r.CustomerGuid = guidKey(v.CustomerGuid);
    r.CompanyName = Store::column(QStringLiteral("Customer"), QStringLiteral("CompanyName"), v.CompanyName);
    r.Homepage = Store::column(QStringLiteral("Customer"), QStringLiteral("Homepage"), v.Homepage);
    r.Address = Store::column(QStringLiteral("Customer"), QStringLiteral("Address"), v.Address);
    r.LinkMan = Store::column(QStringLiteral("Customer"), QStringLiteral("LinkMan"), v.LinkMan);
    r.Phone = Store::column(QStringLiteral("Customer"), QStringLiteral("Phone"), v.Phone);
    r.Fax = Store::column(QStringLiteral("Customer"), QStringLiteral("Fax"), v.Fax);
    r.Bank = Store::column(QStringLiteral("Customer"), QStringLiteral("Bank"), v.Bank);
    r.BankCount = Store::column(QStringLiteral("Customer"), QStringLiteral("BankCount"), v.BankCount);
    r.CompanyCode = Store::column(QStringLiteral("Customer"), QStringLiteral("CompanyCode"), v.CompanyCode);
    r.PrimaryBusiness = Store::columnMemo(QStringLiteral("Customer"), QStringLiteral("PrimaryBusiness"), v.PrimaryBusiness);
    r.CustomerLevel = Store::column(QStringLiteral("Customer"), QStringLiteral("CustomerLevel"), v.CustomerLevel);
    r.Postcode = Store::column(QStringLiteral("Customer"), QStringLiteral("Postcode"), v.Postcode);
    r.Introduction = Store::columnMemo(QStringLiteral("Customer"), QStringLiteral("Introduction"), v.Introduction);
    r.Remark = Store::columnMemo(QStringLiteral("Customer"), QStringLiteral("Remark"), v.Remark);
    return r;
}

TModelCustomerMan normalised(const TModelCustomerMan &v)
{
    TModelCustomerMan r = v;
    r.CustomerContactGUID = guidKey(v.CustomerContactGUID);
    r.CustomerGUID = guidKey(v.CustomerGUID);
    r.Name = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Name"), v.Name);
    r.Position = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Position"), v.Position);
    r.Telephone = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Telephone"), v.Telephone);
    r.Mobile = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Mobile"), v.Mobile);
    r.Email = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Email"), v.Email);
    r.QQ = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("QQ"), v.QQ);
    r.Msn = Store::column(QStringLiteral("CustomerMan"), QStringLiteral("Msn"), v.Msn);
    return r;
}


// ------------------------------------------------------------------ reading

const char *const kCustomerColumns =
    "Customer.CustomerID, Customer.CustomerGUID, Customer.CompanyName, Customer.Homepage, Customer.Address, "
    "Customer.LinkMan, Customer.Phone, Customer.Fax, Customer.Bank, Customer.BankCount, Customer.CompanyCode, "
    "Customer.PrimaryBusiness, Customer.CustomerLevel, Customer.Postcode, Customer.Introduction, Customer.Remark, "
    "Customer.CustomerType, Customer.IsSecrecy, Customer.AddUserID, Customer.AddUserName, Customer.CreateTime, "
    "Customer.UpdateTime, Customer.UpdateUserid";

const char *const kContactColumns =
    "CustomerMan.ContactID, CustomerMan.CustomerContactGUID, CustomerMan.Name, CustomerMan.Position, "
    "CustomerMan.Telephone, CustomerMan.Mobile, CustomerMan.Email, CustomerMan.QQ, CustomerMan.Msn, "
    "CustomerMan.CustomerGUID";

const char *const kTraceColumns =
    "CustomTrace.TraceID, CustomTrace.Title, CustomTrace.Message, CustomTrace.Remark, CustomTrace.CustomerID, "
    "CustomTrace.AddUserid, CustomTrace.AddUsername, CustomTrace.TraceTime, CustomTrace.CreateTime";


TModelcustomer customerFrom(const TPoolQuery &q, int row)
{
    const Store::Row v(q, row);
    TModelcustomer r;
    r.CustomerID = v.integer(QStringLiteral("CustomerID"));
    r.CustomerGuid = v.text(QStringLiteral("CustomerGUID"));
    r.CompanyName = v.text(QStringLiteral("CompanyName"));
    r.Homepage = v.text(QStringLiteral("Homepage"));
    r.Address = v.text(QStringLiteral("Address"));
    r.LinkMan = v.text(QStringLiteral("LinkMan"));
    r.Phone = v.text(QStringLiteral("Phone"));
    r.Fax = v.text(QStringLiteral("Fax"));
    r.Bank = v.text(QStringLiteral("Bank"));
    r.BankCount = v.text(QStringLiteral("BankCount"));
    r.CompanyCode = v.text(QStringLiteral("CompanyCode"));
    r.PrimaryBusiness = v.text(QStringLiteral("PrimaryBusiness"));
    r.CustomerLevel = v.text(QStringLiteral("CustomerLevel"));
    r.Postcode = v.text(QStringLiteral("Postcode"));
    r.Introduction = v.text(QStringLiteral("Introduction"));
    r.Remark = v.text(QStringLiteral("Remark"));
    r.CustomerType = v.integer(QStringLiteral("CustomerType"));
    r.IsSecrecy = v.integer(QStringLiteral("IsSecrecy"));
    r.AddUserID = v.integer(QStringLiteral("AddUserID"));
    r.AddUserName = v.text(QStringLiteral("AddUserName"));
    r.CreateTime = v.dateTime(QStringLiteral("CreateTime"));
    r.UpdateTime = v.dateTime(QStringLiteral("UpdateTime"));
    r.UpdateUserid = v.integer(QStringLiteral("UpdateUserid"));
    return r;
}

TModelCustomerMan contactFrom(const TPoolQuery &q, int row)
{
    const Store::Row v(q, row);
    TModelCustomerMan r;
    r.ContactID = v.integer(QStringLiteral("ContactID"));
    r.CustomerContactGUID = v.text(QStringLiteral("CustomerContactGUID"));
    r.Name = v.text(QStringLiteral("Name"));
    r.Position = v.text(QStringLiteral("Position"));
    r.Telephone = v.text(QStringLiteral("Telephone"));
    r.Mobile = v.text(QStringLiteral("Mobile"));
    r.Email = v.text(QStringLiteral("Email"));
    r.QQ = v.text(QStringLiteral("QQ"));
    r.Msn = v.text(QStringLiteral("Msn"));
    r.CustomerGUID = v.text(QStringLiteral("CustomerGUID"));
    return r;
}

TModelCustomTrace traceFrom(const TPoolQuery &q, int row)
{
    const Store::Row v(q, row);
    TModelCustomTrace r;
    r.TraceID = v.integer(QStringLiteral("TraceID"));
    r.Title = v.text(QStringLiteral("Title"));
    r.Message = v.text(QStringLiteral("Message"));
    r.Remark = v.text(QStringLiteral("Remark"));
    r.CustomerID = v.integer(QStringLiteral("CustomerID"));
    r.AddUserid = v.integer(QStringLiteral("AddUserid"));
    r.AddUsername = v.text(QStringLiteral("AddUsername"));
    r.TraceTime = v.dateTime(QStringLiteral("TraceTime"));
    r.CreateTime = v.dateTime(QStringLiteral("CreateTime"));
    return r;
}

// ------------------------------------------------------------------ conditions

using Store::Where;

// Partners of kind t and of kind 3.
SqlCond kindCond(int kind)
{
    return {QStringLiteral("Customer.CustomerType IN (?, 3)"), {kind}};
}

QString rightOfKind(int kind)
{
    return kind == CustomerKind::Customer ? DataRight::SeeCustomerDetails : DataRight::SeeSupplierDetails;
}

// Whom the listing and the look-up by code of a kind show: everybody's
// partners with the kind's privilege, else the user's own.
SqlCond kindVisibility(int kind)
{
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
    const SqlCond v = keyVisibility(QStringLiteral("vc"));
    if (v.sql.isEmpty())
        return {};
    return {QStringLiteral("EXISTS (SELECT 1 FROM Customer vc WHERE %1 AND %2)").arg(link, v.sql), v.params};
}

bool isContactField(TCustomerCriteria::Field f)
{
    using F = TCustomerCriteria::Field;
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
    return QStringLiteral("Customer.CompanyName");
}

// The criteria as conditions on Customer and on the first contact, joined as CustomerMan.
void addCriteria(Where &w, const SqlDialect &d, const TCustomerCriteria &c)
{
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
    if (c.secrecy == 1)
        w.add(QStringLiteral("Customer.IsSecrecy = 1"));
    else if (c.secrecy == 0)
        w.add(QStringLiteral("COALESCE(Customer.IsSecrecy, 0) <> 1"));
    if (!c.codes.isEmpty()) {
        QVariantList codes;
        for (const QString &code : c.codes)
            codes << line(code);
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
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerType = ? AND CompanyCode = ?");
    QVariantList params{kind, line(code)};
    if (!except.isEmpty()) {
        sql += QStringLiteral(" AND CustomerGUID <> ?");
        params << except;
    }
    TPoolQuery *q = p->OpenDataset(sql, params);
    const int n = q->isOpen() && q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

// The stored row of a partner, read inside the running transaction.
bool readCustomer(TBaseDbMrg *p, const QString &guid, TModelcustomer *out)
{
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM Customer WHERE Customer.CustomerGUID = ?").arg(QLatin1String(kCustomerColumns)),
        {guid});
    const bool found = q->isOpen() && q->recordCount() > 0;
    if (found)
        *out = customerFrom(*q, 0);
    q->close();
    return found;
}

// Inserts the row of a partner whose code is known to be free; the
// statement text is the same for every partner (prepared once).
bool insertRow(TBaseDbMrg *p, const TModelcustomer &v)
{
    const QString now = p->dialect().now();
    const QString sql = QStringLiteral(
        "INSERT INTO Customer (CustomerGUID, CompanyName, Homepage, Address, LinkMan, Phone, Fax, Bank, BankCount, "
        "CompanyCode, PrimaryBusiness, CustomerLevel, Postcode, Introduction, Remark, CustomerType, IsSecrecy, "
        "AddUserID, AddUserName, CreateTime, UpdateTime, UpdateUserid) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, %1, ?)")
                            .arg(now);
    const QVariantList params{v.CustomerGuid, v.CompanyName, v.Homepage, v.Address, v.LinkMan, v.Phone, v.Fax,
                              v.Bank, v.BankCount, v.CompanyCode, v.PrimaryBusiness, v.CustomerLevel, v.Postcode,
                              v.Introduction, v.Remark, v.CustomerType, v.IsSecrecy, v.AddUserID, v.AddUserName,
                              v.UpdateUserid};
    return p->ExecAnSql(sql, params) == 1;
}

// Inserts a partner whose code is known to be free; fills key and times.
bool insertCustomer(TBaseDbMrg *p, TModelcustomer &v)
{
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
    TModelcustomer v = normalised(value);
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
    if (!lockCodes(p, v.CustomerType))
        return false;
    const int n = codeCount(p, v.CustomerType, v.CompanyCode);
    if (n < 0)
        return false;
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
    return QString::number(kind) + QLatin1Char(':') + code.toCaseFolded();
}

// Adds the codes of `rows` that a stored partner of the same kind holds to
// *taken (as codeKey()s); a few statements for the whole list. False when
// one failed.
bool findTakenCodes(TBaseDbMrg *p, const TModelcustomerList &rows, QSet<QString> *taken)
{
    QMap<int, QStringList> byKind;
    QSet<QString> asked;
    for (const TModelcustomer &v : rows)
        if (!asked.contains(codeKey(v.CustomerType, v.CompanyCode))) {
            asked.insert(codeKey(v.CustomerType, v.CompanyCode));
            byKind[v.CustomerType] << v.CompanyCode;
        }
    for (auto k = byKind.cbegin(); k != byKind.cend(); ++k) {
        const QStringList &codes = k.value();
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
    QHash<QString, int> at;
    QStringList guids;
    for (int i : which) {
        at.insert(rows.at(i).CustomerGuid.toUpper(), i);
        guids << rows.at(i).CustomerGuid;
    }
    for (qsizetype from = 0; from < guids.size(); from += kCodesPerStatement) {
        const QStringList part = guids.mid(from, kCodesPerStatement);
        QVariantList params;
        for (const QString &g : part)
            params << g;
        TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT CustomerGUID, CustomerID, CreateTime, UpdateTime "
                                                      "FROM Customer WHERE CustomerGUID IN (%1)")
                                           .arg(placeholders(part.size())),
                                       params);
        const bool ok = q->isOpen() && q->recordCount() == part.size();
        for (int r = 0; ok && r < q->recordCount(); ++r) {
            const Store::Row v(*q, r);
            TModelcustomer &row = rows[at.value(v.text(QStringLiteral("CustomerGUID")).toUpper())];
            row.CustomerID = v.integer(QStringLiteral("CustomerID"));
            row.CreateTime = v.dateTime(QStringLiteral("CreateTime"));
            row.UpdateTime = v.dateTime(QStringLiteral("UpdateTime"));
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
    for (int kind : kinds)
        if (!lockCodes(p, kind))
            return failAt(TCustomerBatchFault::Failed, -1);
    QSet<QString> taken;
    if (!findTakenCodes(p, rows, &taken))
        return failAt(TCustomerBatchFault::Failed, -1);

    QSet<QString> seen;
    QList<int> insert;
    insert.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TModelcustomer &v = rows.at(i);
        if (strict && v.CompanyCode.isEmpty())
            return failAt(TCustomerBatchFault::BlankCode, i);
        if (strict && v.CompanyName.isEmpty())
            return failAt(TCustomerBatchFault::BlankName, i, v.CompanyCode);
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
        if (progress && n % 500 == 0 && !progress(n, total))
            return failAt(TCustomerBatchFault::Cancelled, -1);
        if (!insertRow(p, rows[i]))
            return failAt(TCustomerBatchFault::Refused, i, rows.at(i).CompanyCode);
    }
    if (progress && !progress(total, total))
        return failAt(TCustomerBatchFault::Cancelled, -1);
    if (!readBackKeys(p, rows, insert))
        return failAt(TCustomerBatchFault::Failed, -1);
    for (int i : insert)
        list[i] = rows.at(i);
    if (added)
        *added = int(insert.size());
    return true;
}

bool updatePartner(TBaseDbMrg *p, TModelcustomer &value)
{
    TModelcustomer v = normalised(value);
    if (v.CustomerGuid.isEmpty())
        return false;
    TModelcustomer stored;
    if (!readCustomer(p, v.CustomerGuid, &stored) || stored.IsSecrecy == 1)
        return false;
    // A partner that keeps its code and kind keeps its place, even where an
    // older database holds the code twice.
    const bool recoded = v.CustomerType != stored.CustomerType
                         || v.CompanyCode.compare(stored.CompanyCode.trimmed(), Qt::CaseInsensitive) != 0;
    if (recoded) {
        if (!lockCodes(p, v.CustomerType))
            return false;
        if (codeCount(p, v.CustomerType, v.CompanyCode, v.CustomerGuid) != 0)
            return false;
    }
    const QString sql = QStringLiteral(
        "UPDATE Customer SET CompanyName = ?, Homepage = ?, Address = ?, LinkMan = ?, Phone = ?, Fax = ?, Bank = ?, "
        "BankCount = ?, CompanyCode = ?, PrimaryBusiness = ?, CustomerLevel = ?, Postcode = ?, Introduction = ?, "
        "Remark = ?, CustomerType = ?, UpdateTime = %1, UpdateUserid = ? "
        "WHERE CustomerGUID = ? AND COALESCE(IsSecrecy, 0) <> 1")
                            .arg(p->dialect().now());
    const QVariantList params{v.CompanyName, v.Homepage, v.Address, v.LinkMan, v.Phone, v.Fax, v.Bank,
                              v.BankCount, v.CompanyCode, v.PrimaryBusiness, v.CustomerLevel, v.Postcode,
                              v.Introduction, v.Remark, v.CustomerType, CurrentUserID, v.CustomerGuid};
    if (p->ExecAnSql(sql, params) != 1)
        return false;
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
    if (guid.isEmpty() || !readCustomer(p, guid, &stored) || stored.IsSecrecy == 1)
        return true;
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
    const QString sql = QStringLiteral(
        "INSERT INTO CustomerMan (CustomerGUID, CustomerContactGUID, Name, Position, Telephone, Mobile, Email, QQ, "
        "Msn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (TModelCustomerMan &item : list) {
        TModelCustomerMan v = normalised(item);
        if (v.CustomerContactGUID.isEmpty())
            v.CustomerContactGUID = NewGuid();
        if (p->ExecAnSql(sql, {v.CustomerGUID, v.CustomerContactGUID, v.Name, v.Position, v.Telephone, v.Mobile,
                               v.Email, v.QQ, v.Msn})
            != 1)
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
    return text.trimmed().isEmpty() && ownerName.trimmed().isEmpty() && ownerId == 0 && secrecy < 0
           && codes.isEmpty() && guids.isEmpty();
}

// ------------------------------------------------------------------ partners

bool BllCustomer::ExistsByCode(int customtype, const QString &code) const
{
    TBaseDbMrg *p = pool();
    return p && codeCount(p, customtype, code) > 0;
}

bool BllCustomer::AddCustomer(TModelcustomer &value) const
{
    TBaseDbMrg *p = pool();
    TModelcustomer v = value;
    bool taken = false;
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
    return inBatch(p, [&] { return deletePartner(p, guidKey(guid), &gone) && gone; });
}

TModelcustomer BllCustomer::GetCustomer(const QString &gid) const
{
    TBaseDbMrg *p = pool();
    const QString guid = guidKey(gid);
    if (!p || guid.isEmpty())
        return {};
    Where w;
    w.add(QStringLiteral("Customer.CustomerGUID = ?"), {guid});
    w.add(keyVisibility(QStringLiteral("Customer")));
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM Customer%2").arg(QLatin1String(kCustomerColumns), w.clause()), w.params);
    TModelcustomer r;
    if (q->recordCount() > 0)
        r = customerFrom(*q, 0);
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
    const QString sql = p->dialect().limited(QStringLiteral("SELECT %1 FROM Customer%2 ORDER BY Customer.CustomerID")
                                                 .arg(QLatin1String(kCustomerColumns), w.clause()),
                                             1);
    TPoolQuery *q = p->OpenDataset(sql, w.params);
    TModelcustomer r;
    if (q->recordCount() > 0)
        r = customerFrom(*q, 0);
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
    const bool contact = !criteria.text.trimmed().isEmpty() && isContactField(criteria.field);
    const QString from = contact ? withFirstContact(p->dialect()) : QStringLiteral("Customer");
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY Customer.CustomerID")
                                       .arg(QLatin1String(kCustomerColumns), from, w.clause()),
                                   w.params);
    out.reserve(q->recordCount());
    for (int i = 0; i < q->recordCount(); ++i)
        out << customerFrom(*q, i);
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
    if (!g.isEmpty())
        w.add(QStringLiteral("CustomerMan.CustomerGUID = ?"), {g});
    w.add(partnerVisible(QStringLiteral("vc.CustomerGUID = CustomerMan.CustomerGUID")));
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM CustomerMan%2 ORDER BY CustomerMan.ContactID")
                                       .arg(QLatin1String(kContactColumns), w.clause()),
                                   w.params);
    out.reserve(q->recordCount());
    for (int i = 0; i < q->recordCount(); ++i)
        out << contactFrom(*q, i);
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
    return updateEach(guids, QStringLiteral("UPDATE Customer SET IsSecrecy = ? WHERE CustomerGUID = ?"),
                      {isSecrecy == 1 ? 1 : 0});
}

bool BllCustomer::GiveCustomers(const QStringList &guids, int userId, const QString &userName) const
{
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
                                       .arg(QLatin1String(kTraceColumns), w.clause()),
                                   w.params);
    out.reserve(q->recordCount());
    for (int i = 0; i < q->recordCount(); ++i)
        out << traceFrom(*q, i);
    q->close();
    return out;
}

TModelCustomTrace BllCustomer::GetTrace(int traceId) const
{
    TBaseDbMrg *p = pool();
    if (!p || traceId <= 0)
        return {};
    Where w;
    w.add(QStringLiteral("CustomTrace.TraceID = ?"), {traceId});
    w.add(partnerVisible(QStringLiteral("vc.CustomerID = CustomTrace.CustomerID")));
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM CustomTrace%2").arg(QLatin1String(kTraceColumns), w.clause()), w.params);
    TModelCustomTrace r;
    if (q->recordCount() > 0)
        r = traceFrom(*q, 0);
    q->close();
    return r;
}

bool BllCustomer::AddTrace(TModelCustomTrace &value) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    TModelCustomTrace v = value;
    v.Title = line(v.Title);
    v.Message = memo(v.Message);
    v.Remark = memo(v.Remark);
    v.AddUserid = CurrentUserID;
    v.AddUsername = line(CurrentUserName);
    return inBatch(p, [&] {
        if (p->ExecAnSql(QStringLiteral("INSERT INTO CustomTrace (Title, Message, Remark, CustomerID, AddUserid, "
                                        "AddUsername, TraceTime, CreateTime) VALUES (?, ?, ?, ?, ?, ?, ?, %1)")
                             .arg(p->dialect().now()),
                         {v.Title, v.Message, v.Remark, v.CustomerID, v.AddUserid, v.AddUsername, v.TraceTime})
            != 1)
            return false;
        v.TraceID = int(p->LastInsertId(QStringLiteral("CustomTrace"), QStringLiteral("TraceID")));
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
    return p->ExecAnSql(QStringLiteral("UPDATE CustomTrace SET Title = ?, Message = ?, Remark = ?, TraceTime = ?, "
                                       "AddUserid = ?, AddUsername = ? WHERE TraceID = ?"),
                        {line(value.Title), memo(value.Message), memo(value.Remark), value.TraceTime, CurrentUserID,
                         line(CurrentUserName), value.TraceID})
           == 1;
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
    QString sql = QStringLiteral("UPDATE CustomTrace SET Title = ?, Message = ?, Remark = ?, TraceTime = ? "
                                 "WHERE TraceID = ?");
    QVariantList params{line(value.Title), memo(value.Message), memo(value.Remark), value.TraceTime, value.TraceID};
    if (CurrentUserType != 1) {
        sql += QStringLiteral(" AND AddUserid = ?");
        params << CurrentUserID;
    }
    return p->ExecAnSql(sql, params) == 1;
}

bool BllCustomer::RemoveTrace(int traceId) const
{
    TBaseDbMrg *p = pool();
    if (!p || traceId <= 0)
        return false;
    QString sql = QStringLiteral("DELETE FROM CustomTrace WHERE TraceID = ?");
    QVariantList params{traceId};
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
