#include "printtext.h"

#include "app/store.h"
#include "app/utils.h"
#include "app/zelkoerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cmath>

namespace PrintText {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    double v = RoundFloat(decimals, value);
    if (v == 0)
        v = 0; // no "-0.00"
    return QString::number(v, 'f', decimals);
}

QString plain(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double v = RoundFloat(4, value);
    return QString::number(v == 0 ? 0.0 : v, 'g', 15);
}

QString capital(double value, bool *ok)
{
    if (ok)
        *ok = true;
    try {
        return MoneyToChinese(value);
    } catch (const ZelkoError &) {
    } catch (const std::exception &) {
    }
    if (ok)
        *ok = false;
    return QStringLiteral("金额过大，无法转换为大写：") + (std::isfinite(value) ? fixed(value) : QStringLiteral("?"));
}

QString shortDate(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString shortDate(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString clean(const QString &text)
{
    return Store::clean(text);
}

QByteArray ContentFile::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Root"));
    for (const auto &v : m_values)
        w.writeTextElement(v.first, clean(v.second));
    if (m_hasRecords) {
        w.writeStartElement(QStringLiteral("Records"));
        for (const Fields &rec : m_records) {
            w.writeStartElement(QStringLiteral("Record"));
            for (const auto &f : rec)
                w.writeTextElement(f.first, clean(f.second));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool ContentFile::save(const QString &path, QString *error) const
{
    return writeFileAtomically(path, toXml(), error);
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

}
