#pragma once
#include "app/usernotice.h"

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can answer
// and record them instead of waiting on a real modal box. Code beneath the
// windows reaches the same boxes through UserNotice, whose presenter this
// class installs (installPresenter).
class MsgBox
{
public:
    using Kind = UserNotice::Kind;
    using enum UserNotice::Kind;

    // Captions of the system: "提示", "警告", "请问", "错误".
    static void info(const QString &text, QWidget *parent = nullptr);
    static void warn(const QString &text, QWidget *parent = nullptr);
    // A yes/no question; true when the user answered yes.
    static bool ask(const QString &text, QWidget *parent = nullptr);
    static void error(const QString &text, QWidget *parent = nullptr);
    // A box with a caption of the caller's choosing (an empty caption shows the program title).
    // Returns the answer for Ask (true = yes), true for the other kinds once closed with OK.
    static bool show(Kind kind, const QString &caption, const QString &text, QWidget *parent = nullptr);

    // A yes/no/cancel question (caption "请问"), e.g. whether to save changes
    // before a window closes.
    using Answer = UserNotice::Answer;
    using enum UserNotice::Answer;
    static Answer choose(const QString &text, QWidget *parent = nullptr);

    static QString captionOf(Kind kind) { return UserNotice::captionOf(kind); }

    // Replaces the real boxes. The handler gets kind, caption and text and returns
    // the answer (true = yes/OK). Pass an empty function to restore real boxes.
    using Handler = UserNotice::Handler;
    static void setHandler(Handler handler) { UserNotice::setHandler(std::move(handler)); }
    // Answers choose() instead of the real box; without one, a handler set by
    // setHandler answers Yes (true) or No (false).
    using ChoiceHandler = UserNotice::ChoiceHandler;
    static void setChoiceHandler(ChoiceHandler handler) { UserNotice::setChoiceHandler(std::move(handler)); }

    // Makes these boxes the way UserNotice reaches the user (the program does
    // it at start-up).
    static void installPresenter();

private:
    static bool dispatch(Kind kind, const QString &caption, const QString &text, QWidget *parent);
};
