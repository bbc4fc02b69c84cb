#pragma once
// "帐号信息编辑": one account with its function privileges (the check list of
// every tagged button and panel of the program's windows) and its data
// privileges, in add or change mode.
#include "ui/baseform.h"
#include "model/modelaccount.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TRuleListBox;

class TEmpEditFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TEmpEditFrm(QWidget *parent = nullptr);

    enum { AddMode = 1, ChangeMode = 2 };
    int EditType = AddMode;
    // The account being changed (change mode).
    TmodelAccount oldaccount;

    QGroupBox *GroupBox1;       // "帐号基本资料"
    QLineEdit *edtusername;
    QLineEdit *edtpassword;
    QLineEdit *edtconfirmpassword;
    QLineEdit *edtrealname;
    QLineEdit *edttel;
    QCheckBox *chkadmin;        // "管理员"
    QCheckBox *chkother;        // "允许操作其他用户的询报价"
    QCheckBox *chkbuy;          // "采购"
    QCheckBox *chksale;         // "销售"
    QGroupBox *GroupBox2;       // "设置权限"
    TRuleListBox *Rulelist;
    QGroupBox *GroupBox3;       // "数据权限"
    // One box per data privilege code, in the order of the codes.
    QList<QCheckBox *> DataBoxes;
    QPushButton *btnsave;
    QPushButton *btnclose;

    // The box of a data privilege code (null for an unknown code).
    QCheckBox *DataBox(const QString &code) const;
    // Fills the check list from the windows that exist now; nothing ticked.
    void BuildRulelist();
    // UserType from the boxes: 1 administrator, 2 may work on others'
    // enquiries, 0 ordinary.
    int CheckedUserType() const;

public slots:
    // "保存": true when the account and its privileges were stored (the
    // window then closes with Accepted).
    bool btnsaveClick();
    // "管理员" and "允许操作其他用户的询报价": with "管理员" ticked every item
    // and "允许操作其他用户的询报价" are ticked.
    void chkadminClick();
    // "采购" / "销售": the items with their words take the box's state.
    void chkbuyClick();
    void chksaleClick();

protected:
    void FormShow() override;
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override { return btnsaveClick(); }

private:
    // Everything the user can change, as one text (to tell whether he did).
    QString snapshot() const;
    QString m_shown;
    // Stored privileges that the list cannot show now (windows not made yet
    // in this run): kept as they are when the account is saved.
    QStringList m_hiddenKeys;
    QStringList m_hiddenCodes;
};
