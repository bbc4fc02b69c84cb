// The operation log: texts are stored and read back unchanged, look-ups and
// deletions by number and GUID, and the log window's range, user filter,
// colours, details, multi-row delete and CSV export.
#include "accountfixture.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "accounts/logform.h"
#include "ui/windows.h"
#include "app/fileio.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

using namespace AccountFixture;

namespace {

const QDate kDay(2024, 3, 5);

// A row written directly, with the time the test needs.
void addRow(const QString &user, const QDateTime &at, const QString &title, const QString &oldData = QString(),
            const QString &newData = QString(), int type = 0, int status = 0)
{
    // Inserts with bound parameters and a caller-chosen CreateTime, which AddLog cannot do because
    // it stamps the time of the call; UserID is always 1 and RequestIP always "PC-1", so the
    // window's CSV shows "PC-1" on every row.
    pool()->ExecAnSql(QStringLiteral("INSERT INTO OperationLog (LogGUID, UserID, UserName, CreateTime, OperateName, "
                                     "OldData, NewData, OperateType, RequestIP, Status) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {NewGuid(), 1, user, at, title, oldData, newData, type, QStringLiteral("PC-1"), status});
}

// Keeps the model's row order, so comparisons against this list also check the sort order.
QStringList titles(const TLogTableModel *model)
{
    QStringList out;
    for (const TmodelOperateLog &r : model->rows())
        out << r.OperateName;
    return out;
}

// Counts rows of every user, so it sees rows that GetLogs filtered by user would miss; the query
// is closed before returning.
int logCount()
{
    TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM OperationLog"), QVariantList());
    const int n = q->value(0).toInt();
    q->close();
    return n;
}

} // namespace

class TestOperateLog : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetLoginState(); }
    void cleanupTestCase() { TestDb::close(); }

