#pragma once
// First start on a database without an account that can log in: the
// administrator's password is asked for twice and the account "admin" made.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TInitAdminFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TInitAdminFrm(QWidget *parent = nullptr);

    QLineEdit *pwdedt;
    QLineEdit *Confirmpwdedt;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

public slots:
    void OkBtnClick();
};
