// The reminder list: what the query returns for an administrator and for an
// ordinary user, its limits, the three-day rule on dates, the row colours,
// the window's placement, its check box and its double-click actions.
#include "accountfixture.h"
#include "accounts/bllnotice.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

using namespace AccountFixture;

namespace {

// Each query is made for this user. Rows owned by kOther reach the result only on the
// administrator path.
const int kMe = 7;
const int kOther = 8;

// Each field goes into a QuotePrice column. Going by the expected rows, finished = 1 keeps an
// enquiry out of the reminders, and updateUser 0 matches neither test user.
struct Quote {
    const char *model;
    int addUser;
    int updateUser;
    int finished;
};

// Going by the expected rows, payStatus 1 is never reminded, while 2 and 3 (the part-paid order)
// are.
struct Order {
    const char *code;
    int addUser;
    int payStatus;
    QDateTime due;          // invalid: no payment date
};

// Returns true only when exactly one row is inserted. AddUserName is built as 用户N, and the
// reminder title shows the adder's name, not the updater's. That is why MINE-CHANGED appears as
// 用户8. Callers pass `created` to spread rows over days when the order matters.
bool addQuote(const Quote &q, const QDateTime &created = QDateTime::currentDateTime())
{
    return pool()->ExecAnSql(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, AddUserID, AddUserName, "
                                            "UpdateUserID, Finished, CreateTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {NewGuid(), QString::fromUtf8(q.model), q.addUser,
                              QStringLiteral("用户%1").arg(q.addUser), q.updateUser, q.finished, created})
        == 1;
}

// An invalid due date is bound as a typed null QDateTime, so recvmoneydate is stored as NULL for
// the no-date case. CreateTime is always the moment of insertion.
bool addOrder(const Order &o)
{
    return pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, AddUserID, PayStatus, "
                                            "recvmoneydate, CreateTime) VALUES (?, ?, ?, ?, ?, ?)"),
                             {NewGuid(), QString::fromUtf8(o.code), o.addUser, o.payStatus,
                              o.due.isValid() ? QVariant(o.due) : QVariant(QMetaType(QMetaType::QDateTime)),
                              QDateTime::currentDateTime()})
        == 1;
}

// The quote GUID travels in the message field. The default gives each notice its own GUID, while
// doubleClick passes one shared GUID so it can check what the opener receives.
bool addNotice(int receiver, int type, const QString &title, const QString &quoteGuid = NewGuid())
{
    TModelNotice n;
    n.receuserid = receiver;
    n.noticetype = type;
    n.title = title;
    n.message = quoteGuid;
    return BllNotice().AddNotice(n);
}

// Sorted so that comparisons do not depend on the order in which GetReminders returns rows. Each
// expected list is sorted the same way.
QStringList titles(const TModelReminderList &rows)
{
    QStringList out;
    for (const TModelReminder &r : rows)
        out << r.title;
    out.sort();
    return out;
}

// Counts every stored notice regardless of receiver, so doubleClick can see whether opening one
// deleted it.
int noticeCount()
{
    return pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM noticeinfo"))->value(0).toInt();
}

} // namespace

class TestNotice : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;

