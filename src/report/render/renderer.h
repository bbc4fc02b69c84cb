#pragma once
// The layout engine: paginates a report over its data set and paints its pages
// with QPainter — on screen (preview), into images, into PDF files and on printers.
// A renderer works on its own copy of the report and the data, so the caller may
// change or free them afterwards.
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"
#include "report/render/layout.h"
#include "report/velreport_global.h"

#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace vel {

// progress(pagesDone, pagesTotal); returning false cancels.
using PageProgress = std::function<bool(int, int)>;

class VELREPORT_API ReportRenderer
{
public:
    ReportRenderer(const Report &report, const DataSet &ds);

    const Report &report() const { return m_report; }
    const DataSet &dataSet() const { return m_ds; }
    int pageCount() const { return int(m_pages.size()); }
    const QList<PageLayout> &pages() const { return m_pages; }

    // Paper size in millimetres and in 96-dpi pixels.
    QSizeF pageSizeMm() const;
    QSizeF pageSizePx() const;
    // The paper with zero margins (the report places its own margins).
    QPageLayout pageLayout() const;

    // Paints page `index` (0-based); the painter's unit must be one 96-dpi pixel
    // with the paper's top-left corner at the origin.
    void paintPage(QPainter *painter, int index) const;
    // The page as an image at the given resolution, on white paper (a lower one when
    // the image would pass 32 million pixels).
    QImage renderPage(int index, double dpi) const;

    // Every page into a PDF file (written under a temporary name, then renamed).
    bool exportPdf(const QString &path, QString *error, const PageProgress &progress = {}) const;
    // Prints on the printer as it is set up (printer, copies, page range).
    bool print(QPrinter *printer, QString *error, const PageProgress &progress = {}) const;

    // The text an element shows for a data row (captions, field values, lines).
    QString elementText(const Element &e, int row) const;
    // Where a text element is drawn when it sizes itself to its text.
    static QRectF textRect(const Element &e, const QString &text);

private:
    void paintBand(QPainter *p, const Band &band, double top, int row) const;
    void paintElement(QPainter *p, const Element &e, QPointF origin, int row, quint64 key) const;
    QImage picture(quint64 key) const { return m_pictures.value(key); }

    Report m_report;
    DataSet m_ds;
    QList<PageLayout> m_pages;
    QHash<quint64, QImage> m_pictures; // decoded once per renderer
};

} // namespace vel
