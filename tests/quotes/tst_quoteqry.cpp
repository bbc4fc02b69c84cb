// The enquiry query window and the quote dialog on every backend the tests
// can reach: which lines each kind of account sees and which contacts reach
// the grid masked, deleting single quotes and lines (others' lines stay),
// quoting (a refused quote is reported as such), the day range, the sales
// order made of selected lines, and the wiring of the main and reminder
// windows.
#include "accountfixture.h"
#include "ui/choseoptionform.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "customers/customerwindows.h"
#include "quotes/bllquoteprice.h"
#include "quotes/quoteagainfrm.h"
#include "quotes/quotepriceqryform.h"
#include "quotes/quotewindows.h"
#include "sales/order_addsellform.h"
#include "sales/saleswindows.h"
#include "sales/sellentrycalc.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace AccountFixture;

namespace {

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;
int g_shown = 0;

int scriptedModal(QDialog &d)
{
    ++g_shown;
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    const int r = d.result();
    if (d.isVisible())
        d.reject();
    d.hide();
    return r;
}

const QStringList kRights{QStringLiteral("QuotePriceQryFormBtnFind"), QStringLiteral("QuotePriceQryFormBtnDel"),
                          QStringLiteral("QuotePriceQryFormbtnmodify"), QStringLiteral("QuotePriceQryFormbtnsellorder")};

int countRows(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const int n = q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

int finished(const QString &guid)
{
    return countRows(QStringLiteral("SELECT Finished FROM QuotePrice WHERE QuotePriceGUID = ?"), {guid});
}

QStringList models(const TQuotePriceQryForm *f)
{
    QStringList out;
    for (int r = 0; r < f->model->rowCount(); ++r)
        out << f->model->text(r, QStringLiteral("PModel"));
    out.sort();
    return out;
}

int rowOfModel(const TQuotePriceQryForm *f, const QString &model)
{
    for (int r = 0; r < f->model->rowCount(); ++r)
        if (f->model->text(r, QStringLiteral("PModel")) == model)
            return r;
    return -1;
}

QStringList detailRow(const TQuotePriceQryForm *f, int row)
{
    QStringList out;
    for (int c = 0; c < TQuotePriceQryForm::DetailColumnCount; ++c)
        out << f->detailModel->item(row, c)->text();
    return out;
}

} // namespace

class TestQuoteQry : public QObject
{
    Q_OBJECT

    TempHome *home = nullptr;
    int meId = 0, colleagueId = 0, bossId = 0, deskId = 0;
    QString mine, theirs, handed;   // lines: mine, the colleague's, the colleague's handed to me

    // A line entered by the user; quoted (first quote by the same user) when price is set.
    QString addLine(int userId, const QString &user, const QString &model, const QString &code,
                    const QString &price = QString(), double quantity = 10)
    {
        TModelQuotePrice l;
        l.PModel = model;
        l.PProductor = QStringLiteral("TI");
        l.PPackage = QStringLiteral("SOP8");
        l.PProductDate = QStringLiteral("2024");
        l.PQuantity = quantity;
        l.CompanyCode = code;
        l.Linkman = user + QStringLiteral("的客户");
        l.Phone = QStringLiteral("138-") + model;
        l.QuotePrice = price;
        l.BaoCmpCode = QStringLiteral("ZELKO");
        l.BaoLinkMan = user;
        l.BaoPhone = QStringLiteral("0755-8888");
        l.AddUserID = userId;
        l.AddUserName = user;
        l.UpdateUserID = userId;
        QString error;
        if (!BllQuotePrice().AddQuotePrice(l, &error))
            qWarning() << error;
        return l.QuotePriceGUID;
    }

