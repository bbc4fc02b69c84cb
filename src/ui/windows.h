#pragma once
// How the program's windows are made known, found and shown. Every long-lived
// window is added to the registry when it is made; other windows find it
// there (never through a global of another subsystem). The main window is
// the shell: subsystems hook their windows onto its buttons through the
// Shell seams, without including it. Modal windows and file choosers go
// through the one runner each, which tests replace.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QDialog;
class Tbaseform;

namespace Windows {

// ---- showing modally

using ModalRunner = std::function<int(QDialog &)>;
// Shows the dialog modally and returns its result (Rejected for null).
int runModal(QDialog *dialog);
// Replaces the modal loop (tests show the window and answer instead); an
// empty runner restores the real one.
void setModalRunner(ModalRunner runner);

// ---- choosing files

// Asks for a file to write or read ("" when cancelled). Both start in the
// user's documents folder.
using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;
QString chooseSaveFile(QWidget *parent, const QString &filter);
QString chooseOpenFile(QWidget *parent, const QString &filter);
// Tests answer instead of the dialogs; empty choosers restore the dialogs.
void setFileChoosers(FileChooser save, FileChooser open);

// ---- choosing a customer or supplier

// The partner chooser ("选择客户供应商") belongs to the customer windows; they
// install it here, and every window that asks for a company code reaches it
// through choosePartner. kind: 1 customer, 2 supplier. Answers the chosen
// code (trimmed), "" when cancelled or when no chooser is installed.
using PartnerChooser = std::function<QString(QWidget *parent, int kind)>;
void setPartnerChooser(PartnerChooser chooser);
QString choosePartner(QWidget *parent, int kind);

// ---- the registry

// Makes the window known (by its objectName); it leaves the registry when it is destroyed.
void add(QWidget *window);
QWidget *find(const QString &objectName);
QList<QWidget *> all();
template <class T>
T *find()
{
    for (QWidget *w : all())
        if (auto *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}
// The registered window of the class, made (hidden, under parentWidget())
// and registered when there is none yet.
QWidget *parentWidget();
template <class T>
T *ensure()
{
    T *w = find<T>();
    if (!w) {
        w = new T(parentWidget());
        w->hide();
        add(w);
    }
    return w;
}

// ---- the shell (the main window)

class Shell
{
public:
    virtual ~Shell() = default;
    // What a navigation button opens; a button without one stays disabled
    // with "此功能尚未开放". An empty function takes it away.
    virtual void SetOpener(const QString &buttonName, std::function<void()> opener) = 0;
    // The button docks the window as a tab of the work area.
    virtual void RegisterTabWindow(const QString &buttonName, Tbaseform *form) = 0;
    // The button shows the window modally.
    virtual void RegisterModalWindow(const QString &buttonName, QDialog *form) = 0;
    // The stock query window: opened by "库存查询", and searched by the
    // search bar's "我的库存".
    virtual void RegisterStockQuery(Tbaseform *form, std::function<void(const QString &key)> search) = 0;
    // Docks the window as a tab (its own tab again when it has one) and shows it.
    virtual void ShowAsTab(Tbaseform *form) = 0;
    // The parent of the long-lived windows.
    virtual QWidget *ShellWidget() = 0;
};

// The shell, or null (tests without a main window).
Shell *shell();
void setShell(Shell *shell);
// The parent for a long-lived window: the shell's widget, or null.
QWidget *parentWidget();

}
