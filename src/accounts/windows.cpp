#include "windows.h"

#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>

namespace Windows {

namespace {
ModalRunner &modalRunner()
{
    static ModalRunner r;
    return r;
}
FileChooser &saveChooser()
{
    static FileChooser c;
    return c;
}
FileChooser &openChooser()
{
    static FileChooser c;
    return c;
}
QList<QPointer<QWidget>> &registry()
{
    static QList<QPointer<QWidget>> r;
    return r;
}
Shell *&theShell()
{
    static Shell *s = nullptr;
    return s;
}
QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
}

int runModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (modalRunner())
        return modalRunner()(*dialog);
    return dialog->exec();
}

void setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

QString chooseSaveFile(QWidget *parent, const QString &filter)
{
    if (saveChooser())
        return saveChooser()(parent, filter);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存文件"), documents(), filter);
}

QString chooseOpenFile(QWidget *parent, const QString &filter)
{
    if (openChooser())
        return openChooser()(parent, filter);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("打开文件"), documents(), filter);
}

void setFileChoosers(FileChooser save, FileChooser open)
{
    saveChooser() = std::move(save);
    openChooser() = std::move(open);
}

void add(QWidget *window)
{
    if (!window)
        return;
    auto &r = registry();
    r.removeAll(nullptr);
    if (!r.contains(window))
        r.append(window);
}

QWidget *find(const QString &objectName)
{
    for (QWidget *w : all())
        if (w->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QList<QWidget *> all()
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : std::as_const(registry()))
        if (w)
            out << w.data();
    return out;
}

Shell *shell()
{
    return theShell();
}

void setShell(Shell *s)
{
    theShell() = s;
}

QWidget *parentWidget()
{
    return theShell() ? theShell()->ShellWidget() : nullptr;
}

}
