#pragma once
// "公司基本信息": the company's profile (Chinese name, code, address,
// telephone, fax, e-mail, web site), its English name, contact, postcode and
// the sales order settings. The profile is changed by an administrator; a
// value that setting.ini holds stays read-only, as it overrides the stored one.
#include "ui/baseform.h"
#include "model/modelcompany.h"

#include <QList>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCompanyInfoForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCompanyInfoForm(QWidget *parent = nullptr);

    QLineEdit *edtCompanyName;      // profile: administrators only
    QLineEdit *edtCompanyEngName;
    QLineEdit *edtWeb;              // profile
    QLineEdit *edtEmail;            // profile
    QLineEdit *edtAddress;          // profile
    QLineEdit *edtPostcode;
    QLineEdit *edtLinkman;
    QLineEdit *edtTel;              // profile
    QLineEdit *edtFax;              // profile
    QLineEdit *edtCompanyCode;      // profile
    QLineEdit *edtSellSign;
    QLineEdit *edtSellFoot;
    QCheckBox *chkSellLine;
    QLabel *lblHint;
    QPushButton *SaveBtn;
    QPushButton *CloseBtn;

    // Fills the boxes from the Companys row and the profile values, then
    // takes the sales order settings over into the shared values. The profile
    // boxes are editable for an administrator, except those setting.ini fills.
    void Loadcompanyinfo();

private:
    // The profile boxes by their setting.ini key.
    QList<std::pair<QString, QLineEdit *>> ProfileBoxes() const;
    void SetEditable(QLineEdit *edit, bool editable);
    TModelCompany m_stored;

public slots:
    // "保存": stores the editable values; on success the shared values follow,
    // "保存完成" is shown, the change is logged and the window closes.
    bool SaveCompanyInfo();
};
