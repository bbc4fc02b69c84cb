#pragma once
// "报价": records one more quote for an enquiry line. For a customer's
// enquiry the company quotes (its code, the user and its telephone are filled
// in); for an own enquiry the quoting party is the supplier the user names.
#include "ui/entrywindow.h"

#include <QString>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TQuoteAgainFrm : public TEntryWindow
{
    Q_OBJECT
public:
    explicit TQuoteAgainFrm(QWidget *parent = nullptr);

    // Set by the caller before showing: the line being quoted and its kind.
    QString quotepriceGuid;
    qint16 quotetype = 1;

    QLineEdit *lblprice;        // "报价："
    QLineEdit *lblremark;       // "备注："
    QGroupBox *grpParty;        // "报价方资料"
    QLineEdit *edtcode;         // "报价公司编码："
    QToolButton *btnPick;       // the supplier chooser
    QLineEdit *lbllinkman;      // "报价联系人："
    QLineEdit *lbltel;          // "报价联系电话："
    QPushButton *btnsave;       // "保存"
    QPushButton *btnclose;      // "关闭"

public slots:
    void btnsaveClick();
    void btnPickClick();

protected:
    void FormShow() override;
    // Closing empties the line's key and the boxes.
    void done(int r) override;
    bool HasUnsavedChanges() const override;
    QString EntrySnapshot() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    QString SavedMessage() const override { return QStringLiteral("保存报价成功!"); }

private:
    void codeChanged(const QString &text);
};
