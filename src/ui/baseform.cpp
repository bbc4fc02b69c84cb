/*
 * Implements the common window base. It applies the privilege rule on every show, keeps controls
 * disabled while they wait for an action, asks to save on closing and places the window. applyRule
 * walks the object tree. SetAction and SetPending hold controls disabled through the event filter
 * until an action is set. showEvent runs the rule, places the window and then calls FormShow.
 * Controls are tracked through the dynamic properties "tag", "actionPending", "actionWatched" and
 * "actionConnected".
 */
#include "baseform.h"

#include "app/globals.h"
#include "ui/msgbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

namespace {

void applyRule(QObject *node, const QString &formName, bool admin)
{
    for (QObject *child : node->children()) {
        // A nested Tbaseform is skipped together with its whole subtree; its own showEvent applies
        // its rule.
        if (qobject_cast<Tbaseform *>(child))
            continue;
        if (child->property("tag").toInt() > 0) {
            // The key joins the window's objectName with the child's; for example, "StockForm" and
            // "btnSave" give "StockFormbtnSave".
            const bool allowed = admin || UserRightList.contains(formName + child->objectName(), Qt::CaseInsensitive);
            // A control still waiting for its action stays disabled.
            if (auto *w = qobject_cast<QWidget *>(child); w && Tbaseform::IsPending(w)) {
                // The walk still continues below a pending control, whose own state is left
                // untouched.
                applyRule(child, formName, admin);
                continue;
            }
            if (auto *w = qobject_cast<QWidget *>(child))
                w->setEnabled(allowed);
            else if (auto *a = qobject_cast<QAction *>(child))
                a->setEnabled(allowed);
        }
        // Children of untagged objects are searched too, so tagged controls inside plain container
        // widgets are reached.
        applyRule(child, formName, admin);
    }
}

} // namespace

Tbaseform::Tbaseform(QWidget *parent)
    : QDialog(parent)
{
    // Its own hiding is watched too (where the window stood, see showEvent).
    installEventFilter(this);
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

const QString &Tbaseform::NotYetText()
{
    static const QString text = QStringLiteral("此功能尚未开放");
    return text;
}

bool Tbaseform::IsPending(const QWidget *control)
{
    return control && control->property("actionPending").toBool();
}

void Tbaseform::SetPending(QWidget *control, bool pending)
{
    if (!control)
        return;
    // The filter is installed only once per control; the property records that it already has one.
    if (pending && !control->property("actionWatched").toBool()) {
        // Whatever enables it later (the privilege rule, a window's own
        // state changes), it stays disabled while it waits.
        control->setProperty("actionWatched", true);
        control->installEventFilter(this);
    }
    control->setProperty("actionPending", pending);
    if (pending) {
        control->setToolTip(NotYetText());
        control->setEnabled(false);
    } else {
        if (control->toolTip() == NotYetText())
            control->setToolTip(QString());
        // A released control gets back what the privilege rule would give, with this window's
        // objectName as the prefix; an untagged one is simply enabled.
        control->setEnabled(control->property("tag").toInt() > 0 ? HasRight(objectName() + control->objectName())
                                                                 : true);
    }
}

void Tbaseform::SetAction(QWidget *control, std::function<void()> action)
{
    if (!control)
        return;
    // The click connection is made only once per button, so a repeated SetAction only replaces the
    // stored action, and a click never runs it twice.
    if (auto *b = qobject_cast<QAbstractButton *>(control); b && !b->property("actionConnected").toBool()) {
        b->setProperty("actionConnected", true);
        connect(b, &QAbstractButton::clicked, this, [this, b] { RunAction(b); });
    }
    const bool has = bool(action);
    if (has)
        m_actions.insert(control, std::move(action));
    else
        m_actions.remove(control);
    // Setting an action releases the control, and clearing it makes the control wait again.
    SetPending(control, !has);
}

bool Tbaseform::HasAction(const QWidget *control) const
{
    return m_actions.contains(control);
}

bool Tbaseform::RunAction(QWidget *control)
{
    const auto it = m_actions.constFind(control);
    // A disabled control runs nothing, even when RunAction is called directly rather than by a
    // click.
    if (it == m_actions.constEnd() || !control->isEnabled())
        return false;
    const std::function<void()> action = *it;   // the action may replace itself
    action();
    return true;
}

void Tbaseform::reject()
{
    // Only a visible window with unsaved work asks; a hidden one closes directly.
    if (isVisible() && HasUnsavedChanges()) {
        switch (MsgBox::choose(QStringLiteral("是否保存修改？"), this)) {
        case MsgBox::Yes:
            if (!SaveChanges())
                return;
            // accept is called only when saving left the window still visible.
            if (isVisible())
                accept();
            return;
        case MsgBox::No:
            break;
        case MsgBox::Cancel:
            return;
        }
    }
    QDialog::reject();
}

bool Tbaseform::eventFilter(QObject *watched, QEvent *event)
{
    // Records the frame's top-left on each non-spontaneous hide of a top-level window that is
    // neither maximised nor full screen, so showEvent can put it back there.
    if (watched == this && event->type() == QEvent::Hide && !event->spontaneous() && isWindow() && !isMaximized()
        && !isFullScreen())
        setProperty("lastFrame", frameGeometry().topLeft());
    if (event->type() == QEvent::EnabledChange) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Any enabling of a pending control, whatever its source, is undone at once. The
        // setEnabled(false) raises another EnabledChange, which passes because the control is then
        // disabled.
        if (w && w->isEnabled() && IsPending(w))
            w->setEnabled(false);
    }
    return QDialog::eventFilter(watched, event);
}

void Tbaseform::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as the window system restoring a window, skip the rule, the
    // placement and FormShow; only shows made by the program run them.
    if (!event->spontaneous()) {
        Checkrule(this);
        if (isWindow()) {
            // A window that offers a maximise button always opens maximised.
            if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
                setWindowState(windowState() | Qt::WindowMaximized);
            } else if (m_placed && property("lastFrame").isValid()) {
                // Shown again where it was: a window manager would otherwise
                // take the old inner position for the frame's and open the
                // window a title bar lower.
                move(property("lastFrame").toPoint());
            } else if (!m_placed && !parentWidget()) {
                // Centred on the screen the first time it is shown.
                if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
                    QRect r = frameGeometry();
                    r.moveCenter(s->availableGeometry().center());
                    move(r.topLeft());
                }
            }
            // From the second show on, placement uses the recorded frame position instead of
            // centring.
            m_placed = true;
        }
        FormShow();
    }
    QDialog::showEvent(event);
}
