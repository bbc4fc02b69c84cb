#pragma once
// "历史退货详情": every return of one sales order (by its number), read-only.
#include "ui/baseform.h"

#include <QString>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TReturnDetailForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TReturnDetailForm(QWidget *parent = nullptr);

    // The order whose returns are shown; set before showing.
    QString ordercode;

    QLabel *lblCaption;         // "历史退货记录详情"
    QLabel *lblNumber;          // "(销售单号：" + number + ")"
    QTableView *DBGridEh1;
    QStandardItemModel *model;
    QPushButton *btnClose;      // "关闭"

    // Reads the returns of ordercode into the grid.
    void LoadData();

protected:
    void FormShow() override;
};
