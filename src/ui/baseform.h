#pragma once
// The base of every window of the program except the login window and the
// connection dialog: applies the function privileges whenever it is shown.
#include <QDialog>
#include <QHash>
#include <functional>

class QWidget;

class Tbaseform : public QDialog
{
    Q_OBJECT
public:
    explicit Tbaseform(QWidget *parent = nullptr);

    // The function-privilege rule: every object below f whose dynamic property
    // "tag" is above 0 is enabled when f's objectName followed by its own
    // objectName is in UserRightList (compared without regard to case, like the
    // database compares the keys), or the user is an administrator. Objects
    // without the tag keep their state. Windows of their own below f (other
    // Tbaseform windows, such as docked tabs) are left to their own rule.
    static void Checkrule(QWidget *f);
    // Whether the logged-in user holds the function privilege key.
    static bool HasRight(const QString &key);
    // Marks a control (or action) as governed by the function privileges.
    static void setTag(QObject *control, int tag = 1);

    // A control whose work another window brings: until it has an action it
    // stays disabled with the tooltip "此功能尚未开放", whatever the privileges
    // say; with one, the privilege rule decides and a click runs it (buttons).
    // An empty action makes it wait again. Works whenever it is called.
    void SetAction(QWidget *control, std::function<void()> action);
    bool HasAction(const QWidget *control) const;
    // Runs the control's action when it has one and is enabled; false otherwise.
    bool RunAction(QWidget *control);
    // Marks a control as waiting for its action, or releases it to the
    // privilege rule (for windows that keep their own handlers).
    void SetPending(QWidget *control, bool pending);
    static bool IsPending(const QWidget *control);
    static const QString &NotYetText();

    // The main window's tab that holds this window while it is docked.
    QWidget *Ftab = nullptr;

    // Closing a window with something typed and not saved asks "是否保存修改？":
    // Yes saves (the window stays open when saving fails), No discards,
    // Cancel keeps the window open.
    void reject() override;

protected:
    // Windows that take input: whether something typed is not saved yet, and
    // saving it (true when it was saved).
    virtual bool HasUnsavedChanges() const { return false; }
    virtual bool SaveChanges() { return false; }
    void showEvent(QShowEvent *event) override;
    // Runs on every show, after the privilege rule; windows override it for
    // their own show work.
    virtual void FormShow() {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_placed = false;
    QHash<const QWidget *, std::function<void()>> m_actions;
};
