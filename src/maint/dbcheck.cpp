/*
 * Checks a database for file damage and for tables whose totals or links disagree, and collects
 * report lines and Problems into a Result. run(ConnParams) opens a maintenance connection and
 * passes it to run(TMaintConnection&). That function first runs the dialect's integrity check when
 * it has one and stops on damage. It then requires the UserAccount table and runs every Rule from
 * rules(). Each rule query returns only the rows that break the rule, so an empty result means the
 * rule holds, and every row it returns becomes a Problem through describe.
 */
#include "dbcheck.h"

#include "maintdb.h"

#include "app/dialectbulk.h"
#include "app/schema.h"

#include <QFileInfo>
#include <functional>

namespace DbCheck {

namespace {

// At most this many rows of one rule are listed; the count says the rest.
constexpr int kListed = 20;

// name labels both the report lines and the Problems of the rule. sql selects the offending rows.
struct Rule {
    const char *name;
    QString sql;
    // One row of the query as a line of the report.
    std::function<QString(const QVariantList &)> describe;
};

QString num(const QVariant &v)
{
    // A NULL value from a LEFT JOIN converts to 0 and prints as "0.00".
    return QString::number(v.toDouble(), 'f', 2);
}

QList<Rule> rules(const SqlDialect &d)
{
    const QString receipts = d.moneyFromText(QStringLiteral("r.RecvMM"));
    // Stock rule: an item with negative stock must have open shortages summing to that deficit,
    // and an item with zero or positive stock must have none; values are compared at 4 decimals.
    // PQuantity -5 with open shortages 3 and 2 passes. PQuantity 4 with an open shortage of 1 is
    // reported.
    return {
        {"库存与缺货记录不符",
         QStringLiteral("SELECT i.ICID, i.PModel, i.StoreLocation, i.PQuantity, s.open FROM ic i LEFT JOIN "
                        "(SELECT ICGUID, SUM(PQuantity) AS open FROM IClack WHERE PQuantity > 0 GROUP BY ICGUID) s "
                        "ON s.ICGUID = i.ICGUID WHERE ROUND(CASE WHEN i.PQuantity < 0 THEN -i.PQuantity ELSE 0 END, 4) "
                        "<> ROUND(COALESCE(s.open, 0), 4) ORDER BY i.ICID"),
         [](const QVariantList &r) {
             return QStringLiteral("库存 %1 (%2 %3) 数量 %4，未结缺货 %5")
                 .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), num(r.value(3)),
                      num(r.value(4)));
         }},
        {"已收款与收款记录不符",
         QStringLiteral("SELECT o.OrderCode, o.PayAmount, s.received FROM SalesOrder o LEFT JOIN "
                        "(SELECT r.OrderCode, SUM(%1) AS received FROM recvmm r GROUP BY r.OrderCode) s "
                        "ON s.OrderCode = o.OrderCode WHERE ROUND(COALESCE(o.PayAmount, 0), 2) "
                        "<> ROUND(COALESCE(s.received, 0), 2) ORDER BY o.OrderCode")
             .arg(receipts),
         [](const QVariantList &r) {
             // These rows are orders whose PayAmount differs from the sum of their receipts,
             // compared at 2 decimals. A missing amount or an order without receipts counts as 0.
             return QStringLiteral("销售单 %1 已收款 %2，收款记录合计 %3")
                 .arg(r.value(0).toString(), num(r.value(1)), num(r.value(2)));
         }},
        {"应收款与明细不符",
         QStringLiteral("SELECT o.OrderCode, o.NeedPay, COALESCE(s.lines, 0) + COALESCE(o.CarriageAmount, 0) "
                        "+ COALESCE(o.OthersAmount, 0) FROM SalesOrder o LEFT JOIN "
                        "(SELECT SalesOrderGUID, SUM(PaymentTaxAmount) AS lines FROM SalesOrderDetail "
                        "GROUP BY SalesOrderGUID) s ON s.SalesOrderGUID = o.SalesOrderGUID "
                        "WHERE ROUND(COALESCE(o.NeedPay, 0), 2) <> ROUND(COALESCE(s.lines, 0) "
                        "+ COALESCE(o.CarriageAmount, 0) + COALESCE(o.OthersAmount, 0), 2) ORDER BY o.OrderCode"),
         [](const QVariantList &r) {
             // These rows are orders whose NeedPay differs from the sum of their line amounts plus
             // carriage and other charges, compared at 2 decimals.
             return QStringLiteral("销售单 %1 应收款 %2，明细加运费和其他费用合计 %3")
                 .arg(r.value(0).toString(), num(r.value(1)), num(r.value(2)));
         }},
        {"单据没有明细",
         QStringLiteral("SELECT '销售单', o.OrderCode FROM SalesOrder o WHERE NOT EXISTS (SELECT 1 FROM "
                        "SalesOrderDetail d WHERE d.SalesOrderGUID = o.SalesOrderGUID) UNION ALL "
                        "SELECT '入库单', o.OrderCode FROM InStockOrder o WHERE NOT EXISTS (SELECT 1 FROM "
                        "InStockOrderDetail d WHERE d.InStockGUID = o.InStockGUID) ORDER BY 1, 2"),
         [](const QVariantList &r) {
             // These rows are sales or stock-in orders that have no lines at all, sorted by kind
             // and then by order number.
             return QStringLiteral("%1 %2 没有明细").arg(r.value(0).toString(), r.value(1).toString());
         }},
        {"明细没有单据",
         QStringLiteral("SELECT '销售单', d.SalesOrderDetailID FROM SalesOrderDetail d WHERE NOT EXISTS (SELECT 1 "
                        "FROM SalesOrder o WHERE d.SalesOrderGUID = o.SalesOrderGUID) UNION ALL "
                        "SELECT '入库单', d.InStockDetailID FROM InStockOrderDetail d WHERE NOT EXISTS (SELECT 1 "
                        "FROM InStockOrder o WHERE d.InStockGUID = o.InStockGUID) ORDER BY 1, 2"),
         [](const QVariantList &r) {
             // These rows are order lines whose order is missing.
             return QStringLiteral("%1明细 %2 没有所属单据").arg(r.value(0).toString(), r.value(1).toString());
         }},
        {"重复单号",
         QStringLiteral("SELECT '销售单', OrderCode, COUNT(*) FROM SalesOrder GROUP BY OrderCode HAVING COUNT(*) > 1 "
                        "UNION ALL SELECT '入库单', OrderCode, COUNT(*) FROM InStockOrder GROUP BY OrderCode "
                        "HAVING COUNT(*) > 1 ORDER BY 1, 2"),
         [](const QVariantList &r) {
             // These rows are order numbers used more than once within one kind of order, with
             // their count.
             return QStringLiteral("%1单号 %2 用了 %3 次")
                 .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
         }},
    };
}

} // namespace

