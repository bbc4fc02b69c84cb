#include "stockmaintwindows.h"

#include "accounts/blloperatelog.h"
#include "ui/choseoptionform.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "lackforms.h"
#include "stockfileforms.h"
#include "stockmaintforms.h"
#include "stockqryform.h"
#include "stockqrymodel.h"

#include <QPushButton>
#include <QTableView>

namespace {

using Windows::ensure;

void makeWindows()
{
    ensure<TStockTypeInputForm>();
    ensure<TStock_WarnForm>();
    ensure<Tfrm_stocksplit>();
    ensure<Tfrm_stockmerge>();
    ensure<TStockImportForm>();
    ensure<TStock_OutputForm>();
    ensure<TStock_CleanForm>();
    ensure<TStock_lackForm>();
    ensure<TStock_LackAddForm>();
}

TModelsimpleICList selectedItems(TStockQryForm *stock)
{
    TModelsimpleICList items;
    for (int r : stock->SelectedRows())
        items << stock->model->row(r).ic;
    return items;
}

void wireStockQuery(TStockQryForm *stock)
{
    stock->SetAction(stock->btnEdit, [stock] {
        const TModelsimpleICList items = selectedItems(stock);
        if (items.isEmpty())
            return;
        OpenStockChange(items);
        stock->Reopen();
    });
    stock->SetAction(stock->btnWarn, [stock] {
        const TModelsimpleICList items = selectedItems(stock);
        if (items.isEmpty())
            return;
        OpenStockWarn(items);
        stock->Reopen();
    });
    stock->SetAction(stock->btnSplit, [stock] {
        if (stock->model->rowCount() == 0)
            return;
        const TModelsimpleICList items = selectedItems(stock);
        if (items.size() != 1) {
            MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("一次只能拆分一条库存"), stock);
            return;
        }
        OpenStockSplit(items.first());
        stock->Reopen();
    });
    stock->SetAction(stock->btnMerge, [stock] {
        if (stock->model->rowCount() == 0)
            return;
        const TModelsimpleICList items = selectedItems(stock);
        if (items.size() < 2) {
            MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("合并库存至少需要选择两条记录"), stock);
            return;
        }
        TModelsimpleIC focused = items.first();
        const QModelIndex current = stock->DBGrid1->currentIndex();
        if (current.isValid()) {
            const QString guid = stock->model->row(stock->proxy->sourceRow(current.row())).ic.ICGUID;
            for (const TModelsimpleIC &ic : items)
                if (ic.ICGUID == guid)
                    focused = ic;
        }
        OpenStockMerge(items, focused);
        stock->Reopen();
    });
}

}

void InstallStockMaintenance()
{
    makeWindows();
    if (Windows::Shell *shell = Windows::shell()) {
        shell->SetOpener(QStringLiteral("btnstockimport"), [] { OpenStockImportExport(); });
        shell->SetOpener(QStringLiteral("Button3"), [] { OpenStockPasteIn(); });
        shell->SetOpener(QStringLiteral("btnstockclear"), [] { OpenStockClean(); });
        shell->RegisterTabWindow(QStringLiteral("btnlackmanage"), Windows::find<TStock_lackForm>());
    }
    if (auto *stock = Windows::find<TStockQryForm>())
        wireStockQuery(stock);
}

bool OpenStockPasteIn()
{
    makeWindows();
    auto *f = Windows::find<TStockTypeInputForm>();
    f->StartNew();
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenStockChange(const TModelsimpleICList &items)
{
    makeWindows();
    auto *f = Windows::find<TStockTypeInputForm>();
    f->StartChange(items);
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenStockWarn(const TModelsimpleICList &items)
{
    makeWindows();
    auto *f = Windows::find<TStock_WarnForm>();
    f->SetItems(items);
    BllOperateLog().AddLog(QStringLiteral("执行查询窗口的库存预警"), QString(), QString(), 0, 1);
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenStockSplit(const TModelsimpleIC &item)
{
    makeWindows();
    auto *f = Windows::find<Tfrm_stocksplit>();
    f->SetItem(item);
    return Windows::runModal(f) == QDialog::Accepted;
}

bool OpenStockMerge(const TModelsimpleICList &items, const TModelsimpleIC &focused)
{
    makeWindows();
    auto *f = Windows::find<Tfrm_stockmerge>();
    f->SetItems(items, focused);
    return Windows::runModal(f) == QDialog::Accepted;
}

void OpenStockImportExport()
{
    makeWindows();
    const int chosen = TChoseOptionForm::Choose(Windows::parentWidget(),
                                                {QStringLiteral("库存导入"), QStringLiteral("库存导出")});
    if (chosen < 0)
        return;
    if (chosen == 1)
        Windows::runModal(Windows::find<TStock_OutputForm>());
    else
        Windows::runModal(Windows::find<TStockImportForm>());
}

void OpenStockClean()
{
    makeWindows();
    Windows::runModal(Windows::find<TStock_CleanForm>());
}
