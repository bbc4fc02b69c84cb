#include "bllcompany.h"

#include "app/globals.h"
#include "app/settings.h"
#include "app/store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The key of the first row, 0 when there is none, -1 when the read failed.
int firstCompanyId(TBaseDbMrg *p)
{
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT CompanyID FROM Companys ORDER BY CompanyID"), 1), QVariantList{});
    const bool open = q->isOpen();
    const int id = q->recordCount() > 0 ? Store::readInt(q->value(0)) : 0;
    q->close();
    return open ? id : -1;
}

} // namespace

std::optional<TModelCompany> BllCompany::GetCompany() const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT CompanyID, CompanyEngName, Linkman, Postcode, MysellSign, "
                                            "SELLFOOT, SELLDISPLINE, CompanyName, CompanyCode, CompanyAddress, "
                                            "CompanyTel, CompanyFax, CompanyEmail, CompanyWeb FROM Companys "
                                            "ORDER BY CompanyID"),
                             1),
        QVariantList{});
    std::optional<TModelCompany> result;
    if (q->recordCount() > 0) {
        TModelCompany c;
        c.CompanyID = Store::readInt(q->value(0));
        c.CompanyEngName = Store::readText(q->value(1));
        c.Linkman = Store::readText(q->value(2));
        c.Postcode = Store::readText(q->value(3));
        c.MysellSign = Store::readText(q->value(4));
        c.SELLFOOT = Store::readText(q->value(5));
        c.SELLDISPLINE = Store::readText(q->value(6));
        c.CompanyName = Store::readText(q->value(7));
        c.CompanyCode = Store::readText(q->value(8));
        c.CompanyAddress = Store::readText(q->value(9));
        c.CompanyTel = Store::readText(q->value(10));
        c.CompanyFax = Store::readText(q->value(11));
        c.CompanyEmail = Store::readText(q->value(12));
        c.CompanyWeb = Store::readText(q->value(13));
        result = c;
    }
    q->close();
    return result;
}

bool BllCompany::SaveCompanyInfo(const TModelCompany &value, bool withProfile) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const QVariantList values{trimEnd(value.CompanyEngName), trimEnd(value.Linkman), trimEnd(value.Postcode),
                              trimEnd(value.MysellSign),     trimEnd(value.SELLFOOT), trimEnd(value.SELLDISPLINE)};
    return Store::inBatch(p, [&] {
        const int id = firstCompanyId(p);
        if (id < 0)
            return false;
        bool saved;
        if (id == 0) {
            saved = p->ExecAnSql(QStringLiteral("INSERT INTO Companys (CompanyEngName, Linkman, Postcode, MysellSign, "
                                                "SELLFOOT, SELLDISPLINE) VALUES (?, ?, ?, ?, ?, ?)"),
                                 values) == 1;
        } else {
            QVariantList params = values;
            params << id;
            saved = p->ExecAnSql(QStringLiteral("UPDATE Companys SET CompanyEngName = ?, Linkman = ?, Postcode = ?, "
                                                "MysellSign = ?, SELLFOOT = ?, SELLDISPLINE = ? WHERE CompanyID = ?"),
                                 params) == 1;
        }
        return saved && (!withProfile || SaveProfile(value));
    });
}

