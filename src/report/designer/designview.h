#pragma once
// The design surface: the holder around the page (TDesignHolder), the page of the
// report (TDesignReport), one widget per band (TDesignBand) and one per element
// (TDesignElement). The widgets follow the report model (sync); the bands paint
// their elements with the report's layout engine, so the design view shows what
// prints. Elements are transparent widgets over their band that take the mouse
// for the design hook and draw a dotted outline.
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace vel {

class ReportRenderer;

// The kinds of controls the design hook deals with.
enum class DesignControlKind { None, Holder, Report, Band, Element };

class TDesignElement;
class TDesignBand;
class TDesignReport;

class VELREPORT_API TDesignElement : public QWidget
{
    Q_OBJECT
public:
    TDesignElement(ElementKind kind, const QString &name, QWidget *band);
    ElementKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    void setKind(ElementKind kind) { m_kind = kind; }
    BandKind bandKind() const;
    TDesignBand *band() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    ElementKind m_kind;
    QString m_name;
};

class VELREPORT_API TDesignBand : public QWidget
{
    Q_OBJECT
public:
    TDesignBand(BandKind kind, TDesignReport *report);
    ~TDesignBand() override;
    BandKind kind() const { return m_kind; }
    QList<TDesignElement *> elements() const;
    TDesignElement *element(const QString &name) const;
    // Follows the model band: element widgets made, placed, renamed or removed
    // (removed ones are handed to the report's removal callback first).
    void sync(const Band &band);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    BandKind m_kind;
    Band m_painted;
    bool m_havePainted = false;
    std::unique_ptr<ReportRenderer> m_renderer;
};

class VELREPORT_API TDesignReport : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignReport(QWidget *holder);
    QList<TDesignBand *> bands() const;
    TDesignBand *band(BandKind kind) const;
    // Follows the model: page size, bands and their elements.
    void sync(const Report &report);
    // Called for every widget that goes (elements before their band), before it goes.
    std::function<void(QWidget *)> onRemoving;
    // Called for every widget made, so the design hook can watch it.
    std::function<void(QWidget *)> onCreated;

    // Bands in the order they print: page header, title, column header, detail,
    // summary, page footer.
    static QList<BandKind> displayOrder();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void removeWidget(QWidget *w);
    friend class TDesignBand;
    PageSet m_page;
};

// The holder: the area around the page, the root of the design.
class VELREPORT_API TDesignHolder : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignHolder(QWidget *parent = nullptr);
    TDesignReport *report() const { return m_report; }
    void sync(const Report &report);
    static constexpr int kMargin = 16; // desk around the page

private:
    TDesignReport *m_report;
};

// What a design control is (holder, report, band, element or none).
VELREPORT_API DesignControlKind designKindOf(const QObject *control);

} // namespace vel
