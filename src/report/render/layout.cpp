#include "report/render/layout.h"

namespace vel {

int PageLayout::count(BandKind kind) const
{
    int n = 0;
    for (const PlacedBand &b : bands)
        n += b.kind == kind ? 1 : 0;
    return n;
}

QList<PageLayout> paginate(const Report &report, const DataSet &ds, const PaginateProgress &progress)
{
    QList<PageLayout> pages;
    const bool closed = !ds.isOpen();
    const int rows = closed ? 1 : ds.rowCount();
    if (!closed && rows == 0 && !report.page.printIfEmpty)
        return pages;

    const Band *header = report.band(BandKind::PageHeader);
    const Band *title = report.band(BandKind::Title);
    const Band *column = report.band(BandKind::ColumnHeader);
    const Band *detail = report.band(BandKind::Detail);
    const Band *footer = report.band(BandKind::PageFooter);
    const Band *summary = report.band(BandKind::Summary);

    const double avail = report.printableHeightPx();
    const double footerH = footer ? std::max(0, footer->height) : 0;
    const double bodyLimit = avail - footerH + 0.001;
    double y = 0;
    double bodyStart = 0;
    int nextRow = 0; // next data row to print
    auto rowForHeader = [&]() { return closed || rows == 0 ? -1 : std::min(nextRow, rows - 1); };
    auto rowForFooter = [&]() { return closed || rows == 0 ? -1 : std::max(0, nextRow - 1); };

    auto place = [&](const Band *b, int row) {
        pages.last().bands.append(PlacedBand{b->kind, row, y});
        y += std::max(0, b->height);
    };
    auto startPage = [&]() {
        pages.append(PageLayout());
        y = 0;
        const bool first = pages.size() == 1;
        if (header && (!first || report.page.firstPageHeader))
            place(header, rowForHeader());
        if (first && title)
            place(title, rowForHeader());
        if (column)
            place(column, rowForHeader());
        bodyStart = y;
    };
    auto finishPage = [&](bool last) {
        if (footer && (!last || report.page.lastPageFooter)) {
            const double keep = y;
            y = avail - footerH;
            place(footer, rowForFooter());
            y = keep;
        }
    };
    // A band that does not fit goes to a new page, unless the page body is still
    // empty (a band taller than a page prints once, cut at the page end).
    auto ensureRoom = [&](const Band *b) {
        if (y + b->height > bodyLimit && y > bodyStart) {
            finishPage(false);
            startPage();
        }
    };

    startPage();
    if (detail) {
        for (int r = 0; r < rows; ++r) {
            ensureRoom(detail);
            nextRow = r;
            place(detail, closed ? -1 : r);
            nextRow = r + 1;
            if (progress && (r % 256) == 255 && !progress(int(pages.size()), r + 1, rows))
                break;
        }
    } else {
        nextRow = rows;
    }
    if (summary) {
        ensureRoom(summary);
        place(summary, rowForFooter());
    }
    finishPage(true);
    if (progress)
        progress(int(pages.size()), rows, rows);
    return pages;
}

} // namespace vel
