// The stock maintenance windows on every backend the tests can reach: paste-in
// with its row limit and one-transaction save, change of handed-over items
// matched by GUID (erased quantity, hidden prices kept, a vanished item),
// warning quantities, split with the cap and the stored quantity, merge with
// shortage records and a failure half way, import with its template, export in
// parts of 40 000 rows, and clearing with its two questions.
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/datamodule.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/gridtext.h"
#include "controls/workprogress.h"
#include "stock/bllstockmaint.h"
#include "stock/blliclack.h"
#include "stock/stockfileforms.h"
#include "stock/stockgrid.h"
#include "stock/stockmaintforms.h"
#include "stock/stockmaintwindows.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>

using namespace StockGrid;

namespace {

TModelsimpleIC item(const QString &model, double quantity, const QString &code = QStringLiteral("S01"))
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.StoreLocation = QStringLiteral("A1");
    v.CompanyCode = code;
    v.PQuantity = quantity;
    v.PCostPrice = 1.5;
    v.PPrice = 2.5;
    v.PMemo = QStringLiteral("备注");
    v.AddUserID = 7;
    v.UpdateUserID = 7;
    return v;
}

TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

int count(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const int n = q->recordCount() ? q->value(0, 0).toInt() : -1;
    q->close();
    return n;
}

int logs(const QString &name)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"), {name});
}

TModelsimpleIC stored(const QString &guid)
{
    TStockCriteria c;
    c.guids = {guid};
    return BllSimpleIC().GetList(c).value(0);
}

TModelsimpleICList all()
{
    return BllSimpleIC().GetList({});
}

void login(int type, const QStringList &rights = {})
{
    TestUser::login(7, QStringLiteral("测试员"), type, rights);
}

// n items M0 .. M<n-1> of supplier S01 inserted by the database itself.
bool bulkInsert(int n)
{
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, PPrice, "
        "StoreLocation, Marking, PMemo, Description, Packaging, CompanyCode, AddUserID, UpdateUserID, PUnit, "
        "WarnQuantity, UpdateTime, ReplaceModel, StockType, CompanyID) "
        "SELECT 'G' || CAST(i AS VARCHAR(12)), 'M' || CAST(i AS VARCHAR(12)), 'TI', '2024', 'SOP8', 5, 1, 2, 'A1', "
        "'', '', '', '', 'S01', 7, 7, '', 0, CURRENT_TIMESTAMP, '', 0, 0 FROM n");
    return pool()->ExecAnSql(sql, {n - 1}) == n;
}

QString rows(const QList<QStringList> &lines)
{
    return GridText::Join(lines);
}

} // namespace

class TestStockMaint : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    bool open()
    {
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        login(1);
        return ok;
    }

    TModelsimpleIC add(TModelsimpleIC v)
    {
        if (!BllSimpleIC().AddSimple(false, v))
            qWarning("could not add an item");
        return v;
    }

