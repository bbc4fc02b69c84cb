#include "report/render/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace vel {
namespace {

const QStringList &songFaces()
{
    static const QStringList l = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("Noto Sans CJK SC")};
    return l;
}

const QStringList &heiFaces()
{
    static const QStringList l = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Serif CJK SC")};
    return l;
}

bool isSongName(const QString &n)
{
    static const QStringList names = {
        QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
        QStringLiteral("仿宋"), QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong"),
        QStringLiteral("FangSong_GB2312"), QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
        QStringLiteral("KaiTi"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("华文宋体"),
        QStringLiteral("STSong"), QStringLiteral("华文中宋"), QStringLiteral("STZhongsong"),
        QStringLiteral("华文仿宋"), QStringLiteral("STFangsong"), QStringLiteral("华文楷体"),
        QStringLiteral("STKaiti"), QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("宋体-方正超大字符集"),
        QStringLiteral("MingLiU"), QStringLiteral("PMingLiU"), QStringLiteral("细明体"), QStringLiteral("新细明体")};
    return names.contains(n, Qt::CaseInsensitive);
}

bool isHeiName(const QString &n)
{
    static const QStringList names = {
        QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("幼圆"), QStringLiteral("YouYuan"), QStringLiteral("华文细黑"), QStringLiteral("STXihei"),
        QStringLiteral("华文黑体"), QStringLiteral("STHeiti"), QStringLiteral("等线"), QStringLiteral("DengXian"),
        QStringLiteral("微软正黑体"), QStringLiteral("Microsoft JhengHei")};
    return names.contains(n, Qt::CaseInsensitive);
}

QStringList latinFor(const QString &n)
{
    static const QHash<QString, QStringList> map = {
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("tahoma"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("verdana"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("ms sans serif"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("microsoft sans serif"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("segoe ui"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("times new roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("courier new"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
        {QStringLiteral("courier"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    };
    return map.value(n.toLower());
}

QStringList installedOnly(const QStringList &families)
{
    QStringList out;
    for (const QString &f : families)
        if (QFontDatabase::hasFamily(f) && !out.contains(f, Qt::CaseInsensitive))
            out << f;
    return out;
}

} // namespace

QStringList fontFamiliesFor(const QString &designName)
{
    static QMutex mutex;
    static QHash<QString, QStringList> cache;
    const QString name = designName.trimmed();
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;

    QStringList wanted;
    if (isSongName(name)) {
        wanted = songFaces();
    } else if (isHeiName(name)) {
        wanted = heiFaces();
    } else {
        if (!name.isEmpty())
            wanted << name;
        wanted << latinFor(name);
        wanted << songFaces();
    }
    QStringList families = installedOnly(wanted);
    for (const QString &f : songFaces() + heiFaces())
        if (QFontDatabase::hasFamily(f) && !families.contains(f, Qt::CaseInsensitive))
            families << f;
    if (families.isEmpty())
        families << (name.isEmpty() ? QStringLiteral("Sans Serif") : name);
    cache.insert(name, families);
    return families;
}

QFont makeFont(const FontSpec &spec)
{
    QFont f;
    f.setFamilies(fontFamiliesFor(spec.name));
    f.setPixelSize(spec.pixelSize());
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

} // namespace vel
