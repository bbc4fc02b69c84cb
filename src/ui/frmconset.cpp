/*
 * Builds the database connection dialog and tries the connection it describes. The constructor
 * lays out boxes for server, user, password, encryption mode and root certificate, and fills them
 * from the settings object when one is given. Pressing the connect button builds connection
 * parameters from the stored settings plus the boxes, then calls the data module's Connect. On
 * success the dialog writes what was typed back into the settings, sets Ok and accepts. On failure
 * it stays open and shows an error, with the data module's encryption hint added when there is
 * one; Cancel rejects and leaves the settings alone.
 */
#include "frmconset.h"

#include "app/datamodule.h"
#include "msgbox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConset::TfrmConset(TDataModule1 *dataModule, TSettingIni *settings, QWidget *parent)
    : QDialog(parent), m_dataModule(dataModule), m_settings(settings)
{
    setObjectName(QStringLiteral("frmConset"));
    setWindowTitle(QStringLiteral("数据库连接"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtComputer = new QLineEdit(this);
    edtComputer->setObjectName(QStringLiteral("edtComputer"));
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    cboSslMode = new QComboBox(this);
    cboSslMode->setObjectName(QStringLiteral("cboSslMode"));
    cboSslMode->addItem(QStringLiteral("disable（不加密）"), QStringLiteral("disable"));
    cboSslMode->addItem(QStringLiteral("prefer（服务器支持时加密）"), QStringLiteral("prefer"));
    cboSslMode->addItem(QStringLiteral("require（必须加密）"), QStringLiteral("require"));
    cboSslMode->addItem(QStringLiteral("verify-full（加密并验证服务器证书）"), QStringLiteral("verify-full"));
    edtSslRootCert = new QLineEdit(this);
    edtSslRootCert->setObjectName(QStringLiteral("edtSslRootCert"));
    edtSslRootCert->setPlaceholderText(QStringLiteral("根证书文件（verify-full 时）"));

    btnLogin = new QPushButton(QStringLiteral("连 接"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("服务器名"), edtComputer);
    form->addRow(QStringLiteral("用户名"), edtUser);
    form->addRow(QStringLiteral("密码"), edtPassword);
    form->addRow(QStringLiteral("加密"), cboSslMode);
    form->addRow(QStringLiteral("根证书"), edtSslRootCert);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    // The user box starts as "sa"; the password comes from the settings' preset and is empty when
    // there are no settings.
    edtUser->setText(QStringLiteral("sa"));
    edtPassword->setText(settings ? settings->presetPassword() : QString());
    if (settings) {
        edtComputer->setText(settings->serverName());
        // A mode the list does not offer (allow, verify-ca) is kept as it is.
        const QString mode = settings->sslMode().toLower();
        // The extra item is added only when the data module's SslModes lists the mode; an unknown
        // mode gets no item, so findData below returns -1.
        if (cboSslMode->findData(mode) < 0 && TDataModule1::SslModes().contains(mode))
            cboSslMode->addItem(mode, mode);
        // qMax turns a not-found -1 into index 0, so an unrecognised stored mode shows as
        // "disable".
        cboSslMode->setCurrentIndex(qMax(0, cboSslMode->findData(mode)));
        edtSslRootCert->setText(settings->value(QStringLiteral("sslrootcert")).trimmed());
    } else {
        // Without settings the dialog proposes "prefer".
        cboSslMode->setCurrentIndex(cboSslMode->findData(QStringLiteral("prefer")));
    }

    connect(btnLogin, &QPushButton::clicked, this, &TfrmConset::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmConset::ComposeServer(const QString &boxText, DbType type, int portSetting)
{
    // Any comma is taken as a port already given, and the text is returned as typed (trimmed).
    // Example: "db1" with PostgreSQL and port setting 0 gives "db1,5432"; with a port setting of
    // 6000 it gives "db1,6000"; with any other type it gives "db1,7788".
    const QString text = boxText.trimmed();
    if (text.contains(QLatin1Char(',')))
        return text;
    int port = 7788;
    if (type == DbType::Postgres)
        port = portSetting > 0 ? portSetting : 5432;
    return text + QLatin1Char(',') + QString::number(port);
}

void TfrmConset::btnLoginClick()
{
    // The stored parameters supply the type, port and every field the boxes do not set; without
    // settings a default ConnParams is used.
    ConnParams p = m_settings ? m_settings->connParams() : ConnParams();
    const QString server = ComposeServer(edtComputer->text(), p.type, p.port);
    p.server = server;
    p.user = edtUser->text().trimmed();
    p.password = edtPassword->text().trimmed();
    p.sslMode = cboSslMode->currentData().toString();
    const QString rootCert = edtSslRootCert->text().trimmed();
    // A relative certificate path is resolved against the folder of the settings file for this
    // attempt. For example, "ca.pem" next to /app/setting.ini becomes /app/ca.pem. The untouched
    // box text is what saveEncryption stores below.
    p.sslRootCert = rootCert.isEmpty() || !m_settings
                        ? rootCert
                        : QDir(QFileInfo(m_settings->path()).absolutePath()).absoluteFilePath(rootCert);
    QString error;
    if (m_dataModule && m_dataModule->Connect(p, &error)) {
        if (m_settings) {
            // The composed server is stored, so the next start finds the port already in the text.
            m_settings->saveConnection(edtUser->text(), edtPassword->text(), server);
            m_settings->saveEncryption(p.sslMode, rootCert);
        }
        // Ok is set before accept so the caller can read it once exec returns.
        Ok = true;
        accept();
        return;
    }
    QString text = QStringLiteral("不能建立与数据服务器的链接，程序将中止！！");
    const QString hint = TDataModule1::EncryptionHint(p, error);
    // The encryption hint goes on its own line and only when EncryptionHint returns text for this
    // failure.
    if (!hint.isEmpty())
        text += QLatin1Char('\n') + hint;
    MsgBox::show(MsgBox::Error, QStringLiteral("警告"), text, this);
}
