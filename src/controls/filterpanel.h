#pragma once
// The filter panel at the top of a list window ("Panel1"): a grid of search
// boxes, choice boxes and date boxes. The window watches the search boxes
// (its event filter runs the query on Enter).
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TFilterPanel : public QWidget
{
public:
    explicit TFilterPanel(QWidget *window);
    QGridLayout *grid() const { return m_grid; }
    QLineEdit *edit(const QString &name);
    QComboBox *combo(const QString &name, const QStringList &items);
    // A day with a calendar, today to begin with.
    QDateEdit *date(const QString &name);
    // The caption before a box, aligned to it.
    QLabel *caption(const QString &text);
    // A button of the panel ("查询" and the like); Enter in a box does not press it.
    QPushButton *button(const QString &name, const QString &text);

private:
    QWidget *m_window;
    QGridLayout *m_grid;
};

// The title bar above a list window's grid ("lblCaption").
QLabel *NewListTitle(const QString &text, QWidget *parent);
