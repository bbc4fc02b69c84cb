#pragma once
// "选择用户": the colleague chooser. The customer and supplier windows (and
// any other window that hands records to another user) show it modally and
// read the chosen user name.
#include "ui/baseform.h"

class QComboBox;
class QLabel;
class QPushButton;

class Tchoserecvfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tchoserecvfrm(QWidget *parent = nullptr);

    QComboBox *EdtSeller;   // every user name, the first selected on show
    QLabel *lblNote;        // "需要调拨给哪一个用户，请选择她的用户名"
    QPushButton *btnOK;     // "确定"
    QPushButton *btnClose;  // "取消"

    // The user name chosen (blank when none).
    QString ChosenName() const;

public slots:
    // Asks "确实要分配给该用户吗？" and closes with OK on yes.
    void btnOKClick();

protected:
    void FormShow() override;
};

// The one chooser of the program: found in the window registry, made
// (parent Windows::parentWidget()) and registered on first use.
Tchoserecvfrm *Choserecvfrm();
