/*
 * Builds the designer's page-setup strip and keeps its widgets and the report's page settings in
 * step, in both directions. showPaper and fillPageBoxes copy report().page into the combos, boxes
 * and check boxes. The slot methods read the widgets, check a candidate PageSet with pageFits, and
 * write accepted values through m_doc.apply. The member flag m_fillingBoxes is set around every
 * change the code makes to a widget itself, and every slot returns early while it is set, so those
 * changes are not taken as user edits. The length box shows pageHeight in portrait and pageWidth
 * in landscape, and the width box shows the other side.
 */
#include "report/designer/designform.h"

#include "report/designer/designview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

// The designer's page setup: paper, orientation, sizes, margins, and the
// page header and footer options.

namespace vel {
namespace {

// sizeBoxChanged and marginBoxChanged pass these two distinct tags as the last argument of
// m_doc.apply; the other edits pass none.
constexpr int kMergePageSize = 1;
constexpr int kMergeMargins = 2;

// The combo's indices follow this order. The last entry is the custom size: paperSize returns an
// invalid size for it, and the loops that look for a named paper stop before it. Index 1 is the A4
// default selected in buildPageSetup.
const QStringList kPapers = {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                             QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("自定义")};

// Page values a design file gives back as they are: sizes 10 to 5000 mm, margins
// that leave a printable area.
bool pageFits(const PageSet &p, QString *why)
{
    // The rules are checked in order, and the first one that fails sets *why, so why must not be
    // null. Example: a page of 5001 x 297 fails here.
    if (p.pageWidth < 10 || p.pageHeight < 10 || p.pageWidth > 5000 || p.pageHeight > 5000) {
        *why = QStringLiteral("纸张的长和宽须在 10 到 5000 毫米之间");
        return false;
    }
    if (p.leftMargin < 0 || p.rightMargin < 0 || p.topMargin < 0 || p.bottomMargin < 0) {
        *why = QStringLiteral("页边距不能为负数");
        return false;
    }
    // Each pair of margins must stay below its side less one. Example: a width of 148 with left 70
    // and right 77 gives 147 >= 147 and fails; with right 76 it passes.
    if (p.leftMargin + p.rightMargin >= p.pageWidth - 1 || p.topMargin + p.bottomMargin >= p.pageHeight - 1) {
        *why = QStringLiteral("页边距超出了纸张");
        return false;
    }
    return true;
}

// Parses the trimmed box text. Empty or non-numeric text returns false and leaves *out untouched,
// so callers keep the report's value for that field. The shared validator allows at most five
// digits, so the value always fits in an int.
bool boxInt(const QLineEdit *box, int *out)
{
    bool ok = false;
    const int v = box->text().trimmed().toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}

QString mmText(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

// The strip starts on A4, with 297 and 210 in read-only boxes. The paper, size, orientation and
// check-box signals are connected only at the end, so these initial settings never reach the
// slots.
QWidget *TDesignForm::buildPageSetup()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPageSet"));
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(6);
    // A single validator, parented to the page, serves all six number boxes. It accepts up to five
    // digits and no sign, so negative or fractional values cannot be typed.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), page);
    auto box = [&](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setValidator(digits);
        e->setFixedWidth(46);
        return e;
    };
    auto grid = [](QGroupBox *g) {
        auto *l = new QGridLayout(g);
        l->setContentsMargins(6, 2, 6, 4);
        l->setHorizontalSpacing(4);
        l->setVerticalSpacing(3);
        return l;
    };

    auto *paper = new QGroupBox(QStringLiteral("纸张大小"), page);
    auto *pl = grid(paper);
    m_paper = new QComboBox(paper);
    m_paper->setObjectName(QStringLiteral("cbbPaper"));
    m_paper->addItems(kPapers);
    m_paper->setCurrentIndex(1);
    m_length = box(paper, "edtLength");
    m_width = box(paper, "edtWidth");
    m_length->setText(QStringLiteral("297"));
    m_width->setText(QStringLiteral("210"));
    m_length->setReadOnly(true);
    m_width->setReadOnly(true);
    pl->addWidget(new QLabel(QStringLiteral("纸张"), paper), 0, 0);
    pl->addWidget(m_paper, 0, 1, 1, 3);
    pl->addWidget(new QLabel(QStringLiteral("长"), paper), 1, 0);
    pl->addWidget(m_length, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("宽"), paper), 1, 2);
    pl->addWidget(m_width, 1, 3);
    h->addWidget(paper);

