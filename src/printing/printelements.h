#pragma once
// Elements the printed layouts built in code share: a text of 10 points in a
// fixed box, and a vertical line.
#include "report/model/reportmodel.h"

namespace PrintElements {

// A static text in a box of its own size (no auto-size), 10 points.
vel::Element textAt(const QString &name, const QString &caption, int left, int top, int width, int height = 16,
                    int alignment = vel::AlignLeft);
// A vertical line of the band's height at x.
vel::Element vline(const QString &name, int x, int height);

}
