#include "finance/financeentry.h"

#include "app/msgbox.h"
#include "app/store.h"
#include "app/utils.h"

namespace FinanceEntry {

bool AllowClose(QWidget *parent, const std::function<bool()> &save)
{
    if (MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("录入的内容还没有保存，要保存吗？"), parent)) {
        save();
        return false;
    }
    return MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("放弃录入的内容并关闭窗口吗？"), parent);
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
