#include "reporttestutil.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace rt {

static QString b(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

static QString el(const char *name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value);
}

QString font(const QString &name, int size, const QString &color, bool bold)
{
    return el("Font", name) + el("FontSize", QString::number(size)) + el("FontColor", color)
         + el("Bold", b(bold)) + el("Italic", b(false)) + el("UnderLine", b(false))
         + el("StrikeOut", b(false));
}

QString frame(bool all, const QString &color, int width)
{
    return el("DrawBottom", b(all)) + el("DrawLeft", b(all)) + el("DrawRight", b(all))
         + el("DrawTop", b(all)) + el("LineColor", color) + el("LineWidth", QString::number(width));
}

static QString geometry(int left, int top, int width, int height)
{
    return el("Left", QString::number(left)) + el("Top", QString::number(top))
         + el("Height", QString::number(height)) + el("Width", QString::number(width));
}

QString staticText(const QString &name, const QString &text, int left, int top, int width, int height,
                   const QString &fontXml, int alignment, bool autoSize, const QString &frameXml)
{
    return QStringLiteral("<Child CtrlType=\"StaticText\">") + fontXml + frameXml + el("Name", name)
         + el("Text", text) + el("Color", QStringLiteral("clWhite")) + el("Transparent", b(true))
         + geometry(left, top, width, height) + el("AutoSize", b(autoSize))
         + el("Alignment", QString::number(alignment)) + QStringLiteral("</Child>");
}

QString dynamicText(const QString &name, const QString &field, int left, int top, int width, int height)
{
    return QStringLiteral("<Child CtrlType=\"DynamicText\">") + font() + frame() + el("Name", name)
         + el("Field", field) + el("Color", QStringLiteral("clWhite")) + el("Transparent", b(true))
         + geometry(left, top, width, height) + el("AutoSize", b(false)) + el("Alignment", QStringLiteral("0"))
         + QStringLiteral("</Child>");
}

QString multiText(const QString &name, const QString &text, int left, int top, int width, int height)
{
    return QStringLiteral("<Child CtrlType=\"MultiText\">") + font() + frame() + el("Name", name)
         + el("Text", text) + el("Color", QStringLiteral("clWhite")) + el("Transparent", b(true))
         + geometry(left, top, width, height) + el("AutoSize", b(false)) + el("Alignment", QStringLiteral("0"))
         + QStringLiteral("</Child>");
}

QString picture(const QString &name, const QByteArray &bytes, int left, int top, int width, int height,
                bool autoSize, bool stretch)
{
    // MIME Base64: lines of 76 characters with CR LF.
    const QByteArray b64 = bytes.toBase64();
    QString wrapped;
    for (int i = 0; i < b64.size(); i += 76)
        wrapped += QString::fromLatin1(b64.mid(i, 76)) + QStringLiteral("\r\n");
    return QStringLiteral("<Child CtrlType=\"Picture\">") + frame() + el("Name", name) + el("Picture", wrapped)
         + el("Stretch", b(stretch)) + geometry(left, top, width, height) + el("AutoSize", b(autoSize))
         + QStringLiteral("</Child>");
}

QString shape(const QString &name, int left, int top, int width, int height, const QString &brushColor,
              int brushStyle, const QString &penColor, int penStyle, int lineWidth)
{
    return QStringLiteral("<Child CtrlType=\"Shape\">") + el("Name", name) + el("BrushColor", brushColor)
         + el("BrushStyle", QString::number(brushStyle)) + el("PenColor", penColor)
         + el("PenStyle", QString::number(penStyle)) + el("LineWidth", QString::number(lineWidth))
         + geometry(left, top, width, height) + QStringLiteral("</Child>");
}

QString grid(const QString &name, int left, int top, int width, int height)
{
    return QStringLiteral("<Child CtrlType=\"QRPGrid\">") + frame(true) + el("Name", name)
         + el("CellColor", QStringLiteral("clSilver")) + el("ColumnColor", QStringLiteral("clCream"))
         + el("RowColor", QStringLiteral("clSkyBlue")) + el("BrushColor", QStringLiteral("clWhite"))
         + el("BrushStyle", QStringLiteral("0")) + el("PenColor", QStringLiteral("clGray"))
         + el("PenStyle", QStringLiteral("0")) + el("LineWidth", QStringLiteral("1"))
         + el("Transparent", QStringLiteral("0")) + geometry(left, top, width, height)
         + QStringLiteral("</Child>");
}