    auto *orient = new QGroupBox(QStringLiteral("纸张方向"), page);
    auto *ol = grid(orient);
    m_orientation = new QComboBox(orient);
    m_orientation->setObjectName(QStringLiteral("cbbOrientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    ol->addWidget(m_orientation, 0, 0);
    ol->setRowStretch(1, 1);
    h->addWidget(orient);

    auto *margins = new QGroupBox(QStringLiteral("页边距"), page);
    auto *ml = grid(margins);
    // The order top, bottom, left, right is the m_margins index order that marginBox and
    // marginBoxChanged rely on. With i/2 as the row and (i%2)*2 as the column, top and bottom
    // share the first row and left and right the second, each label one column before its box.
    const char *names[4] = {"edtTopMargin", "edtBottomMargin", "edtLeftMargin", "edtRightMargin"};
    const char *captions[4] = {"上", "下", "左", "右"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = box(margins, names[i]);
        ml->addWidget(new QLabel(QString::fromUtf8(captions[i]), margins), i / 2, (i % 2) * 2);
        ml->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
        connect(m_margins[i], &QLineEdit::textChanged, this, &TDesignForm::marginBoxChanged);
    }
    h->addWidget(margins);

    auto *hf = new QGroupBox(QStringLiteral("页眉页脚"), page);
    auto *hl = grid(hf);
    m_firstHeader = new QCheckBox(QStringLiteral("仅第一页显示页眉"), hf);
    m_firstHeader->setObjectName(QStringLiteral("chkFirstPageHeader"));
    m_lastFooter = new QCheckBox(QStringLiteral("仅最后一页显示页脚"), hf);
    m_lastFooter->setObjectName(QStringLiteral("chkLastPageFooter"));
    hl->addWidget(m_firstHeader, 0, 0);
    hl->addWidget(m_lastFooter, 1, 0);
    h->addWidget(hf);
    h->addStretch(1);

    connect(m_paper, &QComboBox::currentIndexChanged, this, &TDesignForm::paperChosen);
    connect(m_length, &QLineEdit::textChanged, this, &TDesignForm::sizeBoxChanged);
    connect(m_width, &QLineEdit::textChanged, this, &TDesignForm::sizeBoxChanged);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &TDesignForm::orientationChosen);
    connect(m_firstHeader, &QCheckBox::toggled, this, &TDesignForm::headerFooterChanged);
    connect(m_lastFooter, &QCheckBox::toggled, this, &TDesignForm::headerFooterChanged);
    return page;
}

// Side follows the m_margins order: 0 top, 1 bottom, 2 left, 3 right. Any other value gives
// nullptr.
QLineEdit *TDesignForm::marginBox(int side) const
{
    return side >= 0 && side < 4 ? m_margins[side] : nullptr;
}

QSizeF TDesignForm::paperSize(const QString &name)
{
    // length x width in millimetres. B4 is ISO B4 (353 x 250); B5 is JIS B5 (257 x 182):
    // the sizes the printer is given are the sizes the boxes show.
    if (name == QLatin1String("A3")) return QSizeF(420, 297);
    // width() holds the long side and height() the short one. A name not listed here, including
    // the custom entry, gives a default QSizeF, which isValid reports as invalid.
    if (name == QLatin1String("A4")) return QSizeF(297, 210);
    if (name == QLatin1String("A5")) return QSizeF(210, 148);
    if (name == QLatin1String("B4")) return QSizeF(353, 250);
    if (name == QLatin1String("B5")) return QSizeF(257, 182);
    return QSizeF();
}

void TDesignForm::showPaper()
{
    // The paper as the report has it.
    const PageSet &p = report().page;
    // The long and short sides are compared so that a named paper is found in either orientation.
    // Example: width 297 and height 210 gives 297 x 210, which matches A4, and the orientation is
    // set to landscape.
    const double len = std::max(p.pageHeight, p.pageWidth);
    const double wid = std::min(p.pageHeight, p.pageWidth);
    m_fillingBoxes = true;
    m_orientation->setCurrentIndex(p.pageWidth > p.pageHeight ? 1 : 0);
    // Falls back to the custom entry when no named size matches; only that entry leaves the size
    // boxes editable.
    int paper = kPapers.size() - 1;
    for (int i = 0; i < kPapers.size() - 1; ++i)
        if (paperSize(kPapers.at(i)) == QSizeF(len, wid))
            paper = i;
    m_paper->setCurrentIndex(paper);
    m_length->setReadOnly(paper != kPapers.size() - 1);
    m_width->setReadOnly(paper != kPapers.size() - 1);
    m_fillingBoxes = false;
    // Called after the flag is cleared, because fillPageBoxes sets and clears the flag itself.
    fillPageBoxes();
}

// ---------------------------------------------------------------- page setup

void TDesignForm::markBox(QLineEdit *box, bool ok, const QString &why)
{
    // A rejected box shows red text with the reason as its tooltip; passing ok removes both.
    box->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { color: #C00000; }"));
    box->setToolTip(ok ? QString() : why);
}

void TDesignForm::fillPageBoxes()
{
    const PageSet &p = report().page;
    const bool landscape = m_orientation->currentIndex() == 1;
    m_fillingBoxes = true;
    // The text is replaced only when it differs, so a box that already holds the value is left
    // alone. Every box is unmarked here because the values come from the report.
    auto set = [this](QLineEdit *box, double v) {
        const QString t = mmText(v);
        if (box->text() != t)
            box->setText(t);
        markBox(box, true);
    };
    set(m_length, landscape ? p.pageWidth : p.pageHeight);
    set(m_width, landscape ? p.pageHeight : p.pageWidth);
    set(m_margins[0], p.topMargin);
    set(m_margins[1], p.bottomMargin);
    set(m_margins[2], p.leftMargin);
    set(m_margins[3], p.rightMargin);
    m_firstHeader->setChecked(p.firstPageHeader);
    m_lastFooter->setChecked(p.lastPageFooter);
    // A named paper stays chosen only while the page has its size.
    const QString name = m_paper->currentText();
    const QSizeF named = paperSize(name);
    const QSizeF now(landscape ? p.pageWidth : p.pageHeight, landscape ? p.pageHeight : p.pageWidth);
    // Applies when the page no longer has the shown paper's size, for example 300 x 210 while A4
    // is shown. The combo then moves to a matching named paper or to the custom entry. A custom
    // selection is never changed here, because its size is invalid.
    if (named.isValid() && named != now) {
        int paper = kPapers.size() - 1;
        for (int i = 0; i < kPapers.size() - 1; ++i)
            if (paperSize(kPapers.at(i)) == now)
                paper = i;
        m_paper->setCurrentIndex(paper);
        m_length->setReadOnly(paper != kPapers.size() - 1);
        m_width->setReadOnly(paper != kPapers.size() - 1);
    }
    m_fillingBoxes = false;
}

void TDesignForm::paperChosen(int index)
{
    if (m_fillingBoxes)
        return;
    const QString name = m_paper->itemText(index);
    const QSizeF size = paperSize(name);
    // An invalid size means the custom entry: the page is left unchanged and the boxes only become
    // editable.
    const bool custom = !size.isValid();
    m_length->setReadOnly(!custom);
    m_width->setReadOnly(!custom);
    if (custom)
        return; // the boxes keep the size, now editable
    const bool landscape = m_orientation->currentIndex() == 1;
    PageSet p = report().page;
    // Portrait puts the long side in pageHeight. Example: A3 in landscape gives pageHeight 297 and
    // pageWidth 420.
    p.pageHeight = landscape ? size.height() : size.width();
    p.pageWidth = landscape ? size.width() : size.height();
    QString why;
    // On failure the combo is moved to the custom entry under the flag, so paperChosen is not
    // entered again. fillPageBoxes then restores the boxes from the unchanged report. Example: A5
    // (148 wide) fails when left and right margins add up to 147 or more.
    if (!pageFits(p, &why)) {
        tell(VELREPORT_WARNING, QStringLiteral("%1，纸张未改为 %2").arg(why, name));
        m_fillingBoxes = true;
        m_paper->setCurrentIndex(kPapers.size() - 1);
        m_fillingBoxes = false;
        m_length->setReadOnly(false);
        m_width->setReadOnly(false);
        fillPageBoxes();
        return;
    }
    m_fillingBoxes = true;
    // The boxes are written under the flag, so sizeBoxChanged does not apply the same size a
    // second time.
    m_length->setText(mmText(size.width()));
    m_width->setText(mmText(size.height()));
    m_fillingBoxes = false;
    m_doc.apply(QStringLiteral("纸张"), [&](Report &r) {
        r.page.pageHeight = p.pageHeight;
        r.page.pageWidth = p.pageWidth;
    });
    // m_holder may be null; when present, it takes the focus and is repainted after the change.
    if (m_holder) {
        m_holder->setFocus();
        m_holder->update();
    }
}

void TDesignForm::sizeBoxChanged()
{
    if (m_fillingBoxes)
        return;
    const bool landscape = m_orientation->currentIndex() == 1;
    PageSet p = report().page;
    // Each box that parses replaces its side, and a box that does not keeps the report's value.
    // Example: portrait, length "300", width empty sets pageHeight to 300, keeps pageWidth, and
    // leaves the width box unmarked.
    int len = 0, wid = 0;
    const bool lenOk = boxInt(m_length, &len);
    const bool widOk = boxInt(m_width, &wid);
    if (lenOk)
        (landscape ? p.pageWidth : p.pageHeight) = len;
    if (widOk)
        (landscape ? p.pageHeight : p.pageWidth) = wid;
    QString why;
    const bool fits = pageFits(p, &why);
    // A box that failed to parse stays unmarked. When the page fails, both parsed boxes show the
    // same reason.
    markBox(m_length, !lenOk || fits, why);
    markBox(m_width, !widOk || fits, why);
    if (!fits || (!lenOk && !widOk))
        return; // not applied
    m_fillingBoxes = true; // the boxes already show it
    m_doc.apply(QStringLiteral("纸张尺寸"), [&](Report &r) {
        r.page.pageHeight = p.pageHeight;
        r.page.pageWidth = p.pageWidth;
    }, kMergePageSize);
    m_fillingBoxes = false;
}

void TDesignForm::orientationChosen(int index)
{
    if (m_fillingBoxes)
        return;
    const bool landscape = index == 1;
    PageSet p = report().page;
    // The numbers in the boxes stay as they are; only their mapping to height and width changes.
    // Example: with A4 showing 297 and 210, switching to landscape gives pageWidth 297 and
    // pageHeight 210. Empty boxes read as 0 and cancel the change.
    const double len = m_length->text().trimmed().toDouble();
    const double wid = m_width->text().trimmed().toDouble();
    if (len <= 0 || wid <= 0)
        return;
    p.pageHeight = landscape ? wid : len;
    p.pageWidth = landscape ? len : wid;
    QString why;
    // The combo is set back to the other index under the flag, so the refusal does not start
    // another change.
    if (!pageFits(p, &why)) {
        tell(VELREPORT_WARNING, why);
        m_fillingBoxes = true;
        m_orientation->setCurrentIndex(landscape ? 0 : 1);
        m_fillingBoxes = false;
        return;
    }
    m_doc.apply(QStringLiteral("纸张方向"), [&](Report &r) {
        r.page.pageHeight = p.pageHeight;
        r.page.pageWidth = p.pageWidth;
    });
}

void TDesignForm::marginBoxChanged()
{
    if (m_fillingBoxes)
        return;
    PageSet p = report().page;
    // The pointers are in m_margins order, so index i writes the matching PageSet field.
    double *values[4] = {&p.topMargin, &p.bottomMargin, &p.leftMargin, &p.rightMargin};
    bool ok[4];
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        ok[i] = boxInt(m_margins[i], &v);
        if (ok[i])
            *values[i] = v;
    }
    QString why;
    const bool fits = pageFits(p, &why);
    // pageFits judges the four margins together, so every margin box that parsed gets the same
    // mark.
    for (int i = 0; i < 4; ++i)
        markBox(m_margins[i], !ok[i] || fits, why);
    if (!fits)
        return;
    m_fillingBoxes = true;
    m_doc.apply(QStringLiteral("页边距"), [&](Report &r) {
        r.page.topMargin = p.topMargin;
        r.page.bottomMargin = p.bottomMargin;
        r.page.leftMargin = p.leftMargin;
        r.page.rightMargin = p.rightMargin;
    }, kMergeMargins);
    m_fillingBoxes = false;
}

void TDesignForm::headerFooterChanged()
{
    if (m_fillingBoxes)
        return;
    const bool first = m_firstHeader->isChecked();
    const bool last = m_lastFooter->isChecked();
    // Both check boxes are read and written together, so toggling one also writes the current
    // state of the other.
    m_doc.apply(QStringLiteral("页眉页脚"), [&](Report &r) {
        r.page.firstPageHeader = first;
        r.page.lastPageFooter = last;
    });
}

} // namespace vel