private slots:
    // Runs before each test function. It gives every test a new temporary home and resets the
    // login globals, so a user set by an earlier test does not carry over. Deleting the null
    // pointer on the first run does nothing.
    void init()
    {
        delete m_home;
        m_home = new TempHome;
        ResetLoginState();
    }
    // The openers are static and the doubleClick lambdas capture locals by reference, so they are
    // cleared before those locals are gone and the database is closed.
    void cleanupTestCase()
    {
        Tnoticeform::SetQuoteOpener({});
        Tnoticeform::SetOrderOpener({});
        TestDb::close();
        delete m_home;
    }

    // Who sees what: an ordinary user his own notices, the unfinished
    // enquiries he added or last changed, and the sales orders he added that
    // are not fully paid and due before the start of the third day from now.
    void whoSeesWhat_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QStringList>("expected");
        // MINE-CHANGED carries 用户8 in its title because kOther added it, yet it is listed here
        // because kMe changed it last.
        const QStringList mine{QStringLiteral("用户7添加型号是：MINE-ADDED"), QStringLiteral("用户8添加型号是：MINE-CHANGED"),
                               QStringLiteral("销售单：CK-DUE-TODAY"), QStringLiteral("销售单：CK-DUE-2DAYS"),
                               QStringLiteral("销售单：CK-OVERDUE"), QStringLiteral("销售单：CK-PART-PAID"),
                               QStringLiteral("给我的回复"), QStringLiteral("给我的询价")};
        // 给别人的回复 is in neither list. Notices stay with their receiver even on the administrator
        // path; only enquiries and orders widen.
        const QStringList others{QStringLiteral("用户8添加型号是：OTHERS"), QStringLiteral("销售单：CK-OTHERS")};
        for (const QString &b : TestDb::backends()) {
            QStringList all = mine + others;
            all.sort();
            QStringList own = mine;
            own.sort();
            QTest::newRow(qPrintable(b + QStringLiteral("/ordinary"))) << b << false << own;
            QTest::newRow(qPrintable(b + QStringLiteral("/administrator"))) << b << true << all;
        }
    }
    void whoSeesWhat()
    {
        QFETCH(QString, backend);
        QFETCH(bool, administrator);
        QFETCH(QStringList, expected);
        QVERIFY(openFresh(backend));
        const QDate today = QDate::currentDate();
        // 23:59:59 on the second day is the last moment inside the window. The order due at 00:00
        // on the third day is the first one outside it.
        const QTime late(23, 59, 59);
        for (const Quote &q : {Quote{"MINE-ADDED", kMe, 0, 0}, Quote{"MINE-CHANGED", kOther, kMe, 0},
                               Quote{"MINE-FINISHED", kMe, kMe, 1}, Quote{"OTHERS", kOther, kOther, 0}})
            QVERIFY(addQuote(q));
        // Traced against the rule: today at midnight, day two late, thirty days overdue and part
        // paid are in. Day three, day nine, paid (status 1) and the order with no date are out.
        // CK-OTHERS is due today but belongs to kOther.
        for (const Order &o : {Order{"CK-DUE-TODAY", kMe, 2, QDateTime(today, QTime(0, 0))},
                               Order{"CK-DUE-2DAYS", kMe, 2, QDateTime(today.addDays(2), late)},
                               Order{"CK-OVERDUE", kMe, 3, QDateTime(today.addDays(-30), QTime(9, 0))},
                               Order{"CK-PART-PAID", kMe, 3, QDateTime(today.addDays(1), QTime(9, 0))},
                               Order{"CK-DUE-3DAYS", kMe, 2, QDateTime(today.addDays(3), QTime(0, 0))},
                               Order{"CK-DUE-LATER", kMe, 2, QDateTime(today.addDays(9), QTime(0, 0))},
                               Order{"CK-PAID", kMe, 1, QDateTime(today.addDays(-1), QTime(0, 0))},
                               Order{"CK-NO-DATE", kMe, 2, QDateTime()},
                               Order{"CK-OTHERS", kOther, 2, QDateTime(today, QTime(8, 0))}})
            QVERIFY(addOrder(o));
        QVERIFY(addNotice(kMe, 4, QStringLiteral("给我的回复")));
        QVERIFY(addNotice(kMe, 6, QStringLiteral("给我的询价")));
        QVERIFY(addNotice(kOther, 4, QStringLiteral("给别人的回复")));

        bool ok = false;
        // `today` is passed in, so the three-day boundary is computed from the same date the
        // fixture used.
        const TModelReminderList rows = BllNotice().GetReminders(kMe, administrator, today, &ok);
        QVERIFY(ok);
        QCOMPARE(titles(rows), expected);
        // Enquiries (3) and orders (5) carry their own GUID in both tmpguid and message. A reply
        // (4) keeps the quote GUID in message, and tmpguid differs from it. Type 6 is not checked
        // beyond its label. Any other type fails.
        for (const TModelReminder &r : rows) {
            switch (r.noticetype) {
            case 3: QCOMPARE(r.msgtype, QStringLiteral("询价未报价")); QCOMPARE(r.tmpguid, r.message); break;
            case 4: QCOMPARE(r.msgtype, QStringLiteral("报价回复")); QVERIFY(r.tmpguid != r.message); break;
            case 5: QCOMPARE(r.msgtype, QStringLiteral("销售需收款")); QCOMPARE(r.tmpguid, r.message); break;
            case 6: QCOMPARE(r.msgtype, QStringLiteral("发来询价")); break;
            default: QFAIL("unexpected notice type");
            }
            QVERIFY(r.createtime.isValid());
        }
    }

    // Rows written by older programs may hold NULL in the status columns:
    // an unpaid order and an unfinished enquiry are reminded all the same.
    void nullStatus_data() { TestDb::addBackendColumn(); }
    void nullStatus()
    {
        QFETCH(QString, backend);
        QVERIFY(openFresh(backend));
        // A typed int null, bound into Finished and PayStatus to stand for a NULL written by an
        // older program.
        const QVariant null = QVariant(QMetaType(QMetaType::Int));
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, AddUserID, "
                                                  "AddUserName, Finished, CreateTime) VALUES (?, ?, ?, ?, ?, ?)"),
                                   {NewGuid(), QStringLiteral("OLD-NULL"), kMe, QStringLiteral("用户7"), null,
                                    QDateTime::currentDateTime()}),
                 1);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, AddUserID, "
                                                  "PayStatus, recvmoneydate, CreateTime) VALUES (?, ?, ?, ?, ?, ?)"),
                                   {NewGuid(), QStringLiteral("CK-NULL"), kMe, null, QDateTime::currentDateTime(),
                                    QDateTime::currentDateTime()}),
                 1);
        // Confirms the backend really stored NULL rather than substituting a column default, so
        // the check below means something.
        QCOMPARE(pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM SalesOrder WHERE PayStatus IS NULL"))
                     ->value(0).toInt(),
                 1);
        bool ok = false;
        const TModelReminderList rows = BllNotice().GetReminders(kMe, false, QDate::currentDate(), &ok);
        QVERIFY(ok);
        QCOMPARE(titles(rows), (QStringList{QStringLiteral("用户7添加型号是：OLD-NULL"), QStringLiteral("销售单：CK-NULL")}));
        // ... and the reminder window lists them.
        CurrentUserID = kMe;
        Tnoticeform form;
        QVERIFY(form.Refresh());
        QCOMPARE(form.model->rowCount(), 2);
    }

    // At most ten of each kind, thirty in all; the newest notices and
    // enquiries, the earliest due orders.
    void thirtyRows_data() { TestDb::addBackendColumn(); }
    void thirtyRows()
    {
        QFETCH(QString, backend);
        QVERIFY(openFresh(backend));
        // All fourteen days fall between 20 and 7 days ago. Every order is therefore overdue and
        // inside the due rule, and only the per-kind limit decides which of them appear.
        const QDateTime base = QDateTime::currentDateTime().addDays(-20);
        // The 42 inserts are grouped in one batch and committed together before querying.
        QVERIFY(pool()->StartBatch());
        for (int i = 0; i < 14; ++i) {
            // The QByteArray keeps the UTF-8 text alive while Quote holds only its pointer. Zero
            // padding gives names like Q04.
            const QByteArray model = QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
            QVERIFY(addQuote(Quote{model.constData(), kMe, 0, 0}, base.addDays(i)));
            const QByteArray code = QStringLiteral("CK%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
            QVERIFY(addOrder(Order{code.constData(), kMe, 2, base.addDays(i)}));
            TModelNotice n;
            n.receuserid = kMe;
            n.noticetype = 4;
            n.title = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
            n.createtime = base.addDays(i);
            QVERIFY(BllNotice().AddNotice(n));
        }
        QVERIFY(pool()->CommitBatch());
        // Every row belongs to kMe, so both paths must give the same thirty rows.
        for (bool admin : {true, false}) {
            const TModelReminderList rows = BllNotice().GetReminders(kMe, admin, QDate::currentDate());
            QCOMPARE(rows.size(), 30);
            QStringList got = titles(rows);
            QStringList expected;
            // Notices and enquiries keep the ten newest (indices 4 to 13). Orders keep the ten
            // earliest due (indices 0 to 9).
            for (int i = 4; i < 14; ++i) {
                expected << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'))
                         << QStringLiteral("用户7添加型号是：Q%1").arg(i, 2, 10, QLatin1Char('0'));
            }
            for (int i = 0; i < 10; ++i)
                expected << QStringLiteral("销售单：CK%1").arg(i, 2, 10, QLatin1Char('0'));
            expected.sort();
            QCOMPARE(got, expected);
        }
    }

    // Values that look like SQL stay values.
    void boundValues()
    {
        // Quote marks, OR and a comment marker coming back unchanged as titles show that the
        // values were bound, not spliced into the SQL text.
        QVERIFY(openFresh(QStringLiteral("sqlite")));
        QVERIFY(addQuote(Quote{"X' OR '1'='1", kMe, 0, 0}));
        QVERIFY(addNotice(kMe, 6, QStringLiteral("it's ok; --")));
        const TModelReminderList rows = BllNotice().GetReminders(kMe, false, QDate::currentDate());
        QCOMPARE(titles(rows), (QStringList{QStringLiteral("it's ok; --"), QStringLiteral("用户7添加型号是：X' OR '1'='1")}));
    }

    void rowColours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("enquiry not quoted") << 3 << QColor(Qt::yellow);
        QTest::newRow("reply") << 4 << QColor(Qt::white);
        QTest::newRow("sales order") << 5 << QColor(255, 172, 172);
        // An invalid QColor: received enquiries get no background at all.
        QTest::newRow("enquiry received") << 6 << QColor();
    }
    void rowColours()
    {
        QFETCH(int, type);
        QFETCH(QColor, colour);
        TNoticeModel model;
        TModelReminder r;
        r.noticetype = type;
        r.msgtype = QStringLiteral("类型");
        r.title = QStringLiteral("内容");
        r.createtime = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6));
        model.setRows({r});
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(model.index(0, c).data(Qt::BackgroundRole).value<QColor>(), colour);
        // The time column shows only the yyyy-MM-dd date; the time of day is dropped.
        QCOMPARE(model.index(0, TNoticeModel::ColTime).data().toString(), QStringLiteral("2024-03-09"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("类型"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("内容"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("时间"));
    }

    void placement()
    {
        // The frame sits 5 px from the right and 18 px from the bottom of the available area:
        // 1280−329−5 = 946 and 800−280−18 = 502.
        QCOMPARE(Tnoticeform::PlaceFor(QRect(0, 0, 1280, 800), QSize(329, 280)), QPoint(1280 - 329 - 5, 800 - 280 - 18));
        // The offset of the area counts: 100+1000−300−5 = 795 and 50+700−200−18 = 532.
        QCOMPARE(Tnoticeform::PlaceFor(QRect(100, 50, 1000, 700), QSize(300, 200)), QPoint(795, 532));
        Tnoticeform f;
        QCOMPARE(f.windowTitle(), QStringLiteral("最新提醒"));
        // A top-level window with no parent, so it can appear on its own on the screen.
        QVERIFY(!f.parentWidget());
        QVERIFY(!(f.windowFlags() & Qt::WindowStaysOnTopHint));     // dialogs opened later cover it
        // A long content is readable whole: the content column takes the
        // room and wraps.
        TModelReminder r;
        r.noticetype = 6;
        r.msgtype = QStringLiteral("收到询价");
        r.title = QStringLiteral("深圳市华强北电子元器件有限公司 询价 LM358DR2G 10000 个，交期一周，请尽快报价");
        r.createtime = QDateTime::currentDateTime();
        f.model->setRows({r});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QRect screen = f.screen()->availableGeometry();
        // Checked on the real screen against the frame, the same geometry PlaceFor positions.
        QCOMPARE(f.frameGeometry().topLeft(), Tnoticeform::PlaceFor(screen, f.frameGeometry().size()));
        // At most a third of the width (455 px) and half the height (384 px) of a 1366×768 screen.
        QVERIFY(f.width() <= 1366 / 3 && f.height() <= 768 / 2);
        const QRect cell = f.DBGrid1->visualRect(f.model->index(0, TNoticeModel::ColTitle));
        // The text is wrapped at the cell width less 8 px of margin. The cell must be tall enough
        // for every wrapped line.
        const QRect needed = f.DBGrid1->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000),
                                                                  Qt::TextWordWrap, r.title);
        QVERIFY2(needed.height() <= cell.height(), qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(cell.height())));
        // The content cell ends inside the viewport, so reading it needs no horizontal scrolling.
        QVERIFY(cell.right() <= f.DBGrid1->viewport()->width());
        const QRect date = f.DBGrid1->visualRect(f.model->index(0, TNoticeModel::ColTime));
        // The date column must be wide enough for the full yyyy-MM-dd text in the grid's font.
        QVERIFY(f.DBGrid1->fontMetrics().horizontalAdvance(r.createtime.toString(QStringLiteral("yyyy-MM-dd")))
                <= date.width());
        QVERIFY(date.right() <= f.DBGrid1->viewport()->width());
    }

    // The check box stops the reminder timer for this login; clearing it starts it again.
    void noPopupCheckBox()
    {
        QTimer timer;
        timer.setInterval(20000);
        timer.start();
        // The form gets the timer it controls. The check box below toggles this timer only.
        Tnoticeform f(&timer);
        QCOMPARE(f.chkNoPopup->text(), QStringLiteral("本次登录不再弹出提醒"));
        f.chkNoPopup->click();
        QVERIFY(!timer.isActive());
        f.chkNoPopup->click();
        QVERIFY(timer.isActive());
        // Restarting keeps the interval the timer had, here 20000 ms.
        QCOMPARE(timer.interval(), 20000);
    }

    // Double-click actions: replies and received enquiries are deleted once
    // opened; without the windows that show them nothing happens.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("wired");
        QTest::addColumn<QString>("opened");    // what the opener got
        // Two notices exist at the start. Opening a reply or a received enquiry deletes its
        // notice, leaving 1. Enquiries and orders are not notices, so 2 remain, as they also do
        // when no opener is wired.
        QTest::addColumn<int>("noticesLeft");
        for (const QString &b : TestDb::backends()) {
            // Returns the new row's data so each call below can stream its column values.
            const auto row = [&b](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(name)));
            };
            row("reply") << b << 4 << true << QStringLiteral("quote:show") << 1;
            row("enquiry received") << b << 6 << true << QStringLiteral("quote:edit") << 1;
            row("enquiry not quoted") << b << 3 << true << QStringLiteral("quote:edit") << 2;
            row("sales order") << b << 5 << true << QStringLiteral("order") << 2;
            row("reply, not wired") << b << 4 << false << QString() << 2;
            row("sales order, not wired") << b << 5 << false << QString() << 2;
        }
    }
    void doubleClick()
    {
        QFETCH(QString, backend);
        QFETCH(int, type);
        QFETCH(bool, wired);
        QFETCH(QString, opened);
        QFETCH(int, noticesLeft);
        QVERIFY(openFresh(backend));
        CurrentUserID = kMe;
        // Both login globals are set before the form is built, because Refresh reads them.
        CurrentUserType = 0;
        const QString quoteGuid = NewGuid();
        // Both notices share one quote GUID, so the opener's argument can be traced back to it.
        QVERIFY(addNotice(kMe, 4, QStringLiteral("回复"), quoteGuid));
        QVERIFY(addNotice(kMe, 6, QStringLiteral("询价"), quoteGuid));
        QVERIFY(addQuote(Quote{"LM358", kMe, 0, 0}));
        QVERIFY(addOrder(Order{"CK0001", kMe, 2, QDateTime::currentDateTime()}));

        QStringList calls;
        QString gotGuid;
        if (wired) {
            Tnoticeform::SetQuoteOpener([&](const QString &guid, bool showOnly) {
                calls << (showOnly ? QStringLiteral("quote:show") : QStringLiteral("quote:edit"));
                gotGuid = guid;
            });
            Tnoticeform::SetOrderOpener([&](const QString &guid) {
                calls << QStringLiteral("order");
                gotGuid = guid;
            });
        } else {
            Tnoticeform::SetQuoteOpener({});
            Tnoticeform::SetOrderOpener({});
        }
        Tnoticeform f;
        QVERIFY(f.Refresh());
        // Two notices, one unfinished enquiry and one unpaid order: one row of each type.
        QCOMPARE(f.model->rowCount(), 4);
        int row = -1;
        for (int i = 0; i < f.model->rowCount(); ++i)
            if (f.model->record(i).noticetype == type)
                row = i;
        QVERIFY(row >= 0);
        // Copied before the click, because the row can be removed from the model once opened.
        const TModelReminder r = f.model->record(row);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Column 1 is the content column.
        const QRect cell = f.DBGrid1->visualRect(f.model->index(row, 1));
        // A real double click: the first click, then the second one as a double click.
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(calls, opened.isEmpty() ? QStringList() : QStringList{opened});
        if (wired)
            QCOMPARE(gotGuid, r.message);
        if (type == 4 || type == 6)
            QCOMPARE(r.message, quoteGuid);
        QCOMPARE(noticeCount(), noticesLeft);
        // The model reloads after a deletion: 3 rows when a notice was removed, otherwise all 4
        // stay.
        QCOMPARE(f.model->rowCount(), noticesLeft == 1 ? 3 : 4);
    }

    // The reminder timer of the main window shows the window when there is
    // something to show, and only then.
    void timerShowsWindow()
    {
        QVERIFY(openFresh(QStringLiteral("sqlite")));
        CurrentUserID = kMe;
        TMainForm main;
        // The slot is called directly instead of waiting 20 s for the timer. With nothing to
        // remind, it creates the form but leaves it hidden.
        main.popuptimeTimer();
        QVERIFY(main.Noticeform());
        QVERIFY(!main.Noticeform()->isVisible());
        QCOMPARE(main.popuptime->interval(), 20000);
        QVERIFY(addNotice(kMe, 6, QStringLiteral("新询价")));
        main.popuptimeTimer();
        QVERIFY(main.Noticeform()->isVisible());
        QCOMPARE(main.Noticeform()->model->rowCount(), 1);
        // Closed by the user, it stays closed while nothing new comes.
        main.Noticeform()->close();
        // Two ticks with no new item: closing counts as seen, and the same rows do not reopen the
        // window.
        main.popuptimeTimer();
        main.popuptimeTimer();
        QVERIFY(!main.Noticeform()->isVisible());
        // A new item while a dialog is open: it waits for the dialog.
        QVERIFY(addNotice(kMe, 6, QStringLiteral("又一个询价")));
        {
            QDialog dialog;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            // The tick happens while an application-modal dialog is active. The wait gives any
            // delayed show time to occur, and the window must still be hidden.
            main.popuptimeTimer();
            QTest::qWait(700);
            QVERIFY(!main.Noticeform()->isVisible());
            dialog.close();
        }
        // Once the dialog closes, the pending window appears without another tick. QTRY polls
        // until it does.
        QTRY_VERIFY(main.Noticeform()->isVisible());
        // Both received enquiries are listed, the new one and the earlier one.
        QCOMPARE(main.Noticeform()->model->rowCount(), 2);
        main.Noticeform()->close();
        // After closing again, a tick with nothing new keeps it hidden.
        main.popuptimeTimer();
        QVERIFY(!main.Noticeform()->isVisible());
        // Ticking the box stops the main window's timer.
        main.popuptime->start();
        // setChecked, not a click: changing the state in code must stop the timer too.
        main.Noticeform()->chkNoPopup->setChecked(true);
        QVERIFY(!main.popuptime->isActive());
        // Hidden so the window does not stay open after the test ends.
        main.Noticeform()->hide();
    }
};

// Creates the QApplication that the widget tests need before any form is built.
QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
