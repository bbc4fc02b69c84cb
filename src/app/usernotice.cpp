#include "usernotice.h"

#include <QCoreApplication>

namespace UserNotice {

namespace {

struct Hooks {
    Handler handler;
    ChoiceHandler choiceHandler;
    Handler presenter;
    ChoiceHandler choicePresenter;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

// No one to ask: the message goes to the program's debug output (standard
// error, and the debug window where the program has one).
void unanswered(const QString &caption, const QString &text)
{
    qWarning("%s: %s", qPrintable(caption), qPrintable(text));
}

} // namespace

QString captionOf(Kind kind)
{
    switch (kind) {
    case Info: return QStringLiteral("提示");
    case Warn: return QStringLiteral("警告");
    case Ask: return QStringLiteral("请问");
    case Error: return QStringLiteral("错误");
    case Plain: break;
    }
    return QCoreApplication::applicationName();
}

bool tell(Kind kind, const QString &caption, const QString &text)
{
    const QString shown = caption.isEmpty() ? captionOf(Plain) : caption;
    const Hooks &h = hooks();
    if (h.handler)
        return h.handler(kind, shown, text);
    if (h.presenter)
        return h.presenter(kind, shown, text);
    unanswered(shown, text);
    return false;
}

Answer choose(const QString &text)
{
    const QString caption = captionOf(Ask);
    const Hooks &h = hooks();
    if (h.choiceHandler)
        return h.choiceHandler(caption, text);
    if (h.handler)
        return h.handler(Ask, caption, text) ? Yes : No;
    if (h.choicePresenter)
        return h.choicePresenter(caption, text);
    unanswered(caption, text);
    return Cancel;
}

void setHandler(Handler handler) { hooks().handler = std::move(handler); }
const Handler &handler() { return hooks().handler; }
void setChoiceHandler(ChoiceHandler handler) { hooks().choiceHandler = std::move(handler); }
const ChoiceHandler &choiceHandler() { return hooks().choiceHandler; }

void setPresenter(Handler tell, ChoiceHandler choose)
{
    hooks().presenter = std::move(tell);
    hooks().choicePresenter = std::move(choose);
}

}