private slots:
    void initTestCase() { m_home = std::make_unique<TempHome>(); }
    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        Windows::setFileChoosers({}, {});
        SetOpenUrlHandler({});
        TStock_OutputForm::SetFolderChooser({});
        TestDb::close();
    }

    // ---- paste-in

    // 70 000 pasted lines keep 60 000 rows; adding or inserting at the limit
    // keeps it too.
    void pasteKeepsTheRowLimit()
    {
        login(1);
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartNew();
        QList<QStringList> lines;
        for (int i = 0; i < 70000; ++i)
            lines << QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("TI"), QStringLiteral("SOP8"),
                                 QString::number(i)};
        f.ExcelGrid1->SetRow(0);
        f.ExcelGrid1->SetCol(0);
        f.PasteText(rows(lines));
        QCOMPARE(f.ExcelGrid1->RowCount(), TStockTypeInputForm::MaxRows);
        QCOMPARE(f.ExcelGrid1->Cells(0, 0), QStringLiteral("P0"));
        QCOMPARE(f.ExcelGrid1->Cells(0, 59999), QStringLiteral("P59999"));
        QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 59999), QStringLiteral("59999"));
        f.actAddRow->trigger();
        QCOMPARE(f.ExcelGrid1->RowCount(), TStockTypeInputForm::MaxRows);
        f.actInsertRow->trigger();
        QCOMPARE(f.ExcelGrid1->RowCount(), TStockTypeInputForm::MaxRows);
    }

    // A long part number is shown whole after it is pasted; prices are shown
    // with their decimals and keep the pasted text.
    void pastedTextsShownWhole()
    {
        login(1);
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartNew();
        const QString part = QStringLiteral("STM32F407VGT6TR-SAMPLE-REEL-2500");
        f.ExcelGrid1->SetRow(0);
        f.ExcelGrid1->SetCol(0);
        f.PasteText(rows({{part, "TI", "SOP8", "5", "2024", "", "9.9", "3.5"}}));
        const TColumn *col = f.ExcelGrid1->Columns()->Items(ColModel);
        QVERIFY2(col->Width() >= QFontMetrics(col->Font()).horizontalAdvance(part) + 8,
                 qPrintable(QString::number(col->Width())));
        const int wide = col->Width();
        f.PasteText(rows({{"P1"}}));
        QCOMPARE(col->Width(), wide);
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("3.5"));
        QCOMPARE(f.ExcelGrid1->Columns()->Items(ColPrice)->ShownText(0), QStringLiteral("3.50"));
        QCOMPARE(f.ExcelGrid1->Columns()->Items(ColCost)->ShownText(0), QStringLiteral("9.90"));
    }

    // Pasted lines: valid ones stored in one unit (merging into the item of
    // the same identity), invalid ones counted with their reasons; a hidden
    // cost column keeps the pasted columns in place.
    void pasteSave_data() { TestDb::addBackendColumn(); }
    void pasteSave()
    {
        if (!open())
            return;
        const TModelsimpleIC existing = add(item(QStringLiteral("LM358"), 10));
        login(0, {QStringLiteral("1002")});
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartNew();
        QVERIFY(f.ExcelGrid1->Columns()->Items(ColCost)->ReadOnly());
        QCOMPARE(f.ExcelGrid1->Columns()->Items(ColCost)->Width(), 0);
        // part, brand, package, quantity, date, packing, cost, price, unit, location, mark, memo, descr, code
        f.ExcelGrid1->SetRow(0);
        f.ExcelGrid1->SetCol(0);
        f.PasteText(rows({{"LM358", "TI", "SOP8", "5", "2024", "", "9.9", "3.5", "", "A1", "", "备注", "", "S01"},
                          {"NE555", "ST", "DIP8", "abc"},
                          {"", "ST", "DIP8", "7"},
                          {"TL431", "TI", "SOT23", "100", "2023", "", "9.9", "0.8", "个", "B2", "", "", "", "S02"}}));
        QVERIFY(f.ExcelGrid1->Cells(ColCost, 0).isEmpty());
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("3.5"));
        f.SaveBtnClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("保存成功"));
        QVERIFY(boxes.shown.last().text.startsWith(CountMessage(4, 2, 2)));
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("第2行")));
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("第3行")));
        QCOMPARE(stored(existing.ICGUID).PQuantity, 15.0);
        const TModelsimpleIC tl = BllSimpleIC().IcExist(QStringLiteral("TL431"), QStringLiteral("TI"), {}, {}, {}, {}).value();
        QCOMPARE(tl.PQuantity, 100.0);
        QCOMPARE(tl.PCostPrice, 0.0);
        QCOMPARE(tl.PPrice, 0.8);
        QCOMPARE(tl.Punit, QStringLiteral("个"));
        QCOMPARE(tl.CompanyCode, QStringLiteral("S02"));
        QCOMPARE(all().size(), 2);
        QCOMPARE(logs(QStringLiteral("库存粘贴入库保存成功")), 1);
        // Closing emptied the grid.
        QCOMPARE(f.ExcelGrid1->RowCount(), TStockTypeInputForm::DefaultRows);
        QVERIFY(f.ExcelGrid1->Cells(0, 0).isEmpty());
    }

    // A save that fails or is cancelled half way stores nothing and says so.
    void pasteSaveCancelled_data() { TestDb::addBackendColumn(); }
    void pasteSaveCancelled()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartNew();
        QList<QStringList> lines;
        for (int i = 0; i < 250; ++i)
            lines << QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("TI"), QStringLiteral("SOP8"),
                                 QStringLiteral("1")};
        f.PasteText(rows(lines));
        f.saveProgress = [](int done, int) { return done < 200; };
        f.SaveBtnClick();
        QVERIFY(f.result() != int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().kind, MsgBox::Error);
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("没有保存任何记录")));
        QCOMPARE(all().size(), 0);
        QCOMPARE(f.ExcelGrid1->Cells(0, 249), QStringLiteral("P249"));   // nothing typed is lost
    }

    // ---- change mode

    // Each row rewrites its own item (by GUID); a row whose quantity was
    // erased leaves its item unchanged and is reported as one invalid record.
    void changeWithErasedQuantity_data() { TestDb::addBackendColumn(); }
    void changeWithErasedQuantity()
    {
        if (!open())
            return;
        const TModelsimpleICList items{add(item(QStringLiteral("A1"), 10)), add(item(QStringLiteral("B2"), 20)),
                                       add(item(QStringLiteral("C3"), 30))};
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartChange(items);
        QVERIFY(!f.ExcelGrid1->AutoAddRow());
        QVERIFY(!f.actAddRow->isEnabled());
        QCOMPARE(f.btnReset->text(), QStringLiteral("关闭"));
        QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 1), QStringLiteral("20"));
        QVERIFY(!f.HasUnsavedChanges());
        f.ExcelGrid1->SetCells(ColQuantity, 0, QStringLiteral("12"));
        f.ExcelGrid1->SetCells(ColMemo, 0, QStringLiteral("新A"));
        f.ExcelGrid1->SetCells(ColQuantity, 1, QString());
        f.ExcelGrid1->SetCells(ColMemo, 1, QStringLiteral("不应保存"));
        f.ExcelGrid1->SetCells(ColProductor, 2, QStringLiteral("ST"));
        QVERIFY(f.HasUnsavedChanges());
        f.SaveBtnClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("保存成功"));
        QVERIFY(boxes.shown.last().text.startsWith(CountMessage(3, 2, 1)));
        const TModelsimpleIC a = stored(items[0].ICGUID), b = stored(items[1].ICGUID), c = stored(items[2].ICGUID);
        QCOMPARE(a.PQuantity, 12.0);
        QCOMPARE(a.PMemo, QStringLiteral("新A"));
        QCOMPARE(b.PQuantity, 20.0);
        QCOMPARE(b.PMemo, QStringLiteral("备注"));
        QCOMPARE(c.PProductor, QStringLiteral("ST"));
        QCOMPARE(c.PModel, QStringLiteral("C3"));
        QCOMPARE(logs(QStringLiteral("库存修改保存成功")), 1);
        QVERIFY(f.Oldlist.isEmpty());
    }

    // Prices the user may not see are absent and keep their stored values,
    // even for a user who may change them.
    void changeKeepsHiddenPrices_data() { TestDb::addBackendColumn(); }
    void changeKeepsHiddenPrices()
    {
        if (!open())
            return;
        const TModelsimpleIC v = add(item(QStringLiteral("LM317"), 10));
        login(0, {QStringLiteral("1003"), QStringLiteral("1002"), QStringLiteral("1004")});
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartChange({v});
        QVERIFY(f.ExcelGrid1->Cells(ColCost, 0).isEmpty());
        QCOMPARE(f.ExcelGrid1->Columns()->Items(ColCost)->Width(), 0);
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("2.5"));
        f.ExcelGrid1->SetCells(ColPrice, 0, QStringLiteral("3"));
        f.ExcelGrid1->SetCells(ColLocation, 0, QStringLiteral("C9"));
        f.SaveBtnClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const TModelsimpleIC r = stored(v.ICGUID);
        QCOMPARE(r.PCostPrice, 1.5);
        QCOMPARE(r.PPrice, 3.0);
        QCOMPARE(r.StoreLocation, QStringLiteral("C9"));

        // Seeing without changing: the column is shown, locked.
        login(0, {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1004")});
        f.StartChange({r});
        QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("1.5"));
        QVERIFY(f.ExcelGrid1->Columns()->Items(ColCost)->ReadOnly());
        QVERIFY(!f.ExcelGrid1->Columns()->Items(ColPrice)->ReadOnly());
        f.ExcelGrid1->UserSetCell(ColCost, 0, QStringLiteral("9"));
        QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("1.5"));
        f.reject();
    }

    // An item deleted meanwhile fails the whole save: nothing changes and
    // the window stays open with what was typed.
    void changeIsOneUnit_data() { TestDb::addBackendColumn(); }
    void changeIsOneUnit()
    {
        if (!open())
            return;
        const TModelsimpleIC a = add(item(QStringLiteral("A1"), 10)), b = add(item(QStringLiteral("B2"), 20));
        MsgRecorder boxes;
        TStockTypeInputForm f;
        f.StartChange({a, b});
        f.ExcelGrid1->SetCells(ColMemo, 0, QStringLiteral("改"));
        f.ExcelGrid1->SetCells(ColMemo, 1, QStringLiteral("改"));
        QVERIFY(BllSimpleIC().DelByGid(b.ICGUID));
        f.SaveBtnClick();
        QVERIFY(f.result() != int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().kind, MsgBox::Error);
        QCOMPARE(stored(a.ICGUID).PMemo, QStringLiteral("备注"));
        QCOMPARE(f.ExcelGrid1->Cells(ColMemo, 0), QStringLiteral("改"));
    }

    // The stock query's "修改" hands the selected rows to the window.
    void stockQueryEdit_data() { TestDb::addBackendColumn(); }
    void stockQueryEdit()
    {
        if (!open())
            return;
        const TModelsimpleIC v = add(item(QStringLiteral("LM358"), 10));
        MsgRecorder boxes;
        TStockQryForm stock;
        Windows::add(&stock);
        InstallStockMaintenance();
        stock.KeyMemo->setPlainText(QStringLiteral("LM358"));
        stock.QryBtnClick();
        stock.DBGrid1->selectRow(0);
        int shown = 0;
        Windows::setModalRunner([&](QDialog &d) {
            auto *f = qobject_cast<TStockTypeInputForm *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            ++shown;
            [&] {
                QCOMPARE(f->opertype, 1);
                QCOMPARE(f->Oldlist.size(), 1);
                QCOMPARE(f->ExcelGrid1->Cells(ColModel, 0), QStringLiteral("LM358"));
            }();
            f->ExcelGrid1->SetCells(ColQuantity, 0, QStringLiteral("11"));
            f->SaveBtnClick();
            return f->result();
        });
        QVERIFY(stock.RunAction(stock.btnEdit));
        Windows::setModalRunner({});
        QCOMPARE(shown, 1);
        QCOMPARE(stored(v.ICGUID).PQuantity, 11.0);
        QCOMPARE(stock.model->row(0).ic.PQuantity, 11.0);
        // Split wants exactly one row, merge at least two.
        stock.DBGrid1->clearSelection();
        QVERIFY(stock.RunAction(stock.btnMerge));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("合并库存至少需要选择两条记录"));
    }

    // ---- warning quantities

    void warn_data() { TestDb::addBackendColumn(); }
    void warn()
    {
        if (!open())
            return;
        const TModelsimpleIC a = add(item(QStringLiteral("A1"), 10)), b = add(item(QStringLiteral("B2"), 20));
        MsgRecorder boxes;
        TStock_WarnForm f;
        f.SetItems({a, b});
        QVERIFY(f.ExcelGrid1->Columns()->Items(TStock_WarnForm::ColModel)->ReadOnly());
        QVERIFY(!f.ExcelGrid1->Columns()->Items(TStock_WarnForm::ColWarn)->ReadOnly());
        f.ExcelGrid1->SetCells(TStock_WarnForm::ColWarn, 0, QStringLiteral("5"));
        f.ExcelGrid1->SetCells(TStock_WarnForm::ColWarn, 1, QString());
        f.btnSaveClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("预警设置成功"));
        QCOMPARE(stored(a.ICGUID).WarnQuantity, 5.0);
        QCOMPARE(stored(b.ICGUID).WarnQuantity, 0.0);
    }

    // ---- split

    // 100 pieces into 60 and 50: the 50 becomes 0 while typed; saving makes
    // one new item of 60 and leaves 40.
    void split_data() { TestDb::addBackendColumn(); }
    void split()
    {
        if (!open())
            return;
        const TModelsimpleIC v = add(item(QStringLiteral("LM358"), 100));
        login(0, {QStringLiteral("1002")});
        MsgRecorder boxes;
        Tfrm_stocksplit f;
        f.SetItem(v);
        QCOMPARE(f.ExcelGrid2->RowCount(), 2);
        QVERIFY(f.ExcelGrid1->Cells(SpCost, 0).isEmpty());
        const QStringList part{QStringLiteral("LM358"), QStringLiteral("TI"), QStringLiteral("SOP8")};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                f.ExcelGrid2->UserSetCell(c, r, part.at(c));
        f.ExcelGrid2->UserSetCell(SpQuantity, 0, QStringLiteral("60"));
        f.ExcelGrid2->UserSetCell(SpPrice, 0, QStringLiteral("9"));
        f.ExcelGrid2->UserSetCell(SpQuantity, 1, QStringLiteral("50"));
        QCoreApplication::processEvents();
        QCOMPARE(f.ExcelGrid2->Cells(SpQuantity, 1), QStringLiteral("0"));
        f.btnSaveClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("保存成功"));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存拆分完成"));
        QCOMPARE(stored(v.ICGUID).PQuantity, 40.0);
        const TModelsimpleICList items = all();
        QCOMPARE(items.size(), 2);
        const TModelsimpleIC part60 = items.at(0).ICGUID == v.ICGUID ? items.at(1) : items.at(0);
        QCOMPARE(part60.PQuantity, 60.0);
        // Without "1001"/"1003" the new item takes the stored prices.
        QCOMPARE(part60.PCostPrice, 1.5);
        QCOMPARE(part60.PPrice, 2.5);
        QCOMPARE(logs(QStringLiteral("库存拆分完成")), 1);
        // The next user, who may see and set prices, has the columns back.
        login(1);
        f.SetItem(stored(v.ICGUID));
        QVERIFY(f.ExcelGrid2->Columns()->Items(SpCost)->Width() > 0);
        QVERIFY(!f.ExcelGrid2->Columns()->Items(SpCost)->ReadOnly());
        QCOMPARE(f.ExcelGrid1->Cells(SpCost, 0), QStringLiteral("1.5"));
    }

    // The cap is the quantity stored at saving time; an unreadable quantity
    // is refused.
    void splitChecksStoredQuantity_data() { TestDb::addBackendColumn(); }
    void splitChecksStoredQuantity()
    {
        if (!open())
            return;
        const TModelsimpleIC v = add(item(QStringLiteral("LM358"), 100));
        MsgRecorder boxes;
        Tfrm_stocksplit f;
        f.SetItem(v);
        const QStringList part{QStringLiteral("LM358"), QStringLiteral("TI"), QStringLiteral("SOP8")};
        for (int c = 0; c < 3; ++c) {
            f.ExcelGrid2->UserSetCell(c, 0, part.at(c));
            f.ExcelGrid2->UserSetCell(c, 1, part.at(c));
        }
        f.ExcelGrid2->UserSetCell(SpQuantity, 0, QStringLiteral("60"));
        f.ExcelGrid2->UserSetCell(SpQuantity, 1, QStringLiteral("-"));
        f.btnSaveClick();
        QVERIFY(f.result() != int(QDialog::Accepted));
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("“-”")));
        f.ExcelGrid2->UserSetCell(SpQuantity, 1, QString());
        // Someone sold 50 meanwhile.
        QVERIFY(BllSimpleIC().UpdateCount(v, -50));
        f.btnSaveClick();
        QVERIFY(f.result() != int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("失败"));
        QVERIFY(boxes.shown.last().text.startsWith(QStringLiteral("库存拆分失败")));
        QCOMPARE(all().size(), 1);
        QCOMPARE(stored(v.ICGUID).PQuantity, 50.0);
    }

    // ---- merge

    // 10 + 20 + 30 shows 60; saving leaves one item of 60 with a new GUID,
    // with the shortage records of the old items.
    void merge_data() { TestDb::addBackendColumn(); }
    void merge()
    {
        if (!open())
            return;
        const TModelsimpleIC a = add(item(QStringLiteral("LM358"), 10)), b = add(item(QStringLiteral("LM358A"), 20)),
                             c = add(item(QStringLiteral("LM358B"), 30));
        TModelICLack lack;
        lack.PModel = QStringLiteral("LM358A");
        lack.PQuantity = 3;
        lack.LackType = 1;
        lack.ICGUID = b.ICGUID;
        QVERIFY(BllICLack().Add(lack));
        MsgRecorder boxes;
        Tfrm_stockmerge f;
        // b twice: counted once.
        f.SetItems({a, b, c, b}, b);
        QCOMPARE(f.ollist.size(), 3);
        QCOMPARE(f.ExcelGrid2->Cells(SpQuantity, 0), QStringLiteral("60"));
        QCOMPARE(f.ExcelGrid2->Cells(SpModel, 0), QStringLiteral("LM358A"));
        QVERIFY(f.ExcelGrid2->Columns()->Items(SpQuantity)->ReadOnly());
        f.ExcelGrid2->UserSetCell(SpModel, 0, QStringLiteral("LM358N"));
        f.btnSaveClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存合并完成"));
        const TModelsimpleICList items = all();
        QCOMPARE(items.size(), 1);
        const TModelsimpleIC m = items.first();
        QCOMPARE(m.PQuantity, 60.0);
        QCOMPARE(m.PModel, QStringLiteral("LM358N"));
        for (const TModelsimpleIC &old : {a, b, c})
            QVERIFY(m.ICGUID != old.ICGUID);
        QCOMPARE(BllICLack().Get(lack.LackGuid)->ICGUID, m.ICGUID);
        QCOMPARE(logs(QStringLiteral("库存合并完成")), 1);
        QCOMPARE(logs(QStringLiteral("退出库存合并")), 1);
    }

    // The focused item lacks what an item just made by a split lacks: the
    // result takes it from the other item (also what the grid does not show).
    // Closing after a change asks whether to save.
    void mergeKeepsFields_data() { TestDb::addBackendColumn(); }
    void mergeKeepsFields()
    {
        if (!open())
            return;
        TModelsimpleIC full = item(QStringLiteral("LM358"), 10);
        full.WarnQuantity = 4;
        full.ReplaceModel = QStringLiteral("LM358N");
        full = add(full);
        TModelsimpleIC bare = item(QStringLiteral("LM358"), 6);
        bare.PCostPrice = bare.PPrice = 0;
        bare.PProductDate.clear();
        bare.CompanyCode.clear();
        bare = add(bare);
        MsgRecorder boxes;
        Tfrm_stockmerge f;
        f.SetItems({full, bare}, bare);
        f.show();
        QCOMPARE(f.ExcelGrid2->Cells(SpDate, 0), QStringLiteral("2024"));
        QCOMPARE(f.ExcelGrid2->Cells(SpCompanyCode, 0), QStringLiteral("S01"));
        QCOMPARE(f.ExcelGrid2->Cells(SpCost, 0), QStringLiteral("1.5"));
        f.reject();                         // nothing changed: no question
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!f.isVisible());

        f.SetItems({full, bare}, bare);
        f.show();
        f.ExcelGrid2->UserSetCell(SpMemo, 0, QStringLiteral("合并后"));
        boxes.choices = {MsgBox::Cancel};
        f.reject();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("是否保存修改？")});
        QVERIFY(f.isVisible());
        boxes.choices = {MsgBox::Yes};
        f.reject();                         // saved (after the save question)
        QVERIFY(!f.isVisible());
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存合并完成"));
        const TModelsimpleICList items = all();
        QCOMPARE(items.size(), 1);
        const TModelsimpleIC m = items.first();
        QCOMPARE(m.PQuantity, 16.0);
        QCOMPARE(m.PProductDate, QStringLiteral("2024"));
        QCOMPARE(m.CompanyCode, QStringLiteral("S01"));
        QCOMPARE(m.PCostPrice, 1.5);
        QCOMPARE(m.PPrice, 2.5);
        QCOMPARE(m.WarnQuantity, 4.0);
        QCOMPARE(m.ReplaceModel, QStringLiteral("LM358N"));
        QCOMPARE(m.PMemo, QStringLiteral("合并后"));
    }

    // A failure half way leaves stock and shortage records as they were.
    void mergeFailure_data() { TestDb::addBackendColumn(); }
    void mergeFailure()
    {
        if (!open())
            return;
        const TModelsimpleIC a = add(item(QStringLiteral("A"), 10)), b = add(item(QStringLiteral("B"), 20)),
                             c = add(item(QStringLiteral("C"), 30));
        TModelICLack lack;
        lack.PModel = QStringLiteral("A");
        lack.PQuantity = 3;
        lack.LackType = 1;
        lack.ICGUID = a.ICGUID;
        QVERIFY(BllICLack().Add(lack));
        MsgRecorder boxes;
        Tfrm_stockmerge f;
        f.SetItems({a, b, c}, a);
        f.fault = [](int step) { return step != 3; };   // after two items moved
        f.btnSaveClick();
        QVERIFY(f.result() != int(QDialog::Accepted));
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("失败"));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存合并失败"));
        const TModelsimpleICList items = all();
        QCOMPARE(items.size(), 3);
        QCOMPARE(stored(a.ICGUID).PQuantity, 10.0);
        QCOMPARE(stored(b.ICGUID).PQuantity, 20.0);
        QCOMPARE(stored(c.ICGUID).PQuantity, 30.0);
        QCOMPARE(BllICLack().Get(lack.LackGuid)->ICGUID, a.ICGUID);
    }

    // ---- import

    // Thirteen columns; a text quantity imports as 0; lines without part
    // number or quantity are counted as invalid; the template has the titles.
    void importFile_data() { TestDb::addBackendColumn(); }
    void importFile()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TStockImportForm f;
        const QString tpl = TStockImportForm::SaveTemplate(m_home->file(QStringLiteral("tpl")));
        QCOMPARE(tpl, m_home->file(QStringLiteral("tpl.CSV")));
        QFile t(tpl);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(t.readAll()).remove(QChar(0xFEFF)).trimmed(), StockImportTemplateTitle());
        const QByteArray csv = (StockImportTemplateTitle() + QStringLiteral("\r\n"
                                                                            "LM358,TI,SOP8,abc,2024,盘装,1.5,2.5,A1,M1,备注,描述,S01\r\n"
                                                                            "NE555,ST,DIP8,12,2023,,x,3,B1,,,,S02\r\n"
                                                                            ",ST,DIP8,12,,,,,,,,,\r\n"
                                                                            "TL431,TI,SOT23,,,,,,,,,,\r\n"))
                                   .toUtf8();
        m_home->writeFile(QStringLiteral("stock.csv"), csv);
        f.Filepathedit->setText(m_home->file(QStringLiteral("stock.csv")));
        f.btnImportClick();
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("提示"));
        QVERIFY2(boxes.shown.last().text.startsWith(CountMessage(4, 2, 2)), qPrintable(boxes.shown.last().text));
        const TModelsimpleIC lm = BllSimpleIC().IcExist(QStringLiteral("LM358"), {}, {}, {}, {}, {}).value();
        QCOMPARE(lm.PQuantity, 0.0);
        QCOMPARE(lm.PCostPrice, 1.5);
        QCOMPARE(lm.Packaging, QStringLiteral("盘装"));
        QCOMPARE(lm.CompanyCode, QStringLiteral("S01"));
        const TModelsimpleIC ne = BllSimpleIC().IcExist(QStringLiteral("NE555"), {}, {}, {}, {}, {}).value();
        QCOMPARE(ne.PQuantity, 12.0);
        QCOMPARE(ne.PCostPrice, 0.0);
        QCOMPARE(ne.PPrice, 3.0);
        QCOMPARE(logs(QStringLiteral("库存导入完成")), 1);
        QCOMPARE(f.windowTitle(), QStringLiteral("库存导入"));
        QVERIFY(f.btnImport->isEnabled());

        // Too few columns, a missing file.
        m_home->writeFile(QStringLiteral("short.csv"), "a,b,c\r\n1,2,3\r\n");
        f.Filepathedit->setText(m_home->file(QStringLiteral("short.csv")));
        f.btnImportClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("导入文件的数据列小于模板文件列"));
        f.Filepathedit->setText(m_home->file(QStringLiteral("none.csv")));
        f.btnImportClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存文件不存在"));
        QCOMPARE(all().size(), 2);
    }

    // The progress window is gone before any result is shown, and does not
    // come back while the result waits for the user (a real box runs its own
    // event loop). An export counts the rows it wrote, a few as well as many.
    void progressEndsBeforeTheResult_data() { TestDb::addBackendColumn(); }
    void progressEndsBeforeTheResult()
    {
        if (!open())
            return;
        QStringList seen;       // each box, with the progress windows shown while it waited
        MsgBox::setHandler([&](MsgBox::Kind, const QString &, const QString &text) {
            QTest::qWait(800);
            int shown = 0;
            for (QWidget *w : QApplication::allWidgets())
                if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
                    ++shown;
            seen << text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" | %1").arg(shown);
            return true;
        });
        TStockImportForm f;
        f.show();
        QByteArray csv = (StockImportTemplateTitle() + QStringLiteral("\r\n")).toUtf8();
        for (int i = 1; i <= 5; ++i)
            csv += "M" + QByteArray::number(i) + ",TI,SOP8,5,2024,,1,2,A1,,,,S01\r\n";
        m_home->writeFile(QStringLiteral("five.csv"), csv);
        m_home->writeFile(QStringLiteral("narrow.csv"), "a,b,c\r\n1,2,3\r\n");
        for (const char *file : {"five.csv", "narrow.csv"}) {
            f.Filepathedit->setText(m_home->file(QString::fromLatin1(file)));
            f.btnImportClick();
        }
        f.hide();

        QStringList labels;
        TWorkProgress::observer = [&](TWorkProgress &p, qint64, qint64) { labels << p.dialog()->labelText(); };
        ListExport::Write(nullptr, m_home->file(QStringLiteral("log.csv")),
                          {{QStringLiteral("时间"), QStringLiteral("操作")},
                           {QStringLiteral("1"), QStringLiteral("a")},
                           {QStringLiteral("2"), QStringLiteral("b")}},
                          {});
        TWorkProgress::observer = {};
        MsgBox::setHandler({});
        QCOMPARE(seen, QStringList({CountMessage(5, 5, 0) + QStringLiteral(" | 0"),
                                    QStringLiteral("导入文件的数据列小于模板文件列 | 0"),
                                    QStringLiteral("导出完毕 | 0")}));
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.last(), QStringLiteral("正在导出第2/2行"));
        QCOMPARE(all().size(), 5);
    }

    // ---- export

    // 90 000 items: 40 000 + 40 000 + 10 000 rows; exactly 80 000: two files.
    void exportParts_data() { TestDb::addBackendColumn(); }
    void exportParts()
    {
        if (!open())
            return;
        QVERIFY(bulkInsert(90000));
        QTemporaryDir dir;
        const TStockExportResult r = WriteStockExport(dir.path(), StockExportFormat::ICNet, {});
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.files.size(), 3);
        const int expected[] = {40000, 40000, 10000};
        for (int i = 0; i < 3; ++i) {
            TImportTable t;
            QVERIFY(ImportCSV(r.files.at(i), t));
            QCOMPARE(t.rowCount(), expected[i]);
            QCOMPARE(t.columns, QStringList({QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("厂家"),
                                             QStringLiteral("封装"), QStringLiteral("批号"), QStringLiteral("备注说明")}));
        }
        QCOMPARE(QFileInfo(r.files.last()).fileName(), QStringLiteral("3.CSV"));
        QVERIFY(pool()->ExecAnSql(QStringLiteral("DELETE FROM ic WHERE ICID IN (SELECT ICID FROM ic ORDER BY ICID DESC LIMIT 10000)")) == 10000);
        QTemporaryDir dir2;
        const TStockExportResult r2 = WriteStockExport(dir2.path(), StockExportFormat::Zelko, {});
        QCOMPARE(r2.files.size(), 2);
        QVERIFY(!QFile::exists(QDir(dir2.path()).filePath(QStringLiteral("3.CSV"))));
    }

    // The window: chosen suppliers, zero stock left out, columns the user may
    // not see left out, proper CSV, the folder opened.
    void exportWindow_data() { TestDb::addBackendColumn(); }
    void exportWindow()
    {
        if (!open())
            return;
        TModelsimpleIC odd = item(QStringLiteral("=SUM(A1)"), 5);
        odd.PMemo = QStringLiteral("含,逗号\"引号");
        add(odd);
        add(item(QStringLiteral("ZERO"), 0));
        add(item(QStringLiteral("OTHER"), 3, QStringLiteral("S02")));
        login(0, {QStringLiteral("1002")});
        MsgRecorder boxes;
        QTemporaryDir dir;
        TStock_OutputForm::SetFolderChooser([&](QWidget *) { return dir.path(); });
        QString opened;
        SetOpenUrlHandler([&](const QUrl &u) {
            opened = u.toLocalFile();
            return true;
        });
        TStock_OutputForm f;
        f.show();
        QCOMPARE(f.picker->lstSource->count(), 2);
        f.btnExportClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("请选择需要导出的库存供应商编码"));
        f.picker->edtFind->setText(QStringLiteral("01"));
        f.picker->btnSelect->click();
        QCOMPARE(f.picker->Chosen(), QStringList{QStringLiteral("S01")});
        f.chkNoZero->setChecked(true);
        f.btnExportClick();
        QCOMPARE(boxes.shown.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.shown.last().text, QStringLiteral("库存导出完毕，共1条库存，写入1个文件（1.CSV）到文件夹：\n%1")
                                               .arg(QDir::toNativeSeparators(QDir(dir.path()).absolutePath())));
        QCOMPARE(QDir(opened), QDir(dir.path()));
        TImportTable t;
        QVERIFY(ImportCSV(QDir(dir.path()).filePath(QStringLiteral("1.CSV")), t));
        QVERIFY(!t.columns.contains(QStringLiteral("成本价")));
        QVERIFY(!t.columns.contains(QStringLiteral("编码")));
        QVERIFY(t.columns.contains(QStringLiteral("销售价")));
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.text(0, QStringLiteral("型号")), QStringLiteral("=SUM(A1)"));
        QCOMPARE(t.text(0, QStringLiteral("备注")), QStringLiteral("含,逗号\"引号"));
        QFile raw(QDir(dir.path()).filePath(QStringLiteral("1.CSV")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(logs(QStringLiteral("库存导出，执行导出完成")), 1);
        f.hide();
    }

    // ---- clear

    // Two questions, the second with the count; one unit; logged with the count.
    void clear_data() { TestDb::addBackendColumn(); }
    void clear()
    {
        if (!open())
            return;
        add(item(QStringLiteral("A"), 1));
        add(item(QStringLiteral("B"), 1));
        add(item(QStringLiteral("C"), 1, QStringLiteral("S02")));
        MsgRecorder boxes;
        TStock_CleanForm f;
        f.show();
        f.chkAll->setChecked(true);
        boxes.answers = {true, false};
        f.btnCleanClick();
        QVERIFY(boxes.shown.last().text.contains(QStringLiteral("3条")));
        QCOMPARE(all().size(), 3);

        // By supplier and update time.
        f.chkAll->setChecked(false);
        f.dtpFrom->setDateTime(QDateTime::currentDateTime().addDays(-1));
        f.dtpTo->setDateTime(QDateTime::currentDateTime().addDays(1));
        f.picker->lstSource->setCurrentRow(0);
        f.picker->btnSelect->click();
        QCOMPARE(f.picker->Chosen(), QStringList{QStringLiteral("S01")});
        boxes.answers = {true, true};
        f.btnCleanClick();
        QCOMPARE(boxes.shown.last().text, QStringLiteral("清除完成"));
        QCOMPARE(all().size(), 1);
        QCOMPARE(all().first().PModel, QStringLiteral("C"));
        QCOMPARE(logs(QStringLiteral("执行清除完成")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ? AND NewData LIKE ?"),
                       {QStringLiteral("执行清除完成"), QStringLiteral("%删除库存2条%")}),
                 1);
        f.hide();
    }
};

QTEST_MAIN(TestStockMaint)
#include "tst_stockmaint.moc"
