#pragma once
// The company's own profile: the row of Companys (English name, contact,
// sales order settings, logo) and the read-only values kept in setting.ini.
#include "model/modelcompany.h"

#include <QStringList>

#include <optional>

class BllCompany
{
public:
    // The row without the logo; none when the table has no row or the read failed.
    std::optional<TModelCompany> GetCompany() const;
    // Writes CompanyEngName, Linkman, Postcode, MysellSign, SELLFOOT and
    // SELLDISPLINE (blanks at the end dropped). A table without a row gets one.
    // withProfile: the profile too (SaveProfile), in the same transaction.
    bool SaveCompanyInfo(const TModelCompany &value, bool withProfile = false) const;
    // Writes the profile: CompanyName, CompanyCode, CompanyAddress, CompanyTel,
    // CompanyFax, CompanyEmail and CompanyWeb (trimmed, cut to the columns).
    // A table without a row gets one.
    bool SaveProfile(const TModelCompany &value) const;

    // The stored logo; ok (when given) tells whether it could be read.
    QByteArray GetLogo(bool *ok = nullptr) const;
    bool SetLogo(const QByteArray &image) const;

    // The logo exchange after a login, with the file "logo.bmp" of the
    // program folder (fileName). An administrator's file, when longer than
    // one byte, becomes the stored logo; otherwise a stored logo longer than
    // ten bytes is written to the file. Other users only get the file written
    // when they have none. False when a step failed.
    bool ExchangeLogo(const QString &fileName, bool administrator) const;

    // Puts the sales order settings of the row into the shared values
    // (SellOrderSign, SellFootText, SellShowLines and CompanyEngName); an empty
    // prefix, footer or line setting keeps the shared value.
    static void ApplyToShared(const TModelCompany &value);

    // Sets the shared CompanyName, CompanyCode, CompanyAddress, CompanyTel,
    // CompanyFax, CompanyEmail and CompanyWeb: the stored profile (row), each
    // overridden by setting.ini, section "company", where it holds the key.
    static void LoadProfile(const std::optional<TModelCompany> &row);
    static QString ProfileSection() { return QStringLiteral("company"); }
    // The profile keys that setting.ini holds (they override the stored ones).
    static QStringList ProfileKeysInSettings();
};
