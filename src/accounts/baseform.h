#pragma once
// The base of every window of the program except the login window and the
// connection dialog: applies the function privileges whenever it is shown.
#include <QDialog>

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

    // The main window's tab that holds this window while it is docked.
    QWidget *Ftab = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Runs on every show, after the privilege rule; windows override it for
    // their own show work.
    virtual void FormShow() {}

private:
    bool m_placed = false;
};
