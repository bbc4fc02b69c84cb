#include "report/preview/previewwindow.h"

#include "report/designer/designer.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace vel {

// The paper: the current page, drawn at the window's zoom on a grey desk.
class PreviewPage : public QWidget
{
public:
    explicit PreviewPage(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void setPage(const ReportRenderer *r, int page, double zoom)
    {
        m_renderer = r;
        m_pageIndex = page;
        m_zoom = zoom;
        m_image = QImage();
        const QSizeF px = paperSize();
        setFixedSize(int(std::ceil(px.width())) + 2 * kDesk, int(std::ceil(px.height())) + 2 * kDesk);
        update();
    }
    QSizeF paperSize() const
    {
        if (!m_renderer)
            return QSizeF(0, 0);
        return m_renderer->pageSizePx() * (m_zoom * logicalDpiX() / 96.0);
    }
    const QImage &image()
    {
        if (m_image.isNull() && m_renderer && m_pageIndex >= 0 && m_pageIndex < m_renderer->pageCount()) {
            const double dpr = devicePixelRatioF();
            m_image = m_renderer->renderPage(m_pageIndex, m_zoom * logicalDpiX() * dpr);
            m_image.setDevicePixelRatio(dpr);
        }
        return m_image;
    }
    static constexpr int kDesk = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QImage &img = image();
        const QRectF paper(kDesk, kDesk, paperSize().width(), paperSize().height());
        p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        if (img.isNull())
            p.fillRect(paper, Qt::white);
        else
            p.drawImage(paper, img);
    }

private:
    const ReportRenderer *m_renderer = nullptr;
    int m_pageIndex = 0;
    double m_zoom = 1;
    QImage m_image;
};

TPreviewFrm::TPreviewFrm(std::shared_ptr<const ReportRenderer> renderer, QWidget *parent)
    : QDialog(parent), m_renderer(std::move(renderer)), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("TPreviewFrm"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(900, 700);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(addButton(bar, QStringLiteral("btnFit"), QStringLiteral("自适应"), QStringLiteral("整页显示")),
            &QToolButton::clicked, this, &TPreviewFrm::zoomFit);
    connect(addButton(bar, QStringLiteral("btnActual"), QStringLiteral("实际大小")), &QToolButton::clicked,
            this, &TPreviewFrm::zoomActual);
    connect(addButton(bar, QStringLiteral("btnWidth"), QStringLiteral("缩放至宽")), &QToolButton::clicked,
            this, &TPreviewFrm::zoomWidth);
    bar->addSeparator();
    connect(addButton(bar, QStringLiteral("btnFirst"), QStringLiteral("首页")), &QToolButton::clicked, this,
            &TPreviewFrm::firstPage);
    connect(addButton(bar, QStringLiteral("btnPrior"), QStringLiteral("上一页")), &QToolButton::clicked, this,
            &TPreviewFrm::priorPage);
    connect(addButton(bar, QStringLiteral("btnNext"), QStringLiteral("下一页")), &QToolButton::clicked, this,
            &TPreviewFrm::nextPage);
    connect(addButton(bar, QStringLiteral("btnLast"), QStringLiteral("末页")), &QToolButton::clicked, this,
            &TPreviewFrm::lastPage);
    bar->addSeparator();
    connect(addButton(bar, QStringLiteral("btnPrinterSetup"), QStringLiteral("打印机设置")),
            &QToolButton::clicked, this, &TPreviewFrm::printerSetup);
    connect(addButton(bar, QStringLiteral("btnPrint"), QStringLiteral("打印")), &QToolButton::clicked, this,
            [this] { reportStatus(printReport(), this); });
    connect(addButton(bar, QStringLiteral("btnPdf"), QStringLiteral("另存为PDF")), &QToolButton::clicked, this,
            &TPreviewFrm::saveAsPdfAsk);
    QToolButton *designButton = addButton(bar, QStringLiteral("btnDesign"), QStringLiteral("自定义"),
                                          QStringLiteral("在打印设计窗口中修改此报表"));
    designButton->setEnabled(designerAvailable());
    if (!designerAvailable())
        designButton->setToolTip(QStringLiteral("打印设计窗口尚未提供"));
    connect(designButton, &QToolButton::clicked, this, &TPreviewFrm::design);
    bar->addSeparator();
    connect(addButton(bar, QStringLiteral("btnClose"), QStringLiteral("关闭")), &QToolButton::clicked, this,
            &TPreviewFrm::reject);
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPages"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidgetResizable(false);
    m_view = new PreviewPage(m_scroll);
    m_view->setObjectName(QStringLiteral("pgView"));
    m_scroll->setWidget(m_view);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 2, 6, 2);
    m_status = new QLabel(bottom);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_progress = new QProgressBar(bottom);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(240);
    m_progress->hide();
    bl->addWidget(m_status);
    bl->addWidget(m_progress);
    bl->addStretch(1);
    layout->addWidget(bottom);

    // Pages are produced when the renderer is made; the bar shows 100 and hides.
    m_progress->setValue(100);
    refresh();
    applyZoom();
}

TPreviewFrm::~TPreviewFrm() = default;

QToolButton *TPreviewFrm::addButton(QToolBar *bar, const QString &objectName, const QString &caption,
                                    const QString &tip)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolTip(tip.isEmpty() ? caption : tip);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

int TPreviewFrm::run()
{
    // Modal from the moment it shows: exec() on a window already shown would
    // leave it modeless, and the window that asked for it usable behind it.
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    zoomFit();
    if (const auto hook = hostHooks().previewShown)
        hook(*this);
    if (!isVisible())
        return result();
    return exec();
}

