#include "baseform.h"

#include "app/globals.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

namespace {

void applyRule(QObject *node, const QString &formName, bool admin)
{
    for (QObject *child : node->children()) {
        if (qobject_cast<Tbaseform *>(child))
            continue;
        if (child->property("tag").toInt() > 0) {
            const bool allowed = admin || UserRightList.contains(formName + child->objectName(), Qt::CaseInsensitive);
            if (auto *w = qobject_cast<QWidget *>(child))
                w->setEnabled(allowed);
            else if (auto *a = qobject_cast<QAction *>(child))
                a->setEnabled(allowed);
        }
        applyRule(child, formName, admin);
    }
}

} // namespace

Tbaseform::Tbaseform(QWidget *parent)
    : QDialog(parent)
{
}

void Tbaseform::Checkrule(QWidget *f)
{
    if (f)
        applyRule(f, f->objectName(), CurrentUserType == 1);
}

bool Tbaseform::HasRight(const QString &key)
{
    return CurrentUserType == 1 || UserRightList.contains(key, Qt::CaseInsensitive);
}

void Tbaseform::setTag(QObject *control, int tag)
{
    if (control)
        control->setProperty("tag", tag);
}

void Tbaseform::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        Checkrule(this);
        if (isWindow()) {
            if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
                setWindowState(windowState() | Qt::WindowMaximized);
            } else if (!m_placed && !parentWidget()) {
                // Centred on the screen the first time it is shown.
                if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
                    QRect r = frameGeometry();
                    r.moveCenter(s->availableGeometry().center());
                    move(r.topLeft());
                }
            }
            m_placed = true;
        }
        FormShow();
    }
    QDialog::showEvent(event);
}
