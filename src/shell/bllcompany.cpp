/*
 * Reads and writes one company row of the Companys table, always the one with the lowest
 * CompanyID, and copies its values into the program-wide shared values. companyRecord maps the
 * columns to TModelCompany members. saveColumns looks up the first row's key and then inserts or
 * updates only the named columns, so SaveCompanyInfo and SaveProfile each create the row when the
 * table is empty. The LogoImg column is left out of that mapping; GetLogo and SetLogo handle it
 * with their own SQL, and ExchangeLogo moves it between the table and a file. LoadProfile opens
 * setting.ini again on every call and lets its values override the row.
 */
#include "bllcompany.h"

#include "app/globals.h"
#include "app/settings.h"
#include "app/record.h"
#include "app/store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

// Only trailing whitespace is dropped and leading blanks stay as typed. For example, "  CK  "
// becomes "  CK", and an all-blank string becomes empty.
QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The settings of the sales documents are written as typed, without
// trailing blanks; the profile cleaned and cut to its columns. The logo is
// read and written on its own.
const Store::Record<TModelCompany> &companyRecord()
{
    using R = TModelCompany;
    using Store::Form;
    // This is a function-local static, so it is built once on first use and every caller shares
    // it. GetCompany also takes its select list from here, which is why the logo is never read
    // with the row.
    static const Store::Record<R> r(QStringLiteral("Companys"), {{"CompanyID", &R::CompanyID},
                                                                {"CompanyEngName", &R::CompanyEngName, Form::Raw},
                                                                {"Linkman", &R::Linkman, Form::Raw},
                                                                {"Postcode", &R::Postcode, Form::Raw},
                                                                {"MysellSign", &R::MysellSign, Form::Raw},
                                                                {"SELLFOOT", &R::SELLFOOT, Form::Raw},
                                                                {"SELLDISPLINE", &R::SELLDISPLINE, Form::Raw},
                                                                {"CompanyName", &R::CompanyName},
                                                                {"CompanyCode", &R::CompanyCode},
                                                                {"CompanyAddress", &R::CompanyAddress},
                                                                {"CompanyTel", &R::CompanyTel},
                                                                {"CompanyFax", &R::CompanyFax},
                                                                {"CompanyEmail", &R::CompanyEmail},
                                                                {"CompanyWeb", &R::CompanyWeb}});
    return r;
}

// The key of the first row, 0 when there is none, -1 when the read failed.
int firstCompanyId(TBaseDbMrg *p)
{
    // limited(..., 1) has the dialect cut the query to one row, so only the lowest key comes back.
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(QStringLiteral("SELECT CompanyID FROM Companys ORDER BY CompanyID"), 1), QVariantList{});
    const bool open = q->isOpen();
    // A query that failed also shows no records, so id alone cannot tell an empty table from a
    // failed read; isOpen makes that choice on the return.
    const int id = q->recordCount() > 0 ? Store::readInt(q->value(0)) : 0;
    q->close();
    return open ? id : -1;
}

// Inserts the first row or updates it with the named columns of `value`.
bool saveColumns(TBaseDbMrg *p, const TModelCompany &value, const QStringList &columns)
{
    // The key lookup and the write run in one batch, so both work against the same state of the
    // table.
    return Store::inBatch(p, [&] {
        const int id = firstCompanyId(p);
        // A failed key read stops the save instead of falling through to an insert that could add
        // a second row.
        if (id < 0)
            return false;
        const Store::Statement s =
            id == 0 ? companyRecord().insert(value, columns)
                    : companyRecord().update(value, columns, QStringLiteral("CompanyID = ?"), {id});
        // The save succeeds only when exactly one row was written. An update whose WHERE no longer
        // matches counts as a failure.
        return p->ExecAnSql(s.sql, s.params) == 1;
    });
}

} // namespace

// With no pool, or no row, the result is nullopt. The query's open state is not checked, so a
// failed read is seen only as a record count of 0.
std::optional<TModelCompany> BllCompany::GetCompany() const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(
            QStringLiteral("SELECT %1 FROM Companys ORDER BY CompanyID").arg(companyRecord().selectList()), 1),
        QVariantList{});
    std::optional<TModelCompany> result;
    if (q->recordCount() > 0)
        result = companyRecord().read(*q, 0);
    q->close();
    return result;
}

