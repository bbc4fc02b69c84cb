#pragma once
// "操作日志管理": browse the operation log by time range and user, delete
// rows and export them.
#include "ui/baseform.h"
#include "model/modeloperatelog.h"

#include <QAbstractTableModel>
#include <functional>

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QTableView;

// The rows on screen, fully fetched.
class TLogTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColUserName, ColCreateTime, ColOperateName, ColOperateType, ColRequestIP, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const TmodelOperateLogList &rows);
    const TmodelOperateLog &record(int row) const { return m_rows.at(row); }
    const TmodelOperateLogList &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text a cell shows.
    static QString cellText(const TmodelOperateLog &r, int column);
    // Background of rows that carry details.
    static QColor detailColor() { return QColor(193, 255, 193); }

private:
    TmodelOperateLogList m_rows;
};

class TLogForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TLogForm(QWidget *parent = nullptr);

    QDateTimeEdit *datetime1;
    QDateTimeEdit *datetime2;
    QComboBox *cbbUser;
    QPushButton *btnFind;
    QPushButton *btndelete;
    QPushButton *btnoutput;
    QTableView *DBGrid1;
    TLogTableModel *model;

    // The range on screen: from datetime1 to the end of the second datetime2 shows.
    QDateTime rangeStart() const;
    QDateTime rangeEnd() const;
    // Header and rows as the export writes them.
    QList<QStringList> exportRows() const;

public slots:
    void btnFindClick();
    void btndeleteClick();
    void btnoutputClick();
    void DBGrid1DblClick(const QModelIndex &index);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
};
