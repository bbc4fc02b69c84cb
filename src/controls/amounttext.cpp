#include "controls/amounttext.h"

#include "app/store.h"
#include "app/storerules.h"

#include <cmath>

namespace AmountText {

namespace {

QString withoutNegativeZero(QString s)
{
    // -0.001 rounds to nothing: no sign on a zero.
    bool nonZero = false;
    for (const QChar c : std::as_const(s))
        if (c.isDigit() && c != QLatin1Char('0'))
            nonZero = true;
    if (!nonZero && s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    return s;
}

}

QString money(double value)
{
    if (!std::isfinite(value))
        return QString();
    return withoutNegativeZero(QString::number(Store::roundCents(value), 'f', 2));
}

QString price(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString s = QString::number(Store::amount(value), 'f', 4);
    // Two decimals at least, the other two only when they count.
    for (int i = 0; i < 2 && s.endsWith(QLatin1Char('0')); ++i)
        s.chop(1);
    return withoutNegativeZero(s);
}

QString shown(TValueKind kind, const QString &text)
{
    if (kind == TValueKind::Plain)
        return text;
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return text;
    return kind == TValueKind::Money ? money(d) : price(d);
}

QString shown(TValueKind kind, const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (kind == TValueKind::Plain)
        return value.toString();
    bool ok = false;
    value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const double d = Store::readAmount(value);
    return kind == TValueKind::Money ? money(d) : price(d);
}

}
