#pragma once
// Colours of report designs: 32-bit values in the order 00BBGGRR, written as the
// colour's name when it has one ("clBlack", "clBtnFace", ...) and otherwise as
// "$" + 8 hexadecimal digits. System colours (high byte FF) and clNone/clDefault
// keep their values; they are turned into a concrete colour only when drawn.
#include "report/velreport_global.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vel {

using TColor = std::uint32_t;

namespace cl {
constexpr TColor Black = 0x000000;
constexpr TColor Maroon = 0x000080;
constexpr TColor Green = 0x008000;
constexpr TColor Olive = 0x008080;
constexpr TColor Navy = 0x800000;
constexpr TColor Purple = 0x800080;
constexpr TColor Teal = 0x808000;
constexpr TColor Gray = 0x808080;
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Fuchsia = 0xFF00FF;
constexpr TColor Aqua = 0xFFFF00;
constexpr TColor White = 0xFFFFFF;
constexpr TColor MoneyGreen = 0xC0DCC0;
constexpr TColor SkyBlue = 0xF0CAA6;
constexpr TColor Cream = 0xF0FBFF;
constexpr TColor MedGray = 0xA4A0A0;
constexpr TColor None = 0x1FFFFFFF;
constexpr TColor Default = 0x20000000;
constexpr TColor SystemBase = 0xFF000000; // + the system colour index
constexpr TColor BtnFace = SystemBase + 15;
constexpr TColor AppWorkSpace = SystemBase + 12;
constexpr TColor Window = SystemBase + 5;
constexpr TColor WindowText = SystemBase + 8;
} // namespace cl

// "clBlack" or "$00BBGGRR".
VELREPORT_API QString colorToText(TColor c);
// Accepts a colour name (any case), "$" + hex, "0x" + hex and decimal numbers
// (negative ones as their 32-bit value). False when the text is none of these.
VELREPORT_API bool textToColor(const QString &text, TColor *out);
// The drawn colour; clNone is fully transparent, system colours take the usual
// Windows defaults, clDefault the given fallback.
VELREPORT_API QColor toQColor(TColor c, const QColor &defaultColor = Qt::white);
VELREPORT_API TColor fromQColor(const QColor &c);
// Every named colour in the designer's pick-list order.
VELREPORT_API QStringList colorNames();

} // namespace vel