bool BllCompany::SaveProfile(const TModelCompany &value) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const QString table = QStringLiteral("Companys");
    const QVariantList values{Store::column(table, QStringLiteral("CompanyName"), value.CompanyName),
                              Store::column(table, QStringLiteral("CompanyCode"), value.CompanyCode),
                              Store::column(table, QStringLiteral("CompanyAddress"), value.CompanyAddress),
                              Store::column(table, QStringLiteral("CompanyTel"), value.CompanyTel),
                              Store::column(table, QStringLiteral("CompanyFax"), value.CompanyFax),
                              Store::column(table, QStringLiteral("CompanyEmail"), value.CompanyEmail),
                              Store::column(table, QStringLiteral("CompanyWeb"), value.CompanyWeb)};
    return Store::inBatch(p, [&] {
        const int id = firstCompanyId(p);
        if (id < 0)
            return false;
        if (id == 0)
            return p->ExecAnSql(QStringLiteral("INSERT INTO Companys (CompanyName, CompanyCode, CompanyAddress, "
                                               "CompanyTel, CompanyFax, CompanyEmail, CompanyWeb) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                values) == 1;
        QVariantList params = values;
        params << id;
        return p->ExecAnSql(QStringLiteral("UPDATE Companys SET CompanyName = ?, CompanyCode = ?, CompanyAddress = ?, "
                                           "CompanyTel = ?, CompanyFax = ?, CompanyEmail = ?, CompanyWeb = ? "
                                           "WHERE CompanyID = ?"),
                            params) == 1;
    });
}

QByteArray BllCompany::GetLogo(bool *ok) const
{
    TBaseDbMrg *p = Store::pool();
    if (ok)
        *ok = false;
    if (!p)
        return {};
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT LogoImg FROM Companys ORDER BY CompanyID"), 1), QVariantList{});
    if (ok)
        *ok = q->isOpen();
    const QByteArray image = q->recordCount() > 0 ? q->value(0).toByteArray() : QByteArray();
    q->close();
    return image;
}

bool BllCompany::SetLogo(const QByteArray &image) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    return Store::inBatch(p, [&] {
        const int id = firstCompanyId(p);
        if (id < 0)
            return false;
        if (id == 0)
            return p->ExecAnSql(QStringLiteral("INSERT INTO Companys (LogoImg) VALUES (?)"), {image}) == 1;
        return p->ExecAnSql(QStringLiteral("UPDATE Companys SET LogoImg = ? WHERE CompanyID = ?"), {image, id}) == 1;
    });
}

bool BllCompany::ExchangeLogo(const QString &fileName, bool administrator) const
{
    const QFileInfo file(fileName);
    if (administrator && file.isFile() && file.size() > 1) {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        return SetLogo(f.readAll());
    }
    if (!administrator && file.exists())
        return true;
    bool ok = false;
    const QByteArray stored = GetLogo(&ok);
    if (!ok)
        return false;
    // Nothing worth a file: an administrator's limit is ten bytes, and nobody
    // gets an empty file that would keep a later logo from arriving.
    if (stored.size() <= (administrator ? 10 : 0))
        return true;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(stored);
    return out.commit();
}

void BllCompany::ApplyToShared(const TModelCompany &value)
{
    CompanyEngName = value.CompanyEngName;
    if (!value.MysellSign.trimmed().isEmpty())
        SellOrderSign = value.MysellSign.trimmed();
    if (!value.SELLFOOT.trimmed().isEmpty())
        SellFootText = value.SELLFOOT;
    // A row that never had the setting keeps the program's default (with lines).
    if (!value.SELLDISPLINE.trimmed().isEmpty())
        SellShowLines = value.SELLDISPLINE.trimmed() == QLatin1String("1");
}

namespace {

// The profile values by their setting.ini key.
const QList<std::pair<const char *, QString TModelCompany::*>> &profileKeys()
{
    static const QList<std::pair<const char *, QString TModelCompany::*>> keys{
        {"CompanyName", &TModelCompany::CompanyName},   {"CompanyCode", &TModelCompany::CompanyCode},
        {"CompanyAddress", &TModelCompany::CompanyAddress}, {"CompanyTel", &TModelCompany::CompanyTel},
        {"CompanyFax", &TModelCompany::CompanyFax},     {"CompanyEmail", &TModelCompany::CompanyEmail},
        {"CompanyWeb", &TModelCompany::CompanyWeb}};
    return keys;
}

} // namespace

QStringList BllCompany::ProfileKeysInSettings()
{
    QSettings s(TSettingIni().path(), QSettings::IniFormat);
    s.beginGroup(ProfileSection());
    QStringList present;
    for (const auto &[key, member] : profileKeys())
        if (s.contains(QLatin1String(key)))
            present << QLatin1String(key);
    return present;
}

void BllCompany::LoadProfile(const std::optional<TModelCompany> &row)
{
    TModelCompany profile = row.value_or(TModelCompany());
    QSettings s(TSettingIni().path(), QSettings::IniFormat);
    s.beginGroup(ProfileSection());
    for (const auto &[key, member] : profileKeys()) {
        if (!s.contains(QLatin1String(key)))
            continue;
        const QVariant v = s.value(QLatin1String(key));
        // A value with commas comes back as a list.
        profile.*member = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    }
    CompanyName = profile.CompanyName;
    CompanyCode = profile.CompanyCode;
    CompanyAddress = profile.CompanyAddress;
    CompanyTel = profile.CompanyTel;
    CompanyFax = profile.CompanyFax;
    CompanyEmail = profile.CompanyEmail;
    CompanyWeb = profile.CompanyWeb;
}
