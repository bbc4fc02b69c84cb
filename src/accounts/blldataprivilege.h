#pragma once
// Data privileges of the accounts (table DataPrivilege) and the test that the
// windows and stores ask before they show or change guarded data.
#include "model/modeldataprivilege.h"

#include <QList>
#include <QString>

// The data privilege codes.
namespace DataRight {
inline const QString SeeCostPrice = QStringLiteral("1001");        // 查看进价
inline const QString SeeListPrice = QStringLiteral("1002");        // 查看定价
inline const QString EditCostPrice = QStringLiteral("1003");       // 修改进价
inline const QString EditListPrice = QStringLiteral("1004");       // 修改定价
inline const QString SeeSalePrice = QStringLiteral("1005");        // 查看售价
inline const QString EditSalePrice = QStringLiteral("1006");       // 修改售价
inline const QString SeeStockDescription = QStringLiteral("1007"); // 库存描述
inline const QString SeeStockReplacement = QStringLiteral("1008"); // 库存替换型号
inline const QString SeeCustomerDetails = QStringLiteral("2001");  // 查看客户详细资料
inline const QString SeeSupplierDetails = QStringLiteral("2002");  // 查看供应商详细资料
inline const QString SaveSaleWithoutStock = QStringLiteral("3001");// 保存销售单不减库存
inline const QString SeeQuoteSupplier = QStringLiteral("4001");    // 允许查看询报价供应商

struct Item {
    QString code;
    QString caption;    // the check box of the account editor
};
// Every code with its caption, in the order of the account editor.
const QList<Item> &all();
}

// Whether the logged-in user holds the data privilege: administrators hold
// every one, other users those loaded into DataRightList at login.
bool HasDataPrivilege(const QString &code);

class BllDataPrivilege
{
public:
    TmodelDataPrivilegeList GetDataPrivilege(int userid) const;
    bool DeldataPrivilege(int userid) const;
    // Same unit and stopping rule as BllUserPrivilege::ADDUserPrivilege.
    bool ADDdataPrivilege(const TmodelDataPrivilegeList &value) const;
    bool ReplaceDataPrivilege(int userid, const TmodelDataPrivilegeList &value) const;
};
