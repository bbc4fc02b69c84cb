#pragma once
// The export of a list window: the lines as the user sees them (only the
// columns shown to him, in their order), written as CSV to a file he chooses,
// with the operation-log entry that records what was exported.
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace ListExport {

// The header and rows of a view as shown: visible columns in their visual
// order, each cell's display text.
QList<QStringList> VisibleLines(const QTableView *view);

// The name the export writes: ".CSV" is added when the chosen name has no
// extension of at least two characters.
QString FileName(const QString &chosen);

// Asks for the file ("" when the user cancelled).
QString AskFile(QWidget *parent);

struct Options {
    QString logTitle;       // operation-log entry after a successful export (empty: none)
    QString logText;        // what was exported (criteria); the row count is added
    bool confirm = true;    // "导出完毕" after writing
};

// Writes lines (the first is the header) to the chosen file and logs the
// export; a failure says so ("导出失败" or the file layer's reason). False
// when nothing was written.
bool Write(QWidget *parent, const QString &chosen, const QList<QStringList> &lines, const Options &options);

// AskFile + Write; false when cancelled or failed.
bool Run(QWidget *parent, const QList<QStringList> &lines, const Options &options);

}
