#pragma once
// "帐号管理": the list of accounts, from which an administrator adds, changes,
// deletes, enables and disables them and binds them to their computer.
#include "ui/baseform.h"
#include "model/modelaccount.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class TChangePwdFrm;
class TEmpEditFrm;

// The accounts on screen, fully fetched.
class TEmpAccountModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColUserType,            // "帐号类型", hidden
        ColUserName,            // "帐号名称"
        ColRealName,            // "姓名"
        ColTel,                 // "电话"
        ColLastLoginTime,       // "最后登录时间"
        ColLastLoginIp,         // "计算机名"
        ColComputerGUID,        // "电脑号"
        ColValidationType,      // "验证类型"
        ColumnCount
    };
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<TmodelAccount> &rows);
    const QList<TmodelAccount> &rows() const { return m_rows; }
    const TmodelAccount &record(int row) const { return m_rows.at(row); }
    // The row of the account; -1 when it is not on screen.
    int rowOf(int userId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString cellText(const TmodelAccount &r, int column);
    static QString columnTitle(int column);
    // "绑定电脑" for ValidationType 2, otherwise "普通验证".
    static QString validationText(int validationType);
    // Rows of disabled accounts.
    static QColor disabledColor() { return QColor(Qt::red); }
    // The "验证类型" cell of an account bound to its computer.
    static QColor boundColor() { return QColor(255, 202, 202); }

private:
    QList<TmodelAccount> m_rows;
};

class TEmpManageFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TEmpManageFrm(QWidget *parent = nullptr);

    QLabel *lblTitle;           // "  帐号明细"
    QTableView *DBGrid1;
    TEmpAccountModel *model;
    QPushButton *BtnModi;               // "修改"
    QPushButton *BtnDelete;             // "删除"
    QPushButton *BtnchangeStatus;       // "切换状态"
    QPushButton *btnchangevalidation;   // "修改验证类型"
    QPushButton *BtnHistory;            // "查询记录"
    QPushButton *AddBtn;                // "新增帐号"
    QPushButton *btnchangepwd;          // "修改密码"
    QPushButton *btncompany;            // "修改公司信息" (no privilege)

    // The account editor, made on first use.
    TEmpEditFrm *EmpEditFrm();

    // Reads the accounts again; the current account stays current.
    void OpenQuery();
    // The account of the current row (null when there is none).
    const TmodelAccount *CurrentAccount() const;
    // Makes the account's row current; false when it is not listed.
    bool SelectAccount(int userId);

    // "查询记录" shows the stock query history of the row's user through
    // this; until one is given the button stays disabled ("此功能尚未开放").
    using HistoryOpener = std::function<void(const QString &userName)>;
    void SetHistoryOpener(HistoryOpener opener);
    bool HasHistoryOpener() const { return bool(m_historyOpener); }

    // Shows a window this one opens modally (Windows::runModal).
    static int ShowModal(QDialog *form);

public slots:
    void BtnModiClick();
    void BtnDeleteClick();
    void BtnchangeStatusClick();
    void btnchangevalidationClick();
    void BtnHistoryClick();
    void AddBtnClick();
    void btnchangepwdClick();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void updateHistoryButton();

    TEmpEditFrm *m_editor = nullptr;
    TChangePwdFrm *m_changePwd = nullptr;
    HistoryOpener m_historyOpener;
};

// The one account management window (null while there is none).
inline TEmpManageFrm *EmpManageFrm = nullptr;

// Makes the account management window (once), registers it, and lets the
// shell's "帐号管理" open it modally; the main window tests the privilege and
// refuses with its message.
TEmpManageFrm *RegisterEmpManage();
