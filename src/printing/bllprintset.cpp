#include "bllprintset.h"

#include "app/store.h"

#include <QCryptographicHash>

namespace {
const QString kPrintSet = QStringLiteral("PrintSet");
const QString kPrintTemplate = QStringLiteral("PrintTemplate");
}

QString BllPrintSet::GetItemContent(const QString &item, bool *ok) const
{
    if (ok)
        *ok = false;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return {};
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT ItemContent FROM PrintSet WHERE PrintItem = ? ORDER BY SetID"), 1),
        QVariantList{Store::column(kPrintSet, QStringLiteral("PrintItem"), item)});
    if (ok)
        *ok = q->isOpen();
    const QString text = q->recordCount() > 0 ? Store::readText(q->value(0)) : QString();
    q->close();
    return text;
}

bool BllPrintSet::SaveItemContent(const QString &item, const QString &content) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const QString key = Store::column(kPrintSet, QStringLiteral("PrintItem"), item);
    // The text keeps its own leading blanks and inner line breaks; only
    // control characters and trailing blanks go.
    const QString text = Store::columnMemo(kPrintSet, QStringLiteral("ItemContent"), content);
    return Store::inBatch(p, [&] {
        const int changed = p->ExecAnSql(QStringLiteral("UPDATE PrintSet SET ItemContent = ? WHERE PrintItem = ?"),
                                         QVariantList{text, key});
        if (changed < 0)
            return false;
        if (changed > 0)
            return true;
        return p->ExecAnSql(QStringLiteral("INSERT INTO PrintSet (PrintItem, ItemContent) VALUES (?, ?)"),
                            QVariantList{key, text}) == 1;
    });
}

std::optional<QString> BllPrintTemplate::GetMD5(const QString &item) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT MD5 FROM PrintTemplate WHERE PrintItem = ? ORDER BY SetID"), 1),
        QVariantList{Store::column(kPrintTemplate, QStringLiteral("PrintItem"), item)});
    std::optional<QString> md5;
    if (q->recordCount() > 0)
        md5 = Store::readText(q->value(0)).trimmed();
    q->close();
    return md5;
}

std::optional<QByteArray> BllPrintTemplate::GetTemplate(const QString &item) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(
            QStringLiteral("SELECT SetID, Template FROM PrintTemplate WHERE PrintItem = ? ORDER BY SetID"), 1),
        QVariantList{Store::column(kPrintTemplate, QStringLiteral("PrintItem"), item)});
    std::optional<QByteArray> design;
    if (q->recordCount() > 0)
        design = QByteArray::fromBase64(Store::readText(q->value(1)).toLatin1());
    q->close();
    return design;
}

bool BllPrintTemplate::AddTemplateIfMissing(const QString &item, const QByteArray &design) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || design.isEmpty())
        return false;
    const QString key = Store::column(kPrintTemplate, QStringLiteral("PrintItem"), item);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(design, QCryptographicHash::Md5).toHex());
    return Store::inBatch(p, [&] {
        if (p->ExecAnSql(QStringLiteral("INSERT INTO PrintTemplate (PrintItem, Template, MD5) SELECT ?, ?, ? "
                                        "WHERE NOT EXISTS (SELECT 1 FROM PrintTemplate WHERE PrintItem = ?)"),
                         QVariantList{key, QString::fromLatin1(design.toBase64()), md5, key})
            < 0)
            return false;
        return GetMD5(item).has_value();
    });
}
