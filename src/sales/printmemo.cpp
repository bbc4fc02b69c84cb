#include "printmemo.h"

#include "app/apppaths.h"
#include "app/csvfile.h"

#include <QFile>
#include <QSaveFile>

namespace PrintMemo {

QString defaultText()
{
    return QStringLiteral("1.请客户收到货按单核对，如有不符合请当天与本公司提出，谢谢！\n"
                          "2.本公司未收到货款之前，销售单上产品的所有权归属本公司。");
}

QString fileName()
{
    return AppPaths::file(QStringLiteral("printtxt.txt"));
}

std::optional<QString> load()
{
    QFile f(fileName());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = csv::decode(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

bool save(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QSaveFile f(fileName());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\xEF\xBB\xBF");
    f.write(lines.toUtf8());
    f.write("\r\n");
    return f.commit();
}

}
