// Shows the entry grid as the order windows use it: a two-line header, a number
// gutter, a footer with totals, a merged cell, a selected range with its fill
// handle, and the flat money edit boxes below it.
//
//   bench_griddemo                 runs the window
//   bench_griddemo --grab FILE     saves a picture of the window and ends
#include "controls/excelgrid.h"
#include "controls/vellabeledit.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EnsureGridFontSubstitutes();
    QString grabFile;
    const QStringList args = app.arguments();
    // "--grab" must be followed by a file name; when it is the last argument, grabFile stays empty
    // and the window simply runs.
    const int gi = int(args.indexOf(QStringLiteral("--grab")));
    if (gi >= 0 && gi + 1 < args.size())
        grabFile = args[gi + 1];

    QWidget win;
    win.setWindowTitle(QStringLiteral("录入表格 - 演示"));
    win.resize(900, 520);
    auto *lay = new QVBoxLayout(&win);
    auto *caption = new QLabel(QStringLiteral("销售单明细（双行表头、行号、合计行、合并单元格）"), &win);
    lay->addWidget(caption);

    auto *grid = new TExcelGrid(&win);
    grid->setObjectName(QStringLiteral("gridDetail"));
    QFont song(QStringLiteral("宋体"));
    song.setPointSize(9);
    // The header, gutter, columns, cells, footers and merged cell are all set between BeginUpdate
    // and EndUpdate.
    grid->BeginUpdate();
    grid->SetHeaderLine(2);
    grid->SetGutterKind(gkNumber);
    grid->SetGutterWidth(28);
    grid->SetAutoAddRow(true);
    grid->SetAutoFillDown(true);
    grid->SetShowFooter(true);
    grid->SetHeaderFont(song);
    grid->SetFooterFont(song);
    grid->SetGutterFont(song);
    grid->setFont(song);
    struct Col {
        const char *title;
        int width;
        THorzAlign align;
    };
    // The widths add up to 740, which is less than the window's width of 900.
    const Col cols[] = {
        {"型号", 130, haLeft},      {"品牌", 80, haLeft},       {"规格|封装", 80, haLeft},
        {"规格|批号", 60, haCenter}, {"数量", 70, haRight},      {"价格|单价", 80, haRight},
        {"价格|金额", 90, haRight},  {"备注", 150, haLeft},
    };
    grid->SetColCount(int(std::size(cols)));
    for (int i = 0; i < int(std::size(cols)); ++i) {
        TColumn *c = grid->Columns()->Items(i);
        c->SetTitle(QString::fromUtf8(cols[i].title));
        c->SetWidth(cols[i].width);
        c->SetHorzAlign(cols[i].align);
    }
    // Sixteen rows hold seven filled ones, so empty rows are also shown below the data.
    grid->SetRowCount(16);
    const char *rows[][8] = {
        {"LM358DR", "TI", "SOP-8", "2023+", "2500", "0.3500", "875.00", "现货"},
        {"STM32F103C8T6", "ST", "LQFP-48", "2022+", "480", "8.6000", "4128.00", "原装正品"},
        {"AMS1117-3.3", "AMS", "SOT-223", "2023+", "10000", "0.1200", "1200.00", ""},
        {"NE555DR", "TI", "SOP-8", "2021+", "3000", "0.2800", "840.00", "含税价"},
        {"IRF540NPBF", "Infineon", "TO-220", "2022+", "800", "1.9500", "1560.00", "期货两周"},
        {"ATMEGA328P-AU", "Microchip", "TQFP-32", "2023+", "600", "12.5000", "7500.00", ""},
        {"CH340G", "WCH", "SOP-16", "2023+", "5000", "0.9800", "4900.00", "国产替代"},
    };
    double qty = 0, amount = 0;
    // SetCells takes the column first and then the row. Quantity and amount are summed from the
    // same strings, giving 22380 pieces and 21003.00.
    for (int r = 0; r < int(std::size(rows)); ++r) {
        for (int c = 0; c < 8; ++c)
            grid->SetCells(c, r, QString::fromUtf8(rows[r][c]));
        qty += QString::fromUtf8(rows[r][4]).toDouble();
        amount += QString::fromUtf8(rows[r][6]).toDouble();
    }
    grid->Columns()->Items(0)->SetFooter(QStringLiteral("合计"));
    // The footers show those sums: 'f' with 0 decimals gives "22380", and with 2 decimals gives
    // "21003.00".
    grid->Columns()->Items(4)->SetFooter(QString::number(qty, 'f', 0));
    grid->Columns()->Items(6)->SetFooter(QString::number(amount, 'f', 2));
    TMergeCell *m = grid->MergeCells(0, 8, 3, 9, QStringLiteral("以下为备货明细（合并单元格）"));
    // The merged cell gets its own fill colour and font, separate from the grid's.
    m->Color = QColor(0xFF, 0xF2, 0xD0);
    m->Font = song;
    grid->EndUpdate();
    // The current cell, column 4 and row 2, is the corner where the selected range starts; the
    // range runs to column 6, row 4.
    grid->SetCol(4);
    grid->SetRow(2);
    grid->SetSelectArea(QRect(QPoint(4, 2), QPoint(6, 4)));
    lay->addWidget(grid, 1);

    auto *edits = new QWidget(&win);
    edits->setMinimumHeight(60);
    auto *amountEdit = new TVelLabelEdit(edits);
    amountEdit->setGeometry(90, 30, 140, 21);
    amountEdit->EditLabel()->setText(QStringLiteral("收款金额："));
    amountEdit->SetLabelPosition(lpLeft);
    // Only the amount box is set to require digits; the note box keeps free text.
    amountEdit->SetMustDigital(true);
    amountEdit->setText(QStringLiteral("12.50"));
    auto *noteEdit = new TVelLabelEdit(edits);
    noteEdit->setGeometry(300, 30, 260, 21);
    noteEdit->EditLabel()->setText(QStringLiteral("备注"));
    noteEdit->SetLabelPosition(lpAbove);
    noteEdit->setText(QStringLiteral("月结 30 天"));
    lay->addWidget(edits);

    win.show();
    win.activateWindow();
    grid->setFocus();

    if (!grabFile.isEmpty()) {
        // The grab waits 600 ms so the window has been laid out and painted. The lambda captures
        // win and app by reference, and both live until exec() returns.
        QTimer::singleShot(600, &app, [&] {
            const bool ok = win.grab().save(grabFile);
            std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(grabFile));
            // Quitting ends exec(), so with --grab the program exits once the picture is saved or
            // has failed to save.
            app.quit();
        });
    }
    return app.exec();
}
