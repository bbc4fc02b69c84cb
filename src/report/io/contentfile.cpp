#include "report/io/contentfile.h"

#include "report/io/designfile.h"
#include "report/io/xmltree.h"

#include <QBuffer>
#include <QFileInfo>

namespace vel {
namespace {

void apply(const xml::Node &root, Report *report, DataSet *ds)
{
    ds->clearRows();
    for (const xml::Node &child : root.children) {
        if (child.name == QLatin1String("Records")) {
            for (const xml::Node &record : child.children) {
                const int row = ds->appendRow();
                for (const xml::Node &value : record.children)
                    ds->setValue(row, value.name, value.text());
            }
            continue;
        }
        for (BandKind k : bandSearchOrder()) {
            Band *b = report->band(k);
            if (!b)
                continue;
            bool done = false;
            for (Element &e : b->elements) {
                if (e.kind != ElementKind::StaticText && e.kind != ElementKind::MultiText)
                    continue;
                if (e.name.compare(child.name, Qt::CaseInsensitive) != 0)
                    continue;
                if (e.kind == ElementKind::StaticText)
                    e.text = child.text();
                else
                    e.lines = splitLines(child.text());
                done = true;
                break;
            }
            if (done)
                break;
        }
    }
}

} // namespace

QString dataSetClosedMessage()
{
    return QStringLiteral("数据集处于关闭状态");
}

ContentStatus loadContentFile(const QString &path, Report *report, DataSet *ds, QString *error)
{
    if (!ds->isOpen()) {
        *error = dataSetClosedMessage();
        return ContentStatus::DataSetClosed;
    }
    if (!QFileInfo(path).isFile()) {
        ds->clearRows();
        return ContentStatus::Ok;
    }
    xml::Node root;
    QString why;
    if (!xml::parseFile(path, &root, &why)) {
        *error = QStringLiteral("内容文件“%1”无法读取：%2").arg(path, why);
        return ContentStatus::Unreadable;
    }
    apply(root, report, ds);
    return ContentStatus::Ok;
}

ContentStatus loadContent(const QByteArray &xmlText, Report *report, DataSet *ds, QString *error)
{
    if (!ds->isOpen()) {
        *error = dataSetClosedMessage();
        return ContentStatus::DataSetClosed;
    }
    QBuffer buf;
    buf.setData(xmlText);
    buf.open(QIODevice::ReadOnly);
    xml::Node root;
    QString why;
    if (!xml::parse(&buf, &root, &why)) {
        *error = QStringLiteral("内容无法读取：%1").arg(why);
        return ContentStatus::Unreadable;
    }
    apply(root, report, ds);
    return ContentStatus::Ok;
}

} // namespace vel