QString frameLine(const QString &name, int left, int top, int width, int height)
{
    return QStringLiteral("<Child CtrlType=\"FrameLine\">") + el("DrawBottom", b(false))
         + el("DrawLeft", b(true)) + el("DrawRight", b(false)) + el("DrawTop", b(false))
         + el("LineColor", QStringLiteral("clNavy")) + el("LineWidth", QStringLiteral("2")) + el("Name", name)
         + geometry(left, top, width, height) + QStringLiteral("</Child>");
}

QString band(const QString &tag, int height, const QString &childs, const QString &frameXml)
{
    return QStringLiteral("<%1>").arg(tag) + font() + frameXml + geometry(0, 0, 718, height)
         + QStringLiteral("<Childs>") + childs + QStringLiteral("</Childs></%1>").arg(tag);
}

QString pageSet(bool firstHead, bool lastFoot, double width, double height, double margin)
{
    const QString m = QString::number(margin);
    return QStringLiteral("<PageSet>") + font() + frame() + el("PageHeight", QString::number(height))
         + el("PageWidth", QString::number(width)) + el("LeftMargin", m) + el("RightMargin", m)
         + el("TopMargin", m) + el("BottomMargin", m) + el("XmlFirstHead", b(firstHead))
         + el("XmlLastFoot", b(lastFoot)) + QStringLiteral("</PageSet>");
}

QString design(const QString &pageSetXml, const QString &bandsXml)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>") + pageSetXml + bandsXml
         + QStringLiteral("</Root>");
}

QString listDesign(bool firstHead, bool lastFoot)
{
    return design(pageSet(firstHead, lastFoot),
                  band(QStringLiteral("XmlHead"), 40, staticText(QStringLiteral("lblHead"), QStringLiteral("页眉文字"), 10, 10))
                      + band(QStringLiteral("XmlTitle"), 60,
                             staticText(QStringLiteral("Title"), QStringLiteral("标题文字"), 250, 15, 200, 30,
                                        font(QStringLiteral("黑体"), 16, QStringLiteral("clBlack"), true), 2))
                      + band(QStringLiteral("XmlColumn"), 30,
                             staticText(QStringLiteral("lblCol"), QStringLiteral("列头文字"), 10, 5), frame(true))
                      + band(QStringLiteral("XmlData"), 50,
                             dynamicText(QStringLiteral("dbtModel"), QStringLiteral("Pmodel"), 10, 10)
                                 + dynamicText(QStringLiteral("dbtQty"), QStringLiteral("Pquantity"), 300, 10))
                      + band(QStringLiteral("XmlFoot"), 40,
                             staticText(QStringLiteral("lblFoot"), QStringLiteral("页脚文字"), 10, 10))
                      + band(QStringLiteral("XmlSum"), 60,
                             staticText(QStringLiteral("lblSum"), QStringLiteral("摘要文字"), 10, 10)));
}

QByteArray listContent(int rows, const QString &extra)
{
    QString c = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>") + extra
              + QStringLiteral("<Records>");
    for (int i = 0; i < rows; ++i)
        c += QStringLiteral("<Record><Pmodel>型号%1</Pmodel><pquantity>数量%2</pquantity></Record>")
                 .arg(i, 4, 10, QLatin1Char('0'))
                 .arg(i);
    c += QStringLiteral("</Records></Root>");
    return c.toUtf8();
}

static QByteArray encode(const QColor &color, int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    writer.write(img);
    return bytes;
}

QByteArray jpegBytes(const QColor &color, int w, int h)
{
    return encode(color, w, h, "jpeg");
}

QByteArray bmpBytes(const QColor &color, int w, int h)
{
    return encode(color, w, h, "bmp");
}

QByteArray pngBytes(const QColor &color, int w, int h)
{
    return encode(color, w, h, "png");
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QString renderTool()
{
    return QStringLiteral(VELREPORT_RENDER_TOOL);
}

ToolRun run(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.waitForFinished(timeoutMs);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ToolRun render(const QStringList &args)
{
    return run(renderTool(), args);
}

bool haveTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

int pdfPages(const QString &pdf)
{
    const ToolRun r = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &pdf, int page)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args).out;
}

QString pdfFonts(const QString &pdf)
{
    return run(QStringLiteral("pdffonts"), {pdf}).out;
}

int pdfImageCount(const QString &pdf)
{
    const ToolRun r = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::max(0, int(lines.size()) - 2); // two heading lines
}

double imageDifference(const QImage &a0, const QImage &b0, int tolerance)
{
    if (a0.size() != b0.size() || a0.isNull())
        return 1.0;
    const QImage a = a0.convertToFormat(QImage::Format_RGB32);
    const QImage b = b0.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > tolerance
                || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > tolerance
                || std::abs(qBlue(pa[x]) - qBlue(pb[x])) > tolerance)
                ++differing;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

} // namespace rt
