// Entry grid figures:
//  - time to paint one screen of a 15-column grid at the top, the middle and the
//    end, for 100, 10 000 and 100 000 rows (it must not grow with the rows);
//  - time to paste 5 000 x 10 cells into an AutoAddRow grid of one row, and how
//    many repaints that causes.
// Runs on the offscreen platform unless a display is named.
#include "controls/excelgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Returns the middle element of a sorted copy; for an even count it takes the upper of the two
// middle values, so with 40 timings it returns the 21st smallest. The vector must not be empty,
// which holds here because every caller passes a count of 3 or 40.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of n paints of the whole visible client area into an image.
double paintToImage(TExcelGrid *g, int n)
{
    // The image has the viewport's size, so each paint covers exactly one screen; it is made once
    // and reused, which keeps its allocation out of the timings.
    QImage img(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer et;
        et.start();
        // The painter is opened and ended inside the timed span, so each figure includes its setup
        // and the finish at end().
        QPainter p(&img);
        g->PaintTo(p, img.rect());
        p.end();
        t.push_back(et.nsecsElapsed() / 1e6);
    }
    return median(t);
}

// Median milliseconds of n synchronous repaints of the window (backing store).
double repaintWindow(TExcelGrid *g, int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer et;
        et.start();
        // repaint() paints at once instead of queuing an update, so the timer spans the whole
        // paint through the window's backing store.
        g->viewport()->repaint();
        t.push_back(et.nsecsElapsed() / 1e6);
    }
    return median(t);
}

void fill(TExcelGrid *g)
{
    // BeginUpdate and EndUpdate bracket the filling, so the titles, footers and strings of every
    // column are not redrawn one column at a time.
    g->BeginUpdate();
    for (int c = 0; c < g->ColCount(); ++c) {
        TColumn *col = g->Columns()->Items(c);
        col->SetTitle(c % 3 == 0 ? QStringLiteral("明细|型号%1").arg(c) : QStringLiteral("明细|列%1").arg(c));
        col->SetFooter(QString::number(c));
        QStringList cells;
        cells.reserve(g->RowCount());
        for (int r = 0; r < g->RowCount(); ++r)
            cells << (c == 0 ? QStringLiteral("LM%1DR").arg(r) : QStringLiteral("%1.%2").arg(r).arg(c));
        // Each column gets all its rows in one list. For example, row 7 reads "LM7DR" in column 0
        // and "7.3" in column 3.
        col->Strings().SetStringList(cells);
    }
    g->EndUpdate();
}

} // namespace

int main(int argc, char **argv)
{
    // When neither a platform nor an X display is named, the offscreen platform is set before
    // QApplication is built, because the platform is fixed at that point.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("Entry grid: one screen of 15 columns, 1200 x 800 window, header of 2 lines,\n"
                "number gutter and footer; median of 40 paints, milliseconds.\n\n");
    std::printf("%10s  %-7s %12s %12s %8s\n", "rows", "where", "to image", "window", "cells");
    for (int rows : {100, 10000, 100000}) {
        TExcelGrid g;
        g.resize(1200, 800);
        g.SetHeaderLine(2);
        g.SetGutterKind(gkNumber);
        g.SetGutterWidth(44);
        g.SetShowFooter(true);
        g.SetColCount(15);
        g.SetRowCount(rows);
        fill(&g);
        g.show();
        // Lets the first show and its paint finish before anything is measured.
        QCoreApplication::processEvents();
        int drawn = 0;
        // Counts one call for each cell drawn. It is attached after the first paint, so only later
        // paints add to it.
        g.OnDrawCell = [&](QObject *, QPainter *, int, int, const QRect &, bool &) { ++drawn; };
        const struct {
            const char *name;
            int row;
        } places[] = {{"top", 0}, {"middle", rows / 2}, {"end", rows - 1}};
        for (const auto &pl : places) {
            // Scrolls so that the wanted row is at the top, held to the largest offset because row
            // × row height can reach past it near the end.
            g.SetVertOffset(std::min(g.MaxVertOffset(), pl.row * g.DefRowHeight()));
            // The end place always goes to the largest offset, the same screen a user sees after
            // scrolling to the bottom.
            if (pl.row == rows - 1)
                g.SetVertOffset(g.MaxVertOffset());
            // Three unmeasured paints come first, so first-time costs stay out of the medians;
            // drawn is reset after them.
            paintToImage(&g, 3); // warm up
            drawn = 0;
            const double img = paintToImage(&g, 40);
            // Integer division of the cell calls by the 40 image paints gives cells per paint. The
            // window repaints that follow are not counted, because drawn is read first.
            const int cellsPerPaint = drawn / 40;
            const double win = repaintWindow(&g, 40);
            std::printf("%10d  %-7s %12.3f %12.3f %8d\n", rows, pl.name, img, win, cellsPerPaint);
        }
    }

    std::printf("\nPaste of 5 000 x 10 cells into an AutoAddRow grid of one row\n"
                "(OnInsertRow, OnCellChanging and OnCellChange handlers attached):\n");
    {
        QStringList lines;
        lines.reserve(5000);
        for (int r = 0; r < 5000; ++r) {
            QStringList f;
            for (int c = 0; c < 10; ++c)
                f << (c == 0 ? QStringLiteral("STM32F103C8T6-%1").arg(r) : QStringLiteral("%1.%2").arg(r).arg(c));
            lines << f.join(u'\t');
        }
        // 5 000 lines of ten tab-separated fields, joined with CRLF and ending with one. The text
        // is set on the clipboard once and pasted in each of the three rounds.
        const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QApplication::clipboard()->setText(text);
        for (int round = 0; round < 3; ++round) {
            TExcelGrid g;
            g.resize(1200, 800);
            g.SetGutterKind(gkNumber);
            g.SetColCount(10);
            g.SetRowCount(1);
            g.SetAutoAddRow(true);
            int inserted = 0, changing = 0, changed = 0;
            g.OnInsertRow = [&](QObject *, int) { ++inserted; };
            g.OnCellChanging = [&](QObject *, int, int, bool &) { ++changing; };
            g.OnCellChange = [&](QObject *, int, int, QString &) { ++changed; };
            g.show();
            QCoreApplication::processEvents();
            // Both baselines are taken after the first show has been processed, so the figures
            // count only what the paste causes.
            const int paints = g.PaintCount();
            const int requests = g.InvalidateCount();
            QElapsedTimer et;
            et.start();
            g.PasteFromClipboard();
            const double pasteMs = et.nsecsElapsed() / 1e6;
            // Requests are counted right after the paste returns, before the event loop runs. The
            // paint count is read after processEvents has carried out the queued repaints, and
            // totalMs includes that time.
            const int requestCount = g.InvalidateCount() - requests;
            QCoreApplication::processEvents();
            const double totalMs = et.nsecsElapsed() / 1e6;
            std::printf("  round %d: paste %.1f ms, with the repaint %.1f ms; rows %d, OnInsertRow %d, "
                        "cells changed %d; repaint requests %d, paints %d\n",
                        round + 1, pasteMs, totalMs, g.RowCount(), inserted, changed, requestCount,
                        g.PaintCount() - paints);
            (void)changing;
        }
    }
    return 0;
}
