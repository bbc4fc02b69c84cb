#pragma once
// Column layouts of the list grids in "gridfile.ini" in the program folder.
// One section per grid; one key per column, the grid's name + "." + the
// column's field name, with nine numbers: position, width, sort marker
// (0 none, 1 down, 2 up), visible, sort index, drop-down rows, drop-down
// width, line position, line height. Position, width and sort marker are
// read back; the others are written for the file's other readers. A section
// that holds only a "header" key (a header state written by earlier releases)
// is read too. Every list window keeps its layout through these two calls.
#include <QString>
#include <QStringList>

class QTableView;

namespace GridLayoutFile {
// The file: gridfile.ini in the program folder.
QString path();
// Applies the section to the grid; fieldNames[i] names the model's column i.
// Nothing happens when the file does not exist.
void Restore(QTableView *grid, const QString &section, const QStringList &fieldNames);
// Rewrites the section from the grid (the section is erased first).
bool Save(const QTableView *grid, const QString &section, const QStringList &fieldNames);
}
