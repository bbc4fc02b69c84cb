// The customer store on every backend the tests can reach: partner kinds,
// who sees which partner, the one-row-per-partner listing, codes compared the
// way SQL Server's default collation compares them, changes that keep the
// owner, and units of work (replace, delete, batches) that commit or roll back
// whole, also against a second program on the same database.
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/utils.h"
#include "customers/bllcustomer.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int kMe = 7;
constexpr int kOther = 8;

TModelcustomer partner(const QString &code, int kind, const QString &name = QString())
{
    TModelcustomer v;
    v.CompanyCode = code;
    v.CompanyName = name.isEmpty() ? code + QStringLiteral(" 有限公司") : name;
    v.CustomerType = kind;
    v.LinkMan = QStringLiteral("主联系人");
    v.Phone = QStringLiteral("0755-1000");
    v.Fax = QStringLiteral("0755-2000");
    v.Address = QStringLiteral("深圳市福田区");
    v.Homepage = QStringLiteral("www.example.cn");
    v.CustomerLevel = QStringLiteral("诚信");
    return v;
}

TModelCustomerMan contact(const QString &name, const QString &qq = QString())
{
    TModelCustomerMan c;
    c.Name = name;
    c.Position = name + QStringLiteral("职务");
    c.Telephone = name + QStringLiteral("电话");
    c.Mobile = name + QStringLiteral("手机");
    c.Email = name + QStringLiteral("@example.cn");
    c.QQ = qq.isEmpty() ? name + QStringLiteral("qq") : qq;
    c.Msn = name + QStringLiteral("msn");
    return c;
}

// ---- the second workstation of the concurrency test --------------------------
// The test executable started again with "--add-worker": it connects to the
// database named in its environment, says READY, waits until the go-file
// exists, says TRYING and adds a customer with the code ZELKO_WORKER_CODE; it
// prints ADDED:1 or ADDED:0.
int addWorker()
{
    QTextStream out(stdout);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 2;
    CurrentUserID = kOther;
    CurrentUserName = QStringLiteral("另一台");
    CurrentUserType = 1;
    out << "READY" << Qt::endl;
    const QString go = TestWorker::value(QStringLiteral("GOFILE"));
    for (int i = 0; i < 6000 && !QFile::exists(go); ++i)
        QThread::msleep(10);
    out << "TRYING" << Qt::endl;
    TModelcustomer v = partner(TestWorker::value(QStringLiteral("CODE")), CustomerKind::Customer);
    const bool added = BllCustomer().AddCustomer(v);
    out << "ADDED:" << (added ? 1 : 0) << Qt::endl;
    return 0;
}

} // namespace

