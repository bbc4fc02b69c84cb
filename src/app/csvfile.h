#pragma once
// Comma-separated text: field quoting, formula protection, encoding detection
// and parsing. Used by the file import and export functions of fileio.h.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace csv {

// True when a spreadsheet opening the text as a cell would run it as a formula
// (first character "=", "+", "-" or "@", not a plain number like -12.5 or +3,
// and not a lone "+" or "-"), or when the text already starts with the
// protecting apostrophe in front of such a text (so protection can be undone
// without ambiguity).
bool needsFormulaGuard(QStringView text);
// text with a leading apostrophe when needsFormulaGuard(text); otherwise text.
QString guardFormula(const QString &text);
// The reverse of guardFormula.
QString unguardFormula(const QString &text);

// One field as written to a file: protected against formula evaluation, then
// quoted (quotes doubled) when it holds a comma, a quote, a line break, or
// starts or ends with a blank.
QString field(const QString &text);
// Fields joined with commas (no line end).
QString line(const QStringList &fields);

// Decodes the bytes of a text file: a byte-order mark decides (UTF-8, UTF-16,
// UTF-32); without one, valid UTF-8 is taken as UTF-8 and anything else as
// GB18030. The mark is not part of the result.
QString decode(const QByteArray &bytes);

// How a parse ended.
struct ParseResult
{
    enum Status {
        Complete,        // the whole text was read
        Stopped,         // onRecord returned false
        UnclosedQuote,   // the last quoted field had no closing quote
        TooManyFields,   // a record had more than maxFields fields
    };
    Status status = Complete;
    // 1-based line of the text (line breaks inside quoted fields counted):
    // where the unclosed quoted field began, or where the record with too
    // many fields began.
    qint64 line = 0;
};

// Splits text into records of fields. Fields may be quoted ("" inside stands
// for one quote; commas and line breaks inside quotes are data). Lines end in
// CRLF, LF or CR. Blank lines are skipped. Lenient: a quote inside an
// unquoted field is kept as data, text after a closing quote is appended, and
// a quoted field without its closing quote runs to the end of the text (the
// result tells). onRecord receives each record; returning false stops the
// parse. maxFields > 0 stops the parse at a record with more fields, before
// they are collected.
ParseResult parse(QStringView text, const std::function<bool(QStringList &&record)> &onRecord,
                  qsizetype maxFields = 0);
// All records of text.
QList<QStringList> parseAll(QStringView text);

} // namespace csv
