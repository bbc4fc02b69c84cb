#pragma once
// Follow-up notes of a customer: the list "客户跟进记录管理"
// (TCustomerTraceManageFrm) and one note "客户跟进记录" (TCustomerTraceFrm).
// A note is changed or deleted only by its author or an administrator, and
// changing it keeps its author.
#include "ui/baseform.h"
#include "customers/customerwindows.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TCustomerTraceManageFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerTraceManageFrm(QWidget *parent = nullptr);
    int CustomerID = 0;
    QLabel *lblcustomer;
    QTableView *grid;
    TQueryTableModel *model;
    QPushButton *btnAdd;        // "添加记录"
    QPushButton *btnModify;     // "修改"
    QPushButton *btnDelete;     // "删除"
    QPushButton *btnClose;      // "关闭"
    int currentTraceId() const;

public slots:
    void reload();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();

protected:
    void FormShow() override;
    void done(int r) override;
};

class TCustomerTraceFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerTraceFrm(QWidget *parent = nullptr);
    int TraceID = 0;
    int CustomerID = 0;
    int ismodified = 0;         // 0 add, 1 change
    QLineEdit *lbltitle;
    QDateTimeEdit *TraceTime;
    QPlainTextEdit *mmomessage;
    QPlainTextEdit *mmoremark;
    QPushButton *btnSave;       // "保存"
    QPushButton *btnClose;      // "关闭"
    void reset();

public slots:
    void btnSaveClick();

protected:
    void FormShow() override;
    void done(int r) override;
};
