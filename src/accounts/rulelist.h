#pragma once
// The function privileges that can be granted: every tagged button and panel
// with a caption of every program window (Tbaseform) that exists right now,
// and the check list of the account editor that shows them.
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QWidget;

struct RuleItem {
    QString text;       // what the list shows: window caption + "--" + control caption
    QString caption;    // the control's caption
    QString key;        // window name + control name, as UserPrivilege stores it
};

namespace RuleList {
// The main window's items read this instead of its caption.
inline const QString MainCaption = QStringLiteral("Zelko主控台");

// Items of every live program window, sorted by their text; a key that two
// windows share is listed once.
QList<RuleItem> Collect();
// Items of one window, in the order of its controls (windows of their own
// below it are left out: they are listed on their own).
QList<RuleItem> CollectFrom(QWidget *form);
// The caption of a control that can carry a privilege: the text of a push or
// tool button, or the caption of a panel (a "Caption" property or a label's
// text). Empty for every other control (check boxes, edits, lists, ...).
QString ControlCaption(const QObject *control);

// The words of the "采购" and "销售" boxes of the account editor.
const QStringList &PurchaseWords();
const QStringList &SaleWords();
bool ContainsAny(const QString &text, const QStringList &words);
}

// A check list shown in two columns that flow from top to bottom.
class TRuleListBox : public QListWidget
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, CaptionRole };
    explicit TRuleListBox(QWidget *parent = nullptr);

    // Replaces the items (all unticked).
    void SetItems(const QList<RuleItem> &items);
    QString Key(int row) const;
    // The row whose key equals key without regard to case; -1 when none.
    int RowOfKey(const QString &key) const;
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // Every item whose text contains one of the words takes the state.
    void SetCheckedWhereTextHas(const QStringList &words, bool checked);
    QStringList CheckedKeys() const;
    QStringList Texts() const;

    int Columns() const { return m_columns; }
    void SetColumns(int columns);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateGrid();
    int m_columns = 2;
};
