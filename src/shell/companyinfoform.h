#pragma once
// "公司基本信息": the company's English name, contact, postcode and the sales
// order settings, beside the read-only profile values of setting.ini.
#include "accounts/baseform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCompanyInfoForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TCompanyInfoForm(QWidget *parent = nullptr);

    QLineEdit *edtCompanyName;      // read-only
    QLineEdit *edtCompanyEngName;
    QLineEdit *edtWeb;              // read-only
    QLineEdit *edtEmail;            // read-only
    QLineEdit *edtAddress;          // read-only
    QLineEdit *edtPostcode;
    QLineEdit *edtLinkman;
    QLineEdit *edtTel;              // read-only
    QLineEdit *edtFax;              // read-only
    QLineEdit *edtCompanyCode;      // read-only
    QLineEdit *edtSellSign;
    QLineEdit *edtSellFoot;
    QCheckBox *chkSellLine;
    QLabel *lblHint;
    QPushButton *SaveBtn;
    QPushButton *CloseBtn;

    // Fills the boxes from the Companys row and the profile values, then
    // takes the sales order settings over into the shared values.
    void Loadcompanyinfo();

public slots:
    // "保存": stores the editable values; on success the shared values follow,
    // "保存完成" is shown, the change is logged and the window closes.
    bool SaveCompanyInfo();
};
