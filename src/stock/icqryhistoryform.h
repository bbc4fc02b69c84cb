#pragma once
// "库存查询历史记录": the stock search keywords of all users in a date range.
#include "ui/baseform.h"
#include "bllstockqry.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TFrmICQryHistory : public Tbaseform
{
    Q_OBJECT
public:
    explicit TFrmICQryHistory(QWidget *parent = nullptr);

    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QComboBox *cbbUser;         // "全部" and every user name
    QPushButton *btnQry;
    QTableView *grid;           // "时间", "型号", "查询人", read-only
    QStandardItemModel *model;

    // Opens with this user chosen (the account management window).
    void SetUser(const QString &userName);

public slots:
    void btnQryClick();

protected:
    void FormShow() override;

private:
    QString m_wanted;
};
