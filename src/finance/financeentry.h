#pragma once
// What the finance entry windows share: the question when a window with
// unsaved input is closed, and numbers read from typed text.
#include <QString>
#include <functional>

class QWidget;

namespace FinanceEntry {

// Closing with unsaved input asks "录入的内容尚未保存，是否保存？": "是"
// saves (save() closes the window when it succeeds, else the window stays),
// "否" discards, "取消" stays. True when the window may close without
// saving; false when it stays open or save() already closed it.
bool AllowClose(QWidget *parent, const std::function<bool()> &save);

// The number of a typed text: blank reads as 0 and is fine; text that is
// not a number sets *ok to false.
double Number(const QString &text, bool *ok);

// An amount as the grids show it: up to four decimals, no trailing zeros.
QString NumberText(double value);

// Whether a typed character may go into a number cell whose text becomes
// `after` (the text with the character in place): digits and "-" while the
// text still reads as a number when completed with "0", one ".".
bool NumberCharAllowed(const QString &after, QChar ch);

}
