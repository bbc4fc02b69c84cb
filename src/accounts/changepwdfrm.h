#pragma once
// The window in which the logged-in user changes the password.
#include "ui/baseform.h"

class QLineEdit;
class QPushButton;

class TChangePwdFrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TChangePwdFrm(QWidget *parent = nullptr);

    QLineEdit *pwdedt;
    QLineEdit *newpwdedt;
    QLineEdit *Confirmpwdedt;
    QPushButton *Submitbtn;
    QPushButton *CancelBtn;

public slots:
    void SubmitbtnClick();

protected:
    void FormShow() override;
};
