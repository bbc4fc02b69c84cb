#include "report/io/xmltree.h"

#include <QFile>
#include <QXmlStreamReader>

namespace vel::xml {

const Node *Node::child(const QString &n) const
{
    for (const Node &c : children)
        if (c.name == n)
            return &c;
    return nullptr;
}

QString Node::text() const
{
    if (children.isEmpty())
        return ownText;
    QString t = ownText;
    for (const Node &c : children)
        t += c.text();
    return t;
}

bool parse(QIODevice *device, Node *root, QString *error)
{
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(1024);
    QList<Node *> stack;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("文件含有文档类型定义（DTD），不予读取");
            return false;
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("文件引用了未定义的实体“%1”").arg(reader.name().toString());
            return false;
        case QXmlStreamReader::StartElement: {
            if (stack.size() >= kMaxXmlDepth) {
                *error = QStringLiteral("文件的元素嵌套过深");
                return false;
            }
            Node *node;
            if (stack.isEmpty()) {
                if (haveRoot) {
                    *error = QStringLiteral("文件有多个根元素");
                    return false;
                }
                haveRoot = true;
                *root = Node();
                node = root;
            } else {
                stack.last()->children.append(Node());
                node = &stack.last()->children.last();
            }
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            stack.append(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.isEmpty())
                stack.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty()) {
                Node *n = stack.last();
                const auto text = reader.text();
                n->ownText += text;
                if (!reader.isWhitespace())
                    ++n->textSegments;
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        *error = QStringLiteral("XML 格式错误（第 %1 行第 %2 列）：%3")
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber())
                     .arg(reader.errorString());
        return false;
    }
    if (!haveRoot) {
        *error = QStringLiteral("文件中没有 XML 内容");
        return false;
    }
    return true;
}

bool parseFile(const QString &path, Node *root, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > kMaxXmlBytes) {
        *error = QStringLiteral("文件“%1”过大").arg(path);
        return false;
    }
    return parse(&f, root, error);
}

} // namespace vel::xml