    // Each backend is crossed with five text sets: quotes, SQL wildcards and separators, Chinese,
    // statement-like text with CR, LF and tab, and all-empty. Row names carry the backend prefix
    // so rows stay distinct.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("oldData");
        QTest::addColumn<QString>("newData");
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name)));
            };
            *row("quotes") << b << "O'Brien \"说\" ''" << "it's" << "'";
            *row("percent, semicolon, underscore") << b << "100%;_x" << "a;b;;c" << "%";
            *row("chinese") << b << "修改公司信息" << "旧：甲;乙" << "新：丙";
            *row("statement-like") << b << "'); DELETE FROM OperationLog;--" << "\\ \\' ?" << "a,b\r\nc\t:d";
            *row("empty") << b << "" << "" << "";
        }
    }
    void roundTrip()
    {
        QFETCH(QString, backend);
        QFETCH(QString, title);
        QFETCH(QString, oldData);
        QFETCH(QString, newData);
        // A row whose backend cannot be opened ends here with no checks.
        if (!openFresh(backend))
            return;
        MsgRecorder recorder;
        // AddLog takes the user from these globals; the trailing quote in the name checks that the
        // user name is stored unchanged as well.
        CurrentUserID = 3;
        CurrentUserName = QStringLiteral("操作员'");
        // The last two arguments become OperateType 3 and Status 1, as the comparisons below
        // expect.
        QVERIFY(BllOperateLog().AddLog(title, oldData, newData, 3, 1));
        const TmodelOperateLogList all = BllOperateLog().GetLogs(3);
        QCOMPARE(all.size(), 1);
        const TmodelOperateLog r = all.first();
        QCOMPARE(r.OperateName, title);
        QCOMPARE(r.OldData, oldData);
        QCOMPARE(r.NewData, newData);
        QCOMPARE(r.UserID, 3);
        QCOMPARE(r.UserName, QStringLiteral("操作员'"));
        QCOMPARE(r.OperateType, 3);
        QCOMPARE(r.Status, 1);
        QCOMPARE(r.RequestIP, GetLocalComputerName());
        QVERIFY(r.CreateTime.isValid());
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(r.LogGUID).hasMatch());
        // Both look-ups, by numeric ID and by GUID, must give the same stored record.
        for (const TmodelOperateLog &byKey : {BllOperateLog().GetLog(r.LogID), BllOperateLog().GetLog(r.LogGUID)}) {
            QCOMPARE(byKey.LogID, r.LogID);
            QCOMPARE(byKey.LogGUID, r.LogGUID);
            QCOMPARE(byKey.OperateName, title);
            QCOMPARE(byKey.OldData, oldData);
            QCOMPARE(byKey.NewData, newData);
        }
        QCOMPARE(logCount(), 1);
        // A successful add shows no message box.
        QCOMPARE(recorder.shown.size(), 0);
    }

    void keysAndDeletion_data() { TestDb::addBackendColumn(); }
    void keysAndDeletion()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        MsgRecorder recorder;
        // The record's own GUID is kept; the time written is the time of the call.
        TmodelOperateLog v;
        v.LogGUID = NewGuid();
        v.UserID = 9;
        v.OperateName = QStringLiteral("甲");
        // This deliberately old time must be replaced on insert, which the date check below
        // confirms.
        v.CreateTime = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        QVERIFY(BllOperateLog().AddLog(v));
        const TmodelOperateLog a = BllOperateLog().GetLog(v.LogGUID);
        QCOMPARE(a.OperateName, QStringLiteral("甲"));
        QVERIFY(a.CreateTime.date() > v.CreateTime.date());
        // A second row with the same GUID is not added, and nothing is shown.
        QVERIFY(!BllOperateLog().AddLog(v));
        QCOMPARE(recorder.shown.size(), 0);

        // With the GUID cleared, AddLog makes a fresh one each time, so two adds of the same
        // record both succeed.
        v.LogGUID.clear();
        QVERIFY(BllOperateLog().AddLog(v));
        QVERIFY(BllOperateLog().AddLog(v));
        const TmodelOperateLogList rows = BllOperateLog().GetLogs(9);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[1].LogGUID != rows[2].LogGUID && !rows[2].LogGUID.isEmpty());

        // An unknown ID gives a default record with LogID 0 and empty texts, not an error or a
        // message.
        const TmodelOperateLog missing = BllOperateLog().GetLog(987654);
        QCOMPARE(missing.LogID, 0);
        QVERIFY(missing.LogGUID.isEmpty() && missing.OperateName.isEmpty());
        QCOMPARE(BllOperateLog().GetLog(QStringLiteral("{00000000-0000-0000-0000-000000000000}")).LogID, 0);

        // DelLog reports true only when a row was actually removed, so the repeat call returns
        // false.
        QVERIFY(BllOperateLog().DelLog(a.LogID));
        QVERIFY(!BllOperateLog().DelLog(a.LogID));
        QVERIFY(BllOperateLog().DelLog(rows[1].LogGUID));
        QVERIFY(!BllOperateLog().DelLog(rows[1].LogGUID));
        QCOMPARE(BllOperateLog().GetLog(a.LogID).LogID, 0);
        // DelLogs returns how many rows went; the unknown ID adds nothing, so the count is 1.
        QCOMPARE(BllOperateLog().DelLogs({rows[2].LogID, 424242}), 1);
        QCOMPARE(logCount(), 0);
    }

    // Only the last path component's suffix counts: a suffix of two or more letters is kept, a
    // one-letter suffix or none gets ".CSV" appended, and a dot in a folder name is ignored.
    void exportFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "/tmp/logs" << "/tmp/logs.CSV";
        QTest::newRow("csv") << "/tmp/logs.csv" << "/tmp/logs.csv";
        QTest::newRow("one letter") << "/tmp/logs.c" << "/tmp/logs.c.CSV";
        QTest::newRow("two letters") << "/tmp/logs.tx" << "/tmp/logs.tx";
        QTest::newRow("dot in the folder") << "/tmp/v1.2/logs" << "/tmp/v1.2/logs.CSV";
    }
    void exportFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(ListExport::FileName(chosen), written);
    }

    void window_data() { TestDb::addBackendColumn(); }
    void window()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        addAccount(QStringLiteral("甲"), QStringLiteral("pw"));
        addAccount(QStringLiteral("乙"), QStringLiteral("pw"));
        CurrentUserType = 1;
        const QString tricky = QStringLiteral("=1+1 \"引号\", 逗号;分号 100% 'x'");
        // Three rows fall on kDay; the other two sit one second before it and exactly at the next
        // midnight, so they test both range edges.
        addRow(QStringLiteral("甲"), QDateTime(kDay, QTime(0, 0)), QStringLiteral("早"));
        addRow(QStringLiteral("乙"), QDateTime(kDay, QTime(12, 30)), tricky, QStringLiteral("a;b"), QStringLiteral("c"),
               2, 1);
        // At 23:59:59.500 this row lies past the 23:59:59 end set below, and still shows, because
        // the range end is widened to .999 as rangeEnd confirms.
        addRow(QStringLiteral("甲"), QDateTime(kDay, QTime(23, 59, 59, 500)), QStringLiteral("晚"), QString(),
               QStringLiteral("新;数据"), 3, 1);
        addRow(QStringLiteral("甲"), QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), QStringLiteral("前一天"));
        addRow(QStringLiteral("甲"), QDateTime(kDay.addDays(1), QTime(0, 0)), QStringLiteral("后一天"));

        MsgRecorder recorder;
        // Built after the accounts and rows exist, so its user list and first query include them.
        TLogForm form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("操作日志管理"));
        QStringList users;
        for (int i = 0; i < form.cbbUser->count(); ++i)
            users << form.cbbUser->itemText(i);
        // The "所有" entry comes first, followed by the account names.
        QCOMPARE(users, (QStringList{"所有", "甲", "乙"}));
        QCOMPARE(form.cbbUser->currentText(), QStringLiteral("所有"));
        // By default the range starts seven days back and ends at the last millisecond of today.
        QCOMPARE(form.datetime1->date(), QDate::currentDate().addDays(-7));
        QCOMPARE(form.rangeEnd(), QDateTime(QDate::currentDate(), QTime(23, 59, 59, 999)));

        // One day, newest first.
        form.datetime1->setDateTime(QDateTime(kDay, QTime(0, 0)));
        form.datetime2->setDateTime(QDateTime(kDay, QTime(23, 59, 59)));
        QTest::mouseClick(form.btnFind, Qt::LeftButton);
        // Newest first; both out-of-range rows are left out.
        QCOMPARE(titles(form.model), (QStringList{"晚", tricky, "早"}));
        const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return form.model->data(form.model->index(row, column), role);
        };
        // Type 3 is shown as "删除"; the CSV below also shows type 2 as "修改" and type 0 as "系统".
        QCOMPARE(cell(0, TLogTableModel::ColOperateType).toString(), QStringLiteral("删除"));
        // Times are shown to the second.
        QCOMPARE(cell(1, TLogTableModel::ColCreateTime).toString(), QStringLiteral("2024-03-05 12:30:00"));
        QCOMPARE(cell(1, TLogTableModel::ColOperateName, Qt::BackgroundRole).value<QColor>(), QColor(193, 255, 193));
        QCOMPARE(cell(2, TLogTableModel::ColUserName, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

        // Details of rows that carry them.
        form.DBGrid1DblClick(form.model->index(2, 0));
        QCOMPARE(recorder.shown.size(), 0);
        // Any column works; old data "a;b" and new data "c" are joined with each ';' turned into a
        // line break, giving "a\nb\nc".
        form.DBGrid1DblClick(form.model->index(1, 2));
        QCOMPARE(recorder.shown.size(), 1);
        QCOMPARE(recorder.shown[0].caption, QStringLiteral("日志详情"));
        QCOMPARE(recorder.shown[0].kind, MsgBox::Info);
        QCOMPARE(recorder.shown[0].text, QStringLiteral("a\nb\nc"));
        // Cleared so the export's single message is checked alone.
        recorder.clear();

        // Export: a name without extension gets ".CSV"; a CSV reader gets the cells back.
        QTemporaryDir dir;
        // The chooser returns a name with no extension inside the temporary folder; it is reset
        // right after so later code gets the normal choosers back.
        Windows::setFileChoosers([&](QWidget *, const QString &) { return dir.filePath(QStringLiteral("日志")); }, {});
        QTest::mouseClick(form.btnoutput, Qt::LeftButton);
        Windows::setFileChoosers({}, {});
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("导出完毕")});
        TImportTable table;
        // Per the FileName rule, the file gets ".CSV" appended.
        QVERIFY(ImportCSV(dir.filePath(QStringLiteral("日志.CSV")), table));
        QCOMPARE(table.columns, (QStringList{"操作员", "记录时间", "标题", "操作类型", "自来计算机", "详情"}));
        QCOMPARE(table.rowCount(), 3);
        // The detail cell holds the old data when present ("a;b") and otherwise the new data; the
        // half-second of "晚" is dropped, and the tricky title's quotes, comma and leading '='
        // survive the round trip.
        const QList<QStringList> expected{
            {"甲", "2024-03-05 23:59:59", "晚", "删除", "PC-1", "新;数据"},
            {"乙", "2024-03-05 12:30:00", tricky, "修改", "PC-1", "a;b"},
            {"甲", "2024-03-05 00:00:00", "早", "系统", "PC-1", ""},
        };
        for (int r = 0; r < 3; ++r) {
            QStringList got;
            for (int c = 0; c < table.columnCount(); ++c)
                got << table.text(r, c);
            QCOMPARE(got, expected[r]);
        }

        // One user.
        form.cbbUser->setCurrentText(QStringLiteral("甲"));
        QTest::mouseClick(form.btnFind, Qt::LeftButton);
        QCOMPARE(titles(form.model), (QStringList{"晚", "早"}));

        // Deleting the selected rows, after the question.
        form.cbbUser->setCurrentIndex(0);
        QTest::mouseClick(form.btnFind, Qt::LeftButton);
        // Rows 0 and 2 ("晚" and "早") are selected, leaving the tricky row unselected.
        form.DBGrid1->selectionModel()->select(form.model->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.DBGrid1->selectionModel()->select(form.model->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        recorder.clear();
        // The first answer declines the question, so the count must stay at 5.
        recorder.answers = {false};
        QTest::mouseClick(form.btndelete, Qt::LeftButton);
        QCOMPARE(recorder.shown.size(), 1);
        QCOMPARE(recorder.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(recorder.shown[0].text, QStringLiteral("确定要删除吗？"));
        QCOMPARE(logCount(), 5);
        recorder.answers = {true};
        QTest::mouseClick(form.btndelete, Qt::LeftButton);
        // The two selected rows are removed; the three left are the tricky row and the two
        // out-of-range rows, and the model is requeried so only the tricky row shows.
        QCOMPARE(logCount(), 3);
        QCOMPARE(titles(form.model), QStringList{tricky});

        form.close();
        // Closing the form empties its model.
        QCOMPARE(form.model->rowCount(), 0);
    }
};

QTEST_MAIN(TestOperateLog)
#include "tst_operatelog.moc"
