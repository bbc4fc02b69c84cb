// Function and data privileges: the two stores (with the rule that a batch of
// inserts stops at the first row that is not added and leaves nothing behind),
// and the base window's rule after a real login.
#include "accountfixture.h"
#include "ui/baseform.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blluserprivilege.h"
#include "accounts/changepwdfrm.h"
#include "accounts/logform.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace AccountFixture;

namespace {

// A window with tagged and untagged controls, a tagged action, a tagged
// control inside a panel, and a docked window of its own.
class SampleForm : public Tbaseform
{
public:
    // Objects the privilege rule is expected to switch, in the order enabledTagged reports them:
    // btnA, btnB, PnlC, actD, btnX. The enabled lists in checkrule's data rows follow this order.
    QList<QObject *> tagged;
    // Controls without a tag. checkrule checks that the rule leaves them as they were: this one
    // stays enabled, untaggedOff stays disabled.
    QPushButton *untaggedOn;
    QPushButton *untaggedOff;
    // Tagged with 0 and disabled before the window is shown. checkrule expects it to stay disabled
    // even for an administrator, so tag 0 is not switched on by the rule.
    QPushButton *tagZero;
    // A Tbaseform of its own, named ChildForm, placed inside this window. Its button is granted by
    // the key "ChildFormbtnX", not by "SampleFormbtnX", so a control's key uses the name of its
    // nearest form.
    Tbaseform *docked;

    SampleForm()
    {
        setObjectName(QStringLiteral("SampleForm"));
        // A tag of -1 means setTag is never called, which is different from tag 0.
        auto button = [](QWidget *parent, const char *name, int tag) {
            auto *b = new QPushButton(QString::fromLatin1(name), parent);
            b->setObjectName(QString::fromLatin1(name));
            if (tag >= 0)
                setTag(b, tag);
            return b;
        };
        auto *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("PnlC"));
        // The panel itself carries a tag, so a container is switched like a button. Its key is
        // "SampleFormPnlC".
        setTag(panel, 2);
        auto *action = new QAction(QStringLiteral("actD"), this);
        action->setObjectName(QStringLiteral("actD"));
        // The action gets setTag's default tag. The "some" row grants it with "SAMPLEFORMactd", so
        // keys are matched without regard to case.
        setTag(action);
        // An untagged plain frame. btnB inside it still belongs to SampleForm, and it stays off in
        // the "some" row because "SampleFormbtnB" is not granted.
        auto *inner = new QFrame(this);
        tagged << button(this, "btnA", 1) << button(inner, "btnB", 1) << panel << action;
        untaggedOn = button(this, "btnOn", -1);
        untaggedOff = button(this, "btnOff", -1);
        // Disabled before show, so the test can see that the rule never enables a control that has
        // no tag.
        untaggedOff->setEnabled(false);
        tagZero = button(this, "btnZero", 0);
        tagZero->setEnabled(false);
        docked = new Tbaseform(this);
        // Qt::Widget keeps the child form embedded in its parent instead of making it a separate
        // top-level window, so showing SampleForm also shows it.
        docked->setWindowFlags(Qt::Widget);
        docked->setObjectName(QStringLiteral("ChildForm"));
        tagged << button(docked, "btnX", 1);
    }

    // Returns the names of the tagged objects that are enabled, in the order of the tagged list. A
    // QAction is not a QWidget, so it is read through its own isEnabled.
    QStringList enabledTagged() const
    {
        QStringList out;
        for (QObject *o : tagged) {
            const bool on = qobject_cast<QWidget *>(o) ? static_cast<QWidget *>(o)->isEnabled()
                                                       : static_cast<QAction *>(o)->isEnabled();
            if (on)
                out << o->objectName();
        }
        return out;
    }
};

// Returns the names of the enabled widgets, keeping the order of the list, for comparison with a
// data row.
QStringList enabledOf(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        if (w->isEnabled())
            out << w->objectName();
    return out;
}

