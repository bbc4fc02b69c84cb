#pragma once
// The base of the program's built-in print layouts (sales order, contract,
// statement): a report of the report library with its data set `ds`, built
// in code and never shown itself. Callers fill the labels and the rows and
// preview it; the preview offers printing and PDF, rendered by the same
// engine as the templates.
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"

#include <QString>
#include <functional>

class QWidget;

class TPrintLayout
{
public:
    virtual ~TPrintLayout() = default;

    // The window caption ("销售单打印", ...).
    QString caption() const { return m_caption; }
    vel::Report report;
    vel::DataSet ds;

    // Deletes every row of ds (while it is open).
    void ClearData();
    // Appends a row; missing values are blank.
    void AppendRow(const QStringList &values);

    // The element of that name (any case), searching every band; null when
    // there is none.
    vel::Element *element(const QString &name);
    const vel::Element *element(const QString &name) const;
    vel::Band *band(vel::BandKind kind) { return report.band(kind); }
    // Sets a label's caption (or a memo's lines); false when there is no
    // element of that name.
    bool setText(const QString &name, const QString &text);
    QString text(const QString &name) const;

    // Shows the report in the preview window (modal; printing from there).
    bool Preview(QWidget *parent = nullptr);
    // Writes every page into a PDF file.
    bool ExportPdf(const QString &path, QString *error = nullptr) const;

    // Where the company logo of the built-in layouts is read: "Logo.bmp" in
    // the program folder, used when it is larger than minBytes.
    static QString logoFile();
    // Loads the logo into the picture element; false when there is none or
    // it cannot be read.
    bool loadLogo(const QString &imageName, qint64 minBytes);

    // Where Preview hands the report (tests look at it instead of a window).
    using Previewer = std::function<bool(const TPrintLayout &layout, QWidget *parent)>;
    static void setPreviewer(Previewer previewer);

protected:
    explicit TPrintLayout(const QString &caption) : m_caption(caption) {}
    // Defines n text fields "field0" ... of width 50.
    void defineFields(int n);
    // Every DynamicText named "QRDBText" + (k + 1) shows "field" + k.
    void bindFields();

private:
    QString m_caption;
};
