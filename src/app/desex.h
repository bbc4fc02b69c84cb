#pragma once
// DES text cipher (FIPS 46-3, ECB) protecting the database password kept in
// setting.ini. Texts are taken one character per byte (low byte of each
// character); enciphered texts consist of characters 0-255.
#include "app/zelkoerror.h"

#include <QString>

// Enciphers text with key (padded with zero characters to 8, only the first 8
// count). The text is zero-padded to whole 8-byte blocks; an empty text gives
// an empty result. Raises ZelkoError "Error: the last char is NULL char." when
// the text ends with a zero character.
QString DesEncryptText(const QString &text, const QString &key);
// Deciphers whole 8-character blocks (a shorter remainder is ignored) and
// removes trailing zero characters.
QString DesDecryptText(const QString &text, const QString &key);
// DesEncryptText written as two upper-case hexadecimal digits per character,
// the form stored in setting.ini.
QString DesEncryptHex(const QString &text, const QString &key);
// Reads the hexadecimal form back (two digits per character, a lone last digit
// is ignored) and deciphers it. Raises ZelkoError "Error: not a Hex String" for
// a character that is no hexadecimal digit.
QString DesDecryptHex(const QString &hex, const QString &key);
