// The C exports: results and messages for every failure, long paths, printing
// through the host's printer set-up, the preview's modal run, the designer (from
// DesignReport and from the preview's "自定义"), and a host without any Qt application.
#include "reporttestutil.h"

#include "report/designer/designer.h"
#include "report/designer/designform.h"
#include "report/preview/previewwindow.h"
#include "report/session/messages.h"
#include "report/velreport.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

struct Message {
    int level;
    int code;
    QString text;
};

void VELREPORT_CALL collect(int level, int code, const char16_t *text, void *context)
{
    static_cast<QList<Message> *>(context)->append({level, code, QString::fromUtf16(text)});
}

const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void printWithLongPaths();
    void failuresAreReturnedAndReported_data();
    void failuresAreReturnedAndReported();
    void lastErrorBuffer();
    void pictureWarningDoesNotStopPrinting();
    void noPrinterIsAnError();
    void previewRunsModallyAndReturns();
    void designReportOpensTheDesigner();
    void hostWithoutQtApplication();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        rt::writeFile(path, bytes);
        return path;
    }
    void printInto(const QString &pdf)
    {
        vel::HostHooks hooks;
        hooks.preparePrinter = [pdf](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        vel::setHostHooks(hooks);
    }
    QTemporaryDir m_dir;
    QList<Message> m_messages;
};

void TestExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!rt::haveTool(QStringLiteral("pdftotext")) || !rt::haveTool(QStringLiteral("pdfinfo")))
        QSKIP("poppler-utils is not installed (scripts/install-deps.sh installs it)");
}

void TestExports::init()
{
    m_messages.clear();
    QCOMPARE(ReportSetMessageHandler(collect, &m_messages), int(VELREPORT_OK));
    vel::setHostHooks(vel::HostHooks());
}

void TestExports::cleanupTestCase()
{
    ReportSetMessageHandler(nullptr, nullptr);
    vel::setHostHooks(vel::HostHooks());
}

void TestExports::printWithLongPaths()
{
    // Folders deep enough that every path passes 254 characters.
    QString folder = m_dir.path();
    while (folder.size() < 300)
        folder += QStringLiteral("/很长的文件夹名称_long_folder_name");
    QVERIFY(QDir().mkpath(folder));
    const QString design = folder + QStringLiteral("/销售单设计.xml");
    const QString content = folder + QStringLiteral("/销售单内容.xml");
    const QString pdf = folder + QStringLiteral("/打印结果.pdf");
    QVERIFY(design.size() > 254 && content.size() > 254 && pdf.size() > 254);
    rt::writeFile(design, rt::listDesign(true, true).toUtf8());
    const QString longValue(400, QChar(u'值'));
    rt::writeFile(content, rt::listContent(40, QStringLiteral("<Title>%1</Title>").arg(longValue)));
    printInto(pdf);

    QCOMPARE(ReportPrint(u16(design), u16(QStringLiteral("Pmodel;Pquantity")), u16(content)), int(VELREPORT_OK));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(rt::pdfPages(pdf), 3);
    const QString text = rt::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("型号0039")));
    QVERIFY(text.contains(QStringLiteral("页脚文字")));
    // The long caption is kept whole (the title band cuts it on paper, not the
    // library): its first characters are printed.
    QVERIFY(text.contains(QStringLiteral("值值值")));
}

