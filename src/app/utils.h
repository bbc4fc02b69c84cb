#pragma once
// Stateless text, number and file helpers used all over the program: checks and
// safe conversions of typed input, rounding, amounts in Chinese capital numerals,
// MD5 digests, opening web addresses, file version and size, the workstation's
// adapter address and name, and new GUID keys.
#include "app/zelkoerror.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// Value of a hexadecimal text (digits 0-9, A-F, a-f; an empty text is 0).
// Raises ZelkoError "Error: not a Hex String" for any other character, and for a
// value too large for a 64-bit integer.
qint64 HexToInt(const QString &hex);

// MD5 of the text's bytes in the Chinese code page 936 (GBK), the stored form of
// account passwords: 32 upper-case hexadecimal digits.
QString MD5OfText(const QString &text);
// MD5 of the file's bytes in the same form; empty when the file does not exist
// or cannot be read.
QString MD5OfFile(const QString &fileName);

// Splits text at every occurrence of delimiter, keeping empty items; a blank
// text gives an empty list, an empty delimiter the whole text as one item.
QStringList SplitText(const QString &text, const QString &delimiter);

// The trimmed text is not empty and is a finite number ("." decimal point).
bool IsFloatText(const QString &text);
// Partial input of a number while it is typed: accepts "-", "12.", "0.5";
// rejects "", "." and "1a".
bool IsNumericInput(const QString &text);
// The trimmed text is a valid date in the program's date form yyyy-MM-dd.
bool IsDateText(const QString &text);

// The integer of the (trimmed) text, or 0 when it is not one.
int StrToIntSafe(const QString &text);
// The finite number of the (trimmed) text, or 0 when it is not one.
double StrToFloatSafe(const QString &text);

inline QString IfThenText(bool condition, const QString &a, const QString &b)
{
    return condition ? a : b;
}

// value rounded to n decimals, half away from zero, on the value's decimal form
// (15 significant digits), so RoundFloat(2, 2.675) is 2.68.
double RoundFloat(int n, double value);

// The amount in Chinese capital numerals as printed on sales documents
// (1234.56 -> 壹仟贰佰叁拾肆元伍角陆分). Fractions below a fen are dropped.
// Raises ZelkoError "数值过大!" for amounts too large to write.
QString MoneyToChinese(double amount);

// Opens a web address (or a file) with the desktop's handler. parameters is
// kept for the callers' sake; a web address carries its own query.
// Returns whether the handler accepted the address.
bool OpenUrl(QWidget *parent, const QString &address, const QString &parameters = QString());
// Replaces the handler OpenUrl calls (tests record the address instead of
// starting a browser); an empty function restores the desktop's handler.
void SetOpenUrlHandler(std::function<bool(const QUrl &)> handler);
// The desktop's handler (QDesktopServices::openUrl), installed by the window
// layer at start-up; a program without one opens nothing.
void SetDesktopUrlOpener(std::function<bool(const QUrl &)> opener);

struct TFileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};
// The version of the running program (compiled in) when fileName is its
// executable; all zeros for any other file.
TFileVersion GetFileVersion(const QString &fileName);

// Size of the file in bytes, -1 when it does not exist (or is no regular file).
qint64 FileSizeOf(const QString &fileName);

// Hardware address of the first network adapter that is not the loopback, as
// 12 upper-case hexadecimal digits; empty when there is none.
QString GetMacAddress();
// The workstation's host name.
QString GetLocalComputerName();

// A new GUID key in braces, upper-case hexadecimal ({8-4-4-4-12}).
QString NewGuid();
