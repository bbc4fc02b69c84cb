#include "updmsg.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {
UpdMsg::Handler &handler()
{
    static UpdMsg::Handler h;
    return h;
}

bool &unattended()
{
    static bool u = false;
    return u;
}

bool dispatch(UpdMsg::Kind kind, const QString &caption, const QString &text, QWidget *parent)
{
    if (handler())
        return handler()(kind, caption, text);
    if (unattended() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text.trimmed()));
        std::fflush(stderr);
        return false;
    }
    if (kind == UpdMsg::Question)
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    QMessageBox::information(parent, caption, text);
    return true;
}
}

void UpdMsg::info(const QString &text, QWidget *parent, const QString &caption)
{
    dispatch(Info, caption, text, parent);
}

bool UpdMsg::ask(const QString &text, const QString &caption, QWidget *parent)
{
    return dispatch(Question, caption, text, parent);
}

void UpdMsg::setHandler(Handler h)
{
    handler() = std::move(h);
}

void UpdMsg::setUnattended(bool u)
{
    unattended() = u;
}
