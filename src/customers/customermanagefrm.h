#pragma once
// "客户管理" (TCustomerManageFrm) and "供应商管理" (TCustomerProvider): search,
// list, add, change, view, delete, lock, copy to the other kind, hand over to
// a colleague, paste, import and export partners. Docked as tabs.
#include "ui/baseform.h"
#include "customers/customerwindows.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

class TCustomerManageFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerManageFrm(QWidget *parent = nullptr) : TCustomerManageFrm(1, parent) {}
    ~TCustomerManageFrm() override;

    int CustomerType;           // 1 customers, 2 suppliers

    // top panel
    QLineEdit *KeyEdit;
    QComboBox *Keybox;
    QComboBox *InputBox;
    QPushButton *BtnFind;
    QLabel *InfoLbl;
    // result grid and the quotation detail panel (customers only)
    QTableView *DBGridEh1;
    TQueryTableModel *model;
    QTableView *DetailGrid;
    TQueryTableModel *detailModel;
    // bottom panel
    QPushButton *btnlock;       // "锁定客户"
    QPushButton *btnunlock;     // "客户解锁"
    QPushButton *btncopy;       // "复制到供应商" / "复制到客户"
    QPushButton *btnadd;        // "添加新客户" / "添加新供应商"
    QPushButton *btnpaste;      // "粘贴导入"
    QPushButton *btnimport;     // "文件导入"
    QPushButton *btndelete;     // "删除"
    QPushButton *btnmodify;     // "修改"
    QPushButton *btnview;       // "查看详情" / "查看"
    QPushButton *btnexport;     // "数据导出"
    QPushButton *btnquote;      // "记录客户询价"
    QPushButton *btngive;       // "调拨客户" / "调拨供应商"
    QPushButton *btnexpress;    // "打印快递单"
    QToolButton *btnaddtrace;   // "+": 添加客户跟进信息
    QToolButton *btntrace;      // 客户信息跟进管理

    // What "记录客户询价" and "打印快递单" open (the windows of later work);
    // until set the buttons stay disabled with the tooltip "此功能尚未开放".
    void SetEnquiryOpener(std::function<void(const QString &companyCode)> opener);
    void SetExpressOpener(std::function<void(const QString &companyName, const QString &linkMan,
                                             const QString &telephone, const QString &address)> opener);

    // Rows of the listing selected in the grid (the current row when none is selected).
    QList<int> selectedRowNumbers() const;
    int currentRowNumber() const;
    bool isLockedRow(int row) const;
    bool queried() const { return m_queried; }

public slots:
    void BtnFindClick();
    void btnlockClick() { setLock(1); }
    void btnunlockClick() { setLock(0); }
    void btncopyClick();
    void btnaddClick();
    void btnpasteClick();
    void btnimportClick();
    void btndeleteClick();
    void btnmodifyClick();
    void btnviewClick();
    void btnexportClick();
    void btnquoteClick();
    void btngiveClick();
    void btnexpressClick();
    void btnaddtraceClick();
    void btntraceClick();
    void showQuoteDetails();

protected:
    TCustomerManageFrm(int kind, QWidget *parent);
    void FormShow() override;

private:
    void setLock(int isSecrecy);
    void refresh();
    void updateLockColours();
    QString kindWord() const;
    QString gridSection() const;
    bool m_queried = false;
    std::function<void(const QString &)> m_enquiry;
    std::function<void(const QString &, const QString &, const QString &, const QString &)> m_express;
};

class TCustomerProvider : public TCustomerManageFrm
{
    Q_OBJECT
public:
    explicit TCustomerProvider(QWidget *parent = nullptr) : TCustomerManageFrm(2, parent) {}
};