void TestExports::failuresAreReturnedAndReported_data()
{
    QTest::addColumn<QString>("designXml"); // empty: no file; "null": null pointer
    QTest::addColumn<QString>("fields");    // "null": null pointer
    QTest::addColumn<QString>("contentXml"); // "null": null pointer
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString list = rt::listDesign(true, true);
    const QString content = QString::fromUtf8(rt::listContent(2));
    const QString noFields = rt::design(rt::pageSet(), rt::band("XmlTitle", 40, rt::staticText("a", "b", 0, 0)));
    QTest::newRow("null design") << "null" << "null" << "null" << int(VELREPORT_ERR_ARGUMENT) << "设计文件";
    QTest::newRow("missing design") << "" << "null" << "null" << int(VELREPORT_ERR_DESIGN_MISSING) << "不存在";
    QTest::newRow("broken design") << "<Root><XmlData>" << "null" << "null" << int(VELREPORT_ERR_DESIGN_INVALID)
                                   << "无法读取";
    QTest::newRow("content without data fields")
        << noFields << "null" << content << int(VELREPORT_ERR_DATASET_CLOSED) << "数据集处于关闭状态";
    QTest::newRow("content with an empty field list")
        << list << "" << content << int(VELREPORT_ERR_DATASET_CLOSED) << "数据集处于关闭状态";
    QTest::newRow("broken content") << list << "Pmodel" << "<Root><Records>" << int(VELREPORT_ERR_CONTENT_INVALID)
                                    << "内容文件";
}

void TestExports::failuresAreReturnedAndReported()
{
    QFETCH(QString, designXml);
    QFETCH(QString, fields);
    QFETCH(QString, contentXml);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString design = m_dir.filePath(QStringLiteral("fail-design.xml"));
    QFile::remove(design);
    if (!designXml.isEmpty() && designXml != QLatin1String("null"))
        rt::writeFile(design, designXml.toUtf8());
    const QString content = contentXml == QLatin1String("null") ? QString()
                                                                 : write(QStringLiteral("fail-content.xml"), contentXml.toUtf8());
    const QString pdf = m_dir.filePath(QStringLiteral("fail.pdf"));
    QFile::remove(pdf);
    printInto(pdf);

    const char16_t *d = designXml == QLatin1String("null") ? nullptr : u16(design);
    const char16_t *f = fields == QLatin1String("null") ? nullptr : u16(fields);
    const char16_t *c = contentXml == QLatin1String("null") ? nullptr : u16(content);
    QCOMPARE(ReportPrint(d, f, c), code);
    QVERIFY(!QFile::exists(pdf)); // no page printed as if all went well
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().level, int(VELREPORT_ERROR));
    QCOMPARE(m_messages.first().code, code);
    QVERIFY2(m_messages.first().text.contains(message), qPrintable(m_messages.first().text));

    char16_t buffer[512];
    const int n = ReportLastError(buffer, 512);
    QCOMPARE(QString::fromUtf16(buffer), m_messages.first().text);
    QCOMPARE(n, int(m_messages.first().text.size()));
}

void TestExports::lastErrorBuffer()
{
    QCOMPARE(ReportPrint(nullptr, nullptr, nullptr), int(VELREPORT_ERR_ARGUMENT));
    const int full = ReportLastError(nullptr, 0);
    QVERIFY(full > 4);
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    QCOMPARE(ReportLastError(small, 4), full);
    QCOMPARE(small[3], char16_t(0));
    QCOMPARE(QString::fromUtf16(small).size(), 3);
}

void TestExports::pictureWarningDoesNotStopPrinting()
{
    const QString design = write(
        QStringLiteral("badpic.xml"),
        rt::design(rt::pageSet(), rt::band("XmlTitle", 100,
                                           rt::picture("imgBad", "xyz", 0, 0, 50, 50)
                                               + rt::staticText("lbl", "图片之后的文字", 0, 60)))
            .toUtf8());
    const QString pdf = m_dir.filePath(QStringLiteral("badpic.pdf"));
    printInto(pdf);
    QCOMPARE(ReportPrint(u16(design), nullptr, nullptr), int(VELREPORT_OK));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().level, int(VELREPORT_WARNING));
    QVERIFY(m_messages.first().text.contains(QStringLiteral("imgBad")));
    QVERIFY(rt::pdfText(pdf).contains(QStringLiteral("图片之后的文字")));
}

void TestExports::noPrinterIsAnError()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    const QString design = write(QStringLiteral("list.xml"), rt::listDesign(true, true).toUtf8());
    QCOMPARE(ReportPrint(u16(design), nullptr, nullptr), int(VELREPORT_ERR_NO_PRINTER));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QStringLiteral("打印机")));
}

