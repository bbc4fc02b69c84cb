// The customer and supplier windows on every backend the tests can reach:
// editing a partner with its contacts, multi-row delete with locked rows, the
// chooser, paste and file import that store all rows or none, hand-over,
// who sees whose partners, the masked quotation detail panel and the
// follow-up notes that only their author changes.
#include "accountfixture.h"
#include "ui/choserecvfrm.h"
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/querypool.h"
#include "controls/excelgrid.h"
#include "controls/workprogress.h"
#include "customers/bllcustomer.h"
#include "customers/chosecustomerform.h"
#include "customers/customerbulkfrm.h"
#include "customers/customereditfrm.h"
#include "customers/customermanagefrm.h"
#include "customers/customertracefrm.h"
#include "customers/customerwindows.h"
#include "testsupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using Handler = std::function<void(QDialog &)>;
// Queue of scripted dialog actions, used first in, first out. scriptedModal pops one handler for
// each dialog it shows, so a test must queue one handler per dialog it expects, in the order the
// dialogs open. open() empties the queue between tests.
QList<Handler> g_handlers;

// Runs the next scripted handler on a shown dialog instead of a modal loop.
int scriptedModal(QDialog &d)
{
    // Rejected is preset so that a dialog whose handler never accepts, or that has no handler
    // queued, reports Rejected instead of the result left from its previous run.
    d.setResult(QDialog::Rejected);
    // The dialog is shown rather than executed, so its widgets are visible and QTest clicks inside
    // the handler act as they would on screen, without blocking in an event loop.
    d.show();
    // With an empty queue the dialog is only shown and hidden again, and it returns Rejected.
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    // The result is read after the handler runs, because the handler's accept() or button click is
    // what sets it.
    const int r = d.result();
    d.hide();
    return r;
}

// A fixture file: below ZELKO_TEST_SOURCE when set, else beside this file.
QString fixture(const QString &name)
{
    // qgetenv gives an empty array both when the variable is unset and when it is empty, so either
    // case falls through to QFINDTESTDATA.
    const QByteArray root = qgetenv("ZELKO_TEST_SOURCE");
    if (!root.isEmpty())
        return QString::fromLocal8Bit(root) + QStringLiteral("/tests/customers/data/") + name;
    return QFINDTESTDATA(QStringLiteral("data/") + name);
}

// Builds a partner in memory only and stores nothing. The name is the code plus a fixed suffix,
// which is why the chooser test expects "C-2 电子有限公司" for code C-2.
TModelcustomer partner(const QString &code, int kind = CustomerKind::Customer)
{
    TModelcustomer v;
    v.CompanyCode = code;
    v.CompanyName = code + QStringLiteral(" 电子有限公司");
    v.CustomerType = kind;
    v.CustomerLevel = QStringLiteral("诚信");
    return v;
}

// Runs a single-value query and returns its first column as an int. An empty result gives -1,
// which no assertion expects, so a query that returns nothing fails the comparison instead of
// passing as zero.
int countRows(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = DataModule1->DBOperate->OpenDataset(sql, params);
    // value(0) is read without any explicit move, so the count comes from the row the dataset is
    // on when OpenDataset returns.
    const int n = q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

} // namespace

// Each data-driven test reopens a fresh database through open(), which creates three accounts and
// logs in as the administrator; the window globals such as CustomerManageFrm are shared by all
// tests.
class TestCustomerWindows : public QObject
{
    Q_OBJECT

    TempHome *home = nullptr;
    // Account ids set by open(): adminId has type 1, and otherId and plainId have type 0. They
    // stay zero until open() succeeds. The visibility and note tests switch between these three
    // accounts.
    int adminId = 0;
    int otherId = 0;
    int plainId = 0;

    // dataRights carries right codes such as "2001" and "4001", which the visibility, quotation
    // and note tests pass when they log in.
    void loginAs(int id, const QString &name, int type, const QStringList &dataRights = {})
    {
        TestUser::login(id, name, type, dataRights);
    }

    // Reads the "backend" column of the current data row, so it may only be called from a test
    // whose _data function adds that column. Single-backend tests call
    // open(QStringLiteral("sqlite")) instead.
    bool open()
    {
        QFETCH(QString, backend);
        return open(backend);
    }
    bool open(const QString &backend)
    {
        // A backend that cannot be opened makes the test return early without any failed check.
        if (!AccountFixture::openFresh(backend))
            return false;
        // The third argument is the account type: 1 for the administrator and 0 for the two
        // ordinary users.
        adminId = AccountFixture::addAccount(QStringLiteral("管理员"), QStringLiteral("pw"), 1);
        otherId = AccountFixture::addAccount(QStringLiteral("同事"), QStringLiteral("pw"), 0);
        plainId = AccountFixture::addAccount(QStringLiteral("业务员"), QStringLiteral("pw"), 0);
        // Every test starts as the administrator, so partners added before any loginAs call are
        // owned by adminId.
        loginAs(adminId, QStringLiteral("管理员"), 1);
        // Without this, handlers left by a test that stopped part-way would be applied to the next
        // test's first dialog.
        g_handlers.clear();
        return adminId > 0 && otherId > 0 && plainId > 0;
    }

    // Stores a partner and only warns if that fails. The result is v after AddCustomer; callers
    // read its CustomerGuid and CustomerID, so they depend on AddCustomer having set those fields
    // on it.
    TModelcustomer add(const QString &code, int kind = CustomerKind::Customer,
                       TModelCustomerManList contacts = {})
    {
        TModelcustomer v = partner(code, kind);
        if (!BllCustomer().AddCustomer(v, contacts))
            qWarning("could not add %s", qPrintable(code));
        return v;
    }

