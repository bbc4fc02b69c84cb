#include "report/designer/propertyinspector.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

namespace vel {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;   // the value text of the file format (column 1)

QString shownValue(const DesignProperty &p)
{
    if (p.type == DesignProperty::Lines) {
        QString v = p.value;
        return v.replace(QLatin1Char('\n'), QStringLiteral(" ¶ "));
    }
    // Enumerations and colours under their Chinese names; the file keeps its own.
    if (p.type == DesignProperty::Enum || p.type == DesignProperty::Color)
        return valueCaption(p.value);
    return p.value;
}

// A pick-list entry as the user reads it ("白色=clWhite" -> "白色", "taCenter" -> "居中").
QString shownPick(const QString &entry)
{
    const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
    return valueCaption(eq >= 0 ? entry.mid(eq + 1) : entry);
}

class PropertyDelegate : public QStyledItemDelegate
{
public:
    explicit PropertyDelegate(TPropertyInspector *inspector)
        : QStyledItemDelegate(inspector), m_inspector(inspector)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != 1)
            return nullptr;
        const QString path = index.siblingAtColumn(0).data(kPathRole).toString();
        const auto type = DesignProperty::Type(index.siblingAtColumn(0).data(kTypeRole).toInt());
        switch (type) {
        case DesignProperty::Group:
            return nullptr;
        case DesignProperty::Lines: {
            TPropertyInspector *insp = m_inspector;
            QTimer::singleShot(0, insp, [insp, path] { emit insp->linesEditRequested(path); });
            return nullptr;
        }
        case DesignProperty::Bool:
        case DesignProperty::Enum:
        case DesignProperty::Color:
        case DesignProperty::FontName:
        case DesignProperty::FieldName: {
            auto *box = new QComboBox(parent);
            box->setEditable(type != DesignProperty::Bool && type != DesignProperty::Enum);
            const bool named = type == DesignProperty::Enum || type == DesignProperty::Color;
            for (const QString &entry : m_inspector->pickList(path))
                box->addItem(named ? shownPick(entry) : entry, entry);
            box->setMaxVisibleItems(16);
            auto *self = const_cast<PropertyDelegate *>(this);
            QObject::connect(box, &QComboBox::activated, box, [self, box] {
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
            return box;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString value = index.data(kValueRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            int at = box->findData(value);
            if (at < 0)
                at = box->findText(valueCaption(value));
            if (at < 0)
                at = box->findText(value);
            if (at < 0) // colours: "黑色=clBlack" shown as "黑色"
                for (int i = 0; i < box->count() && at < 0; ++i)
                    if (box->itemData(i).toString().section(QLatin1Char('='), 0, 0) == value)
                        at = i;
            if (at >= 0)
                box->setCurrentIndex(at);
            if (box->isEditable())
                box->setEditText(at >= 0 ? box->itemText(at) : value);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(value);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        QString text;
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A picked entry goes back under its file name; a typed one as typed.
            text = box->currentText();
            if (box->currentIndex() >= 0 && text == box->itemText(box->currentIndex()))
                text = box->currentData().toString();
        }
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            text = line->text();
        else
            return;
        const QString path = index.siblingAtColumn(0).data(kPathRole).toString();
        if (text == index.data(kValueRole).toString())
            return;
        // Applied after the editor has closed: the window then shows the result.
        TPropertyInspector *insp = m_inspector;
        QTimer::singleShot(0, insp, [insp, path, text] { emit insp->valueEdited(path, text); });
    }

private:
    TPropertyInspector *m_inspector;
};

} // namespace

TPropertyInspector::TPropertyInspector(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("PropertyInspector"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    header()->setVisible(false);
    header()->setStretchLastSection(true);
    header()->resizeSection(0, 100);
    setRootIsDecorated(true);
    setIndentation(10);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setItemDelegate(new PropertyDelegate(this));
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, backgroundColor());
    setPalette(pal);
}

QColor TPropertyInspector::valueColor()
{
    return QColor(0x00, 0x80, 0x80); // clTeal
}

QColor TPropertyInspector::backgroundColor()
{
    return QColor(0xC0, 0xE0, 0xE0); // $E0E0C0
}

void TPropertyInspector::showTarget(const Report &report, const DesignTarget &target)
{
    const QList<DesignProperty> props = designProperties(report, target);
    bool samePaths = target == m_target && props.size() == m_props.size();
    for (int i = 0; samePaths && i < props.size(); ++i)
        samePaths = props.at(i).path == m_props.at(i).path;
    m_target = target;
    m_props = props;
    m_picks.clear();
    for (const DesignProperty &p : m_props)
        if (!p.pick.isEmpty())
            m_picks.insert(p.path, p.pick);
    if (!samePaths) {
        rebuild();
        return;
    }
    for (const DesignProperty &p : m_props)
        if (QTreeWidgetItem *item = itemOf(p.path)) {
            item->setText(1, shownValue(p));
            item->setData(1, kValueRole, p.value);
        }
}

void TPropertyInspector::clearTarget()
{
    m_target = DesignTarget();
    m_props.clear();
    m_picks.clear();
    clear();
}

void TPropertyInspector::rebuild()
{
    clear();
    QHash<QString, QTreeWidgetItem *> items;
    for (const DesignProperty &p : m_props) {
        const qsizetype dot = p.path.lastIndexOf(QLatin1Char('.'));
        QTreeWidgetItem *parent = dot < 0 ? nullptr : items.value(p.path.left(dot));
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, p.caption);
        item->setToolTip(0, p.name);
        item->setData(0, kPathRole, p.path);
        item->setData(0, kTypeRole, int(p.type));
        item->setText(1, shownValue(p));
        item->setData(1, kValueRole, p.value);
        item->setForeground(1, valueColor());
        if (p.type != DesignProperty::Group)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        items.insert(p.path, item);
    }
}

bool TPropertyInspector::hasProperty(const QString &path) const
{
    return itemOf(path) != nullptr;
}

QStringList TPropertyInspector::captions() const
{
    QStringList list;
    for (const DesignProperty &p : m_props)
        list << p.caption;
    return list;
}

QString TPropertyInspector::captionOf(const QString &path) const
{
    for (const DesignProperty &p : m_props)
        if (p.path.compare(path, Qt::CaseInsensitive) == 0)
            return p.caption;
    return QString();
}

QString TPropertyInspector::valueText(const QString &path) const
{
    for (const DesignProperty &p : m_props)
        if (p.path.compare(path, Qt::CaseInsensitive) == 0)
            return p.value;
    return QString();
}

DesignProperty::Type TPropertyInspector::typeOf(const QString &path) const
{
    for (const DesignProperty &p : m_props)
        if (p.path.compare(path, Qt::CaseInsensitive) == 0)
            return p.type;
    return DesignProperty::Group;
}

QStringList TPropertyInspector::pickList(const QString &path) const
{
    for (auto it = m_picks.constBegin(); it != m_picks.constEnd(); ++it)
        if (it.key().compare(path, Qt::CaseInsensitive) == 0)
            return it.value();
    return QStringList();
}

QTreeWidgetItem *TPropertyInspector::itemOf(const QString &path) const
{
    QTreeWidgetItemIterator it(const_cast<TPropertyInspector *>(this));
    for (; *it; ++it)
        if ((*it)->data(0, kPathRole).toString().compare(path, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TPropertyInspector::editValue(const QString &path, const QString &text)
{
    emit valueEdited(path, text);
}

} // namespace vel
