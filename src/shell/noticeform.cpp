#include "noticeform.h"

#include "app/globals.h"
#include "accounts/bllnotice.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
Tnoticeform::QuoteOpener &quoteOpener()
{
    static Tnoticeform::QuoteOpener opener;
    return opener;
}
Tnoticeform::OrderOpener &orderOpener()
{
    static Tnoticeform::OrderOpener opener;
    return opener;
}
}

// ------------------------------------------------------------------ TNoticeModel

void TNoticeModel::setRows(const TModelReminderList &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void TNoticeModel::removeRecord(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int TNoticeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TNoticeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor TNoticeModel::rowColor(int noticetype)
{
    switch (noticetype) {
    case 3: return QColor(Qt::yellow);
    case 4: return QColor(Qt::white);
    case 5: return QColor(255, 172, 172);
    default: break;
    }
    return {};
}

QVariant TNoticeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TModelReminder &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColType: return r.msgtype;
        case ColTitle: return r.title;
        case ColTime: return r.createtime.isValid() ? r.createtime.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        default: break;
        }
        break;
    case Qt::BackgroundRole: {
        const QColor c = rowColor(r.noticetype);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole:
        // The colours of the rows are light: the text stays dark on them.
        return rowColor(r.noticetype).isValid() ? QVariant(QColor(Qt::black)) : QVariant();
    default:
        break;
    }
    return {};
}

QVariant TNoticeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColType: return QStringLiteral("类型");
    case ColTitle: return QStringLiteral("内容");
    case ColTime: return QStringLiteral("时间");
    default: break;
    }
    return {};
}

// ------------------------------------------------------------------ Tnoticeform

Tnoticeform::Tnoticeform(QTimer *popuptime, QWidget *parent)
    : Tbaseform(parent), m_popuptime(popuptime)
{
    setObjectName(QStringLiteral("noticeform"));
    setWindowTitle(QStringLiteral("最新提醒"));
    // A reminder of its own: not owned by the main window, and it does not
    // take the keyboard from the window the user types in. It is not kept
    // above the others: a dialog opened later covers it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(420, 280);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    chkNoPopup = new QCheckBox(QStringLiteral("本次登录不再弹出提醒"), this);
    chkNoPopup->setObjectName(QStringLiteral("chkNoPopup"));
    layout->addWidget(chkNoPopup);

    model = new TNoticeModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // The content takes the room the kind and the date leave, and a long one
    // wraps onto more lines instead of being cut off.
    DBGrid1->setWordWrap(true);
    DBGrid1->setTextElideMode(Qt::ElideNone);
    QHeaderView *header = DBGrid1->horizontalHeader();
    header->setSectionResizeMode(TNoticeModel::ColType, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TNoticeModel::ColTitle, QHeaderView::Stretch);
    header->setSectionResizeMode(TNoticeModel::ColTime, QHeaderView::ResizeToContents);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(DBGrid1, 1);

    connect(chkNoPopup, &QCheckBox::toggled, this, &Tnoticeform::chkNoPopupClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !OpenRow(index.row()))
            QToolTip::showText(QCursor::pos(), QStringLiteral("此功能尚未开放"), DBGrid1);
    });
}

void Tnoticeform::SetQuoteOpener(QuoteOpener opener)
{
    quoteOpener() = std::move(opener);
}

void Tnoticeform::SetOrderOpener(OrderOpener opener)
{
    orderOpener() = std::move(opener);
}

bool Tnoticeform::HasQuoteOpener()
{
    return bool(quoteOpener());
}

bool Tnoticeform::HasOrderOpener()
{
    return bool(orderOpener());
}

bool Tnoticeform::Refresh()
{
    bool ok = false;
    const TModelReminderList rows =
        BllNotice().GetReminders(CurrentUserID, CurrentUserType == 1, QDate::currentDate(), &ok);
    if (ok)
        model->setRows(rows);
    return ok;
}

QString Tnoticeform::ItemKey(const TModelReminder &r)
{
    return QString::number(r.noticetype) + QLatin1Char('|') + r.tmpguid + QLatin1Char('|') + r.message;
}

bool Tnoticeform::HasNewItems() const
{
    for (const TModelReminder &r : model->rows())
        if (!m_shown.contains(ItemKey(r)))
            return true;
    return false;
}

void Tnoticeform::MarkShown()
{
    for (const TModelReminder &r : model->rows())
        m_shown.insert(ItemKey(r));
}

void Tnoticeform::ForgetShown()
{
    m_shown.clear();
}

bool Tnoticeform::OpenRow(int row)
{
    if (row < 0 || row >= model->rows().size())
        return false;
    const TModelReminder r = model->record(row);
    switch (r.noticetype) {
    case 3:
    case 4:
    case 6:
        if (!quoteOpener())
            return false;
        quoteOpener()(r.message, r.noticetype == 4);
        if (r.noticetype != 3 && BllNotice().DelNotice(r.tmpguid)) {
            // The row may have moved while the quotation was open.
            for (int i = 0; i < model->rows().size(); ++i)
                if (model->record(i).tmpguid == r.tmpguid && model->record(i).noticetype == r.noticetype) {
                    model->removeRecord(i);
                    break;
                }
        }
        return true;
    case 5:
        if (!orderOpener())
            return false;
        orderOpener()(r.message);
        return true;
    default:
        break;
    }
    return false;
}

void Tnoticeform::chkNoPopupClick(bool checked)
{
    if (!m_popuptime)
        return;
    if (checked)
        m_popuptime->stop();
    else if (!m_popuptime->isActive())
        m_popuptime->start();
}

QPoint Tnoticeform::PlaceFor(const QRect &screen, const QSize &frame)
{
    return QPoint(screen.right() + 1 - frame.width() - 5, screen.bottom() + 1 - frame.height() - 18);
}

void Tnoticeform::FormShow()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    move(PlaceFor(s->availableGeometry(), frameGeometry().size()));
}
