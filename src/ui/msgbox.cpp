/*
 * Routes every message box of the program and carries its answer back. Each public entry point
 * ends in dispatch or choose. These first hand the question to an installed handler, then, when no
 * QApplication exists, log a warning. Only otherwise do they build a real QMessageBox owned by the
 * window DialogOwner picks. installPresenter sends UserNotice through the same two functions, so
 * code beneath the windows gets the same behaviour.
 */
#include "msgbox.h"

#include "ui/dialogowner.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QWidget>

namespace {
// A box at least wide enough for the window manager to show its caption
// (a narrow one shows "···" instead).
void widen(QMessageBox &box)
{
    // Adds a spacer with a fixed minimum width of 280 pixels in a new last row spanning every
    // column; a box whose layout is not a QGridLayout is left unchanged.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(280, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

}

// The asking widget's top-level window counts only while it is visible; next comes the active
// modal widget, then the active window; without a QApplication the owner is null.
QWidget *DialogOwner(QWidget *asking)
{
    if (asking && asking->window()->isVisible())
        return asking->window();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The handler takes precedence over everything, so a test never reaches a real box; without a GUI
// the text goes to qWarning and the result is false, which reads as "no" for Ask.
bool MsgBox::dispatch(Kind kind, const QString &caption, const QString &text, QWidget *parent)
{
    if (const auto &handler = UserNotice::handler())
        return handler(kind, caption, text);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
        return false;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Only Ask gets Yes/No buttons; every other kind gets a single OK.
    switch (kind) {
    case Info: icon = QMessageBox::Information; break;
    case Warn: icon = QMessageBox::Warning; break;
    case Ask: icon = QMessageBox::Question; buttons = QMessageBox::Yes | QMessageBox::No; break;
    case Error: icon = QMessageBox::Critical; break;
    case Plain: break;
    }
    QMessageBox box(icon, caption, text, buttons, DialogOwner(parent));
    widen(box);
    // For yes/no questions No is the default, so pressing Enter answers no.
    if (kind == Ask)
        box.setDefaultButton(QMessageBox::No);
    const int r = box.exec();
    // True for Yes or OK, false for any other result such as No.
    return r == QMessageBox::Yes || r == QMessageBox::Ok;
}

// Order of answers: a choice handler can answer all three ways; a plain handler is asked Ask and
// its bool maps to Yes or No, so it never cancels; without a GUI the answer is Cancel.
MsgBox::Answer MsgBox::choose(const QString &text, QWidget *parent)
{
    const QString caption = captionOf(Ask);
    if (const auto &choice = UserNotice::choiceHandler())
        return choice(caption, text);
    if (const auto &handler = UserNotice::handler())
        return handler(Ask, caption, text) ? Yes : No;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return Cancel;
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, DialogOwner(parent));
    widen(box);
    // Here Yes is the default, unlike ask, where No is.
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    // Any other result, such as closing the box, counts as Cancel.
    default: return Cancel;
    }
}

void MsgBox::info(const QString &text, QWidget *parent) { dispatch(Info, captionOf(Info), text, parent); }
void MsgBox::warn(const QString &text, QWidget *parent) { dispatch(Warn, captionOf(Warn), text, parent); }
bool MsgBox::ask(const QString &text, QWidget *parent) { return dispatch(Ask, captionOf(Ask), text, parent); }
void MsgBox::error(const QString &text, QWidget *parent) { dispatch(Error, captionOf(Error), text, parent); }

bool MsgBox::show(Kind kind, const QString &caption, const QString &text, QWidget *parent)
{
    return dispatch(kind, caption.isEmpty() ? captionOf(Plain) : caption, text, parent);
}

void MsgBox::installPresenter()
{
    // These presenters pass no parent, so DialogOwner chooses the owner; the choice presenter
    // ignores the caption it receives and uses choose's own Ask caption.
    UserNotice::setPresenter([](Kind kind, const QString &caption,
                                const QString &text) { return dispatch(kind, caption, text, nullptr); },
                             [](const QString &, const QString &text) { return choose(text); });
}
