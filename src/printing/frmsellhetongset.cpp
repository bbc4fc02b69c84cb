#include "frmsellhetongset.h"

#include "ui/msgbox.h"
#include "printing/bllprintset.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSellHetongSet::TfrmSellHetongSet(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("frmSellHetongSet"));
    setWindowTitle(QStringLiteral("销售合同设置"));
    mmohetong = new QPlainTextEdit(this);
    mmohetong->setObjectName(QStringLiteral("mmohetong"));
    mmohetong->setToolTip(QStringLiteral("打印在销售合同中的条款"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnSave, btnClose})
        b->setAutoDefault(false);

    auto *main = new QVBoxLayout(this);
    main->addWidget(mmohetong, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);
    resize(640, 460);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSellHetongSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSellHetongSet::reject);
}

bool TfrmSellHetongSet::LoadSellHetong()
{
    bool ok = false;
    const QString text = BllPrintSet().GetItemContent(BllPrintSet::sellContractItem(), &ok);
    mmohetong->setPlainText(text);
    SellContractText = mmohetong->toPlainText();
    m_loaded = SellContractText;
    return ok;
}

void TfrmSellHetongSet::FormShow()
{
    LoadSellHetong();
}

bool TfrmSellHetongSet::HasUnsavedChanges() const
{
    return isVisible() && mmohetong->toPlainText() != m_loaded;
}

bool TfrmSellHetongSet::SaveChanges()
{
    return save();
}

bool TfrmSellHetongSet::save()
{
    const QString text = mmohetong->toPlainText();
    if (!BllPrintSet().SaveItemContent(BllPrintSet::sellContractItem(), text)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("销售合同设置保存失败，原来的内容未改变"), this);
        return false;
    }
    SellContractText = text;
    m_loaded = text;
    return true;
}

void TfrmSellHetongSet::btnSaveClick()
{
    if (save())
        accept();
}
