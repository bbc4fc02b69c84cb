#include "printing/printelements.h"

namespace PrintElements {

vel::Element textAt(const QString &name, const QString &caption, int left, int top, int width, int height,
                    int alignment)
{
    vel::Element e = vel::Element::label(name, caption, left, top, width, height);
    e.font.size = 10;
    e.alignment = alignment;
    e.autoSize = false;
    return e;
}

vel::Element vline(const QString &name, int x, int height)
{
    vel::Element e = vel::Element::shape(name, x, 0, 1, height);
    e.brushStyle = vel::BrushClear;
    return e;
}

}
