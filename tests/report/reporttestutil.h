#pragma once
// Fixtures of the report tests: design files written by hand in the file format
// (independently of the library's writer), content files, and the external tools
// (velreport-render, pdftotext, pdfinfo, pdffonts, pdfimages).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace rt {

// ---- design file pieces
QString font(const QString &name = QStringLiteral("宋体"), int size = 9, const QString &color = QStringLiteral("clBlack"),
             bool bold = false);
QString frame(bool all = false, const QString &color = QStringLiteral("clBlack"), int width = 1);
QString staticText(const QString &name, const QString &text, int left, int top, int width = 200,
                   int height = 20, const QString &fontXml = font(), int alignment = 0,
                   bool autoSize = false, const QString &frameXml = frame());
QString dynamicText(const QString &name, const QString &field, int left, int top, int width = 150,
                    int height = 20);
QString multiText(const QString &name, const QString &text, int left, int top, int width = 200,
                  int height = 60);
QString picture(const QString &name, const QByteArray &bytes, int left, int top, int width, int height,
                bool autoSize = false, bool stretch = true);
QString shape(const QString &name, int left, int top, int width, int height, const QString &brushColor,
              int brushStyle, const QString &penColor = QStringLiteral("clBlack"), int penStyle = 0,
              int lineWidth = 1);
QString grid(const QString &name, int left, int top, int width, int height);
QString frameLine(const QString &name, int left, int top, int width, int height);
QString band(const QString &tag, int height, const QString &childs, const QString &frameXml = frame());
QString pageSet(bool firstHead = true, bool lastFoot = true, double width = 210, double height = 297,
                double margin = 10);
QString design(const QString &pageSetXml, const QString &bandsXml);

// The list report of the render tests: page header, title, column header, detail
// (DynamicText "Pmodel", "Pquantity"), page footer, summary, each with a text of
// its own ("页眉文字", "标题文字", "列头文字", "摘要文字", "页脚文字").
// Heights: header 40, title 60, column header 30, detail 50, footer 40, summary 60.
QString listDesign(bool firstHead, bool lastFoot);
// A content file with n rows: Pmodel "型号0000".., Pquantity "数量0".. (any case
// field names are used on purpose: "pquantity").
QByteArray listContent(int rows, const QString &extra = QString());

// ---- pictures
QByteArray jpegBytes(const QColor &color, int w, int h);
QByteArray bmpBytes(const QColor &color, int w, int h);
QByteArray pngBytes(const QColor &color, int w, int h);
quint32 crc32(const QByteArray &data); // as PNG chunks use it

// ---- files and tools
void writeFile(const QString &path, const QByteArray &bytes);
QString renderTool();
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};
ToolRun run(const QString &program, const QStringList &args, int timeoutMs = 120000);
// velreport-render with the given arguments.
ToolRun render(const QStringList &args);
bool haveTool(const QString &name);
int pdfPages(const QString &pdf);
QString pdfText(const QString &pdf, int page = 0); // 0 = all pages
QString pdfFonts(const QString &pdf);
int pdfImageCount(const QString &pdf);

// Fraction of pixels whose colour differs by more than `tolerance` in a channel;
// 1.0 when the sizes differ.
double imageDifference(const QImage &a, const QImage &b, int tolerance);

} // namespace rt