class TestBllCustomer : public QObject
{
    Q_OBJECT
    BllCustomer store;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        login(1);
        return ok;
    }
    static void login(int userType, const QStringList &rights = {}, int id = kMe)
    {
        TestUser::login(id, id == kMe ? QStringLiteral("测试员") : QStringLiteral("同事"), userType, rights,
                      UserRightList);
    }

    // Adds a partner owned by `owner` (the current login is kept).
    TModelcustomer add(const QString &code, int kind, int owner = kMe, TModelCustomerManList contacts = {})
    {
        TModelcustomer v = partner(code, kind);
        bool ok;
        {
            const TestUser::Scope as(owner, owner == kMe ? QStringLiteral("测试员") : QStringLiteral("同事"), 1);
            ok = contacts.isEmpty() ? store.AddCustomer(v) : store.AddCustomer(v, contacts);
        }
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("AddCustomer failed for ") + code), __FILE__, __LINE__);
        return v;
    }

    int count(const QString &sql, const QVariantList &params = {})
    {
        TPoolQuery *q = pool()->OpenDataset(sql, params);
        const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
        q->close();
        return n;
    }
    int contactsOf(const QString &guid)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomerMan WHERE CustomerGUID = ?"), {guid});
    }
    int notesOf(int customerId)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomTrace WHERE CustomerID = ?"), {customerId});
    }
    int partnersWith(const QString &code)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CompanyCode = ?"), {code});
    }
    int addNote(int customerId, const QString &title)
    {
        TModelCustomTrace t;
        t.CustomerID = customerId;
        t.Title = title;
        t.Message = QStringLiteral("电话联系");
        t.TraceTime = QDateTime(QDate(2024, 3, 1), QTime(9, 30));
        if (!store.AddTrace(t))
            return 0;
        return t.TraceID;
    }
    void addQuote(const QString &code)
    {
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, CompanyCode, PModel, "
                                                  "QuoteType) VALUES (?, ?, ?, ?)"),
                                   {NewGuid(), code, QStringLiteral("LM358"), 1}),
                 1);
    }

    // Codes of the listing, in its order.
    QStringList listing(int kind, const TCustomerCriteria &c = {})
    {
        TPoolQuery q;
        store.GetViewCustomers(c, kind, &q);
        if (!q.isOpen())
            return {QStringLiteral("<failed>")};
        QStringList out;
        for (int i = 0; i < q.recordCount(); ++i)
            out << q.value(i, q.fieldIndex(QStringLiteral("CompanyCode"))).toString();
        return out;
    }
    QStringList picked(int kind, const TCustomerCriteria &c = {})
    {
        QStringList out;
        for (const TModelcustomer &r : store.GetCusomers(c, kind))
            out << r.CompanyCode;
        return out;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // A partner of kind 3 is found as customer and as supplier, while the
    // code test takes the kind exactly.
    void kinds_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("exists");
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("customer as customer") << b << 1 << 1 << true << true;
            *row("customer as supplier") << b << 1 << 2 << false << false;
            *row("supplier as customer") << b << 2 << 1 << false << false;
            *row("supplier as supplier") << b << 2 << 2 << true << true;
            *row("both as customer") << b << 3 << 1 << true << false;
            *row("both as supplier") << b << 3 << 2 << true << false;
        }
    }
    void kinds()
    {
        QFETCH(int, stored);
        QFETCH(int, asked);
        QFETCH(bool, found);
        QFETCH(bool, exists);
        if (!open())
            return;
        const TModelcustomer p = add(QStringLiteral("K001"), stored);
        add(QStringLiteral("K002"), asked == 1 ? 2 : 1);   // a partner of the other kind only

        QCOMPARE(store.GetCustomerByCode(QStringLiteral("K001"), asked).CustomerGuid, found ? p.CustomerGuid : QString());
        QCOMPARE(store.ExistsByCode(asked, QStringLiteral("K001")), exists);
        QCOMPARE(store.ExistsByCode(stored, QStringLiteral("K001")), true);
        const QStringList expected = found ? QStringList{QStringLiteral("K001")} : QStringList{};
        QCOMPARE(listing(asked), expected);
        QCOMPARE(picked(asked), expected);

        // The code is free for the asked kind exactly when ExistsByCode says so.
        TModelcustomer again = partner(QStringLiteral("k001"), asked);
        QCOMPARE(store.AddCustomer(again), !exists);
        QCOMPARE(partnersWith(QStringLiteral("K001")), exists ? 1 : 2);
        // Of two partners found for the code, the look-up takes the older one.
        if (found)
            QCOMPARE(store.GetCustomerByCode(QStringLiteral("K001"), asked).CustomerGuid, p.CustomerGuid);
    }

    // Who sees which partner: administrators everything; "2001"/"2002" open
    // the listing and the reads of customers/suppliers of other owners;
    // the picker shows non-administrators only their own partners.
    void ownership_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("customers");     // customer listing, look-up by code as kind 1
        QTest::addColumn<QStringList>("suppliers");     // supplier listing, look-up by code as kind 2
        QTest::addColumn<QStringList>("picker");        // picker of customers
        QTest::addColumn<QStringList>("byKey");         // partner, contacts and notes by key
        const QStringList all{"C-MINE", "C-THEIRS", "S-MINE", "S-THEIRS", "B-THEIRS"};
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("administrator") << b << 1 << QStringList{} << QStringList{"C-MINE", "C-THEIRS", "B-THEIRS"}
                                  << QStringList{"S-MINE", "S-THEIRS", "B-THEIRS"}
                                  << QStringList{"C-MINE", "C-THEIRS", "B-THEIRS"} << all;
            *row("holder of 2001") << b << 0 << QStringList{"2001"} << QStringList{"C-MINE", "C-THEIRS", "B-THEIRS"}
                                   << QStringList{"S-MINE"} << QStringList{"C-MINE"}
                                   << QStringList{"C-MINE", "C-THEIRS", "S-MINE", "B-THEIRS"};
            *row("holder of 2002") << b << 0 << QStringList{"2002"} << QStringList{"C-MINE"}
                                   << QStringList{"S-MINE", "S-THEIRS", "B-THEIRS"} << QStringList{"C-MINE"}
                                   << QStringList{"C-MINE", "S-MINE", "S-THEIRS", "B-THEIRS"};
            *row("type 2, price rights") << b << 2 << QStringList{"1001", "1005"} << QStringList{"C-MINE"}
                                         << QStringList{"S-MINE"} << QStringList{"C-MINE"}
                                         << QStringList{"C-MINE", "S-MINE"};
            *row("ordinary") << b << 0 << QStringList{} << QStringList{"C-MINE"} << QStringList{"S-MINE"}
                             << QStringList{"C-MINE"} << QStringList{"C-MINE", "S-MINE"};
        }
    }
    void ownership()
    {
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, customers);
        QFETCH(QStringList, suppliers);
        QFETCH(QStringList, picker);
        QFETCH(QStringList, byKey);
        if (!open())
            return;
        const QList<std::pair<QString, int>> setup{{"C-MINE", 1}, {"C-THEIRS", 1}, {"S-MINE", 2},
                                                   {"S-THEIRS", 2}, {"B-THEIRS", 3}};
        QHash<QString, TModelcustomer> stored;
        QHash<QString, int> notes;
        for (const auto &[code, kind] : setup) {
            stored[code] = add(code, kind, code.endsWith(QLatin1String("MINE")) ? kMe : kOther,
                               {contact(code + QStringLiteral("-联系人"))});
            notes[code] = addNote(stored[code].CustomerID, code);
            QVERIFY(notes[code] > 0);
        }
        login(userType, rights);

        QCOMPARE(listing(1), customers);
        QCOMPARE(listing(2), suppliers);
        QCOMPARE(picked(1), picker);
        QStringList contactsOfAll;
        for (const TModelCustomerMan &c : store.GetLinkManlist(QString()))
            contactsOfAll << c.Name.section(QLatin1Char('-'), 0, 1);
        QCOMPARE(contactsOfAll, byKey);

        for (const auto &[code, kind] : setup) {
            const TModelcustomer &p = stored[code];
            const bool visible = byKey.contains(code);
            QCOMPARE(store.GetCustomer(p.CustomerGuid).CustomerGuid, visible ? p.CustomerGuid : QString());
            QCOMPARE(store.GetLinkManlist(p.CustomerGuid).size(), visible ? 1 : 0);
            QCOMPARE(store.GetTraces(p.CustomerID).size(), visible ? 1 : 0);
            QCOMPARE(store.GetTrace(notes[code]).TraceID, visible ? notes[code] : 0);
            TPoolQuery list;
            QVERIFY(store.GetTraceList(p.CustomerID, &list));
            QCOMPARE(list.recordCount(), visible ? 1 : 0);
            QCOMPARE(store.GetCustomerByCode(code, 1).CustomerGuid, customers.contains(code) ? p.CustomerGuid : QString());
            QCOMPARE(store.GetCustomerByCode(code, 2).CustomerGuid, suppliers.contains(code) ? p.CustomerGuid : QString());
            // The code test sees every partner, whoever owns it.
            QVERIFY(store.ExistsByCode(kind, code));
        }
    }

    // One row per partner with its first contact and its quotation count.
    void listingRows_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("quotes");
        for (const QString &b : TestDb::backends())
            for (int contacts : {0, 3})
                for (int quotes : {0, 2})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 contacts %3 quotes").arg(b).arg(contacts).arg(quotes)))
                        << b << contacts << quotes;
    }
    void listingRows()
    {
        QFETCH(int, contacts);
        QFETCH(int, quotes);
        if (!open())
            return;
        TModelCustomerManList people;
        for (const char *name : {"甲", "乙", "丙"})
            if (people.size() < contacts)
                people << contact(QString::fromUtf8(name));
        const TModelcustomer p = add(QStringLiteral("L-1"), CustomerKind::Both, kMe, people);
        add(QStringLiteral("L-2"), CustomerKind::Customer, kMe, {contact(QStringLiteral("丁"))});
        for (int i = 0; i < quotes; ++i)
            addQuote(i == 0 ? QStringLiteral("l-1") : QStringLiteral("L-1"));   // codes match in any case
        addQuote(QStringLiteral("L-3"));

        const TModelCustomerManList stored = store.GetLinkManlist(p.CustomerGuid);
        QCOMPARE(stored.size(), contacts);
        for (int kind : {1, 2}) {
            TPoolQuery q;
            QVERIFY(store.GetViewCustomers({}, kind, &q));
            auto v = [&](int row, const char *field) { return q.value(row, q.fieldIndex(QLatin1String(field))); };
            QCOMPARE(q.recordCount(), kind == 1 ? 2 : 1);
            QCOMPARE(v(0, "CompanyCode").toString(), QStringLiteral("L-1"));
            QCOMPARE(v(0, "CustomerGUID").toString(), p.CustomerGuid);
            // Telephone and name are the partner's own phone and main contact.
            QCOMPARE(v(0, "Telephone").toString(), p.Phone);
            QCOMPARE(v(0, "name").toString(), p.LinkMan);
            QCOMPARE(v(0, "fax").toString(), p.Fax);
            if (contacts == 0) {
                for (const char *f : {"ContactID", "QQ", "Msn", "Email", "Mobile", "Position", "CustomerContactGUID"})
                    QVERIFY2(v(0, f).isNull(), f);
            } else {
                const TModelCustomerMan &first = stored.first();
                QCOMPARE(first.Name, QStringLiteral("甲"));
                QCOMPARE(v(0, "ContactID").toInt(), first.ContactID);
                QCOMPARE(v(0, "CustomerContactGUID").toString(), first.CustomerContactGUID);
                QCOMPARE(v(0, "QQ").toString(), first.QQ);
                QCOMPARE(v(0, "Mobile").toString(), first.Mobile);
                QCOMPARE(v(0, "Email").toString(), first.Email);
                QCOMPARE(v(0, "Msn").toString(), first.Msn);
                QCOMPARE(v(0, "Position").toString(), first.Position);
            }
            const QVariant qc = v(0, "Quotecount");
            if (kind != 1)
                QCOMPARE(qc.toInt(), 0);
            else if (quotes == 0)
                QVERIFY(qc.isNull());
            else
                QCOMPARE(qc.toInt(), quotes);
            if (kind == 1)
                QCOMPARE(v(1, "Quotecount").isNull(), true);
            for (const char *f : {"CustomerID", "CompanyName", "Homepage", "Address", "Remark", "PrimaryBusiness",
                                  "Postcode", "Introduction", "CustomerType", "IsSecrecy", "CompanyID", "AddUserID",
                                  "CreateTime", "UpdateTime", "CustomerLevel", "AddUserName"})
                QVERIFY2(q.fieldIndex(QLatin1String(f)) >= 0, f);
        }
    }

    // Search criteria: each one narrows the listing and the picker; contact
    // fields match the first contact only.
    void criteria_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("pickedCodes");
        const QList<std::tuple<const char *, QStringList, QStringList>> rows{
            {"code exact", {"A100"}, {"A100"}},
            {"code prefix", {"A100", "A200"}, {"A100", "A200"}},
            {"name contains", {"A200"}, {"A200"}},
            {"address", {"A100", "B300"}, {"A100"}},
            {"partner's contact person", {"B300"}, {}},
            {"partner's phone", {"A200"}, {"A200"}},
            {"first contact's name", {"A100"}, {"A100"}},
            {"second contact's name", {}, {}},
            {"contact telephone", {"A100"}, {"A100"}},
            {"qq", {"A200"}, {"A200"}},
            {"level", {"B300"}, {}},
            {"remark", {"A100"}, {"A100"}},
            {"owner name", {"B300"}, {}},
            {"owner id", {"A100", "A200"}, {"A100", "A200"}},
            {"locked", {"A200"}, {"A200"}},
            {"not locked", {"A100", "B300"}, {"A100"}},
            {"codes", {"A100", "B300"}, {"A100"}},
            {"guids", {"A200"}, {"A200"}},
            {"blank text", {"A100", "A200", "B300"}, {"A100", "A200"}},
            {"two criteria", {"A100"}, {"A100"}},
        };
        for (const QString &b : TestDb::backends())
            for (const auto &[what, listed, pickedCodes] : rows)
                QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(what)))
                    << b << QString::fromUtf8(what) << listed << pickedCodes;
    }
    void criteria()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, pickedCodes);
        if (!open())
            return;
        TModelcustomer a = partner(QStringLiteral("A100"), 1, QStringLiteral("华南电子"));
        a.Remark = QStringLiteral("老客户");
        TModelcustomer b = partner(QStringLiteral("A200"), 1, QStringLiteral("北方半导体"));
        b.Address = QStringLiteral("北京市海淀区");
        b.Phone = QStringLiteral("010-8888");
        TModelcustomer c = partner(QStringLiteral("B300"), 3, QStringLiteral("华东元件"));
        c.LinkMan = QStringLiteral("王经理");
        c.CustomerLevel = QStringLiteral("普通");
        TModelCustomerManList ca{contact(QStringLiteral("张三"), QStringLiteral("1111")), contact(QStringLiteral("李四"))};
        TModelCustomerManList cb{contact(QStringLiteral("赵六"), QStringLiteral("2222"))};
        TModelCustomerManList cc;
        QVERIFY(store.AddCustomer(a, ca));
        QVERIFY(store.AddCustomer(b, cb));
        login(1, {}, kOther);
        QVERIFY(store.AddCustomer(c, cc));
        login(1);
        QVERIFY(store.SetSecrecy({b.CustomerGuid}, 1));

        using F = TCustomerCriteria::Field;
        using M = TCustomerCriteria::Match;
        TCustomerCriteria k;
        if (what == QLatin1String("code exact")) k = {.text = QStringLiteral("a100"), .field = F::Code, .match = M::Exact};
        else if (what == QLatin1String("code prefix")) k = {.text = QStringLiteral("a"), .field = F::Code, .match = M::Prefix};
        else if (what == QLatin1String("name contains")) k = {.text = QStringLiteral("半导"), .field = F::Name};
        else if (what == QLatin1String("address")) k = {.text = QStringLiteral("深圳"), .field = F::Address};
        else if (what == QLatin1String("partner's contact person")) k = {.text = QStringLiteral("王"), .field = F::LinkMan};
        else if (what == QLatin1String("partner's phone")) k = {.text = QStringLiteral("010"), .field = F::Phone};
        else if (what == QLatin1String("first contact's name")) k = {.text = QStringLiteral("张"), .field = F::ContactName};
        else if (what == QLatin1String("second contact's name")) k = {.text = QStringLiteral("李四"), .field = F::ContactName};
        else if (what == QLatin1String("contact telephone")) k = {.text = QStringLiteral("张三电"), .field = F::ContactTelephone};
        else if (what == QLatin1String("qq")) k = {.text = QStringLiteral("222"), .field = F::QQ};
        else if (what == QLatin1String("level")) k = {.text = QStringLiteral("普通"), .field = F::Level};
        else if (what == QLatin1String("remark")) k = {.text = QStringLiteral("老"), .field = F::Remark};
        else if (what == QLatin1String("owner name")) k = {.ownerName = QStringLiteral("同事")};
        else if (what == QLatin1String("owner id")) k = {.ownerId = kMe};
        else if (what == QLatin1String("locked")) k = {.secrecy = 1};
        else if (what == QLatin1String("not locked")) k = {.secrecy = 0};
        else if (what == QLatin1String("codes")) k = {.codes = {QStringLiteral("a100 "), QStringLiteral("b300"), QStringLiteral("X")}};
        else if (what == QLatin1String("guids")) k = {.guids = {b.CustomerGuid.toLower()}};
        else if (what == QLatin1String("blank text")) k = {.text = QStringLiteral("  "), .field = F::Code, .match = M::Exact};
        else if (what == QLatin1String("two criteria")) k = {.text = QStringLiteral("华"), .field = F::Name, .secrecy = 0, .codes = {QStringLiteral("A100"), QStringLiteral("A200")}};
        QCOMPARE(listing(1, k), listed);
        // The picker of a non-administrator lists only his own partners.
        login(0);
        QCOMPARE(picked(1, k), pickedCodes);
    }

    // Codes with quotes, '%', '_', trailing blanks or another letter case
    // compare as on SQL Server's default collation: literally, case-insensitively,
    // trailing blanks ignored.
    void codes_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");     // stored code, empty for none
        const QList<std::pair<const char *, const char *>> rows{
            {"O'NEIL", "O'NEIL"},  {"o'neil", "O'NEIL"}, {"O'NEIL  ", "O'NEIL"}, {"O''NEIL", ""},
            {"50%OFF", "50%OFF"},  {"50%", ""},          {"%", ""},              {"5_%OFF", ""},
            {"A_C", "A_C"},        {"a_c", "A_C"},       {"ABC", "ABC"},         {"abc ", "ABC"},
            {" abc", "ABC"},       {"AB", ""},           {"'", ""},              {"", ""},
        };
        for (const QString &b : TestDb::backends())
            for (const auto &[asked, found] : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1 [%2]").arg(b, QString::fromUtf8(asked))))
                    << b << QString::fromUtf8(asked) << QString::fromUtf8(found);
    }
    void codes()
    {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        if (!open())
            return;
        QHash<QString, TModelcustomer> stored;
        for (const QString &code : {QStringLiteral("O'NEIL"), QStringLiteral("50%OFF"), QStringLiteral("A_C"),
                                    QStringLiteral("ABC  ")})
            stored[code.trimmed()] = add(code, CustomerKind::Customer);
        // Written without the trailing blanks.
        QCOMPARE(stored[QStringLiteral("ABC")].CompanyCode, QStringLiteral("ABC"));
        QCOMPARE(partnersWith(QStringLiteral("ABC")), 1);

        QCOMPARE(store.ExistsByCode(1, asked), !found.isEmpty());
        QCOMPARE(store.GetCustomerByCode(asked, 1).CompanyCode, found);
        const QStringList one = found.isEmpty() ? QStringList{} : QStringList{found};
        using F = TCustomerCriteria::Field;
        using M = TCustomerCriteria::Match;
        if (!asked.trimmed().isEmpty()) {
            QCOMPARE(listing(1, {.text = asked, .field = F::Code, .match = M::Exact}), one);
            QCOMPARE(picked(1, {.text = asked, .field = F::Code, .match = M::Exact}), one);
            QCOMPARE(listing(1, {.codes = {asked}}), one);
        }
        // A code that is taken, in whatever case or with blanks, cannot be added again.
        if (!found.isEmpty()) {
            TModelcustomer dup = partner(asked, CustomerKind::Customer);
            QVERIFY(!store.AddCustomer(dup));
            QCOMPARE(partnersWith(found), 1);
        }
    }

    // Searches take the text literally: '%', '_' and quotes are characters.
    void literalSearch_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QList<std::pair<const char *, QStringList>> rows{
            {"%", {"50%OFF"}}, {"_", {"A_C"}}, {"'", {"O'NEIL"}}, {"o'n", {"O'NEIL"}}, {"0%o", {"50%OFF"}},
            {"A_", {"A_C"}},   {"b", {"ABC"}}, {"\"", {}},
        };
        for (const QString &b : TestDb::backends())
            for (const auto &[text, found] : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1 [%2]").arg(b, QString::fromUtf8(text))))
                    << b << QString::fromUtf8(text) << found;
    }
    void literalSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        if (!open())
            return;
        for (const QString &code : {QStringLiteral("O'NEIL"), QStringLiteral("50%OFF"), QStringLiteral("A_C"),
                                    QStringLiteral("ABC")})
            add(code, CustomerKind::Customer);
        using F = TCustomerCriteria::Field;
        QCOMPARE(listing(1, {.text = text, .field = F::Code}), found);
        QCOMPARE(picked(1, {.text = text, .field = F::Code}), found);
    }

    // A change keeps owner and creation time, records the editor, leaves the
    // lock flag alone and keeps codes unique per kind.
    void updateCustomer_data() { TestDb::addBackendColumn(); }
    void updateCustomer()
    {
        if (!open())
            return;
        const TModelcustomer mine = add(QStringLiteral("U-1"), CustomerKind::Customer, kOther);
        add(QStringLiteral("U-2"), CustomerKind::Customer, kOther);
        add(QStringLiteral("U-3"), CustomerKind::Supplier, kOther);
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("UPDATE Customer SET CreateTime = ?, UpdateTime = ?"), {old, old}), 3);

        login(0, {QStringLiteral("2001")});
        TModelcustomer v = store.GetCustomer(mine.CustomerGuid);
        QCOMPARE(v.AddUserID, kOther);
        v.CompanyName = QStringLiteral("新名称  ");
        v.Remark = QStringLiteral("  第一行\n第二行 \n");
        v.AddUserID = kMe;                  // ignored: the owner stays
        v.AddUserName = QStringLiteral("x");
        v.CreateTime = QDateTime::currentDateTime();
        v.IsSecrecy = 1;                    // ignored: locking has its own operation
        QVERIFY(store.UpdateCustomer(v));
        const TModelcustomer r = store.GetCustomer(mine.CustomerGuid);
        QCOMPARE(r.CompanyName, QStringLiteral("新名称"));
        QCOMPARE(r.Remark, QStringLiteral("  第一行\n第二行"));
        QCOMPARE(r.AddUserID, kOther);
        QCOMPARE(r.AddUserName, QStringLiteral("同事"));
        QCOMPARE(r.CreateTime, old);
        QCOMPARE(r.UpdateUserid, kMe);
        QVERIFY(r.UpdateTime > old);
        QCOMPARE(r.IsSecrecy, 0);
        QCOMPARE(v.AddUserID, kOther);      // the record is brought up to what is stored
        QCOMPARE(v.UpdateTime, r.UpdateTime);

        // A code taken by another partner of the same kind is refused; one
        // taken only for the other kind is not.
        MsgRecorder boxes;
        v.CompanyCode = QStringLiteral("u-2 ");
        QVERIFY(!store.UpdateCustomer(v));
        QCOMPARE(store.GetCustomer(mine.CustomerGuid).CompanyCode, QStringLiteral("U-1"));
        v.CompanyCode = QStringLiteral("U-3");
        QVERIFY(store.UpdateCustomer(v));
        QCOMPARE(store.GetCustomer(mine.CustomerGuid).CompanyCode, QStringLiteral("U-3"));
        // Kind 3 is a kind of its own for the code rule: U-3 is free for it,
        // but not for kind 2, where the other partner has it.
        v.CustomerType = CustomerKind::Both;
        QVERIFY(store.UpdateCustomer(v));
        v.CustomerType = CustomerKind::Supplier;
        QVERIFY(!store.UpdateCustomer(v));
        // Same code in another case is the same code: no change of place.
        v.CustomerType = CustomerKind::Both;
        v.CompanyCode = QStringLiteral("u-3");
        QVERIFY(store.UpdateCustomer(v));

        // A locked partner, or one that does not exist, is not changed.
        QVERIFY(store.SetSecrecy({mine.CustomerGuid}, 1));
        v.CompanyName = QStringLiteral("锁定后");
        QVERIFY(!store.UpdateCustomer(v));
        QCOMPARE(store.GetCustomer(mine.CustomerGuid).CompanyName, QStringLiteral("新名称"));
        QVERIFY(store.SetSecrecy({mine.CustomerGuid}, 0));
        QVERIFY(store.UpdateCustomer(v));
        TModelcustomer ghost = v;
        ghost.CustomerGuid = NewGuid();
        QVERIFY(!store.UpdateCustomer(ghost));
        QCOMPARE(boxes.count(MsgBox::Error), 0);
    }

    // Adding sets owner and times whatever the caller put there.
    void addCustomer_data() { TestDb::addBackendColumn(); }
    void addCustomer()
    {
        if (!open())
            return;
        TModelcustomer v = partner(QStringLiteral("  N-1 "), CustomerKind::Customer);
        v.AddUserID = 99;
        v.AddUserName = QStringLiteral("别人");
        v.CreateTime = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        v.Introduction = QStringLiteral("简介\n  ");
        QVERIFY(store.AddCustomer(v));
        QVERIFY(v.CustomerID > 0);
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(v.CustomerGuid).hasMatch());
        const TModelcustomer r = store.GetCustomer(v.CustomerGuid.toLower());
        QCOMPARE(r.CustomerID, v.CustomerID);
        QCOMPARE(r.CompanyCode, QStringLiteral("N-1"));
        QCOMPARE(r.Introduction, QStringLiteral("简介"));
        QCOMPARE(r.AddUserID, kMe);
        QCOMPARE(r.UpdateUserid, kMe);
        QCOMPARE(r.AddUserName, QStringLiteral("测试员"));
        QVERIFY(r.CreateTime.isValid());
        QVERIFY(r.CreateTime.date().year() > 2001);
        QCOMPARE(r.UpdateTime, r.CreateTime);
        QCOMPARE(v.CreateTime, r.CreateTime);
        // Empty texts are stored as '', not NULL.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Bank IS NULL OR Postcode IS NULL")), 0);
        // With its contacts, in one unit.
        TModelcustomer w = partner(QStringLiteral("N-2"), CustomerKind::Supplier);
        TModelCustomerManList people{contact(QStringLiteral("甲")), contact(QStringLiteral("乙"))};
        QVERIFY(store.AddCustomer(w, people));
        QCOMPARE(store.GetLinkManlist(w.CustomerGuid).size(), 2);
        QCOMPARE(people.at(1).CustomerGUID, w.CustomerGuid);
        QVERIFY(people.at(0).ContactID > 0 && people.at(1).ContactID > people.at(0).ContactID);
        // A taken code adds neither the partner nor its contacts.
        TModelcustomer x = partner(QStringLiteral("n-2"), CustomerKind::Supplier);
        TModelCustomerManList more{contact(QStringLiteral("丙"))};
        QVERIFY(!store.AddCustomer(x, more));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomerMan")), 2);
        QCOMPARE(partnersWith(QStringLiteral("N-2")), 1);
        // Unknown partners read as empty records.
        QCOMPARE(store.GetCustomer(NewGuid()).CustomerGuid, QString());
        QCOMPARE(store.GetCustomer(QString()).CustomerID, 0);
        QCOMPARE(store.GetCustomerByCode(QStringLiteral("N-9"), 1).CustomerGuid, QString());
    }

    // Contacts are replaced whole or not at all; a partner is deleted with its
    // contacts and notes, or not at all.
    void replaceContacts_data() { TestDb::addBackendColumn(); }
    void replaceContacts()
    {
        if (!open())
            return;
        TModelcustomer p = add(QStringLiteral("R-1"), CustomerKind::Customer, kMe,
                               {contact(QStringLiteral("甲")), contact(QStringLiteral("乙"))});
        const TModelcustomer other = add(QStringLiteral("R-2"), CustomerKind::Customer, kMe, {contact(QStringLiteral("丁"))});

        TModelCustomerManList fresh{contact(QStringLiteral("丙")), contact(QStringLiteral("戊")),
                                    contact(QStringLiteral("己"))};
        QVERIFY(store.ReplaceLinkManList(p.CustomerGuid, fresh));
        QStringList names;
        for (const TModelCustomerMan &c : store.GetLinkManlist(p.CustomerGuid))
            names << c.Name;
        QCOMPARE(names, (QStringList{"丙", "戊", "己"}));
        QCOMPARE(contactsOf(other.CustomerGuid), 1);

        // The third insert fails (the first took its key): the old contacts stay.
        MsgRecorder boxes;
        TModelCustomerManList bad{contact(QStringLiteral("庚")), contact(QStringLiteral("辛")), contact(QStringLiteral("壬"))};
        bad[0].CustomerContactGUID = bad[2].CustomerContactGUID = NewGuid();
        QVERIFY(!store.ReplaceLinkManList(p.CustomerGuid, bad));
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        names.clear();
        for (const TModelCustomerMan &c : store.GetLinkManlist(p.CustomerGuid))
            names << c.Name;
        QCOMPARE(names, (QStringList{"丙", "戊", "己"}));
        QCOMPARE(bad.at(0).ContactID, 0);                   // the caller's list is left as it was
        QVERIFY(bad.at(1).CustomerContactGUID.isEmpty());

        // The same through the editor's save: the partner's change goes too.
        TModelcustomer edited = p;
        edited.CompanyName = QStringLiteral("不应保存");
        QVERIFY(!store.UpdateCustomer(edited, bad));
        QCOMPARE(store.GetCustomer(p.CustomerGuid).CompanyName, p.CompanyName);
        QCOMPARE(contactsOf(p.CustomerGuid), 3);
        TModelCustomerManList good{contact(QStringLiteral("癸"))};
        QVERIFY(store.UpdateCustomer(edited, good));
        QCOMPARE(store.GetCustomer(p.CustomerGuid).CompanyName, QStringLiteral("不应保存"));
        QCOMPARE(store.GetLinkManlist(p.CustomerGuid).value(0).Name, QStringLiteral("癸"));
        QCOMPARE(contactsOf(p.CustomerGuid), 1);

        // AddLinkManList is one unit too.
        TModelCustomerManList two{contact(QStringLiteral("子")), contact(QStringLiteral("丑"))};
        for (TModelCustomerMan &c : two)
            c.CustomerGUID = other.CustomerGuid;
        two[1].CustomerContactGUID = good.at(0).CustomerContactGUID;
        QVERIFY(!store.AddLinkManList(two));
        QCOMPARE(contactsOf(other.CustomerGuid), 1);
        two[1].CustomerContactGUID.clear();
        QVERIFY(store.AddLinkManList(two));
        QCOMPARE(contactsOf(other.CustomerGuid), 3);
        TModelCustomerManList none;
        QVERIFY(store.AddLinkManList(none));
        QVERIFY(store.DelLinkMan(other.CustomerGuid));
        QVERIFY(!store.DelLinkMan(other.CustomerGuid));
    }

    void deleteCustomer_data() { TestDb::addBackendColumn(); }
    void deleteCustomer()
    {
        QFETCH(QString, backend);
        if (!open())
            return;
        const TModelcustomer a = add(QStringLiteral("D-1"), 1, kMe, {contact(QStringLiteral("甲")), contact(QStringLiteral("乙"))});
        const TModelcustomer b = add(QStringLiteral("D-2"), 1, kMe, {contact(QStringLiteral("丙"))});
        const TModelcustomer refused = add(QStringLiteral("NODEL"), 1, kMe, {contact(QStringLiteral("丁"))});
        for (const TModelcustomer *p : {&a, &b, &refused}) {
            QVERIFY(addNote(p->CustomerID, QStringLiteral("一")) > 0);
            QVERIFY(addNote(p->CustomerID, QStringLiteral("二")) > 0);
        }

        QVERIFY(store.DelCustomer(a.CustomerGuid));
        QCOMPARE(store.GetCustomer(a.CustomerGuid).CustomerGuid, QString());
        QCOMPARE(contactsOf(a.CustomerGuid), 0);
        QCOMPARE(notesOf(a.CustomerID), 0);
        QCOMPARE(contactsOf(b.CustomerGuid), 1);
        QCOMPARE(notesOf(b.CustomerID), 2);
        QVERIFY(!store.DelCustomer(a.CustomerGuid));        // gone already

        // Locked partners are not deleted.
        QVERIFY(store.SetSecrecy({b.CustomerGuid}, 1));
        QVERIFY(!store.DelCustomer(b.CustomerGuid));
        QCOMPARE(contactsOf(b.CustomerGuid), 1);
        QCOMPARE(notesOf(b.CustomerID), 2);
        QVERIFY(store.SetSecrecy({b.CustomerGuid}, 0));

        // The database refuses the partner's own row: its contacts and notes stay.
        if (backend == QLatin1String("sqlite")) {
            QVERIFY(pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER tst_nodel BEFORE DELETE ON Customer "
                                                     "WHEN OLD.CompanyCode = 'NODEL' BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    >= 0);
        } else {
            QVERIFY(pool()->ExecAnSql(QStringLiteral("CREATE FUNCTION tst_nodel() RETURNS trigger AS $$ BEGIN "
                                                     "IF OLD.CompanyCode = 'NODEL' THEN RAISE EXCEPTION 'refused'; END IF; "
                                                     "RETURN OLD; END; $$ LANGUAGE plpgsql"))
                    >= 0);
            QVERIFY(pool()->ExecAnSql(QStringLiteral("CREATE TRIGGER tst_nodel BEFORE DELETE ON Customer FOR EACH ROW "
                                                     "EXECUTE FUNCTION tst_nodel()"))
                    >= 0);
        }
        MsgRecorder boxes;
        QVERIFY(!store.DelCustomer(refused.CustomerGuid));
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        QCOMPARE(contactsOf(refused.CustomerGuid), 1);
        QCOMPARE(notesOf(refused.CustomerID), 2);

        // Several at once: the failing one undoes the others.
        int deleted = -1;
        QVERIFY(!store.DelCustomers({b.CustomerGuid, refused.CustomerGuid}, &deleted));
        QCOMPARE(deleted, 0);
        QCOMPARE(store.GetCustomer(b.CustomerGuid).CustomerGuid, b.CustomerGuid);
        QCOMPARE(contactsOf(b.CustomerGuid), 1);
        QCOMPARE(notesOf(b.CustomerID), 2);
        // Locked and missing partners are left out, the others deleted.
        QVERIFY(store.SetSecrecy({refused.CustomerGuid}, 1));
        QVERIFY(store.DelCustomers({b.CustomerGuid, refused.CustomerGuid, a.CustomerGuid}, &deleted));
        QCOMPARE(deleted, 1);
        QCOMPARE(contactsOf(b.CustomerGuid), 0);
        QCOMPARE(notesOf(b.CustomerID), 0);
        QCOMPARE(partnersWith(QStringLiteral("NODEL")), 1);
    }

    // Batches commit whole or not at all and say so.
    void batches_data() { TestDb::addBackendColumn(); }
    void batches()
    {
        if (!open())
            return;
        add(QStringLiteral("E-1"), CustomerKind::Customer);

        // Existing codes and repeats within the list are skipped, not failures.
        TModelcustomerList list{partner(QStringLiteral("E-2"), 1), partner(QStringLiteral("e-1"), 1),
                                partner(QStringLiteral("E-2 "), 1), partner(QStringLiteral("E-1"), 2)};
        int added = -1;
        QVERIFY(store.AddCustomers(list, &added));
        QCOMPARE(added, 2);
        QCOMPARE(partnersWith(QStringLiteral("E-1")), 2);
        QCOMPARE(partnersWith(QStringLiteral("E-2")), 1);
        QVERIFY(!list.at(0).CustomerGuid.isEmpty());
        QVERIFY(list.at(1).CustomerID == 0);

        // A row that fails (its key is taken) undoes the rows before it.
        MsgRecorder boxes;
        TModelcustomerList bad{partner(QStringLiteral("E-3"), 1), partner(QStringLiteral("E-4"), 1)};
        bad[1].CustomerGuid = list.at(0).CustomerGuid;
        QVERIFY(!store.AddCustomers(bad, &added));
        QCOMPARE(added, 0);
        QCOMPARE(partnersWith(QStringLiteral("E-3")), 0);
        QCOMPARE(partnersWith(QStringLiteral("E-4")), 0);
        QVERIFY(bad.at(0).CustomerGuid.isEmpty());

        // Lock, unlock, hand over: all rows or none.
        const QString g1 = list.at(0).CustomerGuid, g2 = list.at(3).CustomerGuid;
        QVERIFY(!store.SetSecrecy({g1, NewGuid()}, 1));
        QCOMPARE(store.GetCustomer(g1).IsSecrecy, 0);
        QVERIFY(store.SetSecrecy({g1, g2}, 1));
        QCOMPARE(store.GetCustomer(g2).IsSecrecy, 1);
        QVERIFY(!store.GiveCustomers({g1, NewGuid()}, kOther, QStringLiteral("同事")));
        QCOMPARE(store.GetCustomer(g1).AddUserID, kMe);
        QVERIFY(store.GiveCustomers({g1, g2.toLower()}, kOther, QStringLiteral("同事")));
        QCOMPARE(store.GetCustomer(g1).AddUserID, kOther);
        QCOMPARE(store.GetCustomer(g2).AddUserName, QStringLiteral("同事"));

        // The caller's own batch: an inner unit joins it, a cancel undoes both.
        QVERIFY(store.StartBatch());
        TModelcustomer inner = partner(QStringLiteral("E-5"), 1);
        QVERIFY(store.AddCustomer(inner));
        store.CancelBatch();
        QCOMPARE(partnersWith(QStringLiteral("E-5")), 0);
    }

    // An all-or-none list (paste, import): every code of the list checked
    // against the database and the earlier rows at once, the first faulty
    // row named, nothing stored unless every row is.
    // Entries of `codes`: "CODE" or "CODE|NAME" (blank name: "CODE|"), or
    // "CODE@S-1" for a row that carries the GUID of stored S-1. `bulk`
    // generated rows G-0000... come first.
    void strictBatch_data()
    {
        using F = TCustomerBatchFault;
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bulk");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("fault");         // TCustomerBatchFault::Kind
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("all new") << b << 1 << 0 << QStringList{"N-1", "N-2", " n-3 "} << int(F::None) << -1 << QString();
            *row("codes of other kinds are free") << b << 1 << 0 << QStringList{"S-2", "s-3"} << int(F::None) << -1
                                                  << QString();
            *row("repeat in the list") << b << 1 << 0 << QStringList{"N-1", "N-2", " n-1 "} << int(F::Repeated) << 2
                                       << QStringLiteral("n-1");
            *row("stored, other case") << b << 1 << 0 << QStringList{"N-1", "s-1"} << int(F::Taken) << 1
                                       << QStringLiteral("s-1");
            *row("stored supplier") << b << 2 << 0 << QStringList{"N-1", "S-2 "} << int(F::Taken) << 1
                                    << QStringLiteral("S-2");
            *row("first fault wins") << b << 1 << 0 << QStringList{"N-1", "S-1", "N-1", " "} << int(F::Taken) << 1
                                     << QStringLiteral("S-1");
            *row("blank code") << b << 1 << 0 << QStringList{"N-1", " |名称", "S-1"} << int(F::BlankCode) << 1
                               << QString();
            *row("blank name") << b << 1 << 0 << QStringList{"N-1", "N-2| ", "S-1"} << int(F::BlankName) << 1
                               << QStringLiteral("N-2");
            *row("stored, late in a long list") << b << 1 << 1100 << QStringList{"N-1", "S-1"} << int(F::Taken)
                                                << 1101 << QStringLiteral("S-1");
            *row("repeat far apart") << b << 1 << 1100 << QStringList{"g-0003"} << int(F::Repeated) << 1100
                                     << QStringLiteral("g-0003");
            *row("long list") << b << 1 << 1100 << QStringList{"N-1"} << int(F::None) << -1 << QString();
            *row("database refuses a row") << b << 1 << 0 << QStringList{"N-1", "N-2@S-1", "N-3"} << int(F::Refused)
                                           << 1 << QStringLiteral("N-2");
        }
    }
    void strictBatch()
    {
        QFETCH(int, kind);
        QFETCH(int, bulk);
        QFETCH(QStringList, codes);
        QFETCH(int, fault);
        QFETCH(int, index);
        QFETCH(QString, code);
        if (!open())
            return;
        const TModelcustomer s1 = add(QStringLiteral("S-1"), 1);
        add(QStringLiteral("S-2"), 2);
        add(QStringLiteral("S-3"), 3);

        TModelcustomerList list;
        for (int i = 0; i < bulk; ++i)
            list << partner(QStringLiteral("G-%1").arg(i, 4, 10, QLatin1Char('0')), kind);
        for (const QString &entry : codes) {
            TModelcustomer v = partner(entry.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('|'), 0, 0), kind);
            if (entry.contains(QLatin1Char('|')))
                v.CompanyName = entry.section(QLatin1Char('|'), 1);
            if (entry.contains(QLatin1Char('@')))
                v.CustomerGuid = s1.CustomerGuid;
            list << v;
        }
        MsgRecorder boxes;
        TModelcustomerList values = list;
        TCustomerBatchFault f;
        const bool ok = store.AddCustomersStrict(values, &f);
        QCOMPARE(ok, fault == TCustomerBatchFault::None);
        QCOMPARE(int(f.kind), fault);
        QCOMPARE(f.index, index);
        QCOMPARE(f.code, code);
        if (!ok) {
            // Nothing stored, the list as it was.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer")), 3);
            QCOMPARE(values.first().CustomerGuid, list.first().CustomerGuid);
            QCOMPARE(values.first().CustomerID, 0);
            QCOMPARE(boxes.shown.size(), fault == TCustomerBatchFault::Refused ? 1 : 0);
            return;
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer")), 3 + int(list.size()));
        QSet<int> ids;
        for (const TModelcustomer &v : values) {
            QVERIFY(v.CustomerID > 0);
            ids.insert(v.CustomerID);
            QVERIFY(v.CreateTime.isValid());
            const TModelcustomer stored = store.GetCustomer(v.CustomerGuid);
            QCOMPARE(stored.CustomerID, v.CustomerID);
            QCOMPARE(stored.CompanyCode, v.CompanyCode);
            QCOMPARE(stored.CustomerType, kind);
            QCOMPARE(stored.AddUserID, kMe);
        }
        QCOMPARE(ids.size(), values.size());
        QCOMPARE(values.last().CompanyCode, codes.last().trimmed());
    }

    // Follow-up notes: the author is whoever wrote or last changed the note.
    void notes_data() { TestDb::addBackendColumn(); }
    void notes()
    {
        if (!open())
            return;
        const TModelcustomer p = add(QStringLiteral("T-1"), CustomerKind::Customer);
        TModelCustomTrace t;
        t.CustomerID = p.CustomerID;
        t.Title = QStringLiteral("首次拜访 ");
        t.Message = QStringLiteral("带样品 O'Neil 50%\n");
        t.Remark = QStringLiteral("无");
        t.TraceTime = QDateTime(QDate(2024, 5, 6), QTime(14, 0));
        t.AddUserid = 99;
        QVERIFY(store.AddTrace(t));
        QVERIFY(t.TraceID > 0);
        TModelCustomTrace r = store.GetTrace(t.TraceID);
        QCOMPARE(r.Title, QStringLiteral("首次拜访"));
        QCOMPARE(r.Message, QStringLiteral("带样品 O'Neil 50%"));
        QCOMPARE(r.AddUserid, kMe);
        QCOMPARE(r.AddUsername, QStringLiteral("测试员"));
        QCOMPARE(r.TraceTime, t.TraceTime);
        QCOMPARE(r.CustomerID, p.CustomerID);
        QVERIFY(r.CreateTime.isValid());
        const QDateTime created = r.CreateTime;

        login(1, {}, kOther);
        r.Title = QStringLiteral("改");
        r.TraceTime = QDateTime(QDate(2024, 5, 7), QTime(8, 0));
        QVERIFY(store.UpdateTrace(r));
        r = store.GetTrace(t.TraceID);
        QCOMPARE(r.Title, QStringLiteral("改"));
        QCOMPARE(r.AddUserid, kOther);
        QCOMPARE(r.AddUsername, QStringLiteral("同事"));
        QCOMPARE(r.CreateTime, created);
        QCOMPARE(r.TraceTime, QDateTime(QDate(2024, 5, 7), QTime(8, 0)));

        QVERIFY(addNote(p.CustomerID, QStringLiteral("二")) > 0);
        TPoolQuery list;
        QVERIFY(store.GetTraceList(p.CustomerID, &list));
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.fieldCount(), 5);
        QCOMPARE(list.value(0, list.fieldIndex(QStringLiteral("Title"))).toString(), QStringLiteral("改"));
        QCOMPARE(store.GetTraces(p.CustomerID).size(), 2);
        QVERIFY(store.DelTrace(t.TraceID));
        QVERIFY(!store.DelTrace(t.TraceID));
        QCOMPARE(store.GetTrace(t.TraceID).TraceID, 0);
        QVERIFY(!store.UpdateTrace(r));
        QCOMPARE(store.GetTraces(p.CustomerID).size(), 1);
    }

    // Two workstations add the same code at the same time: the second waits
    // for the first and then finds the code taken.
    void twoWorkstations_data() { TestDb::addBackendColumn(); }
    void twoWorkstations()
    {
        if (!open())
            return;
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        QProcess worker;
        worker.setProcessEnvironment(TestWorker::environment(
            {{QStringLiteral("GOFILE"), go}, {QStringLiteral("CODE"), QStringLiteral("w-001")}}));
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-worker")});
        QString out;
        auto waitFor = [&](const QString &word) {
            for (int i = 0; i < 600 && !out.contains(word); ++i) {
                if (!worker.waitForReadyRead(100) && worker.state() == QProcess::NotRunning)
                    break;
                out += QString::fromUtf8(worker.readAll());
            }
            return out.contains(word);
        };
        QVERIFY2(waitFor(QStringLiteral("READY")), qPrintable(out));

        // This workstation takes the code inside a transaction that is still open ...
        QVERIFY(store.StartBatch());
        TModelcustomer mine = partner(QStringLiteral("W-001"), CustomerKind::Customer);
        QVERIFY(store.AddCustomer(mine));
        QFile(go).open(QIODevice::WriteOnly);
        QVERIFY2(waitFor(QStringLiteral("TRYING")), qPrintable(out));
        // ... while the other one tries the same code; give it time to get as
        // far as it can before this transaction ends.
        QTest::qWait(700);
        out += QString::fromUtf8(worker.readAll());
        QVERIFY2(!out.contains(QStringLiteral("ADDED")), qPrintable(out));
        QVERIFY(store.CommitBatch());

        QVERIFY2(waitFor(QStringLiteral("ADDED:")), qPrintable(out));
        QVERIFY(worker.waitForFinished(60000));
        out += QString::fromUtf8(worker.readAll());
        QVERIFY2(out.contains(QStringLiteral("ADDED:0")), qPrintable(out));
        QCOMPARE(worker.exitCode(), 0);
        QCOMPARE(partnersWith(QStringLiteral("W-001")), 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--add-worker")
        return addWorker();
    TestBllCustomer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bllcustomer.moc"