void TestExports::previewRunsModallyAndReturns()
{
    const QString design = write(QStringLiteral("list.xml"), rt::listDesign(true, true).toUtf8());
    const QString content = write(QStringLiteral("preview-content.xml"), rt::listContent(40));
    int pages = 0;
    QString title;
    QStringList statuses;
    vel::HostHooks hooks;
    hooks.previewShown = [&](vel::TPreviewFrm &f) {
        pages = f.pageCount();
        title = f.windowTitle();
        statuses << f.statusText();
        f.lastPage();
        statuses << f.statusText();
        QVERIFY(f.isVisible());
        f.reject(); // closes: the export returns
    };
    vel::setHostHooks(hooks);
    QCOMPARE(ReportPreview(u16(design), u16(QStringLiteral("Pmodel;Pquantity")), u16(content)), int(VELREPORT_OK));
    QCOMPARE(pages, 3);
    QCOMPARE(title, QStringLiteral("预览"));
    QCOMPARE(statuses, QStringList({QStringLiteral(" 第 1 页  总 3 页"), QStringLiteral(" 第 3 页  总 3 页")}));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void TestExports::designReportOpensTheDesigner()
{
    const QString design = write(QStringLiteral("list.xml"), rt::listDesign(true, true).toUtf8());
    QStringList opened;
    vel::DesignerHooks hooks;
    hooks.shown = [&](vel::TDesignForm &form) {
        opened << form.windowTitle() + QLatin1Char(':') + form.CurrentXmlFile() + QLatin1Char(':')
                      + QString::number(form.report().bands.size());
        form.reject();
    };
    vel::setDesignerHooks(hooks);
    QCOMPARE(DesignReport(u16(design)), int(VELREPORT_OK));
    QCOMPARE(opened, QStringList({QStringLiteral("打印设计:%1:6").arg(design)}));

    // The preview's "自定义" opens the designer on the report being previewed, which
    // stays valid after the preview has closed.
    vel::HostHooks host;
    host.previewShown = [](vel::TPreviewFrm &f) {
        auto *b = f.findChild<QToolButton *>(QStringLiteral("btnDesign"));
        QVERIFY(b && b->isEnabled());
        b->click();
    };
    vel::setHostHooks(host);
    const QString content = write(QStringLiteral("content.xml"), rt::listContent(3));
    QCOMPARE(ReportPreview(u16(design), u16(QStringLiteral("Pmodel;Pquantity")), u16(content)), int(VELREPORT_OK));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.last(), opened.first());
    vel::setDesignerHooks(vel::DesignerHooks());
    QVERIFY(m_messages.isEmpty());
}

void TestExports::hostWithoutQtApplication()
{
    const QString design = write(QStringLiteral("host-design.xml"), rt::listDesign(true, true).toUtf8());
    const QString content = write(QStringLiteral("host-content.xml"), rt::listContent(20));
    const QString pdf = m_dir.filePath(QStringLiteral("host.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    auto runHost = [&](const QString &mode) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELREPORT_EXPORT_HOST),
                {mode, design, QStringLiteral("Pmodel;Pquantity"), content, pdf});
        p.waitForFinished(120000);
        [&] { QCOMPARE(p.exitStatus(), QProcess::NormalExit); }();
        return QString::fromUtf8(p.readAllStandardOutput());
    };

    QString out = runHost(QStringLiteral("print"));
    QVERIFY2(out.contains(QStringLiteral("app before: 0")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("app after: 1")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("result: 0")), qPrintable(out));
    QCOMPARE(rt::pdfPages(pdf), 2);
    QVERIFY(rt::pdfText(pdf).contains(QStringLiteral("型号0019")));

    // A preview needs a display: refused with a result, the host keeps running.
    out = runHost(QStringLiteral("preview"));
    QVERIFY2(out.contains(QStringLiteral("result: %1").arg(int(VELREPORT_ERR_NO_DISPLAY))), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("没有可用的显示器")), qPrintable(out));
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
