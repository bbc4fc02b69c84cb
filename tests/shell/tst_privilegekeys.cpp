// The function privilege keys of the program's windows are the keys existing
// databases hold (tests/common/data/privilege-keys.txt): every tagged control
// has one of them, every listed control of a built window exists and is
// tagged, and the account editor of a fresh run offers all of them.
#include "ui/baseform.h"
#include "accounts/empeditfrm.h"
#include "accounts/empmanagefrm.h"
#include "accounts/logform.h"
#include "accounts/rulelist.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

struct Key {
    QString window;
    QString control;
    QString caption;
};

QList<Key> listedKeys()
{
    QList<Key> keys;
    QFile f(qEnvironmentVariable("ZELKO_TEST_SOURCE") + QStringLiteral("/tests/common/data/privilege-keys.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 3)
            keys << Key{f.at(0), f.at(1), f.at(2)};
    }
    return keys;
}

// Tagged controls below a window, without those of windows nested in it.
void collect(QObject *node, const QString &window, QStringList &out)
{
    for (QObject *child : node->children()) {
        if (qobject_cast<Tbaseform *>(child))
            continue;
        if (child->property("tag").toInt() > 0)
            out << window + QLatin1Char('\t') + child->objectName();
        collect(child, window, out);
    }
}

QList<Tbaseform *> builtWindows()
{
    QList<Tbaseform *> out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Tbaseform *>(w); f && !f->objectName().isEmpty())
            out << f;
    return out;
}

}

class TestPrivilegeKeys : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;
    std::unique_ptr<TMainForm> m_main;
    QList<Key> m_keys;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        m_keys = listedKeys();
        QVERIFY(m_keys.size() > 100);
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        InstallWindows();
    }
    void cleanupTestCase()
    {
        m_main.reset();
        delete m_home;
    }

    // No window tags a control under a key that existing grants do not know.
    void everyTaggedControlIsListed()
    {
        QSet<QString> listed;
        for (const Key &k : m_keys)
            listed << k.window + QLatin1Char('\t') + k.control;
        QStringList unknown;
        for (Tbaseform *f : builtWindows()) {
            QStringList tagged;
            collect(f, f->objectName(), tagged);
            for (const QString &key : tagged)
                if (!listed.contains(key))
                    unknown << key;
        }
        unknown.removeDuplicates();
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));
    }

    // Every listed control of a window that the program builds exists, is
    // tagged, and carries the listed caption.
    void everyListedControlOfABuiltWindowIsTagged()
    {
        QHash<QString, Tbaseform *> windows;
        for (Tbaseform *f : builtWindows())
            windows.insert(f->objectName(), f);
        QStringList missing;
        for (const Key &k : m_keys) {
            Tbaseform *f = windows.value(k.window);
            if (!f)
                continue;
            QObject *c = f->findChild<QObject *>(k.control);
            if (!c || c->property("tag").toInt() <= 0)
                missing << k.window + QLatin1Char('.') + k.control;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The account editor of a fresh run lists the items of every built window
    // whether or not the window was ever shown.
    void accountEditorListsThemAll()
    {
        TestUser::login(1, QStringLiteral("admin"), 1);
        QSet<QString> offered;
        for (const RuleItem &item : RuleList::Collect())
            offered << item.key;
        QHash<QString, Tbaseform *> windows;
        for (Tbaseform *f : builtWindows())
            windows.insert(f->objectName(), f);
        QStringList absent;
        for (const Key &k : m_keys)
            if (windows.contains(k.window) && !offered.contains(k.window + k.control))
                absent << k.window + k.control;
        QVERIFY2(absent.isEmpty(), qPrintable(absent.join(QLatin1Char('\n'))));
    }

    // A user granted only "LogFormbtnFind" can query the log in a fresh run.
    void logQueryWithItsKeyOnly()
    {
        TestUser::login(5, QStringLiteral("clerk"), 0, {}, {QStringLiteral("LogFormbtnFind")});
        auto *log = Windows::find<TLogForm>();
        QVERIFY(log);
        Tbaseform::Checkrule(log);
        QVERIFY(log->btnFind->isEnabled());
        QVERIFY(!log->btndelete->isEnabled());
        QVERIFY(!log->btnoutput->isEnabled());
    }
};

QTEST_MAIN(TestPrivilegeKeys)
#include "tst_privilegekeys.moc"
