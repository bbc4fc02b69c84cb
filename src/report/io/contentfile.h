#pragma once
// Content files: data rows and replacement texts for a report. Root element of any
// name; a child "Records" (exact case) holds one element per row whose children
// fill the fields of the same name (any case); every other child replaces the
// caption of the first StaticText, or the lines of the first MultiText, of the same
// name (any case).
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QByteArray>
#include <QString>

namespace vel {

enum class ContentStatus { Ok, DataSetClosed, Unreadable };

// The message of ContentStatus::DataSetClosed.
VELREPORT_API QString dataSetClosedMessage(); // "数据集处于关闭状态"

// Replaces the rows of ds by the file's and applies its texts to the report. A
// missing file leaves the report without rows; a malformed one changes nothing.
VELREPORT_API ContentStatus loadContentFile(const QString &path, Report *report, DataSet *ds,
                                            QString *error);
VELREPORT_API ContentStatus loadContent(const QByteArray &xmlText, Report *report, DataSet *ds,
                                        QString *error);

} // namespace vel
