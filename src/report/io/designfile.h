#pragma once
// Reader and writer of design files (XML, root "Root": "PageSet", then one element
// per band with its "Childs"). Reading follows the tolerant rules of the format:
// unreadable numbers, colours and booleans take defaults, unknown element types are
// skipped, bad or repeated names are replaced; only a file that is missing, is not
// well-formed XML, holds no design at all or more elements than kMaxDesignElements
// is an error.
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vel {

namespace xml { struct Node; }

struct VELREPORT_API DesignLoadInfo {
    // Data fields named by DynamicText elements, in reading order, no repeats.
    QStringList dbFields;
    // Problems that did not stop the reading (pictures that could not be decoded,
    // page sizes out of range); each a Chinese sentence.
    QStringList warnings;
};

// The most elements a design may hold (all bands together): a file with more
// is refused as damaged rather than tying up printing for minutes.
constexpr int kMaxDesignElements = 10000;

VELREPORT_API bool readDesign(const QByteArray &xmlText, Report *report, DesignLoadInfo *info,
                              QString *error);
VELREPORT_API bool readDesignFile(const QString &path, Report *report, DesignLoadInfo *info,
                                  QString *error);
// Also used by the reader of a parsed document.
bool readDesignTree(const xml::Node &root, Report *report, DesignLoadInfo *info, QString *error);

// The design file text: declaration with encoding "utf-8", children in the order
// of the format. Overlay elements and code-only values are not written.
VELREPORT_API QByteArray writeDesign(const Report &report);
// Written under a temporary name and renamed into place.
VELREPORT_API bool writeDesignFile(const QString &path, const Report &report, QString *error);

// Splits multi-line text as the design tools do: at CR LF, LF or CR; a final line
// break adds no empty line.
VELREPORT_API QStringList splitLines(const QString &text);

} // namespace vel