    bool open()
    {
        QFETCH(QString, backend);
        if (!AccountFixture::openFresh(backend))
            return false;
        meId = addAccount(QStringLiteral("业务员"), QStringLiteral("pw"), 0);
        colleagueId = addAccount(QStringLiteral("同事"), QStringLiteral("pw"), 0);
        bossId = addAccount(QStringLiteral("经理"), QStringLiteral("pw"), 1);
        deskId = addAccount(QStringLiteral("跟单"), QStringLiteral("pw"), 2);
        CompanyCode = QStringLiteral("ZELKO");
        CompanyTel = QStringLiteral("0755-8888");
        g_handlers.clear();
        g_shown = 0;
        mine = addLine(meId, QStringLiteral("业务员"), QStringLiteral("LM358"), QStringLiteral("KH-1"));
        theirs = addLine(colleagueId, QStringLiteral("同事"), QStringLiteral("NE555"), QStringLiteral("KH-2"),
                         QStringLiteral("1.5"));
        handed = addLine(colleagueId, QStringLiteral("同事"), QStringLiteral("TL431"), QStringLiteral("KH-3"));
        pool()->ExecAnSql(QStringLiteral("UPDATE QuotePrice SET UpdateUserID = ? WHERE QuotePriceGUID = ?"),
                          {meId, handed});
        // The colleague quotes my line.
        BllQuotePrice().AddAgainQuote(mine, QStringLiteral("GYS-9"), QStringLiteral("赵六"), QStringLiteral("021-9"),
                                      QStringLiteral("0.8"), QString(), QStringLiteral("同事"), colleagueId);
        return meId > 0 && colleagueId > 0 && bossId > 0 && deskId > 0 && !mine.isEmpty() && !theirs.isEmpty()
               && !handed.isEmpty();
    }

    TQuotePriceQryForm *form()
    {
        auto *f = Windows::find<TQuotePriceQryForm>();
        f->model->clear();
        f->show();
        return f;
    }

private slots:
    void initTestCase()
    {
        home = new TempHome;
        InstallCustomerWindows();
        InstallQuoteWindows();
        InstallSalesWindows();
        Windows::setModalRunner(scriptedModal);
    }

    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        TestDb::close();
        delete home;
    }

