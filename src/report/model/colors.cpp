#include "report/model/colors.h"

#include <array>

namespace vel {
namespace {

struct NamedColor {
    const char *name;
    TColor value;
};

// The pick-list order of the designer.
constexpr std::array<NamedColor, 52> kNamed{{
    {"clBlack", cl::Black},
    {"clMaroon", cl::Maroon},
    {"clGreen", cl::Green},
    {"clOlive", cl::Olive},
    {"clNavy", cl::Navy},
    {"clPurple", cl::Purple},
    {"clTeal", cl::Teal},
    {"clGray", cl::Gray},
    {"clSilver", cl::Silver},
    {"clRed", cl::Red},
    {"clLime", cl::Lime},
    {"clYellow", cl::Yellow},
    {"clBlue", cl::Blue},
    {"clFuchsia", cl::Fuchsia},
    {"clAqua", cl::Aqua},
    {"clWhite", cl::White},
    {"clMoneyGreen", cl::MoneyGreen},
    {"clSkyBlue", cl::SkyBlue},
    {"clCream", cl::Cream},
    {"clMedGray", cl::MedGray},
    {"clActiveBorder", cl::SystemBase + 10},
    {"clActiveCaption", cl::SystemBase + 2},
    {"clAppWorkSpace", cl::SystemBase + 12},
    {"clBackground", cl::SystemBase + 1},
    {"clBtnFace", cl::SystemBase + 15},
    {"clBtnHighlight", cl::SystemBase + 20},
    {"clBtnShadow", cl::SystemBase + 16},
    {"clBtnText", cl::SystemBase + 18},
    {"clCaptionText", cl::SystemBase + 9},
    {"clDefault", cl::Default},
    {"clGradientActiveCaption", cl::SystemBase + 27},
    {"clGradientInactiveCaption", cl::SystemBase + 28},
    {"clGrayText", cl::SystemBase + 17},
    {"clHighlight", cl::SystemBase + 13},
    {"clHighlightText", cl::SystemBase + 14},
    {"clHotLight", cl::SystemBase + 26},
    {"clInactiveBorder", cl::SystemBase + 11},
    {"clInactiveCaption", cl::SystemBase + 3},
    {"clInactiveCaptionText", cl::SystemBase + 19},
    {"clInfoBk", cl::SystemBase + 24},
    {"clInfoText", cl::SystemBase + 23},
    {"clMenu", cl::SystemBase + 4},
    {"clMenuBar", cl::SystemBase + 30},
    {"clMenuHighlight", cl::SystemBase + 29},
    {"clMenuText", cl::SystemBase + 7},
    {"clNone", cl::None},
    {"clScrollBar", cl::SystemBase + 0},
    {"cl3DDkShadow", cl::SystemBase + 21},
    {"cl3DLight", cl::SystemBase + 22},
    {"clWindow", cl::SystemBase + 5},
    {"clWindowFrame", cl::SystemBase + 6},
    {"clWindowText", cl::SystemBase + 8},
}};

// Classic Windows values of the system colours, by index (0xRRGGBB).
QRgb systemColor(int index)
{
    switch (index) {
    case 0: return 0xC8C8C8;  // scroll bar
    case 1: return 0x000000;  // background
    case 2: return 0x99B4D1;  // active caption
    case 3: return 0xBFCDDB;  // inactive caption
    case 4: return 0xF0F0F0;  // menu
    case 5: return 0xFFFFFF;  // window
    case 6: return 0x646464;  // window frame
    case 7: return 0x000000;  // menu text
    case 8: return 0x000000;  // window text
    case 9: return 0x000000;  // caption text
    case 10: return 0xB4B4B4; // active border
    case 11: return 0xF4F7FC; // inactive border
    case 12: return 0xABABAB; // application workspace
    case 13: return 0x3399FF; // highlight
    case 14: return 0xFFFFFF; // highlight text
    case 15: return 0xF0F0F0; // button face
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    case 18: return 0x000000; // button text
    case 19: return 0x000000; // inactive caption text
    case 20: return 0xFFFFFF; // button highlight
    case 21: return 0x696969; // 3D dark shadow
    case 22: return 0xE3E3E3; // 3D light
    case 23: return 0x000000; // info text
    case 24: return 0xFFFFE1; // info background
    case 26: return 0x0066CC; // hot light
    case 27: return 0xB9D1EA; // gradient active caption
    case 28: return 0xD7E4F2; // gradient inactive caption
    case 29: return 0x3399FF; // menu highlight
    case 30: return 0xF0F0F0; // menu bar
    default: return 0x000000;
    }
}

} // namespace

QString colorToText(TColor c)
{
    for (const NamedColor &n : kNamed)
        if (n.value == c)
            return QString::fromLatin1(n.name);
    return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

bool textToColor(const QString &text, TColor *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const NamedColor &n : kNamed) {
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            *out = n.value;
            return true;
        }
    }
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    *out = static_cast<TColor>(static_cast<std::uint32_t>(v));
    return true;
}

QColor toQColor(TColor c, const QColor &defaultColor)
{
    if (c == cl::None)
        return QColor(0, 0, 0, 0);
    if (c == cl::Default)
        return defaultColor;
    if ((c & 0xFF000000u) == cl::SystemBase)
        return QColor::fromRgb(systemColor(int(c & 0xFF)));
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor fromQColor(const QColor &c)
{
    if (!c.isValid() || c.alpha() == 0)
        return cl::None;
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

QStringList colorNames()
{
    QStringList names;
    for (const NamedColor &n : kNamed)
        names << QString::fromLatin1(n.name);
    return names;
}

} // namespace vel
