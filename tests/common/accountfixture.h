#pragma once
// Helpers of the account tests: accounts made directly in the database and a
// login that types into the real login window.
#include "accounts/bllaccount.h"
#include "accounts/loginform.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/utils.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace AccountFixture {

inline TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

// Opens a fresh database of the test row's backend; a QTest failure when it cannot.
inline bool openFresh(const QString &backend)
{
    QString err;
    ResetLoginState();
    const bool ok = TestDb::openFresh(backend, &err);
    if (!ok)
        QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
    return ok;
}

// Makes an account and returns its UserID (0 when it could not be made).
inline int addAccount(const QString &name, const QString &password, int userType = 0, int accountStatus = 1,
                      int validationType = 0, const QString &computerGuid = QString())
{
    TmodelAccount a;
    a.UserName = name;
    a.UserPwd = MD5OfText(password);
    a.UserType = userType;
    if (!BLLAccount().AddAccount(a))
        return 0;
    const int id = pool()->GetSomeThing(QStringLiteral("UserAccount"), QStringLiteral("UserID"),
                                        QStringLiteral("UserName"), name).toInt();
    pool()->ExecAnSql(QStringLiteral("UPDATE UserAccount SET AccountStatus = ?, ValidationType = ?, ComputerGUID = ? "
                                     "WHERE UserID = ?"),
                      {accountStatus, validationType, computerGuid, id});
    return id;
}

// One value of the account's row.
inline QVariant column(int userId, const QString &name)
{
    return pool()->GetSomeThing(QStringLiteral("UserAccount"), name, QStringLiteral("UserID"), userId);
}

// A runner for TLoginForm::Login that chooses the name and types the
// passwords one attempt after the other; an attempt without password left
// cancels the window.
inline TLoginForm::Runner typing(const QString &name, QStringList passwords)
{
    return [name, passwords](TLoginForm &form) mutable {
        if (passwords.isEmpty())
            return int(QDialog::Rejected);
        form.setResult(QDialog::Rejected);
        form.show();
        form.Uname_box->setCurrentIndex(form.Uname_box->findText(name));
        form.Upass_edit->setText(passwords.takeFirst());
        QTest::mouseClick(form.imglogin, Qt::LeftButton);
        return form.result();
    };
}

inline TLoginForm::Outcome login(const QString &name, const QString &password)
{
    TLoginForm form;
    return form.Login(typing(name, {password}));
}

}
