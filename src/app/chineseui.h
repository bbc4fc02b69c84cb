#pragma once
// The programs speak Chinese whatever the workstation's language: Qt's own
// texts (message boxes, file and print dialogs, error strings) and what Qt
// formats with the workstation's locale. Header only: Zelko, Update, the
// report library and its tools share it without linking each other. The
// widget part (Qt's file dialogs in Chinese) is ui/chinesedialogs.h.
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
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
