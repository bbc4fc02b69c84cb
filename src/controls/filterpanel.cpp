#include "filterpanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>

TFilterPanel::TFilterPanel(QWidget *window)
    : QWidget(window), m_window(window), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("Panel1"));
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
}

QLineEdit *TFilterPanel::edit(const QString &name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->installEventFilter(m_window);
    return e;
}

QComboBox *TFilterPanel::combo(const QString &name, const QStringList &items)
{
    auto *b = new QComboBox(this);
    b->setObjectName(name);
    b->addItems(items);
    b->setCurrentIndex(0);
    return b;
}

QDateEdit *TFilterPanel::date(const QString &name)
{
    auto *d = new QDateEdit(this);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setDate(QDate::currentDate());
    return d;
}
