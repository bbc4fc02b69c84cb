#pragma once
// A sales order written by hand for the benchmarks: the same rows the order
// store writes, by prepared statements on the connection, stock moved by key,
// in one transaction.
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/utils.h"
#include "model/modelsellorder.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>

namespace Bench {

// salesStatus: the order's SalesStatus column (1 or 2).
class DirectSalesOrder
{
public:
    DirectSalesOrder(TDataModule1 &m, int salesStatus) : m_m(m), m_status(salesStatus), m_db(m.ADOConnection1()), m_header(m_db), m_line(m_db), m_stock(m_db), m_log(m_db)
    {
        m_header.prepare(QStringLiteral(
            "INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Fax, Address, "
            "OrderDate, SalesStatus, SalesDate, ReleaseMethod, SalesUserID, SalesUserName, SalePart, Deliverdate, "
            "DepositAmount, PayStatus, PayCurrency, PayMethod, PayAmount, NeedPay, TaxRate, Deliveryman, "
            "CarriageAmount, OthersAmount, ReceMoneyman, Remark, DataFrom, CreateTime, AddUserID, AddUserName, "
            "UpdateUserID, UpdateTime, recvmoneydate, WithoutStock) VALUES (?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, '', 0, "
            "?, '', ?, 0, 2, 1, 1, 0, ?, ?, '', 0, 0, '', '', 1, ?, 1, 'bench', 1, ?, ?, 0)"));
        m_line.prepare(QStringLiteral(
            "INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PModelReplace, PProductor, PProductDate, "
            "PPackage, Punit, PQuantity, PCostPrice, PPrice, StoreLocation, CompanyCode, PaymentAmount, "
            "PaymentTaxAmount, PRemark, SalesOrderGUID) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"));
        m_stock.prepare(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity + ?, 4) WHERE ICGUID = ?"));
        m_log.prepare(QStringLiteral("INSERT INTO OperationLog (LogGUID, UserID, UserName, CreateTime, OperateName, "
                                     "OldData, NewData, OperateType, RequestIP, Status) VALUES (?, 1, 'bench', ?, ?, '', '', "
                                     "1, 'bench', 0)"));
    }

    bool save(const TModelSellOrderEx &o, const QStringList &stockGuids, int n)
    {
        const SqlDialect &d = m_m.dialect();
        auto bind = [&](QSqlQuery &q, const QVariantList &values) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, d.bindValue(values.at(i)));
            if (q.exec())
                return true;
            std::fprintf(stderr, "direct: %s\n", qPrintable(q.lastError().text()));
            return false;
        };
        if (!d.begin(m_db))
            return false;
        const QString guid = NewGuid();
        const QString code = QStringLiteral("DIRECT%1").arg(n, 6, 10, QLatin1Char('0'));
        const QDateTime now = QDateTime::currentDateTime();
        bool ok = bind(m_header, {guid, code, o.CompanyCode, o.CompanyName, o.Linkman, o.Phone, o.OrderDate, m_status, o.SalesDate,
                                  o.SalesUserName, o.Deliverdate, o.NeedPay, o.TaxRate, now, now,
                                  QDateTime(o.recvmoneydate, QTime(0, 0))});
        for (int i = 0; ok && i < o.Stocks.size(); ++i) {
            const TModelSellOrderDetail &l = o.Stocks.at(i);
            ok = bind(m_line, {NewGuid(), l.PModel, l.PProductor, l.PProductDate, l.PPackage, l.Punit, l.PQuantity,
                               l.PCostPrice, l.PPrice, l.StoreLocation, l.CompanyCode, l.PaymentAmount,
                               l.PaymentTaxAmount, guid})
                 && bind(m_stock, {-l.PQuantity, stockGuids.at(i)});
        }
        ok = ok && bind(m_log, {NewGuid(), now, QStringLiteral("新增销售单完成") + code});
        if (!ok) {
            d.rollback(m_db);
            return false;
        }
        return d.commit(m_db);
    }

private:
    TDataModule1 &m_m;
    int m_status;
    QSqlDatabase m_db;
    QSqlQuery m_header, m_line, m_stock, m_log;
};

}
