// The work of the stock query on its rows: delete, export and tidy-up.
#include "stockqryform.h"

#include "ui/changes.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/settings.h"
#include "cleanmergefrm.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "stockqrymodel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>


// ------------------------------------------------------------------ delete

void TStockQryForm::btnDeleteClick()
{
    const QList<int> rows = SelectedRows();
    if (model->rowCount() == 0 || rows.isEmpty())
        return;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"),
                      QStringLiteral("确定要删除当前选择的%1条记录吗？").arg(rows.size()), this))
        return;
    BllSimpleIC ic;
    BllOperateLog log;
    bool ok = ic.StartBatch();
    for (int r : rows) {
        if (!ok)
            break;
        const TModelsimpleIC &s = model->row(r).ic;
        const QString text = QStringLiteral("型号") + s.PModel + QStringLiteral("品牌") + s.PProductor
                             + QStringLiteral("年份") + s.PProductDate + QStringLiteral("封装") + s.PPackage
                             + QStringLiteral("包装") + s.Packaging + QStringLiteral("编码") + s.CompanyCode
                             + QStringLiteral("备注") + s.PMemo;
        ok = log.AddLog(QStringLiteral("删除库存"), text, QString(), 3, 1) && ic.DelByGid(s.ICGUID);
    }
    if (ok)
        ok = ic.CommitBatch();
    else
        ic.CancelBatch();
    if (!ok)
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("删除失败，库存未改变"), this);
    Reopen();
}

// ------------------------------------------------------------------ export

QList<QStringList> TStockQryForm::ExportLines(ExportLayout layout) const
{
    using M = TStockQryModel;
    struct Col {
        const char *title;
        int column;
    };
    QList<Col> cols;
    switch (layout) {
    case LayoutZelko:
        cols = {{"型号", M::ColPModel},       {"生产厂商", M::ColPProductor}, {"封装", M::ColPPackage},
                {"数量", M::ColPQuantity},    {"批号", M::ColPProductDate},   {"包装", M::ColPackaging},
                {"成本价", M::ColPCostPrice}, {"销售价", M::ColPPrice},       {"仓库位置", M::ColStoreLocation},
                {"Mark", M::ColMarking},      {"备注", M::ColPMemo},          {"描述", M::ColDescription},
                {"编码", M::ColCompanyCode}};
        break;
    case LayoutICNet:
    case LayoutShengMing:
        cols = {{"型号", M::ColPModel},     {"数量", M::ColPQuantity},    {"厂家", M::ColPProductor},
                {"封装", M::ColPPackage},   {"批号", M::ColPProductDate}, {"备注说明", M::ColPMemo}};
        break;
    case LayoutHqew:
        cols = {{"型号", M::ColPModel},         {"生产厂商", M::ColPProductor}, {"批号", M::ColPProductDate},
                {"封装", M::ColPPackage},       {"数量", M::ColPQuantity},      {"销售价", M::ColPPrice},
                {"交易说明", M::ColDescription}, {"仓库位置", M::ColStoreLocation},
                {"供应商及电话", M::ColCompanyCode}, {"成本价", M::ColPCostPrice}, {"备注", M::ColPMemo}};
        break;
    }
    QList<Col> shown;
    for (const Col &c : cols)
        if (model->isPermitted(c.column))
            shown << c;
    QList<QStringList> out;
    QStringList header;
    for (const Col &c : shown)
        header << QString::fromUtf8(c.title);
    out << header;
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const int src = proxy->sourceRow(r);
        QStringList line;
        for (const Col &c : shown)
            line << model->cellText(src, c.column);
        out << line;
    }
    return out;
}

void TStockQryForm::btnExportClick()
{
    if (proxy->rowCount() == 0)
        return;
    const QString chosen = ListExport::AskFile(this);
    if (chosen.isEmpty())
        return;
    const int layout = chooseExportLayout ? chooseExportLayout(this) : int(LayoutZelko);
    if (layout < LayoutZelko || layout > LayoutHqew)
        return;
    static const char *const layouts[] = {"Zelko", "IC交易网", "盛明网", "华强网"};
    QString criteria = QStringLiteral("格式：") + QString::fromUtf8(layouts[layout]) + QStringLiteral("；型号：")
                       + m_last.models.join(QLatin1Char(','));
    criteria += QStringLiteral("；模式：")
                + (m_last.match == TStockCriteria::Match::Exact      ? QStringLiteral("精确匹配")
                   : m_last.match == TStockCriteria::Match::Contains ? QStringLiteral("任意匹配")
                                                                     : QStringLiteral("关键字"));
    if (m_last.positiveOnly)
        criteria += QStringLiteral("；零库存不显示");
    if (m_last.updatedFrom.isValid())
        criteria += QStringLiteral("；更新日期：") + m_last.updatedFrom.date().toString(Qt::ISODate)
                    + QStringLiteral("至") + m_last.updatedTo.date().toString(Qt::ISODate);
    if (proxy->hasFilter())
        criteria += QStringLiteral("；已筛选");
    ListExport::Write(this, chosen, ExportLines(ExportLayout(layout)),
                      {QStringLiteral("执行查询窗口的导出库存"), criteria});
}

// ------------------------------------------------------------------ tidy-up

void TStockQryForm::btnCleanMergeClick()
{
    TStockTidyOptions options;
    if (!chooseTidyOptions || !chooseTidyOptions(this, options))
        return;
    // Say what would be merged, and ask, before anything changes.
    const TStockTidyPlan plan = BllStockQry().PlanTidyUp(options);
    if (plan.rows < 0)
        return;
    if (plan.rows == 0) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有需要合并的库存"), this);
        return;
    }
    auto models = [](const QStringList &list) {
        QString text = list.mid(0, 10).join(QStringLiteral("、"));
        if (list.size() > 10)
            text += QStringLiteral("等");
        return text;
    };
    if (!MsgBox::ask(QStringLiteral("将合并%1组相同的库存（%2），共%3条记录并入各组的第一条；"
                                    "第一条空白的价格、预警数量、批号、编码等取自被合并的记录。\n"
                                    "确定要整理合并吗？")
                         .arg(plan.groups)
                         .arg(models(plan.models))
                         .arg(plan.rows),
                     this))
        return;
    BllOperateLog().AddLog(QStringLiteral("整理合并"), QString(), options.describe(), 0, 1);
    btnCleanMerge->setEnabled(false);
    TStockTidyPlan done;
    const int merged = BllStockQry().TidyUp(options, tidyFault, &done);
    btnCleanMerge->setEnabled(true);
    if (merged < 0)
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("整理合并失败，库存未改变"), this);
    else
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     QStringLiteral("整理合并完成：%1组库存（%2）合并了%3条记录")
                         .arg(done.groups)
                         .arg(models(done.models))
                         .arg(done.rows),
                     this);
    Reopen();
}
