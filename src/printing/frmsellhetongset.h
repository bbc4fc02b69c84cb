#pragma once
// "销售合同设置": the text printed as the body of the sales contract, kept
// in the database (PrintSet "SellHeTong").
#include "ui/baseform.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;

// The contract body last loaded or saved (what the contract prints).
inline QString SellContractText;

class TfrmSellHetongSet : public Tbaseform
{
    Q_OBJECT
public:
    explicit TfrmSellHetongSet(QWidget *parent = nullptr);

    QPlainTextEdit *mmohetong;
    QPushButton *btnSave;   // "保存"
    QPushButton *btnClose;  // "关闭"

    // Loads the contract body into the memo and into SellContractText; false
    // when it could not be read (the memo is then empty).
    bool LoadSellHetong();

public slots:
    // Stores the memo's text; on success the window closes with OK, on
    // failure the user is told and the text stays.
    void btnSaveClick();

protected:
    void FormShow() override;
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override;

private:
    bool save();
    QString m_loaded;
};
