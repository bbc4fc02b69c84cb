#pragma once
// The administrators' database windows: "数据库迁移" (copy the database into
// another, empty one), "备份数据库" and "恢复数据库" (the list of backups).
// InstallMaintWindows() hooks them onto the main window's buttons and takes
// the backup of the day after the first login of the day.
#include "ui/baseform.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TDbCopyForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TDbCopyForm(QWidget *parent = nullptr);

    QComboBox *cbbDbType;
    QLineEdit *edtServer;
    QSpinBox *edtPort;
    QLineEdit *edtDatabase;
    QLineEdit *edtUser;
    QLineEdit *edtPassword;
    QLineEdit *edtFile;
    QPushButton *btnFile;
    QPushButton *btnStart;
    QPushButton *btnClose;
    QPlainTextEdit *memoReport;

    // Copies the connected database into the one described by the boxes.
    void StartClick();

private:
    void typeChanged();
};

class TDbRestoreForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TDbRestoreForm(QWidget *parent = nullptr);

    QTableWidget *gridBackups;
    QPushButton *btnRestore;
    QPushButton *btnOtherFile;
    QPushButton *btnClose;

    // Lists the backups of backup/, newest first.
    void LoadList();
    // Asks twice, then puts the file back and connects again.
    bool RestoreFile(const QString &file);

protected:
    void showEvent(QShowEvent *event) override;
};

namespace DbMaint {
// "备份数据库": a backup of the connected database now; the outcome in a box.
bool BackupNow(QWidget *parent = nullptr);
}

void InstallMaintWindows();