int TPreviewFrm::pageCount() const
{
    return m_renderer->pageCount();
}

QString TPreviewFrm::statusText() const
{
    return QStringLiteral(" 第 %1 页  总 %2 页").arg(pageCount() == 0 ? 0 : m_page).arg(pageCount());
}

QImage TPreviewFrm::currentImage() const
{
    return m_view->image();
}

double TPreviewFrm::fitZoom(bool widthOnly) const
{
    // The area without scroll bars, so that the result does not depend on whether
    // they are shown; to the width, room is left for the vertical one.
    const QSize vp = m_scroll->maximumViewportSize();
    const QSizeF page = m_renderer->pageSizePx() * (logicalDpiX() / 96.0);
    if (page.width() <= 0 || page.height() <= 0)
        return 1.0;
    const double margin = 2 * PreviewPage::kDesk + 4;
    if (widthOnly) {
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        return std::max(0.05, (vp.width() - bar - margin) / page.width());
    }
    const double zw = (vp.width() - margin) / page.width();
    const double zh = (vp.height() - margin) / page.height();
    return std::max(0.05, std::min(zw, zh));
}

void TPreviewFrm::applyZoom()
{
    if (m_applyingZoom)
        return;
    m_applyingZoom = true;
    if (m_mode == ZoomFit)
        m_zoom = fitZoom(false);
    else if (m_mode == ZoomWidth)
        m_zoom = fitZoom(true);
    else if (m_mode == ZoomActual)
        m_zoom = 1.0;
    m_view->setPage(m_renderer.get(), m_page - 1, m_zoom);
    m_applyingZoom = false;
}

void TPreviewFrm::refresh()
{
    m_status->setText(statusText());
    m_view->setPage(m_renderer.get(), m_page - 1, m_zoom);
}

void TPreviewFrm::zoomFit()
{
    m_mode = ZoomFit;
    applyZoom();
}

void TPreviewFrm::zoomActual()
{
    m_mode = ZoomActual;
    applyZoom();
}

void TPreviewFrm::zoomWidth()
{
    m_mode = ZoomWidth;
    applyZoom();
}

void TPreviewFrm::setZoom(double zoom)
{
    m_mode = ZoomCustom;
    m_zoom = std::clamp(zoom, 0.1, 4.0);
    applyZoom();
}

void TPreviewFrm::gotoPage(int page)
{
    const int n = pageCount();
    if (n == 0)
        return;
    m_page = std::clamp(page, 1, n);
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TPreviewFrm::firstPage() { gotoPage(1); }
void TPreviewFrm::lastPage() { gotoPage(pageCount()); }
void TPreviewFrm::priorPage() { gotoPage(m_page - 1); }
void TPreviewFrm::nextPage() { gotoPage(m_page + 1); }

void TPreviewFrm::printerSetup()
{
    if (!m_printerChosen) {
        const Status s = prepareDefaultPrinter(&m_printer);
        Q_UNUSED(s) // the dialog lets the user pick one anyway
    }
    m_printer.setFromTo(1, pageCount());
    QPrintDialog dlg(&m_printer, this);
    dlg.setWindowTitle(QStringLiteral("打印机设置"));
    dlg.setMinMax(1, std::max(1, pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() == QDialog::Accepted)
        m_printerChosen = true;
}

bool TPreviewFrm::progressStep(int done, int total)
{
    m_progress->setValue(total > 0 ? done * 100 / total : 100);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

Status TPreviewFrm::printReport()
{
    if (!m_printerChosen) {
        const Status s = prepareDefaultPrinter(&m_printer);
        if (!s.ok())
            return s;
    }
    m_progress->setValue(0);
    m_progress->show();
    QString error;
    const bool ok = m_renderer->print(&m_printer, &error,
                                      [this](int d, int t) { return progressStep(d, t); });
    m_progress->hide();
    if (!ok)
        return Status::failure(VELREPORT_ERR_PRINT_FAILED, error);
    return Status::success();
}

Status TPreviewFrm::saveAsPdf(const QString &path)
{
    m_progress->setValue(0);
    m_progress->show();
    QString error;
    const bool ok = m_renderer->exportPdf(path, &error, [this](int d, int t) { return progressStep(d, t); });
    m_progress->hide();
    if (!ok)
        return Status::failure(VELREPORT_ERR_OUTPUT, error);
    m_status->setText(statusText() + QStringLiteral("    已保存为 %1").arg(QDir::toNativeSeparators(path)));
    return Status::success();
}

void TPreviewFrm::saveAsPdfAsk()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    const QString base = m_documentName.isEmpty() ? QStringLiteral("报表") : m_documentName;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为PDF"),
                                                QDir(dir).filePath(base + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    reportStatus(saveAsPdf(path), this);
}

void TPreviewFrm::design()
{
    if (!designerAvailable())
        return;
    m_designRequested = true;
    accept();
}

void TPreviewFrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
}

void TPreviewFrm::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: priorPage(); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

bool TPreviewFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_scroll->viewport() && e->type() == QEvent::Resize
        && (m_mode == ZoomFit || m_mode == ZoomWidth)) {
        // The visible area changed (window resized, laid out or maximized).
        applyZoom();
    }
    if (o == m_scroll->viewport() && e->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(e);
        if (we->modifiers() & Qt::ControlModifier) {
            setZoom(m_zoom * (we->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace vel
