#pragma once
// The filter panel at the top of a list window ("Panel1"): a grid of search
// boxes, choice boxes and date boxes. The window watches the search boxes
// (its event filter runs the query on Enter).
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;

class TFilterPanel : public QWidget
{
public:
    explicit TFilterPanel(QWidget *window);
    QGridLayout *grid() const { return m_grid; }
    QLineEdit *edit(const QString &name);
    QComboBox *combo(const QString &name, const QStringList &items);
    // A day with a calendar, today to begin with.
    QDateEdit *date(const QString &name);

private:
    QWidget *m_window;
    QGridLayout *m_grid;
};