    // Ordinary accounts see their own and handed lines, kind 2 and
    // administrators all; the enquirer's contact of another user's line is
    // blank in the grid's data (administrators see it), and the quoting party
    // of another user's quote is "***" without "4001". Unquoted lines are red.
    void visibilityAndMasking_data() { TestDb::addBackendColumn(); }
    void visibilityAndMasking()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        struct Case {
            int id;
            const char *name;
            int type;
            QStringList data;
            QStringList lines;
            bool contactsOfOthers;
            bool quoterShown;
        };
        const QList<Case> cases{
            {meId, "业务员", 0, {}, {"LM358", "TL431"}, false, false},
            {meId, "业务员", 0, {QStringLiteral("4001")}, {"LM358", "TL431"}, false, true},
            {deskId, "跟单", 2, {}, {"LM358", "NE555", "TL431"}, false, false},
            {bossId, "经理", 1, {}, {"LM358", "NE555", "TL431"}, true, true},
        };
        for (const Case &c : cases) {
            TestUser::Scope user(c.id, QString::fromUtf8(c.name), c.type, c.data, kRights);
            TQuotePriceQryForm *f = form();
            QCOMPARE(f->Query(), int(c.lines.size()));
            QCOMPARE(models(f), c.lines);
            QCOMPARE(f->lblcount->text(), QStringLiteral("记录条数:%1").arg(c.lines.size()));
            const int handedRow = rowOfModel(f, QStringLiteral("TL431"));
            QCOMPARE(f->model->text(handedRow, QStringLiteral("Linkman")).isEmpty(), !c.contactsOfOthers);
            QCOMPARE(f->model->text(handedRow, QStringLiteral("Phone")).isEmpty(), !c.contactsOfOthers);
            const int mineRow = rowOfModel(f, QStringLiteral("LM358"));
            QCOMPARE(f->model->data(f->model->index(handedRow, 0), Qt::BackgroundRole).value<QColor>(),
                     TQuoteListModel::UnfinishedColor());
            QCOMPARE(f->model->cellText(handedRow, 0), QStringLiteral("未完成"));
            QCOMPARE(f->model->cellText(mineRow, 0), QStringLiteral("已完成"));
            // The quote the colleague recorded on my line.
            f->quotegrid->setCurrentIndex(f->model->index(mineRow, 1));
            QVERIFY(f->DetailPanel->isVisibleTo(f));
            QCOMPARE(f->detailModel->rowCount(), 1);
            const QStringList quote = detailRow(f, 0);
            if (c.quoterShown)
                QCOMPARE(quote.mid(0, 3), QStringList({"GYS-9", "赵六", "021-9"}));
            else
                QCOMPARE(quote.mid(0, 3), QStringList({"***", "***", "***"}));
            QCOMPARE(quote.at(TQuotePriceQryForm::DtPrice), QStringLiteral("0.8"));
            // An unquoted line has no quotes panel.
            f->quotegrid->setCurrentIndex(f->model->index(handedRow, 1));
            QVERIFY(!f->DetailPanel->isVisibleTo(f));

            // A reminder's line: the same masking, no row rule.
            QVERIFY(f->loadonequote(theirs, true));
            QCOMPARE(models(f), QStringList{"NE555"});
            QCOMPARE(f->model->text(0, QStringLiteral("Linkman")).isEmpty(), !c.contactsOfOthers);
            QCOMPARE(f->lblcount->text(), QStringLiteral("记录条数:1"));
            f->hide();
        }
        QCOMPARE(boxes.shown.size(), 0);
    }

    // Filters: a day range runs to the end of its last day, equal days leave
    // the date out, a part number matches from its start, nothing found says so.
    void filters_data() { TestDb::addBackendColumn(); }
    void filters()
    {
        if (!open())
            return;
        TestUser::Scope user(bossId, QStringLiteral("经理"), 1);
        MsgRecorder boxes;
        TQuotePriceQryForm *f = form();
        const QDate today = QDate::currentDate();
        f->datetime1->setDate(today.addDays(-3));
        f->datetime2->setDate(today);
        QCOMPARE(f->Query(), 3);
        f->datetime2->setDate(today.addDays(-1));
        QCOMPARE(f->Query(), 0);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("提醒"));
        QCOMPARE(boxes.shown.first().text, QStringLiteral("没有符合条件的记录"));
        f->datetime1->setDate(today.addDays(-1));
        QCOMPARE(f->Query(), 3);   // equal days: no date condition
        f->edtProductor->setText(QStringLiteral("lm3"));
        QCOMPARE(f->Query(), 1);
        f->edtProductor->setText(QStringLiteral("M358"));
        QCOMPARE(f->Query(true), 0);
        f->edtProductor->clear();
        f->cbbstatus->setCurrentIndex(2);   // 未报价
        QCOMPARE(f->Query(), 1);
        f->cbbstatus->setCurrentIndex(0);
        f->EdtQuoteTarget->setText(QStringLiteral("KH-2"));
        QCOMPARE(f->Query(), 1);
        f->EdtQuoteTarget->clear();
        // Enter in a filter box runs the query once.
        f->edtProductor->setText(QStringLiteral("NE"));
        boxes.clear();
        f->model->clear();
        QTest::keyClick(f->edtProductor, Qt::Key_Return);
        QCOMPARE(models(f), QStringList{"NE555"});
        f->edtProductor->clear();

        // A list longer than the first screen arrives whole, in entry order.
        TModelQuotePriceList many;
        for (int i = 0; i < TQuotePriceQryForm::FirstScreenRows + 50; ++i) {
            TModelQuotePrice l;
            l.PModel = QStringLiteral("BAT%1").arg(i, 3, 10, QLatin1Char('0'));
            l.PQuantity = 1;
            many << l;
        }
        QVERIFY(BllQuotePrice().AddQuotePriceList(many));
        QCOMPARE(f->Query(), TQuotePriceQryForm::FirstScreenRows + 53);
        QCOMPARE(f->lblcount->text(), QStringLiteral("记录条数:%1").arg(TQuotePriceQryForm::FirstScreenRows + 53));
        QCOMPARE(f->model->text(f->model->rowCount() - 1, QStringLiteral("PModel")),
                 QStringLiteral("BAT%1").arg(TQuotePriceQryForm::FirstScreenRows + 49));
        f->hide();
    }

    // Deleting the only quote of a line (by its key) returns the line to
    // "未完成"; another user's quote on another user's line is refused.
    void deleteQuotes_data() { TestDb::addBackendColumn(); }
    void deleteQuotes()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        {
            TestUser::Scope user(deskId, QStringLiteral("跟单"), 2, {}, kRights);
            TQuotePriceQryForm *f = form();
            f->Query();
            f->quotegrid->setCurrentIndex(f->model->index(rowOfModel(f, QStringLiteral("NE555")), 1));
            QCOMPARE(f->detailModel->rowCount(), 1);
            f->DeleteQuote(0);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("只能删除自己的报价！")});
            QCOMPARE(boxes.shown.first().caption, QStringLiteral("错误"));
            QCOMPARE(finished(theirs), 1);
            f->hide();
        }
        boxes.clear();
        TestUser::Scope user(colleagueId, QStringLiteral("同事"), 0, {}, kRights);
        TQuotePriceQryForm *f = form();
        f->Query();
        const int row = rowOfModel(f, QStringLiteral("NE555"));
        f->quotegrid->setCurrentIndex(f->model->index(row, 1));
        QCOMPARE(f->detailModel->rowCount(), 1);
        boxes.answers = {false};
        f->DeleteQuote(0);
        QCOMPARE(finished(theirs), 1);
        f->DeleteQuote(0);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要删除该报价吗？"), QStringLiteral("确定要删除该报价吗？")}));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePriceGUID = ?"), {theirs}), 0);
        QCOMPARE(finished(theirs), 0);
        QCOMPARE(f->model->cellText(row, 0), QStringLiteral("未完成"));
        QCOMPARE(f->model->data(f->model->index(row, 3), Qt::BackgroundRole).value<QColor>(),
                 TQuoteListModel::UnfinishedColor());
        QVERIFY(!f->DetailPanel->isVisibleTo(f));
        f->hide();
    }

    // A delete of several rows that include another user's line deletes only
    // the user's own, with its quotes, logs it and says what was left.
    void deleteLines_data() { TestDb::addBackendColumn(); }
    void deleteLines()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TestUser::Scope user(deskId, QStringLiteral("跟单"), 2, {}, kRights);
        const QString own = addLine(deskId, QStringLiteral("跟单"), QStringLiteral("AD620"), QStringLiteral("KH-4"),
                                    QStringLiteral("3"));
        TQuotePriceQryForm *f = form();
        QCOMPARE(f->Query(), 4);
        // The current row is the user's own; the selection holds all.
        f->quotegrid->setCurrentIndex(f->model->index(rowOfModel(f, QStringLiteral("AD620")), 1));
        f->quotegrid->selectAll();
        f->BtnDelClick();
        QCOMPARE(boxes.texts().first(), QStringLiteral("确定要删除该询价及它的所有报价记录吗？"));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("警告"));
        QVERIFY(boxes.texts().last().startsWith(QStringLiteral("只能删除自己添加的询报价记录")));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 3);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE QuotePriceGUID = ?"), {own}), 0);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePriceGUID = ?"), {own}), 0);
        QCOMPARE(models(f), QStringList({"LM358", "NE555", "TL431"}));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ? AND OperateType = 3"),
                           {QStringLiteral("询报价查询窗体--删除询报价记录")}),
                 1);

        // Only others' lines: nothing deleted.
        boxes.clear();
        f->quotegrid->selectAll();
        f->BtnDelClick();
        QCOMPARE(boxes.texts().last(), QStringLiteral("只能删除自己添加的询报价记录"));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 3);
        f->hide();
    }

    // "报价": a customer's enquiry is quoted by the own company (filled in),
    // stored with the line finished and the row refreshed; a quote the store
    // refuses is reported as a failure and leaves the line unfinished.
    void quoteDialog_data() { TestDb::addBackendColumn(); }
    void quoteDialog()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TestUser::Scope user(meId, QStringLiteral("业务员"), 0, {}, kRights);
        TQuotePriceQryForm *f = form();
        f->Query();
        const int row = rowOfModel(f, QStringLiteral("TL431"));
        f->quotegrid->setCurrentIndex(f->model->index(row, 1));

        g_handlers << [&](QDialog &d) {
            auto &q = static_cast<TQuoteAgainFrm &>(d);
            QCOMPARE(q.windowTitle(), QStringLiteral("报价"));
            QCOMPARE(q.quotepriceGuid, handed);
            QCOMPARE(q.edtcode->text(), QStringLiteral("ZELKO"));
            QCOMPARE(q.lbllinkman->text(), QStringLiteral("业务员"));
            QCOMPARE(q.lbltel->text(), QStringLiteral("0755-8888"));
            // Too long for the column: refused, the dialog stays.
            q.lblprice->setText(QStringLiteral("1234567890.12345678901"));
            q.btnsaveClick();
            QVERIFY(q.isVisible());
            QVERIFY(boxes.texts().last().startsWith(QStringLiteral("保存报价失败")));
            // Not a number: the price box keeps the focus, nothing is said.
            boxes.clear();
            q.lblprice->setText(QStringLiteral("-"));
            q.btnsaveClick();
            QVERIFY(boxes.shown.isEmpty());
            QVERIFY(q.isVisible());
            q.lblprice->setText(QStringLiteral("0.42"));
            q.lblremark->setText(QStringLiteral("含税"));
            q.btnsaveClick();
        };
        f->btnmodifyClick();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存报价成功!")});
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePriceGUID = ? AND QuotePrice = '0.42' "
                                          "AND BaoCmpCode = 'ZELKO' AND BaoPhone = '0755-8888' AND AddUserID = ?"),
                           {handed, meId}),
                 1);
        QCOMPARE(finished(handed), 1);
        QCOMPARE(f->model->cellText(row, 0), QStringLiteral("已完成"));
        QCOMPARE(f->detailModel->rowCount(), 1);
        // Closing emptied the dialog.
        auto *dialog = f->QuoteDialog();
        QVERIFY(dialog->quotepriceGuid.isEmpty());
        QVERIFY(dialog->lblprice->text().isEmpty());

        // An own enquiry leaves the quoting party to the user; a refused
        // quote shows failure and the line stays unfinished.
        const QString own = addLine(meId, QStringLiteral("业务员"), QStringLiteral("OP07"), QStringLiteral("ZELKO"));
        pool()->ExecAnSql(QStringLiteral("UPDATE QuotePrice SET QuoteType = 2 WHERE QuotePriceGUID = ?"), {own});
        f->Query();
        f->quotegrid->setCurrentIndex(f->model->index(rowOfModel(f, QStringLiteral("OP07")), 1));
        boxes.clear();
        g_handlers << [&](QDialog &d) {
            auto &q = static_cast<TQuoteAgainFrm &>(d);
            QVERIFY(q.edtcode->text().isEmpty());
            QVERIFY(q.lbllinkman->text().isEmpty());
            q.lblprice->setText(QStringLiteral("2"));
            q.edtcode->setText(QStringLiteral("GYS-1"));
            q.btnsaveClick();   // no contact: stays
            QVERIFY(q.isVisible());
            pool()->ExecAnSql(QStringLiteral("DELETE FROM QuotePrice WHERE QuotePriceGUID = ?"), {own});
            q.lbllinkman->setText(QStringLiteral("孙七"));
            q.btnsaveClick();   // the line is gone
            QVERIFY(q.isVisible());
            boxes.choices = {MsgBox::No};
        };
        f->btnmodifyClick();
        QVERIFY(!boxes.texts().contains(QStringLiteral("保存报价成功!")));
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("保存报价失败")));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePriceGUID = ?"), {own}), 0);
        f->hide();
    }

    // A customer's enquiry quoted while the company profile has no code: the
    // refusal says why instead of only moving the focus.
    void quoteWithoutCompanyCode()
    {
        MsgRecorder boxes;
        const QString code = CompanyCode;
        CompanyCode.clear();
        TQuoteAgainFrm q;
        q.quotepriceGuid = NewGuid();
        q.quotetype = QuoteKind::Customer;
        q.show();
        QVERIFY(q.edtcode->text().isEmpty());
        q.lblprice->setText(QStringLiteral("0.5"));
        q.lbllinkman->setText(QStringLiteral("业务员"));
        q.btnsaveClick();
        CompanyCode = code;
        QVERIFY(q.isVisible());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("公司编码")), qPrintable(boxes.texts().first()));
        QVERIFY(boxes.texts().first().contains(QStringLiteral("修改公司资料")));
        q.hide();
    }

    // Both windows fit a 1366x768 screen.
    void fitsScreen()
    {
        auto *f = Windows::find<TQuotePriceQryForm>();
        QVERIFY(f->minimumSizeHint().width() <= 1366);
        QVERIFY(f->minimumSizeHint().height() <= 700);
        auto *q = f->QuoteDialog();
        QVERIFY(q->sizeHint().width() <= 1366);
        QVERIFY(q->sizeHint().height() <= 700);
    }

    // "生成销售单" through the composition root: lines of two customers ask
    // whose order it is; the sales window gets one row per line with the
    // last quote's price; the main window's "询报价查询" docks the window and
    // a reminder of type 3 opens "报价" for its line.
    void wiring_data() { TestDb::addBackendColumn(); }
    void wiring()
    {
        if (!open())
            return;
        TestUser::login(bossId, QStringLiteral("经理"), 1);
        MsgRecorder boxes;
        auto main = std::make_unique<TMainForm>();
        main->nowtimer->stop();
        InstallWindows();
        auto *f = Windows::find<TQuotePriceQryForm>();
        QVERIFY(f->HasAction(f->btnsellorder));
        QVERIFY(main->HasOpener(QStringLiteral("btnquoteqry")));
        main->NavClick(QStringLiteral("btnquoteqry"));
        QVERIFY(!f->isHidden());
        QVERIFY(f->Ftab);

        // NE555 has three quotes: the last one's price counts.
        BllQuotePrice().AddAgainQuote(theirs, QStringLiteral("ZELKO"), QStringLiteral("经理"), QString(),
                                      QStringLiteral("1.6"), QString(), QStringLiteral("经理"), bossId);
        BllQuotePrice().AddAgainQuote(theirs, QStringLiteral("ZELKO"), QStringLiteral("经理"), QString(),
                                      QStringLiteral("1.45"), QString(), QStringLiteral("经理"), bossId);
        QCOMPARE(f->Query(), 3);
        // NE555 is in stock: its line takes the item's cost; LM358 is not.
        TModelsimpleIC ic;
        ic.PModel = QStringLiteral("NE555");
        ic.PProductor = QStringLiteral("TI");
        ic.PPackage = QStringLiteral("SOP8");
        ic.PProductDate = QStringLiteral("2024");
        ic.PQuantity = 50;
        ic.PCostPrice = 0.9;
        QVERIFY(BllSimpleIC().AddSimple(false, ic));
        f->quotegrid->selectionModel()->clearSelection();
        for (const char *m : {"LM358", "NE555"})
            f->quotegrid->selectionModel()->select(f->model->index(rowOfModel(f, QString::fromLatin1(m)), 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QStringList options;
        QString code;
        QList<QStringList> cells;
        QString noCost;
        g_handlers << [&](QDialog &d) {
            auto &c = static_cast<TChoseOptionForm &>(d);
            options = c.Options();
            c.SelectIndex(1);
            c.btnOKClick();
        };
        g_handlers << [&](QDialog &d) {
            auto &s = static_cast<TOrder_AddSellForm &>(d);
            code = s.EdtCode->text();
            for (int r = 0; r < 2; ++r)
                cells << s.RowCells(r);
            noCost = s.lblNoCost->isVisibleTo(&s) ? s.lblNoCost->text() : QString();
            s.ExcelGrid1->SetRowCount(0);
            s.EdtCode->clear();
        };
        boxes.choices = {MsgBox::No};
        QVERIFY(f->RunAction(f->btnsellorder));
        QCOMPARE(options, QStringList({"KH-1", "KH-2"}));
        QCOMPARE(code, QStringLiteral("KH-2"));
        QCOMPARE(cells.size(), 2);
        using namespace SellEntry;
        const QStringList lm = cells.at(0), ne = cells.at(1);
        QCOMPARE((QStringList{lm.at(ColModel), lm.at(ColProductor), lm.at(ColPackage), lm.at(ColProductDate),
                              lm.at(ColUnit), lm.at(ColCost), lm.at(ColPrice), lm.at(ColQuantity)}),
                 QStringList({"LM358", "TI", "SOP8", "2024", "", "", "0.8", "10"}));
        QCOMPARE(noCost, QStringLiteral("第1行没有进价，利润将按进价0计算"));
        QCOMPARE(ne.at(ColModel), QStringLiteral("NE555"));
        QCOMPARE(ne.at(ColCost), QStringLiteral("0.9"));
        QCOMPARE(ne.at(ColPrice), QStringLiteral("1.45"));
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                           {QStringLiteral("执行询报价窗口的生成销售单")}),
                 1);

        // A reminder of type 3 (an unquoted line) opens "报价" for it.
        Tnoticeform reminders;
        QVERIFY(reminders.Refresh());
        int row = -1;
        for (int r = 0; r < reminders.model->rows().size(); ++r)
            if (reminders.model->record(r).noticetype == 3 && reminders.model->record(r).message == handed)
                row = r;
        QVERIFY(row >= 0);
        QString quoting;
        g_handlers << [&](QDialog &d) {
            auto &q = static_cast<TQuoteAgainFrm &>(d);
            quoting = q.quotepriceGuid;
        };
        QVERIFY(reminders.OpenRow(row));
        QCOMPARE(quoting, handed);
        QCOMPARE(models(f), QStringList{"TL431"});
        f->hide();
        g_handlers.clear();
    }

};

QTEST_MAIN(TestQuoteQry)
#include "tst_quoteqry.moc"
