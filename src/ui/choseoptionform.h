#pragma once
// "请选择": a small window that offers a list of options as radio buttons
// and tells which one the user took. Callers fill it, show it modally and
// read choseitem.
#include "ui/baseform.h"

#include <QList>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TChoseOptionForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TChoseOptionForm(QWidget *parent = nullptr);

    QGroupBox *rggroup;         // the options
    QPushButton *btnOK;         // "确定"
    QPushButton *btnCancel;     // "取消"
    // Index of the option taken with "确定"; -1 until then.
    int choseitem = -1;

    // Empties the choices.
    void ClearOptions();
    // Adds one option after the others.
    void AddOption(const QString &text);
    void SetOptions(const QStringList &texts);
    QStringList Options() const;
    // The option selected now (-1 for none).
    int SelectedIndex() const;
    void SelectIndex(int index);

    // A window with these options, shown modally (Windows::runModal): the
    // index taken, or -1 when the user cancelled.
    static int Choose(QWidget *parent, const QStringList &options);

public slots:
    void btnOKClick();

protected:
    // Showing selects the first option.
    void FormShow() override;

private:
    QButtonGroup *m_group;
    QVBoxLayout *m_items;
    QList<QRadioButton *> m_buttons;
};
