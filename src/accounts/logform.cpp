/*
 * Shows operation-log entries in a read-only grid beside a panel of filters. TLogTableModel holds
 * the fetched rows, shows five text columns, tints rows whose Status is 1 and sorts them in place.
 * TLogForm fills the filters in FormShow and asks BllOperateLog for the chosen time range and user
 * in btnFindClick. It deletes the selected entries by LogID and then queries again, and it exports
 * the grid with an extra details column. A double-click shows an entry's old and new data, and
 * closing the form empties the model.
 */
#include "logform.h"

#include "app/fileio.h"
#include "ui/msgbox.h"
#include "bllaccount.h"
#include "blloperatelog.h"
#include "ui/listexport.h"
#include "ui/listsort.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kAllUsers = QStringLiteral("所有");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// ------------------------------------------------------------------ TLogTableModel

void TLogTableModel::setRows(const TmodelOperateLogList &rows)
{
    // The whole list is replaced, so this is a full reset, and attached views drop their
    // selection.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int TLogTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TLogTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TLogTableModel::cellText(const TmodelOperateLog &r, int column)
{
    switch (column) {
    case ColUserName: return r.UserName;
    // An invalid time shows as an empty cell.
    case ColCreateTime: return r.CreateTime.isValid() ? r.CreateTime.toString(kDateTimeFormat) : QString();
    case ColOperateName: return r.OperateName;
    // BllOperateLog turns the type number into text, so sorting on this column orders by that
    // text.
    case ColOperateType: return BllOperateLog::OperateTypeText(r.OperateType);
    case ColRequestIP: return r.RequestIP;
    default: break;
    }
    return {};
}

QVariant TLogTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TmodelOperateLog &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return cellText(r, index.column());
    // Status 1 marks entries that carry details; these are the only rows DBGrid1DblClick opens.
    case Qt::BackgroundRole: return r.Status == 1 ? QColor(detailColor()) : QColor(Qt::white);
    default: break;
    }
    return {};
}

QVariant TLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display captions are custom; row numbers and other roles come from the
    // base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColUserName: return QStringLiteral("操作员");
    case ColCreateTime: return QStringLiteral("记录时间");
    case ColOperateName: return QStringLiteral("标题");
    case ColOperateType: return QStringLiteral("操作类型");
    case ColRequestIP: return QStringLiteral("自来计算机");
    default: break;
    }
    return {};
}

void TLogTableModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1, leaves the order untouched.
    if (column < 0 || column >= ColumnCount)
        return;
    // Rows move in place, so the sort is bracketed by layout signals rather than a reset.
    emit layoutAboutToBeChanged();
    ListSort::sortRows(m_rows, order, [&](const TmodelOperateLog &a, const TmodelOperateLog &b) {
        // Times compare as times. Every other column compares by its shown text, using the
        // locale's collation.
        if (column == ColCreateTime)
            return ListSort::compare(a.CreateTime, b.CreateTime);
        return QString::localeAwareCompare(cellText(a, column), cellText(b, column));
    });
    emit layoutChanged();
}

// ------------------------------------------------------------------ TLogForm

TLogForm::TLogForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("操作日志管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(922, 477);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(190);
    panel->setFrameShape(QFrame::StyledPanel);

    datetime1 = new QDateTimeEdit(panel);
    datetime1->setObjectName(QStringLiteral("datetime1"));
    datetime2 = new QDateTimeEdit(panel);
    datetime2->setObjectName(QStringLiteral("datetime2"));
    for (QDateTimeEdit *e : {datetime1, datetime2}) {
        e->setDisplayFormat(kDateTimeFormat);
        e->setCalendarPopup(true);
    }
    cbbUser = new QComboBox(panel);
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    cbbUser->setEditable(false);

    btnFind = new QPushButton(QStringLiteral("查询"), panel);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btndelete = new QPushButton(QStringLiteral("删除"), panel);
    btndelete->setObjectName(QStringLiteral("btndelete"));
    btnoutput = new QPushButton(QStringLiteral("导出"), panel);
    btnoutput->setObjectName(QStringLiteral("btnoutput"));
    for (QPushButton *b : {btnFind, btndelete, btnoutput}) {
        setTag(b);
        b->setAutoDefault(false);
    }

    auto *left = new QVBoxLayout(panel);
    left->addWidget(new QLabel(QStringLiteral("日期："), panel));
    left->addWidget(datetime1);
    left->addWidget(new QLabel(QStringLiteral(" 至 "), panel));
    left->addWidget(datetime2);
    left->addWidget(new QLabel(QStringLiteral("操作人"), panel));
    left->addWidget(cbbUser);
    left->addSpacing(12);
    left->addWidget(btnFind);
    left->addWidget(btndelete);
    left->addWidget(btnoutput);
    left->addStretch();

    model = new TLogTableModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSortingEnabled(true);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 clears the indicator, so rows first appear in the order they were fetched.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // There is one width per model column, in Column order.
    const int widths[] = {100, 136, 160, 58, 128};
    for (int c = 0; c < TLogTableModel::ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);

    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(panel);
    main->addWidget(DBGrid1, 1);

    connect(btnFind, &QPushButton::clicked, this, &TLogForm::btnFindClick);
    connect(btndelete, &QPushButton::clicked, this, &TLogForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TLogForm::btnoutputClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TLogForm::DBGrid1DblClick);
}

