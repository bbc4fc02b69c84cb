#pragma once
// The one number filter of the entry grids: a key typed into a numeric
// column is accepted only when the text the cell would then hold passes the
// column's rule. The filter works out that text (the in-place editor's text
// with the key at the caret or over the selection, or the grid's typing
// buffer when the key starts a new value); the rule decides.
#include <QChar>
#include <QList>
#include <QString>
#include <functional>

class QObject;
class TExcelGrid;

namespace NumberFilter {

// Whether a cell may hold `after` (the text after the key `ch`).
using Rule = std::function<bool(const QString &after, QChar ch)>;

// The usual rule: the text with a "0" after it is a number ("12", "1.",
// "-" can be typed); a "." typed into an empty cell is refused.
bool Allowed(const QString &after);
// The rule that takes every text that becomes a number once a digit
// follows (a leading "." too).
bool AllowedLoose(const QString &after);

// The text the cell would hold after the key, as the grid's filter event
// reports it (sender: the in-place editor or the grid).
QString TextAfter(const TExcelGrid *grid, const QObject *sender, QChar ch);

// Filters the keys typed into the columns by the rule (the usual one when
// empty). Control characters pass. Replaces the grid's filter event.
void Install(TExcelGrid *grid, const QList<int> &columns, Rule rule = {});
// The same with a test of the column instead of a list.
void Install(TExcelGrid *grid, std::function<bool(int column)> numeric, Rule rule = {});

}
