#pragma once
// The remarks printed under a sales order ("printtxt.txt" in the program
// folder): read when the sales order window shows, written when it closes.
#include <QString>
#include <optional>

namespace PrintMemo {

// The remarks of a workstation that never saved its own.
QString defaultText();
// The file in the program folder.
QString fileName();
// The remarks as saved (lines joined by "\n"); none when there is no file or
// it cannot be read. UTF-8 (with or without mark) and the older GB18030
// files are both read.
std::optional<QString> load();
// Saves the remarks (UTF-8 with mark, lines ended by "\r\n") under a fresh
// name renamed into place, so that a failed write leaves the old file whole.
// A blank text is not saved. False when the file could not be written.
bool save(const QString &text);

}