void TLogForm::FormShow()
{
    // The default range runs from this moment a week ago to the last second of today.
    datetime1->setDateTime(QDateTime::currentDateTime().addDays(-7));
    datetime2->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    cbbUser->clear();
    // Entry 0 means no user filter; btnFindClick relies on it staying first.
    cbbUser->addItem(kAllUsers);
    cbbUser->addItems(BLLAccount().GetUserNameList());
    cbbUser->setCurrentIndex(0);
}

void TLogForm::closeEvent(QCloseEvent *event)
{
    model->setRows({});
    Tbaseform::closeEvent(event);
}

QDateTime TLogForm::rangeStart() const
{
    const QDateTime d = datetime1->dateTime();
    // Milliseconds are dropped, so the start is the whole second the picker shows; for example,
    // 10:00:05.730 becomes 10:00:05.000.
    return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute(), d.time().second()));
}

QDateTime TLogForm::rangeEnd() const
{
    // The picker shows whole seconds; the range includes all of the last one.
    const QDateTime d = datetime2->dateTime();
    // For example, 10:00:05 shown becomes 10:00:05.999, so entries written during that second
    // still match.
    return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute(), d.time().second(), 999));
}

void TLogForm::btnFindClick()
{
    LogCriteria c;
    c.from = rangeStart();
    c.to = rangeEnd();
    // Index 0 is the all-users entry, so a name is set only when a real user is chosen.
    if (cbbUser->currentIndex() > 0)
        c.userName = cbbUser->currentText();
    // Freshly fetched rows are unsorted, so the indicator is cleared to match.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    model->setRows(BllOperateLog().GetLogs(c));
}

void TLogForm::btndeleteClick()
{
    // The question comes before the selection test, so it is asked even when nothing is selected.
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), this))
        return;
    const QModelIndexList selected = DBGrid1->selectionModel()->selectedRows();
    if (model->rowCount() == 0 || selected.isEmpty())
        return;
    QList<int> ids;
    // IDs are read before the query runs again, because row numbers refer to the current list.
    for (const QModelIndex &i : selected)
        ids << model->record(i.row()).LogID;
    BllOperateLog().DelLogs(ids);
    // Querying again with the same filters shows the entries that are left.
    btnFindClick();
}

QList<QStringList> TLogForm::exportRows() const
{
    // The grid as shown, plus the details of each entry.
    QList<QStringList> out = ListExport::VisibleLines(DBGrid1);
    out.first() << QStringLiteral("详情");
    for (int r = 0; r < model->rowCount(); ++r) {
        const TmodelOperateLog &e = model->record(r);
        // Old data is preferred; an entry without it shows its new data instead.
        out[r + 1] << (e.OldData.isEmpty() ? e.NewData : e.OldData);
    }
    return out;
}

void TLogForm::btnoutputClick()
{
    // An empty grid exports nothing.
    if (model->rowCount() == 0)
        return;
    ListExport::Run(this, exportRows(), {});
}

void TLogForm::DBGrid1DblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const TmodelOperateLog &r = model->record(index.row());
    // Only rows that carry details, the tinted ones, open a message.
    if (r.Status != 1)
        return;
    QString text = r.OldData + QLatin1Char('\n') + r.NewData;
    // Semicolons become line breaks, so each item shows on its own line.
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    MsgBox::show(MsgBox::Info, QStringLiteral("日志详情"), text, this);
}
