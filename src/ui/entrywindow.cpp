/*
 * Common base for entry dialogs that edit one record and save it. SaveEntry runs a fixed sequence
 * of virtual steps: commit grid edits, validate, confirm, store, take a snapshot and close. reject
 * compares the current snapshot with the stored one so that closing with unsaved edits asks first.
 * The remaining helpers build the standard widgets and layouts, fill the partner boxes and read
 * box texts for snapshots.
 */
#include "ui/entrywindow.h"

#include "controls/excelgrid.h"
#include "ui/msgbox.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TEntryWindow::TEntryWindow(QWidget *parent)
    : Tbaseform(parent)
{
}

QString TEntryWindow::SaveQuestion(int valid, bool skipped)
{
    // Example: 12 valid rows with some skipped gives the question with 12 in it; without skipped
    // rows the plain question is used.
    return skipped ? QStringLiteral("合规则的库存条数为：%1，确定要保存吗？").arg(valid)
                   : QStringLiteral("确定要保存吗？");
}

bool TEntryWindow::SaveEntry(bool confirm)
{
    // A second save while StoreEntry is still running is refused, for example from a click during
    // a message box.
    if (m_saving)
        return false;
    // Open cell edits are committed first, so validation and storing see the values typed last.
    CloseGridEditing();
    QString question = QStringLiteral("确定要保存吗？");
    // ValidateEntry may replace the question, for example with SaveQuestion's count text.
    if (!ValidateEntry(&question))
        return false;
    if (confirm && !MsgBox::show(MsgBox::Ask, ConfirmCaption(), question, this))
        return false;
    m_saving = true;
    const bool stored = StoreEntry();
    m_saving = false;
    if (!stored)
        return false;
    // The new snapshot makes HasUnsavedChanges false, so the close that follows does not ask
    // again.
    TakeSnapshot();
    if (const QString said = SavedMessage(); !said.isEmpty())
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), said, this);
    EntrySaved();
    CloseSaved();
    return true;
}

void TEntryWindow::reject()
{
    CloseGridEditing();
    // A hidden window, or one without changes, closes without a question.
    if (isVisible() && HasUnsavedChanges()) {
        const MsgBox::Answer answer = MsgBox::choose(CloseQuestion(), this);
        if (answer == MsgBox::Cancel)
            return;
        if (answer == MsgBox::Yes) {
            // SaveChanges may already have closed the window, so accept runs only while it is
            // still shown; a failed save keeps it open.
            if (SaveChanges() && isVisible())
                accept();
            return;
        }
    }
    QDialog::reject();
}

QLineEdit *TEntryWindow::NewLineEdit(const QString &objectName)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(objectName);
    return e;
}

QToolButton *TEntryWindow::NewChooserButton(const QString &objectName, const QString &text, const QString &toolTip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(toolTip);
    return b;
}

void TEntryWindow::PutField(QGridLayout *grid, int row, int col, const QString &caption, QWidget *box, int span)
{
    auto *l = new QLabel(caption, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(box);
    grid->addWidget(l, row, col * 2);
    // The layout uses two grid columns per field. Example: col 1 with span 2 puts the label in
    // column 2 and the box across columns 3 to 5.
    grid->addWidget(box, row, col * 2 + 1, 1, span * 2 - 1);
}

void TEntryWindow::PutRow(QGridLayout *grid, int &row, const QString &caption, QWidget *box)
{
    auto *l = new QLabel(caption, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, 0);
    // The row counter advances here, so consecutive calls stack rows downward.
    grid->addWidget(box, row++, 1);
}

void TEntryWindow::NewOkClose(QPushButton *&ok, QPushButton *&close)
{
    ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
}

QPushButton *TEntryWindow::NewButton(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    // Not auto-default, so Enter in a box does not press these extra buttons.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout *TEntryWindow::ButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

QVBoxLayout *TEntryWindow::NewMainLayout()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    return main;
}

void TEntryWindow::StyleEntryGrid(TExcelGrid *grid)
{
    grid->SetGridColor(QColor(0x00, 0x80, 0x00));
    grid->SetHeaderColor(QColor(0xC0, 0xDC, 0xC0));
    grid->SetGutterKind(gkNumber);
    grid->SetGutterWidth(28);
    grid->SetDefRowHeight(20);
}

QWidget *TEntryWindow::PartnerCodeRow(QLineEdit *code, QToolButton *chooser)
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(code, 1);
    h->addWidget(chooser);
    // Focus given to the row goes on to the code box.
    row->setFocusProxy(code);
    return row;
}

bool TEntryWindow::ChoosePartnerInto(QLineEdit *code, int kind)
{
    const QString chosen = Windows::choosePartner(this, kind);
    // An empty choice, such as a cancelled chooser, leaves the code box unchanged.
    if (chosen.isEmpty())
        return false;
    code->setText(chosen);
    return true;
}

void TEntryWindow::SetPartnerBoxes(QLineEdit *code, QLineEdit *name, QLineEdit *linkman, QLineEdit *phone,
                                   QLineEdit *fax, QLineEdit *address)
{
    m_partnerBoxes = {code, name, linkman, phone, fax, address};
}

void TEntryWindow::ShowPartner(const QStringList &texts)
{
    // Texts fill boxes by position; extra texts or boxes are ignored, and null boxes are skipped.
    for (int i = 0; i < m_partnerBoxes.size() && i < texts.size(); ++i)
        if (m_partnerBoxes.at(i))
            m_partnerBoxes.at(i)->setText(texts.at(i));
}

bool TEntryWindow::Required(QLineEdit *box, const QString &message)
{
    if (!box->text().trimmed().isEmpty())
        return true;
    // Focus moves to the empty box before the message, so the user lands where input is missing.
    box->setFocus();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), message, this);
    return false;
}

QStringList TEntryWindow::BoxTexts(std::initializer_list<const QWidget *> boxes)
{
    QStringList out;
    for (const QWidget *w : boxes) {
        // Widgets of other kinds add nothing, so the list can be shorter than the number of boxes
        // given.
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            out << e->text();
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            out << c->currentText();
        else if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
            out << d->date().toString(Qt::ISODate);
        else if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
            out << t->toPlainText();
    }
    return out;
}

bool TEntryWindow::HasUnsavedChanges() const
{
    CloseGridEditing();
    // Grid edits are closed first, so a value still being typed counts as a change.
    return EntrySnapshot() != m_snapshot;
}

void TEntryWindow::CloseGridEditing() const
{
    // Every TExcelGrid below this window is committed, including grids in nested widgets.
    for (TExcelGrid *g : findChildren<TExcelGrid *>())
        g->CloseEditing();
}
