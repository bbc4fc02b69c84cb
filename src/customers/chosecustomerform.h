#pragma once
// "选择客户供应商": the partner chooser of every window that asks for a
// company code. Set CustomType (1 or 2), show modally, read currentcode.
#include "ui/baseform.h"
#include "model/modelcustomer.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class TChoseCustomerForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TChoseCustomerForm(QWidget *parent = nullptr);

    int CustomType = 1;
    QString currentcode;

    QLineEdit *KeyEdit;
    QComboBox *FindTypeBox;     // "编码", "公司名称", "联系人", "联系电话"
    QPushButton *btnFind;       // "查找"
    QPushButton *btnSave;       // "保存"
    QPushButton *btnClose;      // "关闭"
    QListWidget *CompanyList;
    QLineEdit *edtName, *edtCode, *edtWeb, *edtAddress, *edtPostcode, *edtBusiness, *edtIntro, *edtLinkman,
        *edtPhone, *edtFax, *edtBank, *edtAccount, *edtMemo;
    // Runs "查找" once typing has paused.
    QTimer *typingTimer;
    static constexpr int TypingPauseMs = 300;

    const TModelcustomerList &found() const { return m_found; }

public slots:
    void btnFindClick();
    void btnSaveClick();
    void CompanyListClick(int row);
    void CompanyListDblClick(int row);

protected:
    void FormShow() override;

private:
    TModelcustomerList m_found;
};
