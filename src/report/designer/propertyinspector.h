#pragma once
// The designer's property inspector: the properties of one object (the report, a
// band or an element) under their Chinese captions, groups (字体, 边框, 画笔, 画布,
// 包含区) as expandable rows, values edited in place with the pick lists of their
// type. The inspector only shows and asks; the window applies an edit to the model
// and shows the result again.
#include "report/designer/designproperties.h"
#include "report/velreport_global.h"

#include <QTreeWidget>

namespace vel {

class VELREPORT_API TPropertyInspector : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPropertyInspector(QWidget *parent = nullptr);

    // Shows the target's properties as they are in the report; keeps the rows (and
    // their expansion) when the target and its property list stay the same.
    void showTarget(const Report &report, const DesignTarget &target);
    void clearTarget();
    const DesignTarget &target() const { return m_target; }

    QList<DesignProperty> properties() const { return m_props; }
    bool hasProperty(const QString &path) const;
    QStringList captions() const;
    QString captionOf(const QString &path) const;
    QString valueText(const QString &path) const;
    DesignProperty::Type typeOf(const QString &path) const;
    QStringList pickList(const QString &path) const;
    QTreeWidgetItem *itemOf(const QString &path) const;

    // An edit as the user makes it: the window is asked to apply it.
    void editValue(const QString &path, const QString &text);

    // The value column's colour and the background.
    static QColor valueColor();
    static QColor backgroundColor();

signals:
    void valueEdited(const QString &path, const QString &text);
    // A MultiText's lines are edited in a box of their own.
    void linesEditRequested(const QString &path);

private:
    void rebuild();
    QList<DesignProperty> m_props;
    QHash<QString, QStringList> m_picks;
    DesignTarget m_target;
};

} // namespace vel
