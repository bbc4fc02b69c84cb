#pragma once
// Fonts of report designs. Designs name Windows fonts ("宋体", "黑体", "Arial", ...);
// they are mapped to installed fonts with the same look: Song-style faces to
// AR PL UMing (a Ming face, like 宋体), Hei-style faces to WenQuanYi Micro Hei, then
// the Noto CJK faces. These come first because they put correct text into PDF
// files (searchable, copyable); every list ends with CJK faces so Chinese never
// prints as boxes whatever the design names.
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QFont>
#include <QStringList>

namespace vel {

// The families tried for a design's font name, best first.
VELREPORT_API QStringList fontFamiliesFor(const QString &designName);
// The font of a spec at its 96-dpi pixel size, without hinting so that text keeps
// its measure at every zoom and on every device.
VELREPORT_API QFont makeFont(const FontSpec &spec);

} // namespace vel
