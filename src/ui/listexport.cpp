/*
 * Turns a table view into lines of text and writes them as CSV. VisibleLines reads the header in
 * visual order and keeps only the columns that are not hidden. It then takes every model row's
 * display text for those columns. Run asks for a file and passes the lines to Write. Write turns
 * the lines into an import table, exports it behind a progress window, and on success may add an
 * operation-log entry and a confirmation.
 */
#include "listexport.h"

#include "app/fileio.h"
#include "ui/msgbox.h"
#include "app/zelkoerror.h"
#include "controls/workprogress.h"
#include "accounts/blloperatelog.h"
#include "windows.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace ListExport {

QList<QStringList> VisibleLines(const QTableView *view)
{
    QList<QStringList> out;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return out;
    QList<int> columns;
    const QHeaderView *h = view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // The visual position is mapped to the logical column, so columns the user dragged come
        // out in the order shown.
        const int logical = h->logicalIndex(v);
        if (!view->isColumnHidden(logical))
            columns << logical;
    }
    QStringList header;
    for (int c : columns)
        header << model->headerData(c, Qt::Horizontal).toString();
    out << header;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList line;
        for (int c : columns)
            line << model->data(model->index(r, c)).toString();
        out << line;
    }
    return out;
}

QString FileName(const QString &chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The length counts the dot. "a.cs" gives 3 and is kept as it is; "a.c" gives 2 and "a" gives
    // 0, and both get ".CSV". Only the file name is searched, so a dot in a folder name does not
    // count.
    const qsizetype extLength = dot < 0 ? 0 : name.size() - dot;
    return extLength < 3 ? chosen + QStringLiteral(".CSV") : chosen;
}

QString AskFile(QWidget *parent)
{
    return Windows::chooseSaveFile(parent, QStringLiteral("CSV文件 (*.csv)"));
}

bool Write(QWidget *parent, const QString &chosen, const QList<QStringList> &lines, const Options &options)
{
    // An empty name (the file dialog was cancelled) or no lines returns false without a message.
    if (chosen.isEmpty() || lines.isEmpty())
        return false;
    TImportTable table;
    // The first line becomes the column names, and every later line becomes a row of string cells.
    table.columns = lines.first();
    table.rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QVariantList row;
        row.reserve(lines.at(i).size());
        for (const QString &cell : lines.at(i))
            row << cell;
        table.rows << row;
    }
    bool written = false;
    TWorkProgress progress(parent, QStringLiteral("导出"), QStringLiteral("正在导出第%1/%2行"));
    try {
        written = ExportToCsv(QString(), table, FileName(chosen), progress.fileStep());
        progress.finish();
        // Cancelling is checked only after the progress window is finished, and it returns false
        // without a message.
        if (progress.cancelled())
            return false;
    } catch (const ZelkoError &e) {
        progress.finish();
        MsgBox::warn(e.message(), parent);
        return false;
    }
    if (!written) {
        MsgBox::warn(QStringLiteral("导出失败"), parent);
        return false;
    }
    if (!options.logTitle.isEmpty()) {
        QString text = options.logText;
        if (!text.isEmpty())
            text += QStringLiteral("；");
        // With log text "客户：A" and 12 rows, the entry reads "客户：A；行数：12"; the separator is added
        // only when there is log text.
        text += QStringLiteral("行数：%1").arg(table.rowCount());
        BllOperateLog().AddLog(options.logTitle, QString(), text, 0, 1);
    }
    if (options.confirm)
        MsgBox::info(QStringLiteral("导出完毕"), parent);
    return true;
}

bool Run(QWidget *parent, const QList<QStringList> &lines, const Options &options)
{
    // A header-only list has nothing to export, so no file is asked for.
    if (lines.size() <= 1)
        return false;
    return Write(parent, AskFile(parent), lines, options);
}

}
