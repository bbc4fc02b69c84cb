#include "finance/financeentry.h"

#include "app/store.h"
#include "app/utils.h"

namespace FinanceEntry {

QString UnsavedQuestion()
{
    return QStringLiteral("录入的内容尚未保存，是否保存？");
}

double Number(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return 0;
    if (!IsFloatText(t)) {
        *ok = false;
        return 0;
    }
    return StrToFloatSafe(t);
}

QString NumberText(double value)
{
    QString s = QString::number(Store::amount(value), 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

bool NumberCharAllowed(const QString &after, QChar ch)
{
    if (ch == QLatin1Char('.'))
        return after.count(QLatin1Char('.')) == 1;
    if (!ch.isDigit() && ch != QLatin1Char('-'))
        return false;
    return IsFloatText(after + QLatin1Char('0'));
}

}
