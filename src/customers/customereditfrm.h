#pragma once
// "编辑客户供应商资料": one partner with its contacts, in add, change or view mode.
#include "ui/baseform.h"
#include "model/modelcustomer.h"
#include "model/modelcustomerman.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TExcelGrid;

class TCustomerEditFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCustomerEditFrm(QWidget *parent = nullptr);

    int ModiType = 1;           // 1 add, 2 change, 3 view
    int CustomType = 1;         // 1 customer, 2 supplier, 3 both

    QLineEdit *edtCode, *edtName, *edtman, *edtfax, *edtbank, *edtaddress, *edtweb, *edtphone, *edtpostcode,
        *edtbankacount;
    QComboBox *LevelBox;
    QPlainTextEdit *edtbusiness, *edtintroduct, *edtmemo;
    TExcelGrid *ContactGrid;
    QCheckBox *IsProviderChk;
    QPushButton *btnOK;         // "确定"
    QPushButton *btnClose;      // "关闭"

    // Empties every box and the contact grid (2 empty rows).
    void ClearallText();
    // Loads the partner (and its contacts); false when it is not found.
    bool LoadCustomer(const QString &guid);
    // The first partner of the code and CustomType; when there is none the
    // window switches to add mode with the code filled in.
    bool LoadCustomerByCode(const QString &code);
    const TModelcustomer &current() const { return m_current; }
    // The contacts of the grid: rows with a name.
    TModelCustomerManList gridContacts() const;

public slots:
    void btnOKClick();

protected:
    void FormShow() override;
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override;

private:
    // Everything the user can change, as one text (to tell whether he did).
    QString snapshot() const;
    QString m_shown;            // snapshot() when the window was shown or last saved
    bool m_saved = false;       // the last btnOKClick stored the partner
    bool m_closing = false;     // saving on the way out: no "continue?" question
    void fill(const TModelcustomer &c, const TModelCustomerManList &contacts);
    void setViewOnly(bool view);
    TModelcustomer m_current;
};
