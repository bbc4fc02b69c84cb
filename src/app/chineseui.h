#pragma once
// The programs speak Chinese whatever the workstation's language: Qt's own
// texts (message boxes, file and print dialogs, error strings) and what Qt
// formats with the workstation's locale (the dates and sizes of file
// dialogs). Header only: Zelko, Update, the report library and its tools
// share it without linking each other.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <clocale>

namespace ChineseUi {

inline QLocale locale()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

// Qt's catalogs with the texts of contexts that Qt renamed after the catalog
// was made: a text missing under its new context is looked up under the old
// one ("Folder" of the file dialog's type column).
class QtCatalog : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        const QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!found.isEmpty() || !context)
            return found;
        static const QHash<QByteArray, QByteArray> formerContexts{
            {QByteArrayLiteral("QAbstractFileIconProvider"), QByteArrayLiteral("QFileDialog")},
            {QByteArrayLiteral("QFileIconProvider"), QByteArrayLiteral("QFileDialog")},
        };
        const auto former = formerContexts.constFind(QByteArray(context));
        return former == formerContexts.cend()
                   ? found
                   : QTranslator::translate(former->constData(), sourceText, disambiguation, n);
    }
};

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

// Before the application object is made. Qt takes the workstation's locale
// (QLocale::system()) from these variables when it first needs it; they name
// Chinese from now on. The C library keeps the locale it had: it is set here
// first, and Qt's own setlocale() leaves it alone when Chinese is not
// installed for it.
inline void prepareEnvironment()
{
    std::setlocale(LC_ALL, "");
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char *name : {"LC_CTYPE", "LC_COLLATE"})
            if (qEnvironmentVariableIsEmpty(name))
                qputenv(name, all);
        qunsetenv("LC_ALL");
    }
    for (const char *name : {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT"})
        qputenv(name, QByteArrayLiteral("zh_CN.UTF-8"));
    qputenv("LANGUAGE", QByteArrayLiteral("zh_CN"));
}

// After the application object is made: Chinese is the default locale and
// Qt's Chinese catalogs (qt_zh_CN and the modules it names) are installed.
// False when the catalogs are not installed.
inline bool install(QCoreApplication *app)
{
    QLocale::setDefault(locale());
    if (qobject_cast<QApplication *>(app))
        app->installEventFilter(new FileDialogWatcher(app));
    auto *catalog = new QtCatalog(app);
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QStringLiteral("/usr/share/qt6/translations")};
    for (const QString &folder : folders)
        if (catalog->load(locale(), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(catalog);
            return true;
        }
    delete catalog;
    return false;
}

}
