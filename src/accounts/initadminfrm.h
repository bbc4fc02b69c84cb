#pragma once
// First start on a database without an account that can log in: the
// administrator's password is asked for twice and the account "admin" made;
// beside it the company's profile, which whoever starts the program keeps
// (SaveProfile) once the account is made.
#include "model/modelcompany.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TInitAdminFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TInitAdminFrm(QWidget *parent = nullptr);

    QLineEdit *pwdedt;
    QLineEdit *Confirmpwdedt;
    // The company profile (the Chinese name is needed).
    QLineEdit *edtCompanyName;
    QLineEdit *edtCompanyCode;
    QLineEdit *edtAddress;
    QLineEdit *edtTel;
    QLineEdit *edtFax;
    QLineEdit *edtEmail;
    QLineEdit *edtWeb;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // The profile as typed.
    TModelCompany Profile() const;
    // Stores the profile once the account is made here; false when it could
    // not be stored (the account stays, the administrator is told).
    std::function<bool(const TModelCompany &)> SaveProfile;

public slots:
    void OkBtnClick();
};
