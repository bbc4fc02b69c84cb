/*
 * Implements the choice window. Its radio buttons sit in a group box and are kept in two places,
 * an exclusive button group whose ids equal their positions and m_buttons in the same order.
 * Options are set before showing. FormShow checks the first option, and "确定" stores the checked id
 * in choseitem and accepts. Choose wraps all of this into a single modal question.
 */
#include "choseoptionform.h"

#include "ui/windows.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TChoseOptionForm::TChoseOptionForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("ChoseOptionForm"));
    setWindowTitle(QStringLiteral("请选择"));
    rggroup = new QGroupBox(this);
    rggroup->setObjectName(QStringLiteral("rggroup"));
    m_items = new QVBoxLayout(rggroup);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(rggroup);
    v->addLayout(buttons);
    setMinimumWidth(240);

    connect(btnOK, &QPushButton::clicked, this, &TChoseOptionForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChoseOptionForm::ClearOptions()
{
    for (QRadioButton *b : std::as_const(m_buttons)) {
        // Each button is taken out of the group before it is deleted. Because ids follow
        // m_buttons.size(), later AddOption calls start again from 0.
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    choseitem = -1;
}

void TChoseOptionForm::AddOption(const QString &text)
{
    auto *b = new QRadioButton(text, rggroup);
    b->setObjectName(QStringLiteral("rbOption%1").arg(m_buttons.size()));
    // The id is the button's position in m_buttons, so checkedId doubles as the option index; for
    // example, the third option added gets id 2 and the name "rbOption2".
    m_group->addButton(b, int(m_buttons.size()));
    m_items->addWidget(b);
    m_buttons << b;
}

void TChoseOptionForm::SetOptions(const QStringList &texts)
{
    ClearOptions();
    for (const QString &t : texts)
        AddOption(t);
}

QStringList TChoseOptionForm::Options() const
{
    QStringList out;
    for (const QRadioButton *b : m_buttons)
        out << b->text();
    return out;
}

int TChoseOptionForm::SelectedIndex() const
{
    return m_group->checkedId();
}

void TChoseOptionForm::SelectIndex(int index)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons.at(index)->setChecked(true);
}

void TChoseOptionForm::FormShow()
{
    // Every show resets the answer and checks the first option, so a reused window never keeps an
    // earlier choice.
    choseitem = -1;
    SelectIndex(0);
    if (!m_buttons.isEmpty())
        m_buttons.first()->setFocus();
}

void TChoseOptionForm::btnOKClick()
{
    choseitem = SelectedIndex();
    // With no options nothing is checked, checkedId gives -1 and the window stays open.
    if (choseitem < 0)
        return;
    accept();
}

int TChoseOptionForm::Choose(QWidget *parent, const QStringList &options)
{
    TChoseOptionForm f(parent);
    f.SetOptions(options);
    // The form lives on the stack, so its answer is read after runModal returns and before the
    // form is destroyed.
    if (Windows::runModal(&f) != QDialog::Accepted)
        return -1;
    return f.choseitem;
}
