#include "controls/numberfilter.h"

#include "app/utils.h"
#include "controls/excelgrid.h"

#include <QLineEdit>

namespace NumberFilter {

bool Allowed(const QString &after)
{
    if (after == QLatin1String("."))
        return false;
    return IsFloatText(after + QLatin1Char('0'));
}

bool AllowedLoose(const QString &after)
{
    return IsFloatText(after + QLatin1Char('0'));
}

QString TextAfter(const TExcelGrid *grid, const QObject *sender, QChar ch)
{
    const QLineEdit *editor = qobject_cast<const QLineEdit *>(sender);
    if (!editor && grid->EditorOpen())
        editor = grid->Editor();
    if (!editor)
        return grid->TypingBuffer() + ch;
    QString t = editor->text();
    int pos = editor->cursorPosition();
    if (editor->hasSelectedText()) {
        pos = editor->selectionStart();
        t.remove(pos, editor->selectedText().size());
    }
    return t.insert(pos, ch);
}

void Install(TExcelGrid *grid, std::function<bool(int column)> numeric, Rule rule)
{
    if (!rule)
        rule = [](const QString &after, QChar) { return Allowed(after); };
    grid->OnFilterChar = [grid, numeric = std::move(numeric), rule = std::move(rule)](
                             QObject *sender, int col, int, QChar ch, bool &allowed) {
        if (!numeric(col) || ch.unicode() < 0x20)
            return;
        allowed = rule(TextAfter(grid, sender, ch), ch);
    };
}

void Install(TExcelGrid *grid, const QList<int> &columns, Rule rule)
{
    Install(grid, [columns](int col) { return columns.contains(col); }, std::move(rule));
}

}
