#pragma once
// The shortage list of "缺货记录查询管理" and the units of work of the
// shortage windows: deleting selected records and storing the records
// entered by hand, each all or nothing.
#include "model/modeliclack.h"

#include <QDateTime>
#include <QStringList>

class TPoolQuery;

struct TLackCriteria {
    enum Field { Model, Productor, Package, ProductDate };
    Field field = Model;
    // Model, brand and package: the value starts with it (literally, without
    // regard to case); date code: equal. Blank: any.
    QString text;
    QString userName;       // blank: every user
    QDateTime from, to;     // CreateTime within; invalid: open
};

class BllICLackQry
{
public:
    // The records of the criteria by CreateTime, with the columns lackid,
    // lackguid, pmodel, pproductor, Ppackage, PProductDate, pquantity,
    // Pcostprice, pprice, ExpectPrice, QuotePrice, packaging, remark,
    // lacklevel, companycode, companyname, linkman, Createtime, AddUsername,
    // lacktype, ICGUID. Prices the user may not see read 0. The caller closes
    // the query; null while the program is not connected.
    TPoolQuery *Query(const TLackCriteria &criteria) const;
    // Deletes the records in one transaction; false (nothing deleted) when any failed.
    bool DelAll(const QStringList &guids) const;
    // Stores the records (BllICLack::Add) in one transaction; false (nothing
    // stored) when any failed.
    bool AddAll(TModelICLackList &records) const;
};
