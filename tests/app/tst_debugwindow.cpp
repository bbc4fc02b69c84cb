// The debug window: the line writer (time prefix, separator, clearing a display at
// its limit, day log, displays it refuses), the log calls, the INSERT/UPDATE
// templates of a table on every backend (identifiers quoted, nothing run), Alt+O /
// Alt+P in any window including modal ones, the transparency bar and "DebugLog".
#include "app/datamodule.h"
#include "ui/debugwindow.h"
#include "app/querypool.h"
#include "app/zelkoerror.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>

class TestDebugWindow : public QObject
{
    Q_OBJECT

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // The lines after the start lines, without their time prefix.
    static QStringList logged(const TBaseDebug &d, int from)
    {
        QStringList out;
        const QStringList all = d.lines();
        // Matches the "yyyy-MM-dd hh:mm:ss " prefix that the writer puts before each line. It is
        // static so it is compiled once.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        // Skips the first from lines, for example the three start lines when from is 3.
        for (int i = from; i < all.size(); ++i)
            out << QString(all.at(i)).remove(stamp);
        return out;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void writerClearsItsDisplayAtTheLimit()
    {
        TempHome home;
        QPlainTextEdit memo;
        TDebuglog log(&memo);
        // With the separator off, each AddLine adds exactly one block, so 2999 lines give 2999
        // blocks.
        log.FIsNeedSplt = false;
        for (int i = 1; i < 3000; ++i)
            log.AddLine(QStringLiteral("行%1").arg(i));
        QCOMPARE(memo.document()->blockCount(), 2999);
        // When the limit is reached the display is emptied, and this line itself is not kept, so
        // the next line starts again at one block.
        log.AddLine(QStringLiteral("行3000")); // the 3000th line clears the memo
        QVERIFY(memo.toPlainText().isEmpty());
        log.AddLine(QStringLiteral("再来"));
        QCOMPARE(memo.document()->blockCount(), 1);

        // A list box the same; each line with the time and the separator line.
        QListWidget list;
        // Given a folder, the writer also appends every line to a day log in that folder.
        TDebuglog toList(&list, home.path());
        // With a limit of 3, the third line empties the list.
        toList.FClearTager = 3;
        QStringList after;
        // The callback gets the line with "\r\n" and a line of 63 '=' characters, while the list
        // item joins them with "\n".
        toList.FAfterShowed = [&](const QString &line) { after << line; };
        toList.AddLine(QStringLiteral("一"));
        QCOMPARE(list.count(), 1);
        const QString first = list.item(0)->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 一\n={63}$"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QCOMPARE(after.size(), 1);
        QVERIFY(after.first().endsWith(QStringLiteral("一\r\n") + QString(63, QLatin1Char('='))));
        toList.AddLine(QStringLiteral("二"));
        toList.AddLine(QStringLiteral("三"));
        QCOMPARE(list.count(), 0);
        // The day log got every line.
        const QStringList logs = QDir(home.path()).entryList({QStringLiteral("*.log")});
        // A single *.log file: all three lines went into the same day log, including the ones
        // cleared from the list.
        QCOMPARE(logs.size(), 1);
        QFile f(QDir(home.path()).filePath(logs.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("一")) && text.contains(QStringLiteral("三")));

        // Any other display is refused; no display shows nothing but still reports.
        QLabel label;
        // The unsupported display is only rejected when a line is added. The message ends with the
        // class name.
        TDebuglog wrong(&label);
        try {
            wrong.AddLine(QStringLiteral("x"));
            QFAIL("no error");
        } catch (const ZelkoError &e) {
            QCOMPARE(e.message(), QStringLiteral("默认容器错误:QLabel"));
        }
        // Without a display there is no error, and FAfterShowed is still called once per line.
        TDebuglog none(nullptr);
        int seen = 0;
        none.FAfterShowed = [&](const QString &) { ++seen; };
        none.AddLine(QStringLiteral("x"));
        QCOMPARE(seen, 1);
    }

    void logCalls()
    {
        TempHome home;
        MsgRecorder boxes;
        TBaseDebug d;
        // Construction writes three start lines, which is why the later calls to logged start at
        // 3.
        const QStringList start = logged(d, 0);
        QCOMPARE(start.size(), 3);
        QCOMPARE(start.at(0), QStringLiteral("程序启动..."));
        QVERIFY(start.at(1).startsWith(QStringLiteral("程序标题(")));
        QCOMPARE(start.at(2), QStringLiteral("程序名(%1)").arg(QCoreApplication::applicationFilePath()));
        QCOMPARE(d.window()->windowTitle(), QStringLiteral("Pim的Debug模块"));
        QCOMPARE(d.window()->size(), QSize(430, 300));
        QVERIFY(!d.window()->isVisible());
        QVERIFY(d.window()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(d.loger()->FClearTager, quint16(10000));

        // AddLogShower returns its argument, so a call can wrap an expression without changing it.
        QCOMPARE(d.AddLogShower(QVariant(42)), QVariant(42));
        d.AddLogShower(QStringLiteral("数量"), QVariant(true));
        d.AddLogShower(QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QCOMPARE(d.AddLogShower(QRect(10, 20, 30, 40)), QRect(10, 20, 30, 40));
        // printf-style formatting: "%s=%d" with the two arguments gives the line "型号=7".
        d.AddLogFormat("%s=%d", "型号", 7);
        const unsigned char buf[3] = {0x01, 0xAB, 0xFF};
        // Each byte becomes '$' and two upper-case hex digits. The logged line adds the byte count
        // in angle brackets.
        QCOMPARE(d.AddLogShower(buf, 3), QStringLiteral("$01$AB$FF"));
        // The rect line shows right = left + width (10+30=40) and bottom = top + height
        // (20+40=60). The string list is framed by start and end lines that both give its count,
        // 2.
        QCOMPARE(logged(d, 3), QStringList({
            QStringLiteral("42"),
            QStringLiteral("描述<数量> <值: True>"),
            QStringLiteral("描述<>>>开始显示Strings Items数量> <值: 2>"),
            QStringLiteral("甲"),
            QStringLiteral("乙"),
            QStringLiteral("描述<显示Strings结束<<< Items数量> <值: 2>"),
            QStringLiteral("rect : left<10> top<20> right<40> bottom<60>"),
            QStringLiteral("型号=7"),
            QStringLiteral("内存数据<3>:$01$AB$FF"),
        }));

        // Data set reports of a model, by kind.
        QStandardItemModel model(3, 2);
        model.setObjectName(QStringLiteral("mtList"));
        model.setHorizontalHeaderLabels({QStringLiteral("Pmodel"), QStringLiteral("Pquantity")});
        for (int r = 0; r < 3; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("LM%1").arg(r)));
            model.setItem(r, 1, new QStandardItem(QString::number(r * 10)));
        }
        // The last argument of the calls below is 1. The report gives the current record as 2 and
        // shows row LM1, so the reported number counts from one; the record size of 2 matches the
        // two columns.
        const QStringList head = {QStringLiteral(">>>开始显示DataSet"), QStringLiteral("数据集mtList打开与否:True"),
                                  QStringLiteral("描述<总记录数> <值: 3>"), QStringLiteral("描述<当前记录数> <值: 2>"),
                                  QStringLiteral("描述<记录大小> <值: 2>")};
        const QString fields = QStringLiteral(" | Pmodel | Pquantity");
        const QString end = QStringLiteral("显示DataSet完毕<<<");
        const QString begin = QStringLiteral("开始显示数据集记录>>>");
        struct Case {
            SShowKind kind;
            int number;
            QStringList rows;
        };
        // Per kind: None prints only the header and the end; FieldHead adds the field names;
        // CurrNo adds row 1; Number adds the first two rows; All adds all three.
        const QList<Case> cases = {
            {Sshowkind_None, 0, {}},
            {Sshowkind_FieldHead, 0, {begin, fields}},
            {Sshowkind_CurrNo, 0, {begin, fields, QStringLiteral(" | LM1 | 10")}},
            {Sshowkind_Number, 2, {begin, fields, QStringLiteral(" | LM0 | 0"), QStringLiteral(" | LM1 | 10")}},
            {Sshowkind_All, 0,
             {begin, fields, QStringLiteral(" | LM0 | 0"), QStringLiteral(" | LM1 | 10"), QStringLiteral(" | LM2 | 20")}},
        };
        for (const Case &c : cases) {
            // Taken before each call, so each report is compared on its own.
            const int from = int(d.lines().size());
            QCOMPARE(d.AddLogShower(&model, c.kind, c.number, 1), &model);
            QCOMPARE(logged(d, from), head + c.rows + QStringList({end}));
        }

        // The value in a box captioned "Debug"; timing.
        QCOMPARE(d.ShowVar(QVariant(QStringLiteral("看看"))), QVariant(QStringLiteral("看看")));
        // ShowVar shows exactly one box and returns the value it was given.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("Debug"));
        QCOMPARE(boxes.shown.first().text, QStringLiteral("看看"));
        d.StartLogTime();
        QTest::qWait(20);
        // Elapsed milliseconds after a 20 ms wait. The lower bound of 15 leaves slack for timer
        // resolution.
        QVERIFY(d.EndLogTIme() >= 15);

        // A failing call becomes a log line, not an exception.
        const int from = int(d.lines().size());
        // A null query produces one log line instead of an exception.
        d.AddLogShower(static_cast<TPoolQuery *>(nullptr), Sshowkind_All);
        QCOMPARE(logged(d, from), QStringList({QStringLiteral("数据集为空")}));
    }

    void sqlTemplates_data() { TestDb::addBackendColumn(); }
    void sqlTemplates()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        TempHome home;
        MsgRecorder boxes;
        // A result of zero or more means the statement succeeded.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("CREATE TABLE dbgsample (qty INTEGER, price REAL, memo VARCHAR(20))"),
                                  QVariantList())
                >= 0);
        TBaseDebug d;
        // Identifiers are double-quoted, and the placeholders follow the column types: %d for
        // INTEGER, %f for REAL, quoted %s for VARCHAR.
        QCOMPARE(d.GetSqlWithTableName(pool(), QStringLiteral("dbgsample"), SSk_insert),
                 QStringLiteral("Insert into \"dbgsample\"(\"qty\",\"price\",\"memo\") Values(%d,%f,'%s')"));
        QCOMPARE(d.GetSqlWithTableName(pool(), QStringLiteral("dbgsample"), SSk_update),
                 QStringLiteral("Update \"dbgsample\" Set \"qty\"=%d,\"price\"=%f,\"memo\"='%s'"));

        // A name that is no table: an empty text and the log line; nothing is run.
        const int from = int(d.lines().size());
        const QString hostile = QStringLiteral("dbgsample\"; DROP TABLE dbgsample; --");
        QCOMPARE(d.GetSqlWithTableName(pool(), hostile, SSk_insert), QString());
        const QStringList lines = logged(d, from);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("描述<生成语句函数读取数据库时异常,语句生成失败> <值: ")),
                 qPrintable(lines.first()));
        QVERIFY(!DataModule1->DBOperate->GetConn().record(QStringLiteral("dbgsample")).isEmpty());
        QCOMPARE(boxes.shown.size(), 0);

        // A data set report of a pooled query, at its cursor.
        pool()->ExecAnSql(QStringLiteral("INSERT INTO dbgsample (qty, price, memo) VALUES (?, ?, ?)"),
                          {3, 1.5, QStringLiteral("甲")});
        // Opened through the pool. first() puts the cursor on the only row, which CurrNo then
        // reports.
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT qty, memo FROM dbgsample"), QVariantList());
        q->first();
        const int at = int(d.lines().size());
        d.AddLogShower(q, Sshowkind_CurrNo);
        const QStringList report = logged(d, at);
        // Index 2 is the total count, index 6 the field names and index 7 the current row. The
        // field line is lowered so each backend's spelling of column names passes.
        QCOMPARE(report.at(2), QStringLiteral("描述<总记录数> <值: 1>"));
        QCOMPARE(report.at(6).toLower(), QStringLiteral(" | qty | memo"));
        QCOMPARE(report.at(7), QStringLiteral(" | 3 | 甲"));
        q->close();
    }

    void hotKeysInEveryWindowAndSavingAtTheEnd()
    {
        TempHome home;
        QWidget main;
        main.setWindowTitle(QStringLiteral("主窗口"));
        main.show();
        // Installing the shortcuts creates the debug window, which starts hidden.
        DebugWindow::InstallShortcuts(&main);
        TBaseDebug *d = DebugWindow::instance();
        QVERIFY(d);
        QVERIFY(!d->window()->isVisible());
        // Alt+O in the main window shows the window, again hides it.
        QTest::keyClick(&main, Qt::Key_O, Qt::AltModifier);
        // Alt+O toggles the window: the first press shows it and the second hides it.
        QVERIFY(d->window()->isVisible());
        QTest::keyClick(&main, Qt::Key_O, Qt::AltModifier);
        QVERIFY(!d->window()->isVisible());

        // In a modal dialog whose button has the same mnemonic: the window, not the button.
        QDialog dialog(&main);
        dialog.setModal(true);
        auto *ok = new QPushButton(QStringLiteral("确定(&O)"), &dialog);
        int clicked = 0;
        connect(ok, &QPushButton::clicked, [&] { ++clicked; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Sent to a button whose mnemonic is also &O, inside a modal dialog. The debug window
        // toggles while the click count stays 0, so the shortcut takes the key first.
        QTest::keyClick(ok, Qt::Key_O, Qt::AltModifier);
        QVERIFY(d->window()->isVisible());
        QCOMPARE(clicked, 0);
        QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        QVERIFY(!d->window()->isVisible());
        // Other Alt keys are left alone.
        QTest::keyClick(&dialog, Qt::Key_Q, Qt::AltModifier);
        // Alt+Q is not a debug key, so the window stays hidden.
        QVERIFY(!d->window()->isVisible());

        // Alt+P: saving at the end, said in the log.
        QVERIFY(!d->WantAutoSaveLog);
        // Alt+P switches on saving at the end and writes the new state as the last log line.
        QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
        QVERIFY(d->WantAutoSaveLog);
        QVERIFY(d->lines().last().endsWith(QStringLiteral("当前自动保存的状态改为： True")));
        dialog.close();

        // The transparency bar.
        QCOMPARE(d->trackBar()->minimum(), 50);
        // The bar runs from 50 to 255 and starts at 200, yet opacity starts at 1.0. Setting 102
        // gives 102/255 = 0.4.
        QCOMPARE(d->trackBar()->maximum(), 255);
        QCOMPARE(d->trackBar()->value(), 200);
        QCOMPARE(d->window()->windowOpacity(), 1.0);
        d->trackBar()->setValue(102);
        QCOMPARE(d->window()->windowOpacity(), 102 / 255.0);

        // The main window goes: the end line, and the memo saved under DebugLog.
        DebugWindow::Shutdown();
        // Shutdown writes the end line, saves the log under DebugLog and clears the instance.
        // After that, further Alt+O presses must do nothing.
        QVERIFY(!DebugWindow::instance());
        const QDir dir(home.file(QStringLiteral("DebugLog")));
        const QStringList saved = dir.entryList({QStringLiteral("*LogFile.log")});
        QCOMPARE(saved.size(), 1);
        // The saved name is fourteen digits followed by "LogFile.log".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}LogFile\\.log$")).match(saved.first()).hasMatch());
        QFile f(dir.filePath(saved.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("程序启动...")));
        QVERIFY(text.contains(QStringLiteral("程序结束时间(")));
        // Keys after the end do nothing.
        QTest::keyClick(&main, Qt::Key_O, Qt::AltModifier);
    }

    void saveLogFailure()
    {
        TempHome home;
        // A file named DebugLog is in the way of the folder, so the save cannot create it and
        // throws.
        home.writeFile(QStringLiteral("DebugLog"), "a file in the way");
        // d is destroyed at the end of this test with WantAutoSaveLog on, so the save at the end
        // fails again. The test passes only if that failure does not escape.
        TBaseDebug d;
        try {
            d.SaveLog(QStringLiteral("x.log"));
            QFAIL("no error");
        } catch (const ZelkoError &e) {
            QCOMPARE(e.message(), QStringLiteral("保存Debug日志失败"));
        }
        // The end of the program does not fail for it.
        d.WantAutoSaveLog = true;
    }
};

QTEST_MAIN(TestDebugWindow)
#include "tst_debugwindow.moc"
