#include "filterpanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

QLabel *TFilterPanel::caption(const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton *TFilterPanel::button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel *NewListTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(QStringLiteral("  ") + text, parent);
    title->setObjectName(QStringLiteral("lblCaption"));
    title->setStyleSheet(QStringLiteral("QLabel { background: #dbe7f5; padding: 3px; font-weight: bold; }"));
    return title;
}
