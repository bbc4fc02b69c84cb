#pragma once
// The preview window ("预览"): one page at a time, zoom to fit / actual size / page
// width, page moves, printer setup, print, save as PDF, and the designer
// ("自定义") when the designer is available. The bottom line shows
// " 第 n 页  总 m 页" and a progress bar while pages are produced.
#include "report/session/messages.h"
#include "report/velreport_global.h"

#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <memory>

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace vel {

class ReportRenderer;
class PreviewPage;

class VELREPORT_API TPreviewFrm : public QDialog
{
    Q_OBJECT
public:
    enum ZoomMode { ZoomFit, ZoomActual, ZoomWidth, ZoomCustom };

    explicit TPreviewFrm(std::shared_ptr<const ReportRenderer> renderer, QWidget *parent = nullptr);
    ~TPreviewFrm() override;

    // Shows the window maximized, lets the host hook see it, runs it modally.
    int run();

    void setDocumentName(const QString &name) { m_documentName = name; }
    // What "另存为PDF" suggests as the file name (without ".pdf").
    QString documentName() const { return m_documentName; }
    int currentPage() const { return m_page; } // 1-based
    int pageCount() const;
    double zoom() const { return m_zoom; } // 1.0 = actual size
    ZoomMode zoomMode() const { return m_mode; }
    QString statusText() const;
    bool designRequested() const { return m_designRequested; }
    const ReportRenderer &renderer() const { return *m_renderer; }
    // The page image as shown at the current zoom.
    QImage currentImage() const;

public slots:
    void zoomFit();
    void zoomActual();
    void zoomWidth();
    void setZoom(double zoom);
    void firstPage();
    void lastPage();
    void priorPage();
    void nextPage();
    void gotoPage(int page);
    void printerSetup();
    // Prints every page (or the chosen range) on the chosen printer.
    Status printReport();
    Status saveAsPdf(const QString &path);
    void saveAsPdfAsk();
    void design();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QToolButton *addButton(QToolBar *bar, const QString &objectName, const QString &caption,
                           const QString &tip = QString());
    void applyZoom();
    void refresh();
    double fitZoom(bool widthOnly) const;
    bool progressStep(int done, int total);

    std::shared_ptr<const ReportRenderer> m_renderer;
    QPrinter m_printer;
    bool m_printerChosen = false;
    int m_page = 1;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomFit;
    bool m_designRequested = false;
    bool m_applyingZoom = false;
    QString m_documentName;
    QScrollArea *m_scroll = nullptr;
    PreviewPage *m_view = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace vel
