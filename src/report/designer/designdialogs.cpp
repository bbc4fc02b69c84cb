#include "report/designer/designform.h"

#include "report/designer/designer.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

// How the designer asks and tells its user, chooses files and runs its
// dialogs: message boxes and file dialogs on a display, answers without one.

namespace vel {
namespace {

bool interactive()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")
        && qEnvironmentVariableIsEmpty("VELREPORT_NO_MESSAGE_BOXES");
}

} // namespace

// ---------------------------------------------------------------- the user

int TDesignForm::ask(const QString &text, int buttons, int defaultButton, const QString &caption)
{
    const DesignerHooks hooks = designerHooks();
    if (hooks.ask)
        return hooks.ask(caption, text, buttons);
    if (!interactive() && !hooks.runModal)
        return defaultButton;
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::StandardButtons(buttons), this);
    const QList<QPair<QMessageBox::StandardButton, const char *>> captions = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    for (const auto &c : captions)
        if (QAbstractButton *b = box.button(c.first))
            b->setText(QString::fromUtf8(c.second));
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    if (hooks.runModal) {
        hooks.runModal(box);
        QAbstractButton *clicked = box.clickedButton();
        return clicked ? int(box.standardButton(clicked)) : int(QMessageBox::NoButton);
    }
    return box.exec();
}

void TDesignForm::tell(int level, const QString &text)
{
    const DesignerHooks hooks = designerHooks();
    if (hooks.message) {
        hooks.message(level, text);
        return;
    }
    if (level != VELREPORT_INFO) {
        reportMessage(level, VELREPORT_OK, text, this);
        return;
    }
    if (!interactive())
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

QString TDesignForm::chooseFile(bool save, const QString &caption, const QString &filter)
{
    const DesignerHooks hooks = designerHooks();
    if (hooks.chooseFile)
        return hooks.chooseFile(save, caption, filter);
    if (!interactive())
        return QString();
    const QString dir = CurrentXmlFile().isEmpty() ? QDir::currentPath() : QFileInfo(CurrentXmlFile()).path();
    return save ? QFileDialog::getSaveFileName(this, caption, dir, filter)
                : QFileDialog::getOpenFileName(this, caption, dir, filter);
}

void TDesignForm::runModal(QDialog &dialog)
{
    const DesignerHooks hooks = designerHooks();
    if (hooks.runModal) {
        hooks.runModal(dialog);
        return;
    }
    if (interactive())
        dialog.exec();
}

} // namespace vel
