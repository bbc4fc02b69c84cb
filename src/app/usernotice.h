#pragma once
// How code beneath the windows tells the user something or asks a question
// (a database error of the query pool, a settings file that cannot be read).
// The window layer installs its message boxes at start-up; a program without
// windows writes the message to its debug output (standard error) and takes
// the safe answer (no, cancel). Tests install a handler that records and
// answers instead.
#include <QString>
#include <functional>

namespace UserNotice {

enum Kind { Info, Warn, Ask, Error, Plain };
enum Answer { Yes, No, Cancel };

// Gets kind, caption and text; returns the answer (true = yes/OK).
using Handler = std::function<bool(Kind, const QString &caption, const QString &text)>;
// Answers a yes/no/cancel question.
using ChoiceHandler = std::function<Answer(const QString &caption, const QString &text)>;

// Captions of the system: "提示", "警告", "请问", "错误"; Plain: the program's name.
QString captionOf(Kind kind);

// Tells the user (or asks, for Ask: true = yes). An empty caption is the program's name.
bool tell(Kind kind, const QString &caption, const QString &text);
inline void error(const QString &text) { tell(Error, captionOf(Error), text); }
// A yes/no/cancel question (caption "请问").
Answer choose(const QString &text);

// Whoever answers instead of the user (a test's recorder); an empty function
// hands the messages back to the presenter.
void setHandler(Handler handler);
const Handler &handler();
// Answers choose() instead of the user; without one, a handler set by
// setHandler answers Yes (true) or No (false).
void setChoiceHandler(ChoiceHandler handler);
const ChoiceHandler &choiceHandler();

// How the program shows messages to its user: the window layer's message
// boxes. Without one, messages go to the debug output and questions are
// answered no (choose: cancel).
void setPresenter(Handler tell, ChoiceHandler choose);

}
