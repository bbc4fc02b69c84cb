#pragma once
// The base of the entry windows: a document (order, payment, goods flow,
// return, quotation) typed into a partner header and a grid of lines.
//
// What they share lives here:
// - the partner header: the code box with the chooser button beside it, the
//   chooser reached through the registry (Windows::choosePartner), the
//   required boxes checked before saving;
// - the grid's numeric columns, filtered by the one number filter
//   (controls/numberfilter.h);
// - unsaved input: the window's snapshot of what it shows, taken when a
//   document is loaded or saved; closing with a different snapshot asks
//   "是否保存修改？" (Yes saves, No discards, Cancel keeps the window);
// - validate, confirm, save: SaveEntry runs the window's checks, asks
//   "确定要保存吗？" when confirming, stores, and then the window holds the
//   saved document (nothing unsaved), says "保存完毕" and closes. Windows
//   whose texts differ override them (ConfirmCaption, SavedMessage,
//   CloseQuestion).
#include "ui/baseform.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class TExcelGrid;

class TEntryWindow : public Tbaseform
{
    Q_OBJECT
public:
    explicit TEntryWindow(QWidget *parent = nullptr);

    // Checks and stores what is typed; confirm asks first. True when it was
    // stored. Refused while a save runs.
    bool SaveEntry(bool confirm);
    bool Saving() const { return m_saving; }

    // Closing ends the grids' editing first; with unsaved input it asks
    // CloseQuestion(): Yes saves (the window stays open when saving fails),
    // No discards, Cancel keeps the window open.
    void reject() override;

    // The question before saving: "确定要保存吗？", or, when typed rows were
    // left out, "合规则的库存条数为：<valid>，确定要保存吗？".
    static QString SaveQuestion(int valid, bool skipped);

protected:
    // ---- the header
    // A line edit of the window with its object name.
    QLineEdit *NewLineEdit(const QString &objectName);
    // The chooser button of a code box: its text and tool-tip.
    QToolButton *NewChooserButton(const QString &objectName, const QString &text, const QString &toolTip);
    // Puts a right-aligned caption (buddy of the box) and the box into the
    // header grid: field column col takes grid columns 2*col and 2*col+1;
    // span field columns widen the box.
    void PutField(QGridLayout *grid, int row, int col, const QString &caption, QWidget *box, int span = 1);
    // Puts a caption and its box into the next row of a two-column form.
    void PutRow(QGridLayout *grid, int &row, const QString &caption, QWidget *box);
    // The "确定" (btnOK) and "关闭" (btnClose, Alt+C) buttons of a small entry window.
    void NewOkClose(QPushButton *&ok, QPushButton *&close);

    // A button of the window ("确定", "提交" ...), not the default button.
    QPushButton *NewButton(const QString &objectName, const QString &text);
    // The buttons at the right of the bottom row.
    static QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons);
    // The window's layout: header, grid and bottom rows from the top.
    QVBoxLayout *NewMainLayout();

    // ---- the grid
    // The look of the entry grids: green lines, a tinted header, numbered
    // rows (gutter 28 wide), rows 20 high.
    static void StyleEntryGrid(TExcelGrid *grid);

    // ---- the partner header
    // The code box with the chooser button after it, in one row.
    QWidget *PartnerCodeRow(QLineEdit *code, QToolButton *chooser);
    // Runs the partner chooser (kind: 1 customer, 2 supplier); the chosen
    // code goes into the box. False when nothing was chosen.
    bool ChoosePartnerInto(QLineEdit *code, int kind);
    // The boxes of the partner: code, name, contact, phone, fax, address
    // (boxes a window lacks are null).
    void SetPartnerBoxes(QLineEdit *code, QLineEdit *name, QLineEdit *linkman, QLineEdit *phone, QLineEdit *fax,
                         QLineEdit *address);
    // Shows a stored document's partner in those boxes.
    template <class Document>
    void ShowPartnerOf(const Document &d)
    {
        ShowPartner({d.CompanyCode, d.CompanyName, d.Linkman, d.Phone, d.Fax, d.Address});
    }
    // The texts in the order of SetPartnerBoxes.
    void ShowPartner(const QStringList &texts);
    // A required box: false, with the focus on the box and message shown
    // (caption "提示"), when its trimmed text is blank.
    bool Required(QLineEdit *box, const QString &message);

    // ---- unsaved input
    // What the window shows that the user may change, as one text (windows
    // that track their input otherwise override HasUnsavedChanges instead).
    virtual QString EntrySnapshot() const { return QString(); }
    // What is shown now counts as saved.
    void TakeSnapshot() { m_snapshot = EntrySnapshot(); }
    // What is shown counts as typed (lines handed over by another window).
    void ForgetSnapshot() { m_snapshot.clear(); }
    // The texts of the boxes, in order: line edits, combo boxes (their
    // current text), date boxes (ISO date) and text fields.
    static QStringList BoxTexts(std::initializer_list<const QWidget *> boxes);
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override { return SaveEntry(false); }

    // ---- validate, confirm, save (the steps of SaveEntry)
    // Checks what is typed and prepares the document. False when something
    // is missing or wrong: the user was told, the focus is on the fault.
    // question: what to ask before saving (SaveQuestion by default).
    virtual bool ValidateEntry(QString *question) = 0;
    // Stores the prepared document. On success the window holds the stored
    // document (change mode); on failure the user was told and everything
    // typed stays.
    virtual bool StoreEntry() = 0;
    // After "保存完毕": announcements, printing.
    virtual void EntrySaved() {}
    // Closes the window after a save.
    virtual void CloseSaved() { accept(); }
    // The texts of the flow: the caption of the question before saving, the
    // message after a save ("" for none) and the question on closing with
    // unsaved input.
    virtual QString ConfirmCaption() const { return QStringLiteral("请问"); }
    virtual QString SavedMessage() const { return QStringLiteral("保存完毕"); }
    virtual QString CloseQuestion() const { return QStringLiteral("是否保存修改？"); }

    // Ends the editing of every grid of the window.
    void CloseGridEditing() const;

private:
    QList<QLineEdit *> m_partnerBoxes;
    QString m_snapshot;
    bool m_saving = false;
};