// Makes inserts of the value "bad" add no row, as a trigger of the database could.
void skipBadRows(const QString &backend)
{
    // RAISE(IGNORE) drops the row in SQLite without an error. The INSERT succeeds but adds
    // nothing, which is the case the Bll batch must detect.
    if (backend == QLatin1String("sqlite")) {
        pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER skip_bad_up BEFORE INSERT ON UserPrivilege FOR EACH ROW "
                                         "WHEN NEW.Itemname = 'bad' BEGIN SELECT RAISE(IGNORE); END"));
        pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER skip_bad_dp BEFORE INSERT ON DataPrivilege FOR EACH ROW "
                                         "WHEN NEW.DataCode = 'bad' BEGIN SELECT RAISE(IGNORE); END"));
    } else {
        // Any backend other than sqlite takes the plpgsql path. One trigger function is made per
        // column, and returning NULL from a BEFORE trigger skips the row. The column names are
        // lower case because PostgreSQL folds unquoted identifiers.
        for (const char *column : {"itemname", "datacode"}) {
            pool()->ExecAnSql(QStringLiteral("CREATE FUNCTION skip_bad_%1() RETURNS trigger AS $$ BEGIN "
                                             "IF NEW.%1 = 'bad' THEN RETURN NULL; END IF; RETURN NEW; END $$ "
                                             "LANGUAGE plpgsql").arg(QLatin1String(column)));
        }
        // The triggers refer to the functions above, so they must be created after them.
        pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER skip_bad_up BEFORE INSERT ON UserPrivilege FOR EACH ROW "
                                         "EXECUTE FUNCTION skip_bad_itemname()"));
        pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER skip_bad_dp BEFORE INSERT ON DataPrivilege FOR EACH ROW "
                                         "EXECUTE FUNCTION skip_bad_datacode()"));
    }
}

// Both stores seen through the same small interface: the keys of a user.
struct PrivilegeStore {
    // true selects DataPrivilege, keyed by DataCode; false selects UserPrivilege, keyed by
    // Itemname.
    bool data;
    // Returns the keys in the order the Bll returns them. stores() expects that order to match the
    // order of insertion.
    QStringList get(int user) const
    {
        QStringList out;
        if (data)
            for (const TmodelDataPrivilege &r : BllDataPrivilege().GetDataPrivilege(user))
                out << r.DataCode;
        else
            for (const TmodelUserPrivilege &r : BllUserPrivilege().GetUserPrivilege(user))
                out << r.Itemname;
        return out;
    }
    // Builds one row per key with ID 0 and sends the whole list in one ADD call, so a batch can
    // fail part way through.
    bool add(int user, const QStringList &keys) const
    {
        if (data) {
            TmodelDataPrivilegeList list;
            for (const QString &k : keys)
                list << TmodelDataPrivilege{0, user, k};
            return BllDataPrivilege().ADDdataPrivilege(list);
        }
        TmodelUserPrivilegeList list;
        // The Chinese caption is read back in stores() to check that cnname is stored.
        for (const QString &k : keys)
            list << TmodelUserPrivilege{0, user, k, QStringLiteral("中文名")};
        return BllUserPrivilege().ADDUserPrivilege(list);
    }
    bool replace(int user, const QStringList &keys) const
    {
        if (data) {
            TmodelDataPrivilegeList list;
            // The rows carry user 999, which no test uses. stores() still reads the replacement
            // back under the user argument, so that argument decides where the rows go.
            for (const QString &k : keys)
                list << TmodelDataPrivilege{0, 999, k};
            return BllDataPrivilege().ReplaceDataPrivilege(user, list);
        }
        TmodelUserPrivilegeList list;
        for (const QString &k : keys)
            list << TmodelUserPrivilege{0, 999, k, QString()};
        return BllUserPrivilege().ReplaceUserPrivilege(user, list);
    }
    // Removes every row of one user. stores() checks that user 8's row survives del(7).
    bool del(int user) const
    {
        return data ? BllDataPrivilege().DeldataPrivilege(user) : BllUserPrivilege().DelUserPrivilege(user);
    }
};

} // namespace

class TestPrivileges : public QObject
{
    Q_OBJECT

    static void addStoreRows()
    {
        // Adds one data row per backend and store, named for example "sqlite function" and "sqlite
        // data".
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("data");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral(" function"))) << b << false;
            QTest::newRow(qPrintable(b + QStringLiteral(" data"))) << b << true;
        }
    }