bool BllCompany::SaveCompanyInfo(const TModelCompany &value, bool withProfile) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    // The trailing-blank trimming works on this copy, so the untouched value is what SaveProfile
    // gets; the profile columns are not in this list anyway.
    TModelCompany v = value;
    for (QString *text : {&v.CompanyEngName, &v.Linkman, &v.Postcode, &v.MysellSign, &v.SELLFOOT, &v.SELLDISPLINE})
        *text = trimEnd(*text);
    // Both writes share one batch. If the first save fails, the && stops before SaveProfile, and a
    // false withProfile skips it too.
    return Store::inBatch(p, [&] {
        return saveColumns(p, v,
                           {QStringLiteral("CompanyEngName"), QStringLiteral("Linkman"), QStringLiteral("Postcode"),
                            QStringLiteral("MysellSign"), QStringLiteral("SELLFOOT"), QStringLiteral("SELLDISPLINE")})
               && (!withProfile || SaveProfile(value));
    });
}

bool BllCompany::SaveProfile(const TModelCompany &value) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    // The value is passed as given; any cleaning of these columns is left to the record's default
    // column form.
    return saveColumns(p, value,
                       {QStringLiteral("CompanyName"), QStringLiteral("CompanyCode"), QStringLiteral("CompanyAddress"),
                        QStringLiteral("CompanyTel"), QStringLiteral("CompanyFax"), QStringLiteral("CompanyEmail"),
                        QStringLiteral("CompanyWeb")});
}

QByteArray BllCompany::GetLogo(bool *ok) const
{
    TBaseDbMrg *p = Store::pool();
    // ok is cleared first, so the early return when there is no pool reports a failure. An empty
    // result alone means either no logo or a failed read; ok tells them apart.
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
    // This uses the same first-row rule as saveColumns, with literal SQL because LogoImg is not in
    // the record. On an empty table the new row holds only the logo.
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
    // Trace of the cases: an administrator's 5000-byte file is stored. An administrator with a
    // missing or 1-byte file gets a stored logo of 11 or more bytes written out. A user who is not
    // an administrator and already has the file gets true with nothing changed; without the file,
    // any non-empty stored logo is written.
    if (administrator && file.isFile() && file.size() > 1) {
        QFile f(fileName);
        // An administrator's file that cannot be opened is a failure; it does not fall back to
        // writing the stored logo.
        if (!f.open(QIODevice::ReadOnly))
            return false;
        return SetLogo(f.readAll());
    }
    if (!administrator && file.exists())
        return true;
    bool ok = false;
    const QByteArray stored = GetLogo(&ok);
    // A failed read returns false before any file is touched.
    if (!ok)
        return false;
    // Nothing worth a file: an administrator's limit is ten bytes, and nobody
    // gets an empty file that would keep a later logo from arriving.
    if (stored.size() <= (administrator ? 10 : 0))
        return true;
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves the old file in place.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(stored);
    return out.commit();
}

void BllCompany::ApplyToShared(const TModelCompany &value)
{
    // CompanyEngName is copied even when empty. The prefix is stored trimmed, while the footer is
    // checked trimmed but stored as typed.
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
    // These keys match the column names in companyRecord and the keys
    // TCompanyInfoForm::ProfileBoxes compares against. ProfileKeysInSettings reports them in this
    // order.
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
    // With no row, this starts from an empty model, so only the values setting.ini holds end up
    // non-empty.
    TModelCompany profile = row.value_or(TModelCompany());
    QSettings s(TSettingIni().path(), QSettings::IniFormat);
    s.beginGroup(ProfileSection());
    for (const auto &[key, member] : profileKeys()) {
        // Only keys present in the section override the row. A key that is present but empty
        // overrides with an empty value.
        if (!s.contains(QLatin1String(key)))
            continue;
        const QVariant v = s.value(QLatin1String(key));
        // A value with commas comes back as a list.
        profile.*member = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    }
    // Only the seven profile values are written; the sales order settings and CompanyEngName are
    // left to ApplyToShared.
    CompanyName = profile.CompanyName;
    CompanyCode = profile.CompanyCode;
    CompanyAddress = profile.CompanyAddress;
    CompanyTel = profile.CompanyTel;
    CompanyFax = profile.CompanyFax;
    CompanyEmail = profile.CompanyEmail;
    CompanyWeb = profile.CompanyWeb;
}
