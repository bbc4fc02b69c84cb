#pragma once
// "最新提醒": the small window at the bottom right of the screen that lists
// the user's notices, unquoted enquiries and sales orders waiting for money.
#include "ui/baseform.h"
#include "model/modelnotice.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

class QCheckBox;
class QTableView;
class QTimer;

// The rows on screen, fully fetched.
class TNoticeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColType, ColTitle, ColTime, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const TModelReminderList &rows);
    const TModelReminderList &rows() const { return m_rows; }
    const TModelReminder &record(int row) const { return m_rows.at(row); }
    void removeRecord(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Background of a row by its kind: 3 yellow, 4 white, 5 light red; others none.
    static QColor rowColor(int noticetype);

private:
    TModelReminderList m_rows;
};

class Tnoticeform : public Tbaseform
{
    Q_OBJECT
public:
    // popuptime: the main window's reminder timer, which the check box stops
    // and starts again.
    explicit Tnoticeform(QTimer *popuptime = nullptr, QWidget *parent = nullptr);

    QCheckBox *chkNoPopup;     // "本次登录不再弹出提醒"
    QTableView *DBGrid1;
    TNoticeModel *model;

    // Runs the reminder query for the logged-in user; false when it failed.
    bool Refresh();
    // Whether the list holds an item the user has not been shown yet.
    bool HasNewItems() const;
    // Everything in the list now counts as shown.
    void MarkShown();
    // A new login: every item is new again.
    void ForgetShown();
    // Where the window goes: at the bottom right of the screen.
    static QPoint PlaceFor(const QRect &screen, const QSize &frame);

    // What a double-click opens; set by the windows that show quotations and
    // sales orders. Without them the double-click only says that the function
    // is not available yet.
    // The quotation (its GUID) in the quotation query window; showOnly opens
    // it for reading (a reply), otherwise for quoting.
    using QuoteOpener = std::function<void(const QString &quoteGuid, bool showOnly)>;
    // The sales order (its GUID) in the sales order query window.
    using OrderOpener = std::function<void(const QString &orderGuid)>;
    static void SetQuoteOpener(QuoteOpener opener);
    static void SetOrderOpener(OrderOpener opener);
    static bool HasQuoteOpener();
    static bool HasOrderOpener();

public slots:
    // Opens what the row is about; a reply or a received enquiry is deleted
    // once opened. False when nothing could be opened.
    bool OpenRow(int row);
    void chkNoPopupClick(bool checked);

protected:
    void FormShow() override;

private:
    static QString ItemKey(const TModelReminder &r);
    QTimer *m_popuptime;
    QSet<QString> m_shown;
};
