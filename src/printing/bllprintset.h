#pragma once
// Print texts (table PrintSet: the sales contract body "SellHeTong") and
// report templates kept in the database (table PrintTemplate: a design file
// in Base64 with its MD5, by print item).
#include <QByteArray>
#include <QString>
#include <optional>

class BllPrintSet
{
public:
    // Name of the sales contract body.
    static QString sellContractItem() { return QStringLiteral("SellHeTong"); }
    // The text of the first row of the item; empty without a row. ok is false
    // when it could not be read.
    QString GetItemContent(const QString &item, bool *ok = nullptr) const;
    // Stores the text as the item's one text, in one transaction: the rows
    // of the item are updated, or a row is added when there is none. The
    // text is stored as typed (quotes and line breaks included). False when
    // nothing was stored.
    bool SaveItemContent(const QString &item, const QString &content) const;
};

class BllPrintTemplate
{
public:
    struct Template {
        QByteArray design; // the decoded design file
        QString md5;       // as stored
    };
    // The stored MD5 of the item's template (no row: nullopt).
    std::optional<QString> GetMD5(const QString &item) const;
    // The item's decoded design file (no row: nullopt).
    std::optional<QByteArray> GetTemplate(const QString &item) const;
    // Adds a template for the item unless it has one (one statement); the
    // MD5 is computed from the design. True when a row exists afterwards.
    bool AddTemplateIfMissing(const QString &item, const QByteArray &design) const;
};
