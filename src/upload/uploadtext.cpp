#include "uploadtext.h"

#include "app/globals.h"
#include "app/store.h"
#include "app/utils.h"

#include <QRegularExpression>
#include <cmath>

namespace UploadText {

namespace {

// The value as its 15-digit decimal form, so that rounding looks at the
// number the user would write (4.5, not 4.499999...).
double decimalForm(double x)
{
    return std::isfinite(x) ? QString::number(x, 'g', 15).toDouble() : 0.0;
}

// A text of the stock row as one field: the layouts separate fields and lines
// themselves, so tabs and line breaks inside a text become blanks.
QString field(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return out.trimmed();
}

}

QStringList SiteNames()
{
    return {QStringLiteral("IC交易网"), QStringLiteral("华强网"), QStringLiteral("维库网")};
}

double RaiseQuantity(double x, int type, int add)
{
    if (type == 1)
        return decimalForm(x + add);
    // x * (100 + add) / 100 keeps whole quantities exact up to the division.
    return std::nearbyint(decimalForm(x * (100.0 + add) / 100.0));
}

double RaisePrice(double x, int type, int add)
{
    if (type == 1)
        return decimalForm(x + add);
    return RoundFloat(2, decimalForm(x * (100.0 + add) / 100.0));
}

QString NumberText(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    QString t = QString::number(x, 'g', 15);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        t = QString::number(x, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return t;
}

Rights Rights::current()
{
    if (CurrentUserType == 1)
        return all();
    Rights r;
    r.costPrice = HasDataPrivilege(DataRight::SeeCostPrice);
    r.listPrice = HasDataPrivilege(DataRight::SeeListPrice);
    r.description = HasDataPrivilege(DataRight::SeeStockDescription);
    r.supplier = HasDataPrivilege(DataRight::SeeSupplierDetails);
    return r;
}

QString Line(Site site, const TModelsimpleIC &row, const TModelvirtualset &s, const Rights &rights)
{
    const QString quantity = NumberText(RaiseQuantity(row.PQuantity, s.QuantityType, s.QuantityAdd));
    const QString price = rights.listPrice ? NumberText(RaisePrice(row.PPrice, s.ppricetype, s.ppriceadd)) : QString();
    const QString cost =
        rights.costPrice ? NumberText(RaisePrice(row.PCostPrice, s.CostPricetype, s.Costpriceadd)) : QString();
    const QString description = rights.description ? field(row.Description) : QString();
    const QString supplier = rights.supplier ? field(row.CompanyCode) : QString();

    QStringList fields;
    switch (site) {
    case ICNet:
        fields = {field(row.PModel), field(row.PProductor), quantity, price, field(row.PProductDate),
                  field(row.PPackage), description};
        return fields.join(ICNetField) + ICNetLine;
    case Hqew:
        fields = {field(row.PModel), field(row.PProductor), field(row.PProductDate), field(row.PPackage),
                  quantity, price, description, field(row.StoreLocation), supplier, cost, field(row.PMemo)};
        break;
    case WeiKu:
        fields = {field(row.PModel), field(row.PProductor), field(row.PPackage), field(row.PProductDate), quantity,
                  field(row.PMemo)};
        break;
    }
    QString out;
    for (const QString &f : fields)
        out += f + QLatin1Char('\t');
    return out + QStringLiteral("\r\n");
}

QString Build(Site site, const TModelsimpleICList &rows, const TModelvirtualset &setting, const Rights &rights)
{
    QString out;
    for (const TModelsimpleIC &row : rows)
        out += Line(site, row, setting, rights);
    return out;
}

QList<QStringList> SplitICNet(const QString &text)
{
    QList<QStringList> out;
    for (const QString &line : text.split(ICNetLine)) {
        if (line.isEmpty())
            break;
        out << line.split(ICNetField);
    }
    return out;
}

}
