#pragma once
// Qt's own file dialogs in Chinese: their file list shows sizes and dates in
// the Chinese locale. Header only, beside app/chineseui.h, for the programs
// with windows (Zelko, Update, the report library and its tools).
#include "app/chineseui.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace ChineseUi {

// The file list of Qt's own file dialog with sizes and dates in Chinese:
// Qt formats them with the workstation's locale, which a library loaded
// before main() may already have read.
class FileListInChinese : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 1 && !files->isDir(source))
                return locale().formattedDataSize(files->size(source));
            if (index.column() == 3)
                return locale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives every file dialog of Qt's own (not the desktop's) its Chinese file list.
class FileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched);
                dialog && !dialog->proxyModel() && dialog->findChild<QFileSystemModel *>())
                dialog->setProxyModel(new FileListInChinese(dialog));
        return QObject::eventFilter(watched, event);
    }
};

// After the application object is made: Chinese as install() makes it, and
// every file dialog of Qt's own with its Chinese file list. False when Qt's
// catalogs are not installed.
inline bool installWithDialogs(QCoreApplication *app)
{
    if (qobject_cast<QApplication *>(app))
        app->installEventFilter(new FileDialogWatcher(app));
    return install(app);
}

}
