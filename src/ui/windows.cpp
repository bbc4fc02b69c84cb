/*
 * Holds the window layer's program-wide hooks as function-local statics: replaceable runners for
 * modal dialogs, file dialogs and the partner chooser, the window registry, the change followers
 * and the shell pointer. Each public call checks whether its hook is set and otherwise falls back
 * to the real Qt dialog or an empty answer. The registry and the followers hold QPointer, so
 * destroyed objects drop out when the list is next read or announced.
 */
#include "windows.h"

#include "ui/changes.h"
#include "ui/dialogowner.h"

#include "controls/gridfooter.h"
#include "controls/querytablemodel.h"

#include <QDialog>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QStandardPaths>

namespace Windows {

namespace {
ModalRunner &modalRunner()
{
    static ModalRunner r;
    return r;
}
FileChooser &saveChooser()
{
    static FileChooser c;
    return c;
}
FileChooser &openChooser()
{
    static FileChooser c;
    return c;
}
QList<QPointer<QWidget>> &registry()
{
    static QList<QPointer<QWidget>> r;
    return r;
}
// One subscription: work runs on each announce of change while receiver lives; the QPointer
// becomes null once the receiver is destroyed.
struct Follower {
    QPointer<QObject> receiver;
    Change change;
    std::function<void()> work;
};
QList<Follower> &followers()
{
    static QList<Follower> f;
    return f;
}
Shell *&theShell()
{
    static Shell *s = nullptr;
    return s;
}
QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
}

// A runner, when set, replaces exec entirely, so tests decide the result without a modal loop.
int runModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (modalRunner())
        return modalRunner()(*dialog);
    return dialog->exec();
}

void setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

QString chooseSaveFile(QWidget *parent, const QString &filter)
{
    // Both paths pass DialogOwner(parent), so a test chooser receives the same owner the real
    // dialog would get.
    if (saveChooser())
        return saveChooser()(DialogOwner(parent), filter);
    return QFileDialog::getSaveFileName(DialogOwner(parent), QStringLiteral("保存文件"), documents(), filter);
}

QString chooseOpenFile(QWidget *parent, const QString &filter)
{
    if (openChooser())
        return openChooser()(DialogOwner(parent), filter);
    return QFileDialog::getOpenFileName(DialogOwner(parent), QStringLiteral("打开文件"), documents(), filter);
}

void setFileChoosers(FileChooser save, FileChooser open)
{
    saveChooser() = std::move(save);
    openChooser() = std::move(open);
}

void add(QWidget *window)
{
    if (!window)
        return;
    // Entries of destroyed windows are purged first, so dead pointers do not pile up; adding a
    // window twice keeps one entry.
    auto &r = registry();
    r.removeAll(nullptr);
    if (!r.contains(window))
        r.append(window);
}

namespace {
PartnerChooser &partnerChooser()
{
    static PartnerChooser chooser;
    return chooser;
}
}

void setPartnerChooser(PartnerChooser chooser)
{
    partnerChooser() = std::move(chooser);
}

QString choosePartner(QWidget *parent, int kind)
{
    // With no chooser installed the result is empty, the same as a cancel.
    return partnerChooser() ? partnerChooser()(parent, kind).trimmed() : QString();
}

// Names are compared case-insensitively; when names repeat, the earliest registered window wins.
QWidget *find(const QString &objectName)
{
    for (QWidget *w : all())
        if (w->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Skips destroyed windows, so callers get only live pointers, in registration order.
QList<QWidget *> all()
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : std::as_const(registry()))
        if (w)
            out << w.data();
    return out;
}

void follow(QObject *receiver, Change change, std::function<void()> work)
{
    // A null receiver or empty work is ignored; duplicates are not merged, so following twice runs
    // the work twice.
    if (receiver && work)
        followers().append(Follower{receiver, change, std::move(work)});
}

void announce(Change change)
{
    // Dead followers are dropped first; the loop runs over a copy, so followers added during it
    // run only on a later announce, and a receiver destroyed mid-loop is skipped by the second
    // check.
    followers().removeIf([](const Follower &f) { return !f.receiver; });
    // A follower's work may add followers or end a receiver.
    const QList<Follower> now = followers();
    for (const Follower &f : now)
        if (f.change == change && f.receiver)
            f.work();
}

void emptyLists(QWidget *window)
{
    if (!window)
        return;
    for (TQueryTableModel *m : window->findChildren<TQueryTableModel *>())
        m->clear();
    // removeRows keeps the columns and header titles.
    for (QStandardItemModel *m : window->findChildren<QStandardItemModel *>())
        m->removeRows(0, m->rowCount());
    for (TGridFooter *f : window->findChildren<TGridFooter *>())
        f->clear();
}

Shell *shell()
{
    return theShell();
}

void setShell(Shell *s)
{
    theShell() = s;
}

QWidget *parentWidget()
{
    // Null without a shell, so windows made in tests are top-level.
    return theShell() ? theShell()->ShellWidget() : nullptr;
}

}
