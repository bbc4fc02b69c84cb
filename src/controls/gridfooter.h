#pragma once
// A footer row under a table view: one text per column, drawn under the
// column and following its width, position and the horizontal scrolling.
#include <QHash>
#include <QWidget>

class QTableView;

class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(QTableView *grid, QWidget *parent = nullptr);

    void setText(int column, const QString &text);
    // A sum of money, with two decimals (the cents rule of the stores).
    void setMoney(int column, double sum);
    QString text(int column) const { return m_texts.value(column); }
    QTableView *grid() const { return m_grid; }
    void clear();
    QSize sizeHint() const override;
    // How the column's texts stand, so the footer's sum stands the same way.
    Qt::Alignment horizontalAlignment(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_grid;
    QHash<int, QString> m_texts;
};
