#include "maintforms.h"

#include "dbbackup.h"
#include "dbcopy.h"
#include "maintdb.h"

#include "accounts/blloperatelog.h"
#include "ui/windows.h"
#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "controls/workprogress.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

bool isAdministrator()
{
    if (CurrentUserType == 1)
        return true;
    MsgBox::warn(QStringLiteral("只有管理员才能维护数据库"));
    return false;
}

} // namespace

// ------------------------------------------------------------------ copy

TDbCopyForm::TDbCopyForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("DbCopyForm"));
    setWindowTitle(QStringLiteral("数据库迁移"));
    cbbDbType = new QComboBox(this);
    cbbDbType->setObjectName(QStringLiteral("cbbDbType"));
    cbbDbType->addItem(QStringLiteral("PostgreSQL 服务器"), SqlDialect::nameOf(DbType::Postgres));
    cbbDbType->addItem(QStringLiteral("SQLite 数据库文件"), SqlDialect::nameOf(DbType::SQLite));
    cbbDbType->addItem(QStringLiteral("SQL Server（未经测试）"), SqlDialect::nameOf(DbType::MSSql));
    edtServer = edit(this, QStringLiteral("edtServer"));
    edtPort = new QSpinBox(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setRange(0, 65535);
    edtPort->setSpecialValueText(QStringLiteral("默认"));
    edtDatabase = edit(this, QStringLiteral("edtDatabase"));
    edtUser = edit(this, QStringLiteral("edtUser"));
    edtPassword = edit(this, QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtFile = edit(this, QStringLiteral("edtFile"));
    btnFile = button(this, QStringLiteral("btnFile"), QStringLiteral("选择…"));
    btnStart = button(this, QStringLiteral("btnStart"), QStringLiteral("开始迁移"));
    btnClose = button(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    memoReport = new QPlainTextEdit(this);
    memoReport->setObjectName(QStringLiteral("memoReport"));
    memoReport->setReadOnly(true);
    memoReport->setPlaceholderText(QStringLiteral("把当前数据库的全部数据复制到另一个空数据库，复制后逐表核对行数和金额。"));

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnFile);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("目标数据库"), cbbDbType);
    form->addRow(QStringLiteral("服务器"), edtServer);
    form->addRow(QStringLiteral("端口"), edtPort);
    form->addRow(QStringLiteral("数据库名"), edtDatabase);
    form->addRow(QStringLiteral("用户名"), edtUser);
    form->addRow(QStringLiteral("密码"), edtPassword);
    form->addRow(QStringLiteral("数据库文件"), fileRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(memoReport, 1);
    main->addLayout(buttons);
    resize(620, 520);

    edtServer->setText(QStringLiteral("127.0.0.1"));
    edtDatabase->setText(QStringLiteral("zelko"));
    edtUser->setText(QStringLiteral("postgres"));
    connect(cbbDbType, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    connect(btnFile, &QPushButton::clicked, this, [this] {
        const QString f = Windows::chooseSaveFile(this, QStringLiteral("SQLite 数据库 (*.db)"));
        if (!f.isEmpty())
            edtFile->setText(f);
    });
    connect(btnStart, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    typeChanged();
}

void TDbCopyForm::typeChanged()
{
    const bool file = cbbDbType->currentData().toString() == SqlDialect::nameOf(DbType::SQLite);
    for (QWidget *w : std::initializer_list<QWidget *>{edtServer, edtPort, edtDatabase, edtUser, edtPassword})
        w->setEnabled(!file);
    edtFile->setEnabled(file);
    btnFile->setEnabled(file);
}

void TDbCopyForm::StartClick()
{
    if (!isAdministrator() || !DataModule1 || !DataModule1->IsConnected())
        return;
    ConnParams target;
    target.type = SqlDialect::typeFromName(cbbDbType->currentData().toString());
    if (target.type == DbType::SQLite) {
        if (edtFile->text().trimmed().isEmpty()) {
            MsgBox::warn(QStringLiteral("请选择目标数据库文件"), this);
            return;
        }
        target.file = QFileInfo(edtFile->text().trimmed()).absoluteFilePath();
    } else {
        if (edtServer->text().trimmed().isEmpty() || edtDatabase->text().trimmed().isEmpty()) {
            MsgBox::warn(QStringLiteral("请填写服务器和数据库名"), this);
            return;
        }
        target.server = edtServer->text().trimmed();
        target.port = edtPort->value();
        target.database = edtDatabase->text().trimmed();
        target.user = edtUser->text().trimmed();
        target.password = edtPassword->text();
    }
    const ConnParams source = DataModule1->params();
    if (!MsgBox::ask(QStringLiteral("把当前数据库（%1）复制到 %2？\n目标数据库必须是空的。复制期间请不要在其他工作站录入。")
                         .arg(Maint::describe(source), Maint::describe(target)),
                     this))
        return;
    memoReport->clear();
    DbCopy::Result r;
    {
        TWorkProgress progress(this, QStringLiteral("数据库迁移"), QStringLiteral("正在复制第%1/%2行"));
        r = DbCopy::copy(source, target, progress.fileStep());
    }
    memoReport->setPlainText(r.report().join(QLatin1Char('\n')));
    BllOperateLog().AddLog(QStringLiteral("数据库迁移") + (r.ok ? QStringLiteral("完成") : QStringLiteral("失败")),
                           Maint::describe(source), Maint::describe(target), 1, r.ok ? 0 : 1);
    if (r.ok)
        MsgBox::info(QStringLiteral("迁移完成，两个数据库逐表核对一致。\n要使用新数据库，请在各工作站的 setting.ini 中改为新的连接。"),
                     this);
    else
        MsgBox::error(QStringLiteral("迁移失败：") + r.error, this);
}

// ------------------------------------------------------------------ backup and restore

namespace DbMaint {

bool BackupNow(QWidget *parent)
{
    if (!isAdministrator() || !DataModule1)
        return false;
    const DbBackup::Outcome o = DbBackup::backup(DataModule1->params());
    BllOperateLog().AddLog(QStringLiteral("备份数据库") + (o.ok ? QStringLiteral("完成") : QStringLiteral("失败")),
                           QString(), o.file, 1, o.ok ? 0 : 1);
    if (o.ok)
        MsgBox::info(o.message, parent);
    else
        MsgBox::error(o.message, parent);
    return o.ok;
}

}

TDbRestoreForm::TDbRestoreForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("DbRestoreForm"));
    setWindowTitle(QStringLiteral("恢复数据库"));
    gridBackups = new QTableWidget(0, 3, this);
    gridBackups->setObjectName(QStringLiteral("gridBackups"));
    gridBackups->setHorizontalHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("文件")});
    gridBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridBackups->horizontalHeader()->setStretchLastSection(true);
    gridBackups->verticalHeader()->hide();
    btnRestore = button(this, QStringLiteral("btnRestore"), QStringLiteral("恢复所选备份"));
    btnOtherFile = button(this, QStringLiteral("btnOtherFile"), QStringLiteral("从其他文件恢复…"));
    btnClose = button(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOtherFile);
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(gridBackups, 1);
    main->addLayout(buttons);
    resize(640, 400);
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        const int row = gridBackups->currentRow();
        if (row < 0) {
            MsgBox::warn(QStringLiteral("请先选择一个备份"), this);
            return;
        }
        RestoreFile(gridBackups->item(row, 2)->data(Qt::UserRole).toString());
    });
    connect(btnOtherFile, &QPushButton::clicked, this, [this] {
        const QString f = Windows::chooseOpenFile(this, QStringLiteral("数据库备份 (*.db *.dump)"));
        if (!f.isEmpty())
            RestoreFile(f);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TDbRestoreForm::showEvent(QShowEvent *event)
{
    LoadList();
    Tbaseform::showEvent(event);
}

void TDbRestoreForm::LoadList()
{
    gridBackups->setRowCount(0);
    if (!DataModule1)
        return;
    const QList<DbBackup::Entry> entries = DbBackup::list(DataModule1->params().type);
    gridBackups->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const DbBackup::Entry &e = entries.at(i);
        auto *when = new QTableWidgetItem(e.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        auto *size = new QTableWidgetItem(QLocale(QLocale::Chinese).formattedDataSize(e.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *file = new QTableWidgetItem(QDir::toNativeSeparators(e.path));
        file->setData(Qt::UserRole, e.path);
        gridBackups->setItem(i, 0, when);
        gridBackups->setItem(i, 1, size);
        gridBackups->setItem(i, 2, file);
    }
    gridBackups->resizeColumnsToContents();
    if (!entries.isEmpty())
        gridBackups->selectRow(0);
}

bool TDbRestoreForm::RestoreFile(const QString &file)
{
    if (!isAdministrator() || !DataModule1)
        return false;
    const ConnParams p = DataModule1->params();
    const DbBackup::Outcome checked = DbBackup::verify(p.type, file);
    if (!checked.ok) {
        MsgBox::error(checked.message + QStringLiteral("\n数据库没有被改动。"), this);
        return false;
    }
    const QString name = QFileInfo(file).fileName();
    if (!MsgBox::ask(QStringLiteral("用备份 %1 恢复数据库？\n当前数据库的内容将被替换（替换前会先备份）。").arg(name), this)
        || !MsgBox::ask(QStringLiteral("再次确认：恢复后，备份之后录入的所有数据都将不在数据库中。确定恢复吗？"), this))
        return false;
    DataModule1->Disconnect();
    const DbBackup::Outcome o = DbBackup::restore(p, file, CurrentUserID);
    QString err;
    const bool reconnected = DataModule1->Connect(p, &err);
    if (reconnected)
        BllOperateLog().AddLog(QStringLiteral("恢复数据库") + (o.ok ? QStringLiteral("完成") : QStringLiteral("失败")),
                               QString(), file, 1, o.ok ? 0 : 1);
    LoadList();
    if (!reconnected) {
        MsgBox::error(o.message + QStringLiteral("\n数据库不能重新连接: ") + err, this);
        return false;
    }
    if (o.ok)
        MsgBox::info(o.message, this);
    else
        MsgBox::error(o.message, this);
    return o.ok;
}

// ------------------------------------------------------------------ installation

void InstallMaintWindows()
{
    auto *copy = Windows::find<TDbCopyForm>();
    auto *restore = Windows::find<TDbRestoreForm>();
    if (!copy) {
        copy = new TDbCopyForm(Windows::parentWidget());
        Windows::add(copy);
    }
    if (!restore) {
        restore = new TDbRestoreForm(Windows::parentWidget());
        Windows::add(restore);
    }
    if (Windows::Shell *shell = Windows::shell()) {
        shell->SetOpener(QStringLiteral("btndbcopy"), [copy] {
            if (isAdministrator())
                Windows::runModal(copy);
        });
        shell->SetOpener(QStringLiteral("btndbbackup"), [] { DbMaint::BackupNow(Windows::parentWidget()); });
        shell->SetOpener(QStringLiteral("btndbrestore"), [restore] {
            if (isAdministrator())
                Windows::runModal(restore);
        });
    }
}
