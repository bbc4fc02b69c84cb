// Placeholder until the designer window is built: the library reports that the
// designer is not available. Replace this file by the designer's implementation of
// designerAvailable() and runDesigner().
#include "report/designer/designer.h"

namespace vel {

bool designerAvailable()
{
    return false;
}

Status runDesigner(ReportSession &, QWidget *)
{
    return Status::failure(VELREPORT_ERR_DESIGNER_UNAVAILABLE, QStringLiteral("打印设计窗口尚未提供"));
}

} // namespace vel
