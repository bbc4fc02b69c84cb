/*
 * A dialog that shows the company's profile and sales order settings and saves them through
 * BllCompany. The constructor builds a grid of labelled line edits with the profile boxes
 * read-only. Loadcompanyinfo fills the boxes, unlocks the profile boxes a user with
 * CurrentUserType 1 may change, and keeps the row in m_stored, so it must run before a save.
 * SaveCompanyInfo builds a row from the editable boxes and m_stored, stores it, and then updates
 * the shared values before closing.
 */
#include "companyinfoform.h"

#include "app/globals.h"
#include "ui/msgbox.h"
#include "bllcompany.h"
#include "accounts/blloperatelog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCompanyInfoForm::TCompanyInfoForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CompanyInfoForm"));
    setWindowTitle(QStringLiteral("公司基本信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(454, 403);

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    outer->addLayout(grid);

    int row = 0;
    // row is captured by reference and advanced on each call, so boxes appear one per grid row in
    // call order. The label is the edit's buddy, so its shortcut moves focus to the box.
    const auto box = [&](const char *name, const QString &caption, bool readOnly, int maxLength = 50) {
        auto *label = new QLabel(caption, this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        SetEditable(edit, !readOnly);
        label->setBuddy(edit);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    // Every profile box starts read-only here; only Loadcompanyinfo can make it editable.
    edtCompanyName = box("edtCompanyName", QStringLiteral("公司名称(中文)："), true, 100);
    edtCompanyEngName = box("edtCompanyEngName", QStringLiteral("公司名称(英文)："), false, 100);
    edtWeb = box("edtWeb", QStringLiteral("网址："), true, 100);
    edtEmail = box("edtEmail", QStringLiteral("Email："), true, 100);
    edtAddress = box("edtAddress", QStringLiteral("地址："), true, 200);
    edtPostcode = box("edtPostcode", QStringLiteral("邮编："), false, 20);
    edtLinkman = box("edtLinkman", QStringLiteral("联系人："), false, 50);
    edtTel = box("edtTel", QStringLiteral("电话："), true, 50);
    edtFax = box("edtFax", QStringLiteral("传真："), true, 50);
    edtCompanyCode = box("edtCompanyCode", QStringLiteral("公司编码："), true, 50);
    edtSellSign = box("edtSellSign", QStringLiteral("销售单起始字符："), false, 20);
    edtSellFoot = box("edtSellFoot", QStringLiteral("销售单页脚："), false, 50);

    chkSellLine = new QCheckBox(QStringLiteral("销售单打印显示线条"), this);
    chkSellLine->setObjectName(QStringLiteral("chkSellLine"));
    // row++ places the checkbox under the last box, in the edit column.
    grid->addWidget(chkSellLine, row++, 1);

    lblHint = new QLabel(QStringLiteral("请如实填写公司相关资料，出《销售单》时将会使用到这些信息"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    outer->addWidget(lblHint);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SaveBtn = new QPushButton(QStringLiteral("保存"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    Tbaseform::setTag(SaveBtn);
    CloseBtn = new QPushButton(QStringLiteral("关闭"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CloseBtn);
    outer->addLayout(buttons);

    // Neither button becomes an automatic default, so pressing Enter in a box does not trigger
    // Save or Close.
    SaveBtn->setAutoDefault(false);
    CloseBtn->setAutoDefault(false);
    connect(SaveBtn, &QPushButton::clicked, this, &TCompanyInfoForm::SaveCompanyInfo);
    connect(CloseBtn, &QPushButton::clicked, this, &TCompanyInfoForm::close);
}

// The keys must equal the setting.ini keys used by BllCompany, because Loadcompanyinfo matches
// them with QStringList::contains.
QList<std::pair<QString, QLineEdit *>> TCompanyInfoForm::ProfileBoxes() const
{
    return {{QStringLiteral("CompanyName"), edtCompanyName}, {QStringLiteral("CompanyCode"), edtCompanyCode},
            {QStringLiteral("CompanyAddress"), edtAddress},  {QStringLiteral("CompanyTel"), edtTel},
            {QStringLiteral("CompanyFax"), edtFax},          {QStringLiteral("CompanyEmail"), edtEmail},
            {QStringLiteral("CompanyWeb"), edtWeb}};
}

// A read-only box takes the window's background colour so it looks locked; an editable one takes
// the application's normal base colour.
void TCompanyInfoForm::SetEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : palette().color(QPalette::Window));
    edit->setPalette(p);
}

void TCompanyInfoForm::Loadcompanyinfo()
{
    // The profile boxes show the shared values, with setting.ini overrides already applied by
    // LoadProfile, not the raw row.
    edtCompanyName->setText(CompanyName);
    edtWeb->setText(CompanyWeb);
    edtEmail->setText(CompanyEmail);
    edtAddress->setText(CompanyAddress);
    edtTel->setText(CompanyTel);
    edtFax->setText(CompanyFax);
    edtCompanyCode->setText(CompanyCode);

    // A missing row or failed read gives an empty model, which blanks these boxes and leaves
    // m_stored empty.
    const TModelCompany c = BllCompany().GetCompany().value_or(TModelCompany());
    m_stored = c;
    // The profile is the company's, kept once for every workstation: an
    // administrator changes it here, unless this workstation's setting.ini
    // sets the value.
    const QStringList fromSettings = BllCompany::ProfileKeysInSettings();
    for (const auto &[key, edit] : ProfileBoxes()) {
        const bool set = fromSettings.contains(key);
        // A box is editable only when CurrentUserType is 1 and setting.ini lacks its key. Any
        // other user sees every profile box read-only.
        SetEditable(edit, CurrentUserType == 1 && !set);
        edit->setToolTip(set ? QStringLiteral("由本机 setting.ini 的 [company] 设定") : QString());
    }
    edtCompanyEngName->setText(c.CompanyEngName);
    edtPostcode->setText(c.Postcode);
    edtLinkman->setText(c.Linkman);
    // A blank stored prefix or footer shows the current shared value instead. The checkbox is
    // ticked only for exactly "1", so a blank setting leaves it unticked.
    edtSellSign->setText(c.MysellSign.trimmed().isEmpty() ? SellOrderSign : c.MysellSign);
    edtSellFoot->setText(c.SELLFOOT.trimmed().isEmpty() ? SellFootText : c.SELLFOOT);
    chkSellLine->setChecked(c.SELLDISPLINE.trimmed() == QLatin1String("1"));

    // The shared values are then set to what the boxes show, including an unticked line setting.
    CompanyEngName = edtCompanyEngName->text();
    SellOrderSign = edtSellSign->text();
    SellFootText = edtSellFoot->text();
    SellShowLines = chkSellLine->isChecked();
}

bool TCompanyInfoForm::SaveCompanyInfo()
{
    TModelCompany c;
    c.CompanyEngName = edtCompanyEngName->text();
    c.Linkman = edtLinkman->text();
    c.Postcode = edtPostcode->text();
    c.MysellSign = edtSellSign->text();
    c.SELLFOOT = edtSellFoot->text();
    // Writing "1" or "0" means a saved row never has a blank line setting.
    c.SELLDISPLINE = chkSellLine->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The profile: what an administrator could change, the stored values otherwise.
    c.CompanyName = m_stored.CompanyName;
    c.CompanyCode = m_stored.CompanyCode;
    c.CompanyAddress = m_stored.CompanyAddress;
    c.CompanyTel = m_stored.CompanyTel;
    c.CompanyFax = m_stored.CompanyFax;
    c.CompanyEmail = m_stored.CompanyEmail;
    c.CompanyWeb = m_stored.CompanyWeb;
    // This is true when at least one profile box is editable, and it becomes withProfile. When it
    // is false, the profile columns are not written at all.
    const bool profileEditable = !edtCompanyName->isReadOnly() || !edtCompanyCode->isReadOnly()
                              || !edtAddress->isReadOnly() || !edtTel->isReadOnly() || !edtFax->isReadOnly()
                              || !edtEmail->isReadOnly() || !edtWeb->isReadOnly();
    // A read-only box keeps m_stored's value. For example, when setting.ini holds CompanyTel,
    // edtTel is read-only and the stored telephone is rewritten unchanged, not replaced by the
    // setting's value.
    const auto take = [](QLineEdit *edit, QString &value) {
        if (!edit->isReadOnly())
            value = edit->text().trimmed();
    };
    take(edtCompanyName, c.CompanyName);
    take(edtCompanyCode, c.CompanyCode);
    take(edtAddress, c.CompanyAddress);
    take(edtTel, c.CompanyTel);
    take(edtFax, c.CompanyFax);
    take(edtEmail, c.CompanyEmail);
    take(edtWeb, c.CompanyWeb);
    // On failure the window stays open and the shared values keep their old contents.
    if (!BllCompany().SaveCompanyInfo(c, profileEditable)) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存失败"), this);
        return false;
    }
    // LoadProfile applies the setting.ini overrides again on top of the new values.
    if (profileEditable)
        BllCompany::LoadProfile(c);
    m_stored = c;
    // Empty settings mean the program's own: "CK" and the standard footer.
    CompanyEngName = c.CompanyEngName.trimmed();
    // The "CK" and footer defaults are applied only here; Loadcompanyinfo shows the shared values
    // for blank settings instead.
    SellOrderSign = c.MysellSign.trimmed().isEmpty() ? QStringLiteral("CK") : c.MysellSign.trimmed();
    SellFootText = c.SELLFOOT.trimmed().isEmpty() ? QStringLiteral("白 联：存根   红 联：收款单   黄 联：客户单")
                                                  : c.SELLFOOT;
    SellShowLines = chkSellLine->isChecked();
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存完成"), this);
    // The change is logged only after a successful save.
    BllOperateLog().AddLog(QStringLiteral("修改公司信息"), QString(), QString(), 2, 0);
    close();
    return true;
}
