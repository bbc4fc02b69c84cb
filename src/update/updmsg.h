#pragma once
// Message boxes of the updater. Tests answer them through a handler; without a
// display (unattended runs) the texts go to the error output and every
// question is answered no.
#include <QString>
#include <functional>

class QWidget;

class UpdMsg
{
public:
    enum Kind { Info, Question };
    static void info(const QString &text, QWidget *parent = nullptr,
                     const QString &caption = QStringLiteral("提示"));
    // A yes/no question; true when the user answered yes.
    static bool ask(const QString &text, const QString &caption, QWidget *parent = nullptr);

    using Handler = std::function<bool(Kind, const QString &caption, const QString &text)>;
    static void setHandler(Handler handler);
    static void setUnattended(bool unattended);
};
