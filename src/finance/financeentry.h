#pragma once
// What the finance entry windows share: their base (typed input tracked by a
// flag, questions captioned "提示", the question when a window with unsaved
// input is closed), and numbers read from typed text.
#include "ui/entrywindow.h"

#include <QString>

namespace FinanceEntry {

// What closing a finance entry window with unsaved input asks:
// "录入的内容尚未保存，是否保存？".
QString UnsavedQuestion();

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

// The base of the finance entry windows.
class TFinanceEntryWindow : public TEntryWindow
{
    Q_OBJECT
public:
    using TEntryWindow::TEntryWindow;
    // Whether the user typed something that is not saved yet.
    bool IsDirty() const { return m_dirty; }

protected:
    bool HasUnsavedChanges() const override { return m_dirty; }
    QString ConfirmCaption() const override { return QStringLiteral("提示"); }
    QString CloseQuestion() const override { return FinanceEntry::UnsavedQuestion(); }

    bool m_dirty = false;
};