    // Shows the window, searches everything and returns the grid row of each code.
    QHash<QString, int> listAll(TCustomerManageFrm *f)
    {
        // BtnFindClick runs on the shown window, and clearing the key box first makes it search
        // without a filter. The rows found are then limited only by what the logged-in user may
        // see.
        f->show();
        f->KeyEdit->clear();
        f->BtnFindClick();
        // Keyed by company code, so if two grid rows had the same code, the later row would
        // overwrite the earlier index.
        QHash<QString, int> rows;
        for (int r = 0; r < f->model->rowCount(); ++r)
            rows.insert(f->model->value(r, QStringLiteral("CompanyCode")).toString(), r);
        return rows;
    }

    void select(TCustomerManageFrm *f, const QList<int> &rows, int current)
    {
        // The current row is set with NoUpdate, and whole rows are then added to the selection.
        // This keeps "current" and "selected" independent, so the delete test can select all three
        // rows while making the locked row current.
        QItemSelectionModel *s = f->DBGridEh1->selectionModel();
        // Cleared first so that rows selected by an earlier call do not stay selected.
        s->clearSelection();
        s->setCurrentIndex(f->model->index(current, 0), QItemSelectionModel::NoUpdate);
        for (int r : rows)
            s->select(f->model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    void initTestCase()
    {
        // One temporary home directory serves the whole run and is deleted in cleanupTestCase.
        home = new TempHome;
        // Called before any test touches the window globals such as CustomerEditFrm.
        InstallCustomerWindows();
        // From here on the modal runner is scriptedModal, so no test waits on a dialog.
        Windows::setModalRunner(scriptedModal);
    }

    void cleanupTestCase()
    {
        // The runner is reset before the database is closed and the home directory deleted, the
        // reverse of the set-up order.
        Windows::setModalRunner({});
        TestDb::close();
        delete home;
    }

    // Add through the editor, change it (contacts replaced), then view it.
    // Closing the editor with something typed asks whether to save it:
    // Cancel keeps it open with the text, No discards, Yes saves; closing an
    // untouched editor asks nothing.
    void closeAsksBeforeDiscarding()
    {
        // This test has no _data function, so it names its backend explicitly.
        if (!open(QStringLiteral("sqlite")))
            return;
        // MsgRecorder records each message box shown, and its choices list supplies the answers to
        // question boxes in order.
        MsgRecorder boxes;
        TCustomerEditFrm *e = CustomerEditFrm;
        // ModiType 1 with a cleared form gives an empty add-mode editor. It is shown directly
        // rather than through runModal, so the reject() calls below act on a visible window.
        auto openEmpty = [e] {
            e->ModiType = 1;
            e->CustomType = CustomerKind::Customer;
            e->ClearallText();
            e->show();
        };
        openEmpty();
        // Nothing has been typed, so reject() closes the editor at once and no box is recorded.
        e->reject();
        QVERIFY(!e->isVisible());
        QVERIFY(boxes.shown.isEmpty());

        openEmpty();
        e->edtCode->setText(QStringLiteral("KH-9"));
        e->ContactGrid->SetCells(0, 0, QStringLiteral("赵六"));
        // Answering Cancel keeps the editor open with the typed code still in place.
        boxes.choices = {MsgBox::Cancel};
        e->reject();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("是否保存修改？")});
        QVERIFY(e->isVisible());
        QCOMPARE(e->edtCode->text(), QStringLiteral("KH-9"));

        // Yes without a name: the save is refused and the window stays.
        boxes.clear();
        boxes.choices = {MsgBox::Yes};
        e->reject();
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("是否保存修改？"), QStringLiteral("名称必须输入")}));
        QVERIFY(e->isVisible());

        // With a name present, Yes saves, reports success, hides the editor and leaves its result
        // as Accepted.
        e->edtName->setText(QStringLiteral("赵氏电子"));
        boxes.clear();
        boxes.choices = {MsgBox::Yes};
        e->reject();
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("是否保存修改？"), QStringLiteral("保存成功")}));
        QVERIFY(!e->isVisible());
        QCOMPARE(e->result(), int(QDialog::Accepted));
        QCOMPARE(BllCustomer().GetCustomerByCode(QStringLiteral("KH-9"), CustomerKind::Customer).CompanyName,
                 QStringLiteral("赵氏电子"));

        // Answering No closes the editor, and KH-10 is never stored.
        openEmpty();
        e->edtCode->setText(QStringLiteral("KH-10"));
        boxes.clear();
        boxes.choices = {MsgBox::No};
        e->reject();
        QVERIFY(!e->isVisible());
        QVERIFY(!BllCustomer().ExistsByCode(CustomerKind::Customer, QStringLiteral("KH-10")));
    }

    // Enter in the search box runs the query once.
    void enterQueriesOnce()
    {
        if (!open(QStringLiteral("sqlite")))
            return;
        TCustomerManageFrm *f = CustomerManageFrm;
        f->show();
        f->activateWindow();
        // Each search writes one OperationLog row named "查询客户", so counting those rows shows how
        // many times the query ran.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?");
        const int before = countRows(count, {QStringLiteral("查询客户")});
        f->KeyEdit->setFocus();
        QTest::keyClicks(f->KeyEdit, QStringLiteral("KH"));
        QTest::keyClick(f->KeyEdit, Qt::Key_Return);
        // before + 1 shows that typing "KH" ran no query and that Return ran it exactly once.
        QCOMPARE(countRows(count, {QStringLiteral("查询客户")}), before + 1);
        f->hide();
    }

    // addBackendColumn adds the "backend" column that open() reads.
    void editAddChangeView_data() { TestDb::addBackendColumn(); }
    void editAddChangeView()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        boxes.answers = {true, false}; // "保存成功", then no further partner
        // The first handler fills the add editor opened from the customer window and ticks the
        // provider box. Cells are addressed as (column, row): column 5 of row 0 holds the value
        // later read back as QQ, and of three contact rows only rows 0 and 2 get a name.
        g_handlers << [](QDialog &d) {
            auto &e = static_cast<TCustomerEditFrm &>(d);
            QCOMPARE(e.windowTitle(), QStringLiteral("客户资料"));
            e.edtCode->setText(QStringLiteral("KH-1"));
            e.edtName->setText(QStringLiteral("华芯电子"));
            e.edtphone->setText(QStringLiteral("0755-1"));
            e.IsProviderChk->setChecked(true);
            e.ContactGrid->SetRowCount(3);
            e.ContactGrid->SetCells(0, 0, QStringLiteral("张三"));
            e.ContactGrid->SetCells(5, 0, QStringLiteral("10001"));
            e.ContactGrid->SetCells(0, 2, QStringLiteral("李四"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        };
        CustomerManageFrm->show();
        // btnaddClick opens the editor as a modal, which takes the handler queued above.
        CustomerManageFrm->btnaddClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("保存成功"), QStringLiteral("是否需要继续添加？")}));
        BllCustomer store;
        // The partner is looked up as a supplier even though it was added from the customer
        // window: ticking the provider box stored it as CustomerKind::Both.
        TModelcustomer c = store.GetCustomerByCode(QStringLiteral("KH-1"), CustomerKind::Supplier);
        QCOMPARE(c.CompanyName, QStringLiteral("华芯电子"));
        QCOMPARE(c.CustomerType, int(CustomerKind::Both));
        TModelCustomerManList people = store.GetLinkManlist(c.CustomerGuid);
        // The blank middle contact row is not stored, so two contacts remain, in grid order.
        QCOMPARE(people.size(), 2);
        QCOMPARE(people.at(0).QQ, QStringLiteral("10001"));
        QCOMPARE(people.at(1).Name, QStringLiteral("李四"));

        // Change: new name, one contact instead of two.
        QHash<QString, int> rows = listAll(CustomerManageFrm);
        QVERIFY(rows.contains(QStringLiteral("KH-1")));
        select(CustomerManageFrm, {rows.value(QStringLiteral("KH-1"))}, rows.value(QStringLiteral("KH-1")));
        boxes.clear();
        // When the editor reopens, the blank row is gone, so the second contact now sits in row 1.
        g_handlers << [](QDialog &d) {
            auto &e = static_cast<TCustomerEditFrm &>(d);
            QCOMPARE(e.edtName->text(), QStringLiteral("华芯电子"));
            QCOMPARE(e.ContactGrid->Cells(0, 1), QStringLiteral("李四"));
            QVERIFY(e.IsProviderChk->isChecked());
            e.edtName->setText(QStringLiteral("华芯电子（新）"));
            // After Clear, two rows with only one name are saved. The result of one contact shows
            // that a change replaces the stored contacts rather than adding to them.
            e.ContactGrid->Clear();
            e.ContactGrid->SetRowCount(2);
            e.ContactGrid->SetCells(0, 0, QStringLiteral("王五"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        };
        CustomerManageFrm->btnmodifyClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("保存成功")}));
        // Reread by guid, which stays the same across the change.
        c = store.GetCustomer(c.CustomerGuid);
        QCOMPARE(c.CompanyName, QStringLiteral("华芯电子（新）"));
        people = store.GetLinkManlist(c.CustomerGuid);
        QCOMPARE(people.size(), 1);
        QCOMPARE(people.at(0).Name, QStringLiteral("王五"));

        // View: read-only, no "确定", nothing stored.
        rows = listAll(CustomerManageFrm);
        select(CustomerManageFrm, {rows.value(QStringLiteral("KH-1"))}, rows.value(QStringLiteral("KH-1")));
        bool checked = false;
        // checked is set inside the handler so the test fails if the view never opened the editor.
        g_handlers << [&checked](QDialog &d) {
            auto &e = static_cast<TCustomerEditFrm &>(d);
            QVERIFY(e.edtCode->isReadOnly());
            QVERIFY(e.ContactGrid->ReadOnly());
            QVERIFY(!e.btnOK->isVisible());
            QVERIFY(!e.LevelBox->isEnabled());
            QCOMPARE(e.edtName->text(), QStringLiteral("华芯电子（新）"));
            checked = true;
        };
        CustomerManageFrm->btnviewClick();
        QVERIFY(checked);
        // On a fresh database exactly one "查看客户资料" row exists after add, change and view, so only
        // the view writes that log name.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                           {QStringLiteral("查看客户资料")}),
                 1);
    }

    // A failed save says so and leaves the stored partner as it was.
    void editSaveFails_data() { TestDb::addBackendColumn(); }
    void editSaveFails()
    {
        if (!open())
            return;
        // DUP is stored first. The editor below uses "dup", which differs only in case and is
        // still refused as an existing code on every backend.
        add(QStringLiteral("DUP"));
        MsgRecorder boxes;
        CustomerEditFrm->ModiType = 1;
        CustomerEditFrm->CustomType = CustomerKind::Customer;
        CustomerEditFrm->ClearallText();
        CustomerEditFrm->edtCode->setText(QStringLiteral("dup"));
        CustomerEditFrm->edtName->setText(QStringLiteral("另一家"));
        CustomerEditFrm->ContactGrid->SetCells(0, 0, QStringLiteral("赵六"));
        // btnOKClick is called on an editor that was never shown; the refused save stores neither
        // the partner nor the typed contact.
        CustomerEditFrm->btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("保存不成功：编码已经存在")}));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 1);
        // DUP was added without contacts, so the zero count shows the failed save left no contact
        // row either.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM CustomerMan")), 0);
    }

    // Deleting several rows leaves every locked one alone, also when it is not the current row.
    void deleteLeavesLockedRows_data() { TestDb::addBackendColumn(); }
    void deleteLeavesLockedRows()
    {
        if (!open())
            return;
        // A-1 has one contact, so the CustomerMan count after the delete shows that a partner's
        // contacts go with it.
        add(QStringLiteral("A-1"), CustomerKind::Customer, {TModelCustomerMan{0, {}, QStringLiteral("甲")}});
        const TModelcustomer locked = add(QStringLiteral("B-2"));
        add(QStringLiteral("C-3"));
        // Flag value 1 locks B-2; the lock test shows this flag is stored as IsSecrecy = 1.
        QVERIFY(BllCustomer().SetSecrecy({locked.CustomerGuid}, 1));
        QHash<QString, int> rows = listAll(CustomerManageFrm);
        QCOMPARE(rows.size(), 3);
        // A locked row has a red background in grid column 1.
        QCOMPARE(CustomerManageFrm->model->data(CustomerManageFrm->model->index(rows.value("B-2"), 1),
                                                Qt::BackgroundRole)
                     .value<QColor>(),
                 QColor(Qt::red));

        // The current row is locked: nothing happens.
        MsgRecorder boxes;
        // All three rows are selected with the locked row current; the delete then does nothing
        // and shows no box.
        select(CustomerManageFrm, rows.values(), rows.value(QStringLiteral("B-2")));
        CustomerManageFrm->btndeleteClick();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 3);

        // The current row is not locked: the others go, the locked one stays.
        select(CustomerManageFrm, rows.values(), rows.value(QStringLiteral("A-1")));
        CustomerManageFrm->btndeleteClick();
        QCOMPARE(boxes.shown.first().text, QStringLiteral("确定要删除当前记录吗？"));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 1);
        QVERIFY(!BllCustomer().GetCustomer(locked.CustomerGuid).CustomerGuid.isEmpty());
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM CustomerMan")), 0);
        // The grid drops the deleted rows without a new search.
        QCOMPARE(CustomerManageFrm->model->rowCount(), 1);
    }

    // Locking several rows locks each selected row; unlocking frees them again.
    void lockSelectedRows_data() { TestDb::addBackendColumn(); }
    void lockSelectedRows()
    {
        if (!open())
            return;
        add(QStringLiteral("L-1"));
        add(QStringLiteral("L-2"));
        add(QStringLiteral("L-3"));
        QHash<QString, int> rows = listAll(CustomerManageFrm);
        MsgRecorder boxes;
        // L-1 and L-3 are selected and L-2 is not, so a count of 2 shows that only selected rows
        // are locked.
        select(CustomerManageFrm, {rows.value("L-1"), rows.value("L-3")}, rows.value("L-1"));
        CustomerManageFrm->btnlockClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("锁定成功")}));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE IsSecrecy = 1")), 2);
        rows = listAll(CustomerManageFrm);
        // All three rows are selected with the unlocked L-2 current. Unlike delete, unlocking acts
        // on every selected row, including the two locked ones.
        select(CustomerManageFrm, rows.values(), rows.value("L-2"));
        CustomerManageFrm->btnunlockClick();
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE IsSecrecy = 1")), 0);
    }

    // The chooser lists partners of its kind (and of both kinds), waits for
    // typing to pause and returns the chosen code.
    void chooser_data() { TestDb::addBackendColumn(); }
    void chooser()
    {
        if (!open())
            return;
        add(QStringLiteral("C-1"));
        add(QStringLiteral("S-1"), CustomerKind::Supplier);
        add(QStringLiteral("B-1"), CustomerKind::Both);
        add(QStringLiteral("C-2"));
        TChoseCustomerForm *f = ChoseCustomerForm;
        // For suppliers the chooser shows S-1 and B-1: partners of kind Both appear under either
        // kind, and both C rows are left out.
        f->CustomType = CustomerKind::Supplier;
        g_handlers << [](QDialog &d) {
            auto &c = static_cast<TChoseCustomerForm &>(d);
            QCOMPARE(c.windowTitle(), QStringLiteral("选择供应商"));
            QStringList names;
            for (const TModelcustomer &m : c.found())
                names << m.CompanyCode;
            QCOMPARE(names, QStringList({QStringLiteral("S-1"), QStringLiteral("B-1")}));
            // The save button stays disabled until a row is chosen; the double click on index 1
            // picks B-1 and accepts.
            QVERIFY(!c.btnSave->isEnabled());
            c.CompanyListDblClick(1);
        };
        QCOMPARE(Windows::runModal(f), int(QDialog::Accepted));
        QCOMPARE(f->currentcode, QStringLiteral("B-1"));

        // For customers, C-1, B-1 and C-2 make three entries.
        f->CustomType = CustomerKind::Customer;
        g_handlers << [](QDialog &d) {
            auto &c = static_cast<TChoseCustomerForm &>(d);
            QCOMPARE(c.found().size(), 3);
            // The lower-case "c-2" still finds C-2, so the chooser's search ignores case.
            QTest::keyClicks(c.KeyEdit, QStringLiteral("c-2"));
            // Nothing is queried while the user is still typing.
            QCOMPARE(c.found().size(), 3);
            QVERIFY(c.typingTimer->isActive());
            // QTRY_COMPARE keeps processing events until its timeout, which lets typingTimer fire
            // and the delayed query run.
            QTRY_COMPARE(c.found().size(), 1);
            QCOMPARE(c.CompanyList->item(0)->text(), QStringLiteral("C-2 电子有限公司"));
            c.CompanyListDblClick(0);
        };
        QCOMPARE(Windows::runModal(f), int(QDialog::Accepted));
        QCOMPARE(f->currentcode, QStringLiteral("C-2"));
    }

    // Five pasted rows, one repeating an earlier code: none is stored and
    // the message names the row; five good rows are all stored.
    void pasteAllOrNone_data() { TestDb::addBackendColumn(); }
    void pasteAllOrNone()
    {
        if (!open())
            return;
        TCustomerPasteFrm *f = CustomerPasteFrm;
        f->CustomType = CustomerKind::Supplier;
        f->show();
        QCOMPARE(f->windowTitle(), QStringLiteral("粘贴录入供应商资料"));
        // Pasting starts at the grid's top-left cell.
        f->ExcelGrid1->SetCol(0);
        f->ExcelGrid1->SetRow(0);
        f->ExcelGrid1->PasteText(QStringLiteral("P-1\t甲公司\t张三\n P-2 \t乙公司\n50%_x\t丙公司\nP-2\t丁公司\nP-5\t戊公司\n"));
        QCOMPARE(f->gridRows().size(), 5);
        MsgRecorder boxes;
        f->btnSubmitClick();
        QCOMPARE(boxes.shown.size(), 1);
        // Rows are numbered from 1, so the repeated code on the fourth pasted line is reported as
        // "第 4 行".
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("第 4 行")), qPrintable(boxes.shown.first().text));
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("P-2")));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 0);

        // Column 0 of row index 3, the fourth line, becomes P-4, which removes the clash.
        f->ExcelGrid1->SetCells(0, 3, QStringLiteral("P-4"));
        boxes.clear();
        f->btnSubmitClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("保存完成,共保存记录数：5 条")}));
        // The window's CustomType is Supplier, and the five rows are stored with CustomerType 2.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerType = 2")), 5);
        // The lookup of "50%_x" returns that row's name, so % and _ in a code are matched
        // literally, not as wildcards.
        QCOMPARE(BllCustomer().GetCustomerByCode(QStringLiteral("50%_x"), 2).CompanyName, QStringLiteral("丙公司"));
        QCOMPARE(BllCustomer().GetCustomerByCode(QStringLiteral("P-1"), 2).LinkMan, QStringLiteral("张三"));
        f->hide();
    }

    // A CSV whose quote is never closed is refused, naming the line where
    // the quoted field began, and stores nothing.
    void importUnclosedQuote()
    {
        if (!open(QStringLiteral("sqlite")))
            return;
        const QString file = home->file(QStringLiteral("broken.csv"));
        home->writeFile(QStringLiteral("broken.csv"), QStringLiteral("编码,名称\nC1,\"Acme\nC2,Beta\nC3,Gamma\n").toUtf8());
        TCustomerImportFrm *f = CustomerImportFrm;
        f->customertype = CustomerKind::Customer;
        f->show();
        f->FileEdit->setText(file);
        MsgRecorder boxes;
        f->btnImportClick();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("第2行")), qPrintable(boxes.shown.first().text));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 0);
        f->hide();
    }

    // A long import shows how far it got (rows read, then rows saved of the
    // total); cancelled half-way, while reading or while saving, it stores
    // nothing and says so.
    void importProgress_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("cancelAt");   // label of the stage to cancel half-way, or ""
        for (const QString &b : TestDb::backends()) {
            // Each backend gets a run cancelled while reading and one cancelled while saving, with
            // 100000 rows on sqlite and 20000 elsewhere.
            const int rows = b == QLatin1String("sqlite") ? 100000 : 20000;
            QTest::newRow(qPrintable(b + QStringLiteral("-reading"))) << b << rows << QStringLiteral("正在读取");
            QTest::newRow(qPrintable(b + QStringLiteral("-saving"))) << b << rows << QStringLiteral("正在保存");
        }
        // A single uncancelled full import runs on sqlite only.
        QTest::newRow("sqlite-whole") << QStringLiteral("sqlite") << 100000 << QString();
    }
    void importProgress()
    {
        if (!open())
            return;
        QFETCH(int, rows);
        QFETCH(QString, cancelAt);
        QByteArray csv = QStringLiteral("编码,名称\n").toUtf8();
        // The longest line, "P100000,Company 100000\n", is 23 bytes, so 24 bytes per row is enough
        // for reserve.
        csv.reserve(rows * 24);
        for (int i = 1; i <= rows; ++i)
            csv += "P" + QByteArray::number(i) + ",Company " + QByteArray::number(i) + "\n";
        home->writeFile(QStringLiteral("many.csv"), csv);

        qint64 lastRead = 0, lastSaved = 0, savedTotal = 0;
        const QString shotDir = qEnvironmentVariable("ZELKO_SHOT_DIR");
        const QString shot = shotDir.isEmpty() ? QString() : shotDir + QStringLiteral("/import-progress.png");
        // The observer is called on each progress update. It tells the stages apart by label
        // prefix and keeps the last done value of each, plus the save total.
        TWorkProgress::observer = [&](TWorkProgress &p, qint64 done, qint64 total) {
            const QString label = p.dialog()->labelText();
            if (label.startsWith(QStringLiteral("正在读取")))
                lastRead = done;
            else if (label.startsWith(QStringLiteral("正在保存"))) {
                lastSaved = done;
                savedTotal = total;
                // The saving label must show the total, for example "/20000".
                QVERIFY2(label.contains(QStringLiteral("/%1").arg(rows)), qPrintable(label));
            }
            // Cancels the chosen stage once done reaches half the rows, for example 10000 of
            // 20000.
            if (!cancelAt.isEmpty() && label.startsWith(cancelAt) && done >= rows / 2)
                p.cancel();
            // ZELKO_SHOT_DIR: a picture of the screen half-way through the save.
            if (!shot.isEmpty() && cancelAt.isEmpty() && label.startsWith(QStringLiteral("正在保存"))
                && done >= rows / 2 && !QFileInfo::exists(shot)) {
                // The progress dialog is shown and given 300 ms to paint. grabWindow(0) then
                // captures the whole primary screen, only once, because the file then exists.
                p.dialog()->show();
                QTest::qWait(300);
                QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            }
        };
        TCustomerImportFrm *f = CustomerImportFrm;
        f->customertype = CustomerKind::Customer;
        f->show();
        // Only the first two field boxes are ticked, matching the file's two columns, code and
        // name.
        for (int i = 0; i < f->fieldChecks.size(); ++i)
            f->fieldChecks[i]->setChecked(i <= 1);
        f->FileEdit->setText(home->file(QStringLiteral("many.csv")));
        MsgRecorder boxes;
        f->btnImportClick();
        // Cleared straight after the import: the lambda captures locals of this function and must
        // not run once it returns.
        TWorkProgress::observer = {};
        f->hide();

        // Every row, including those cancelled while saving, first reads at least half the file.
        QVERIFY(lastRead >= rows / 2);
        if (cancelAt.isEmpty()) {
            QCOMPARE(lastSaved, qint64(rows));
            QCOMPARE(savedTotal, qint64(rows));
            QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), rows);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("导入已取消，没有保存任何记录。")}));
        // A cancel while saving stops between half and the total. A stored count of zero then
        // shows that the rows saved before the cancel were not kept.
        if (cancelAt == QStringLiteral("正在保存"))
            QVERIFY(lastSaved >= rows / 2 && lastSaved < rows);
        else
            QCOMPARE(lastSaved, qint64(0));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 0);
    }

    // The LibreOffice-made partner lists import whole; a second import of
    // the same file stores nothing and names the first clashing row.
    void importFixtures_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("file");
        // Each backend is paired with each of the three file formats.
        for (const QString &b : TestDb::backends())
            for (const char *ext : {"xls", "xlsx", "csv"})
                QTest::newRow(qPrintable(b + QLatin1Char('-') + QLatin1String(ext)))
                    << b << QStringLiteral("customers-sample.") + QLatin1String(ext);
    }
    void importFixtures()
    {
        if (!open())
            return;
        QFETCH(QString, file);
        TCustomerImportFrm *f = CustomerImportFrm;
        f->customertype = CustomerKind::Customer;
        f->show();
        for (int i = 0; i < f->fieldChecks.size(); ++i)
            f->fieldChecks[i]->setChecked(i <= 3 || i == 6); // code, name, contact, telephone, address
        f->FileEdit->setText(fixture(file));
        MsgRecorder boxes;
        f->btnImportClick();
        // The sample holds three records, and all three must be imported.
        QCOMPARE(boxes.texts(),
                 QStringList({QStringLiteral("文件导入完成，记录总数：3\n符合规则导入成功：3")}));
        BllCustomer store;
        TModelcustomer c = store.GetCustomerByCode(QStringLiteral("KH-001"), 1);
        QCOMPARE(c.CompanyName, QStringLiteral("深圳市华芯电子有限公司"));
        QCOMPARE(c.LinkMan, QStringLiteral("张三"));
        QCOMPARE(c.Phone, QStringLiteral("0755-83210001"));
        QCOMPARE(c.Address, QStringLiteral("深圳市福田区华强北路1号"));
        c = store.GetCustomerByCode(QStringLiteral("10086"), 1);
        // Quotes and a comma inside a field survive: the file's quoting is undone, and the address
        // keeps its comma.
        QCOMPARE(c.CompanyName, QStringLiteral("Shanghai \"Star\" Parts, Ltd."));
        QCOMPARE(c.Phone, QStringLiteral("13800138000"));
        QCOMPARE(c.Address, QStringLiteral("上海市,黄浦区"));
        // This code contains _ and %, and it is still found exactly.
        QCOMPARE(store.GetCustomerByCode(QStringLiteral("kh_50%"), 1).Address, QStringLiteral("北京市海淀区"));

        boxes.clear();
        f->show();
        f->btnImportClick();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.startsWith(QStringLiteral("写入数据失败：第 2 行")),
                 qPrintable(boxes.shown.first().text));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer")), 3);

        // More ticked boxes than the file has columns.
        boxes.clear();
        // Ticking every box asks for more columns than the file has, and the import is refused
        // with that message.
        for (QCheckBox *c2 : f->fieldChecks)
            c2->setChecked(true);
        f->btnImportClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("导入文件的数据列小于选择的列")}));
        f->hide();
    }

    // Hand-over moves exactly the selected partners to the chosen colleague.
    void handOver_data() { TestDb::addBackendColumn(); }
    void handOver()
    {
        if (!open())
            return;
        add(QStringLiteral("H-1"), CustomerKind::Supplier);
        add(QStringLiteral("H-2"), CustomerKind::Supplier);
        add(QStringLiteral("H-3"), CustomerKind::Supplier);
        MsgRecorder boxes;
        // CustomerProvider is the supplier window, and it lists the three suppliers.
        QHash<QString, int> rows = listAll(CustomerProvider);
        QCOMPARE(rows.size(), 3);
        CustomerProvider->DBGridEh1->selectionModel()->clear();
        // Nothing is selected, so the hand-over stops with a prompt; no handler is queued for this
        // call.
        CustomerProvider->btngiveClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("请选中需要分配的供应商")}));
        boxes.clear();
        select(CustomerProvider, {rows.value("H-1"), rows.value("H-3")}, rows.value("H-1"));
        g_handlers << [](QDialog &d) {
            auto &u = static_cast<Tchoserecvfrm &>(d);
            // The colleague is chosen by display name in EdtSeller, and the handler then accepts.
            u.EdtSeller->setCurrentText(QStringLiteral("同事"));
            u.accept();
        };
        CustomerProvider->btngiveClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("分配成功!")}));
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM Customer WHERE AddUserID = ? AND AddUserName = ?");
        // Both the owner id and the owner name change, on exactly the two selected partners, while
        // H-2 stays with the administrator.
        QCOMPARE(countRows(sql, {otherId, QStringLiteral("同事")}), 2);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CompanyCode = ? AND AddUserID = ?"),
                           {QStringLiteral("H-2"), adminId}),
                 1);
    }

    // An ordinary user sees another user's partners only with "2001".
    void ownership_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("visible");
        for (const QString &b : TestDb::backends()) {
            // Expected visible counts: 1 for the user's own partner only, 2 with right "2001", and
            // 1 with "2002", which does not widen the view.
            QTest::newRow(qPrintable(b + QStringLiteral("-own"))) << b << QStringList() << 1;
            QTest::newRow(qPrintable(b + QStringLiteral("-2001"))) << b << QStringList({QStringLiteral("2001")}) << 2;
            QTest::newRow(qPrintable(b + QStringLiteral("-2002"))) << b << QStringList({QStringLiteral("2002")}) << 1;
        }
    }
    void ownership()
    {
        if (!open())
            return;
        QFETCH(QStringList, rights);
        QFETCH(int, visible);
        // MINE is added as otherId and THEIRS as plainId; the list is then viewed as otherId
        // holding the row's rights.
        loginAs(otherId, QStringLiteral("同事"), 0);
        add(QStringLiteral("MINE"));
        loginAs(plainId, QStringLiteral("业务员"), 0);
        add(QStringLiteral("THEIRS"));
        loginAs(otherId, QStringLiteral("同事"), 0, rights);
        const QHash<QString, int> rows = listAll(CustomerManageFrm);
        QCOMPARE(rows.size(), visible);
        QVERIFY(rows.contains(QStringLiteral("MINE")));
        // The search box does not reach past the rule either.
        CustomerManageFrm->KeyEdit->setText(QStringLiteral("THEIRS"));
        CustomerManageFrm->BtnFindClick();
        // Searching for THEIRS finds it only when it is visible: visible − 1 gives 1 or 0.
        QCOMPARE(CustomerManageFrm->model->rowCount(), visible - 1);
        CustomerManageFrm->KeyEdit->clear();
    }

    // The quotation detail panel hides colleagues' enquirer contacts and
    // masks the quoting party of their quotes unless the user holds "4001".
    void quoteDetails_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("quoter");
        QTest::addColumn<QString>("linkman");
        for (const QString &b : TestDb::backends()) {
            // Expected results by row. The administrator sees both lines with quoter and contact.
            // Type 2 sees both lines with the quoter shown as "***" and no contact, and with
            // "4001" the quoter appears but the contact stays hidden. An ordinary user sees only
            // the own line.
            QTest::newRow(qPrintable(b + QStringLiteral("-admin"))) << b << 1 << QStringList() << 2
                                                                   << QStringLiteral("报价甲") << QStringLiteral("询价人甲");
            QTest::newRow(qPrintable(b + QStringLiteral("-kind2"))) << b << 2 << QStringList() << 2
                                                                   << QStringLiteral("***") << QString();
            QTest::newRow(qPrintable(b + QStringLiteral("-kind2-4001")))
                << b << 2 << QStringList({QStringLiteral("4001")}) << 2 << QStringLiteral("报价甲") << QString();
            QTest::newRow(qPrintable(b + QStringLiteral("-ordinary"))) << b << 0 << QStringList() << 1
                                                                      << QString() << QString();
        }
    }
    void quoteDetails()
    {
        if (!open())
            return;
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(int, lines);
        QFETCH(QString, quoter);
        QFETCH(QString, linkman);
        add(QStringLiteral("Q-1"));
        TBaseDbMrg *p = DataModule1->DBOperate;
        // One insert is reused for both enquiries on Q-1. The bound values are, in order: guid,
        // model, contact, AddUserID, AddUserName, UpdateUserID and CreateTime.
        const QString line = QStringLiteral(
            "INSERT INTO QuotePrice (QuotePriceGUID, PModel, PQuantity, CompanyCode, Linkman, Phone, AddUserID, "
            "AddUserName, UpdateUserID, CreateTime, QuoteType, Finished) VALUES (?, ?, 10, 'Q-1', ?, '123', ?, ?, ?, ?, 1, 1)");
        // ExecAnSql returns 1 for each single-row insert.
        QCOMPARE(p->ExecAnSql(line, {QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("LM358"),
                                     QStringLiteral("询价人甲"), adminId, QStringLiteral("管理员"), adminId,
                                     QDateTime(QDate(2024, 1, 1), QTime(8, 0))}),
                 1);
        QCOMPARE(p->ExecAnSql(line, {QStringLiteral("{00000000-0000-0000-0000-000000000002}"), QStringLiteral("NE555"),
                                     QStringLiteral("询价人乙"), plainId, QStringLiteral("业务员"), plainId,
                                     QDateTime(QDate(2024, 1, 2), QTime(8, 0))}),
                 1);
        // Only the administrator's enquiry gets a quote row, so only that line has a quoting
        // party.
        QCOMPARE(p->ExecAnSql(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoLinkMan, QuotePrice, AddUserID, "
                                             "AddUserName) VALUES (?, ?, '1.5', ?, ?)"),
                              {QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("报价甲"), adminId,
                               QStringLiteral("管理员")}),
                 1);
        // "2001" is always added so that Q-1, owned by the administrator, is visible to plainId;
        // the rights column only adds "4001".
        loginAs(plainId, QStringLiteral("业务员"), userType, rights + QStringList{QStringLiteral("2001")});
        const QHash<QString, int> rows = listAll(CustomerManageFrm);
        // Quotecount counts both enquiries whatever the viewer may see.
        QCOMPARE(CustomerManageFrm->model->value(rows.value("Q-1"), QStringLiteral("Quotecount")).toInt(), 2);
        CustomerManageFrm->DBGridEh1->selectionModel()->clear();
        // Making Q-1 current, with the selection empty, loads its lines into detailModel.
        CustomerManageFrm->DBGridEh1->setCurrentIndex(CustomerManageFrm->model->index(rows.value("Q-1"), 0));
        TQueryTableModel *m = CustomerManageFrm->detailModel;
        QCOMPARE(m->rowCount(), lines);
        QCOMPARE(CustomerManageFrm->DetailGrid->isHidden(), false);
        // The last row is the user's own enquiry: its contact is always shown.
        QCOMPARE(m->value(lines - 1, QStringLiteral("Linkman")).toString(), QStringLiteral("询价人乙"));
        // With two lines, row 0 is the administrator's LM358 enquiry. Its phone is hidden together
        // with its contact: it is empty exactly when the expected contact is empty.
        if (lines == 2) {
            QCOMPARE(m->value(0, QStringLiteral("PModel")).toString(), QStringLiteral("LM358"));
            QCOMPARE(m->value(0, QStringLiteral("baolinkman")).toString(), quoter);
            QCOMPARE(m->value(0, QStringLiteral("Linkman")).toString(), linkman);
            QCOMPARE(m->value(0, QStringLiteral("Phone")).toString(), linkman.isEmpty() ? QString() : QStringLiteral("123"));
        }
    }

    // Notes are changed and deleted only by their author or an administrator;
    // a change keeps the author.
    void notesByAuthor_data() { TestDb::addBackendColumn(); }
    void notesByAuthor()
    {
        if (!open())
            return;
        const TModelcustomer c = add(QStringLiteral("T-1"));
        // The note is written by otherId.
        loginAs(otherId, QStringLiteral("同事"), 0, {QStringLiteral("2001")});
        TModelCustomTrace t;
        t.CustomerID = c.CustomerID;
        t.Title = QStringLiteral("拜访");
        t.TraceTime = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
        QVERIFY(BllCustomer().AddTrace(t));

        TCustomerTraceManageFrm *list = CustomerTraceManageFrm;
        list->CustomerID = c.CustomerID;
        loginAs(plainId, QStringLiteral("业务员"), 0, {QStringLiteral("2001")});
        // plainId is given both note button rights, so only the author rule can refuse the change
        // and the delete.
        UserRightList = {QStringLiteral("CustomerTraceManageFrmModiBtn"),
                         QStringLiteral("CustomerTraceManageFrmDelBtn")};
        MsgRecorder boxes;
        g_handlers << [](QDialog &d) {
            auto &l = static_cast<TCustomerTraceManageFrm &>(d);
            QCOMPARE(l.model->rowCount(), 1);
            // Both buttons are refused with the author messages. The BllCustomer calls that follow
            // are refused as well, so the rule also holds below the window.
            l.btnModifyClick();
            l.btnDeleteClick();
        };
        Windows::runModal(list);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("只能修改自己的跟进记录"),
                                             QStringLiteral("只能删除自己的跟进记录")}));
        QVERIFY(!BllCustomer().ChangeTrace(t));
        QVERIFY(!BllCustomer().RemoveTrace(t.TraceID));

        // The author changes it through the note window.
        loginAs(otherId, QStringLiteral("同事"), 0, {QStringLiteral("2001")});
        boxes.clear();
        g_handlers << [](QDialog &d) {
            auto &l = static_cast<TCustomerTraceManageFrm &>(d);
            // Queued from inside the outer handler, this handler is the next one taken: it drives
            // the note window opened by btnModifyClick while the list dialog is still running.
            g_handlers << [](QDialog &n) {
                auto &note = static_cast<TCustomerTraceFrm &>(n);
                QCOMPARE(note.lbltitle->text(), QStringLiteral("拜访"));
                note.lbltitle->setText(QStringLiteral("再次拜访"));
                note.btnSaveClick();
            };
            l.btnModifyClick();
            // After the save, the list model already shows the new title.
            QCOMPARE(l.model->value(0, QStringLiteral("Title")).toString(), QStringLiteral("再次拜访"));
        };
        Windows::runModal(list);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要保存吗？")}));

        // An administrator changes it; the author stays.
        loginAs(adminId, QStringLiteral("管理员"), 1);
        TModelCustomTrace r = BllCustomer().GetTrace(t.TraceID);
        r.Remark = QStringLiteral("管理员补充");
        // Here the administrator changes and deletes someone else's note. The author id and name
        // stay those of otherId, and the title from the author's change is kept.
        QVERIFY(BllCustomer().ChangeTrace(r));
        r = BllCustomer().GetTrace(t.TraceID);
        QCOMPARE(r.AddUserid, otherId);
        QCOMPARE(r.AddUsername, QStringLiteral("同事"));
        QCOMPARE(r.Title, QStringLiteral("再次拜访"));
        QVERIFY(BllCustomer().RemoveTrace(t.TraceID));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot of the class in
// order.
QTEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
