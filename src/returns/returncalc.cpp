#include "returns/returncalc.h"

#include "app/store.h"
#include "app/utils.h"
#include "model/modelsellorder.h"

namespace ReturnCalc {

Quantity checkQuantity(const QString &text, double limit)
{
    Quantity q;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        q.text = QString();
        return q;
    }
    if (!IsFloatText(t)) {
        q.state = Quantity::Refused;
        return q;
    }
    const double v = Store::amount(t.toDouble());
    if (v < 0) {
        q.state = Quantity::Refused;
        return q;
    }
    if (v == 0) {
        q.text = t;
        return q;
    }
    const double cap = Store::amount(qMax(0.0, limit));
    if (v > cap) {
        q.state = cap > 0 ? Quantity::Clamped : Quantity::Blank;
        q.value = cap;
        q.text = numberText(cap);
        if (cap == 0)
            q.value = 0;
        return q;
    }
    q.state = Quantity::Ok;
    q.value = v;
    q.text = t;
    return q;
}

bool acceptsTyped(const QString &text)
{
    for (const QChar ch : text)
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return false;
    if (text.startsWith(QLatin1Char('.')) || text.count(QLatin1Char('.')) > 1)
        return false;
    return IsFloatText(text + QLatin1Char('0'));
}

QString numberText(double value)
{
    return OrderNumberText(Store::amount(value));
}

QString freeAmount(const QStringList &cells)
{
    const QString price = cells.value(ColPrice).trimmed();
    const QString quantity = cells.value(ColQuantity).trimmed();
    if (!IsFloatText(price) || !IsFloatText(quantity))
        return QString();
    return numberText(Store::amount(price.toDouble() * quantity.toDouble()));
}

bool freeHasInput(const QStringList &cells)
{
    for (int c = 0; c < FreeColumnCount; ++c)
        if (c != ColAmount && !cells.value(c).trimmed().isEmpty())
            return true;
    return false;
}

QString freeRowProblem(const QStringList &cells)
{
    if (cells.value(ColModel).trimmed().isEmpty())
        return QStringLiteral("没有型号");
    const QString price = cells.value(ColPrice).trimmed();
    if (!IsFloatText(price) || !(Store::amount(price.toDouble()) > 0))
        return QStringLiteral("单价不是大于0的数字");
    const QString quantity = cells.value(ColQuantity).trimmed();
    if (!IsFloatText(quantity) || !(Store::amount(quantity.toDouble()) > 0))
        return QStringLiteral("数量不是大于0的数字");
    return QString();
}

}