Result run(TMaintConnection &c)
{
    Result result;
    result.connected = true;
    result.lines << QStringLiteral("检查数据库 ") + Maint::describe(c.params());
    const SqlDialect &d = c.dialect();
    // An empty query means the dialect has no integrity check, and that step is skipped.
    if (const QString sql = DialectBulk::integrityCheckSql(d); !sql.isEmpty()) {
        const auto rows = c.rows(sql);
        QStringList said;
        if (rows)
            for (const QVariantList &r : *rows)
                said << r.value(0).toString();
        // A failed integrity query is treated as damage, because the rules that follow would only
        // read a broken file.
        if (!rows) {
            result.problems << Problem{QStringLiteral("数据库文件损坏"), c.lastError()};
            result.lines << QStringLiteral("数据库文件损坏: ") + c.lastError();
            return result;     // the rules below would read a broken file
        }
        // The check passes only when it returns exactly one row saying "ok". Any other output is
        // listed, up to kListed entries, as damage.
        if (said != QStringList{QStringLiteral("ok")}) {
            for (const QString &s : said.mid(0, kListed))
                result.problems << Problem{QStringLiteral("数据库文件损坏"), s};
            result.lines << QStringLiteral("数据库文件损坏: ") + said.mid(0, kListed).join(QStringLiteral("; "));
            return result;
        }
        result.lines << QStringLiteral("完整性检查: 正常");
    }
    // Without the account table the rules are not run, and error marks the database as foreign.
    if (!Schema::tableExists(c.pool(), QStringLiteral("UserAccount"))) {
        result.error = QStringLiteral("不是本系统的数据库");
        result.lines << result.error;
        return result;
    }
    for (const Rule &rule : rules(d)) {
        const QString name = QString::fromUtf8(rule.name);
        const auto rows = c.rows(rule.sql);
        // A failing rule query sets error, with the last failure overwriting earlier ones, and the
        // remaining rules still run.
        if (!rows) {
            result.error = name + QStringLiteral(": ") + c.lastError();
            result.lines << QStringLiteral("%1: 不能检查 (%2)").arg(name, c.lastError());
            continue;
        }
        if (rows->isEmpty()) {
            result.lines << name + QStringLiteral(": 无");
            continue;
        }
        result.lines << QStringLiteral("%1: %2 处").arg(name).arg(rows->size());
        // Every row becomes a Problem, but only the first kListed rows are written into the report
        // lines.
        for (int i = 0; i < rows->size(); ++i) {
            const QString text = rule.describe(rows->at(i));
            result.problems << Problem{name, text};
            if (i < kListed)
                result.lines << QStringLiteral("  ") + text;
        }
        if (rows->size() > kListed)
            result.lines << QStringLiteral("  ……另有 %1 处").arg(rows->size() - kListed);
    }
    result.lines << (result.ok() ? QStringLiteral("检查通过") : QStringLiteral("发现问题"));
    return result;
}

Result run(const ConnParams &params)
{
    // A missing SQLite file is reported without trying to open it, and run(TMaintConnection&) is
    // never reached in that case.
    TMaintConnection c(QStringLiteral("zelko_check"));
    QString err;
    if (params.type == DbType::SQLite && !QFileInfo(params.file).isFile())
        err = QStringLiteral("文件不存在");
    if (!err.isEmpty() || !c.open(params, &err, false)) {
        Result r;
        r.error = QStringLiteral("不能连接数据库: ") + err;
        r.lines << r.error;
        return r;
    }
    return run(c);
}

}
