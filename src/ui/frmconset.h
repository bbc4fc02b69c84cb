#pragma once
#include "app/settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataModule1;

// "数据库连接": asks for server, user, password and the encryption of the
// connection when the program cannot connect with what setting.ini holds, and
// stores what worked. A failure caused by the encryption says so.
class TfrmConset : public QDialog
{
    Q_OBJECT
public:
    TfrmConset(TDataModule1 *dataModule, TSettingIni *settings, QWidget *parent = nullptr);

    // Server as the dialog uses and stores it: the trimmed box text, with
    // ",<port>" added when it names no port (7788 for SQL Server, the "port"
    // setting or 5432 for PostgreSQL).
    static QString ComposeServer(const QString &boxText, DbType type, int portSetting);

    bool Ok = false;

    QLineEdit *edtComputer;
    QLineEdit *edtUser;
    QLineEdit *edtPassword;
    QComboBox *cboSslMode;          // sslmode
    QLineEdit *edtSslRootCert;      // sslrootcert, for verify-full
    QPushButton *btnLogin;
    QPushButton *btnCancel;

public slots:
    void btnLoginClick();

private:
    TDataModule1 *m_dataModule;
    TSettingIni *m_settings;
};