private slots:
    // Runs before each data row, so one row's login cannot leak into the next.
    void init() { ResetLoginState(); }
    void cleanupTestCase() { TestDb::close(); }

    void stores_data() { addStoreRows(); }
    void stores()
    {
        QFETCH(QString, backend);
        QFETCH(bool, data);
        // If the backend cannot be opened, the row ends here without any checks.
        if (!openFresh(backend))
            return;
        const PrivilegeStore store{data};
        MsgRecorder recorder;
        QVERIFY(store.get(7).isEmpty());
        QVERIFY(store.add(7, {"MainFormbtnstockqry", "1005", "LogFormbtnFind"}));
        // A second user, so the checks after del(7) and replace(7) can show that other users are
        // not touched.
        QVERIFY(store.add(8, {"x"}));
        QCOMPARE(store.get(7), (QStringList{"MainFormbtnstockqry", "1005", "LogFormbtnFind"}));
        if (!data) {
            const TmodelUserPrivilegeList rows = BllUserPrivilege().GetUserPrivilege(7);
            QCOMPARE(rows[0].UserID, 7);
            QCOMPARE(rows[0].cnname, QStringLiteral("中文名"));
            // IDs come from the database: the first is positive and smaller than the second,
            // matching the order of insertion.
            QVERIFY(rows[0].ID > 0 && rows[0].ID < rows[1].ID);
        }
        QVERIFY(store.replace(7, {"a", "b"}));
        QCOMPARE(store.get(7), (QStringList{"a", "b"}));
        QVERIFY(store.del(7));
        QVERIFY(store.get(7).isEmpty());
        QCOMPARE(store.get(8), QStringList{"x"});
        // An empty batch adds nothing and still reports success. checkrule relies on this for rows
        // that have no rights.
        QVERIFY(store.add(8, {}));
        // MsgRecorder collects message boxes. None may appear during the whole sequence.
        QCOMPARE(recorder.shown.size(), 0);
    }

    // An insert that adds no row stops the batch with false, and the rows
    // before it are undone; a replacement that fails keeps the old rows.
    void insertAddingNoRow_data() { addStoreRows(); }
    void insertAddingNoRow()
    {
        QFETCH(QString, backend);
        QFETCH(bool, data);
        if (!openFresh(backend))
            return;
        skipBadRows(backend);
        const PrivilegeStore store{data};
        MsgRecorder recorder;
        // "first" goes in, then "bad" adds no row, so the call returns false, "first" is undone
        // and "after" is never tried. That is why user 5 is empty afterwards.
        QVERIFY(!store.add(5, {"first", "bad", "after"}));
        QVERIFY(store.get(5).isEmpty());
        QVERIFY(store.add(5, {"old1", "old2"}));
        // The new rows fail on "bad". The old rows are still there afterwards, so the delete done
        // by the replacement is undone as well.
        QVERIFY(!store.replace(5, {"new", "bad"}));
        QCOMPARE(store.get(5), (QStringList{"old1", "old2"}));
        QCOMPARE(recorder.shown.size(), 0);
        // After the failures no batch may remain open on the pool.
        QVERIFY(!DataModule1->DBOperate->InBatch());
    }

    // The rule after a real login. Keys are the window's name followed by the control's.
    void checkrule_data()
    {
        // Each row gives a user type, the Itemname keys to store, and the tagged names expected to
        // be enabled.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("enabled");
        for (const QString &b : TestDb::backends()) {
            // Rows per backend: type 0 with no keys enables nothing; type 1 enables every tagged
            // object without any rows; "some" shows case-insensitive keys and btnB left off; the
            // last row enables nothing, because a bare name, another window's key, btnX under
            // SampleForm, and btnA under ChildForm all miss.
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name)));
            };
            *row("no privileges") << b << 0 << QStringList() << QStringList();
            *row("administrator without rows") << b << 1 << QStringList()
                                               << QStringList{"btnA", "btnB", "PnlC", "actD", "btnX"};
            *row("some") << b << 2 << QStringList{"SampleFormbtnA", "SAMPLEFORMactd", "SampleFormPnlC", "ChildFormbtnX"}
                         << QStringList{"btnA", "PnlC", "actD", "btnX"};
            *row("keys of other windows") << b << 0
                                          << QStringList{"btnA", "OtherFormbtnB", "SampleFormbtnX", "ChildFormbtnA"}
                                          << QStringList();
        }
    }
    void checkrule()
    {
        QFETCH(QString, backend);
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, enabled);
        if (!openFresh(backend))
            return;
        // The rows below are stored under the id that addAccount returns, so the login sees them.
        const int id = addAccount(QStringLiteral("user"), QStringLiteral("pw"), userType);
        TmodelUserPrivilegeList rows;
        for (const QString &r : rights)
            rows << TmodelUserPrivilege{0, id, r, QString()};
        QVERIFY(BllUserPrivilege().ADDUserPrivilege(rows));
        QCOMPARE(login(QStringLiteral("user"), QStringLiteral("pw")), TLoginForm::Outcome::LoggedIn);

        SampleForm form;
        // Showing the window applies the rule.
        form.show();
        QCOMPARE(form.enabledTagged(), enabled);
        QVERIFY(form.untaggedOn->isEnabled());
        QVERIFY(!form.untaggedOff->isEnabled());
        QVERIFY(!form.tagZero->isEnabled());
        // No row stores data privileges, so this one is granted only through user type 1.
        QCOMPARE(HasDataPrivilege(DataRight::SeeQuoteSupplier), userType == 1);

        // Applied again whenever the window is shown.
        form.hide();
        // CurrentUserType is changed directly, then the window is shown again. All tagged objects
        // becoming enabled shows that the rule is read again on each show.
        CurrentUserType = 1;
        form.show();
        QCOMPARE(form.enabledTagged().size(), form.tagged.size());
        // Even for an administrator, a disabled control without a tag stays disabled.
        QVERIFY(!form.untaggedOff->isEnabled());
    }

    // The program's own windows: the log window's three buttons and the
    // password window's confirmation follow the privileges.
    void windows_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("enabled");
        // CancelBtn is enabled in every row, so only the other four follow the privileges.
        QTest::newRow("none") << 0 << QStringList() << QStringList{"CancelBtn"};
        QTest::newRow("administrator")
            << 1 << QStringList() << QStringList{"btnFind", "btndelete", "btnoutput", "Submitbtn", "CancelBtn"};
        // The keys are the window names "LogForm" and "ChangePwdFrm" followed by the button names.
        QTest::newRow("find and confirm") << 0 << QStringList{"LogFormbtnFind", "ChangePwdFrmSubmitbtn"}
                                          << QStringList{"btnFind", "Submitbtn", "CancelBtn"};
    }
    void windows()
    {
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, enabled);
        // Runs on SQLite only; these windows do not depend on the backend.
        if (!openFresh(QStringLiteral("sqlite")))
            return;
        const int id = addAccount(QStringLiteral("user"), QStringLiteral("pw"), userType);
        TmodelUserPrivilegeList rows;
        for (const QString &r : rights)
            rows << TmodelUserPrivilege{0, id, r, QString()};
        QVERIFY(BllUserPrivilege().ADDUserPrivilege(rows));
        QCOMPARE(login(QStringLiteral("user"), QStringLiteral("pw")), TLoginForm::Outcome::LoggedIn);

        TLogForm log;
        log.show();
        TChangePwdFrm pwd;
        pwd.show();
        // The list order matches the order of the expected names in each data row.
        QCOMPARE(enabledOf({log.btnFind, log.btndelete, log.btnoutput, pwd.Submitbtn, pwd.CancelBtn}), enabled);

        // Enter in the confirmation box does not get round a disabled button.
        MsgRecorder recorder;
        // "pw" is the account's password, and the new password and its confirmation match, so only
        // the button's state decides whether the change goes through.
        pwd.pwdedt->setText(QStringLiteral("pw"));
        pwd.newpwdedt->setText(QStringLiteral("n"));
        pwd.Confirmpwdedt->setText(QStringLiteral("n"));
        QTest::keyClick(pwd.Confirmpwdedt, Qt::Key_Return);
        // Exactly one message appears when Submitbtn is enabled and none when it is disabled, so
        // Return in the confirmation box does nothing more than a click on the button would.
        QCOMPARE(recorder.texts().size(), pwd.Submitbtn->isEnabled() ? 1 : 0);
    }
};

QTEST_MAIN(TestPrivileges)
#include "tst_privileges.moc"
