#pragma once
// Pagination: which band prints where on which page, in 96-dpi pixels from the top
// of the printable area. The title prints once on page 1 (after the page header);
// the page header on every page, on page 1 only with FirstPageHeader; the column
// header on every page; the detail band once per data row (once when the data set
// is closed: a report without data); the summary once after the last row (on a
// new page when it does not fit); the page footer at the bottom of every page, on
// the last page only with LastPageFooter. Space for the page footer is kept free on
// every page. A report without rows still prints (title, headers, summary) unless
// printIfEmpty is off.
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QList>
#include <functional>

namespace vel {

struct VELREPORT_API PlacedBand {
    BandKind kind;
    int row = -1;     // data row its DynamicText elements show; -1 for none
    double top = 0;   // pixels from the top of the printable area
    bool operator==(const PlacedBand &) const = default;
};

struct VELREPORT_API PageLayout {
    QList<PlacedBand> bands;
    int count(BandKind kind) const;
    bool has(BandKind kind) const { return count(kind) > 0; }
};

// progress(pagesSoFar, rowsDone, rowsTotal) is called now and then; returning false
// stops the pagination (the pages so far are returned).
using PaginateProgress = std::function<bool(int, int, int)>;

VELREPORT_API QList<PageLayout> paginate(const Report &report, const DataSet &ds,
                                         const PaginateProgress &progress = {});

} // namespace vel
