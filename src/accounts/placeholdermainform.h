#pragma once
// A plain main window that says who is logged in, until the program's real
// main window takes its place.
#include <QMainWindow>

class QLabel;

class TPlaceholderMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TPlaceholderMainForm(QWidget *parent = nullptr);
    // Shows the logged-in user.
    void refresh();

    QLabel *lblWelcome;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
};
