#pragma once
// A small element tree read with QXmlStreamReader: no document type definitions,
// no external entities, bounded depth and size. Internal to the library.
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

class QIODevice;

namespace vel::xml {

struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    QString ownText;        // the element's own character data, concatenated
    int textSegments = 0;   // non-blank character-data pieces directly inside
    QList<Node> children;

    // The first child of that exact name, or null.
    const Node *child(const QString &name) const;
    // Child elements plus non-blank text pieces (the "child nodes" of the element).
    int childNodeCount() const { return int(children.size()) + textSegments; }
    // The element's text: its own data followed by that of its descendants.
    QString text() const;
};

constexpr qint64 kMaxXmlBytes = 256LL * 1024 * 1024;
constexpr int kMaxXmlDepth = 64;

// Reads the whole document; the root element on success, the reason otherwise.
bool parse(QIODevice *device, Node *root, QString *error);
bool parseFile(const QString &path, Node *root, QString *error);

} // namespace vel::xml
