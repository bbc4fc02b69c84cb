/*
 * Edits one partner together with its contact people, in one of three modes. ModiType 1 adds a new
 * partner; ModiType 3 shows one read-only; other values update an existing partner loaded by guid
 * or by code. LoadCustomer or LoadCustomerByCode fill the boxes and grid through fill before the
 * form is shown. FormShow then sets the title and read-only state and records a snapshot of every
 * box and cell. btnOKClick validates the input, builds the record, stores partner and contacts
 * together and announces the change; HasUnsavedChanges compares a fresh snapshot with the recorded
 * one.
 */
#include "customereditfrm.h"

#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "ui/msgbox.h"
#include "controls/excelgrid.h"
#include "customers/bllcustomer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The columns are name, position, phone, mobile, email, QQ and MSN; titles, widths, fill and
// gridContacts all use this order.
constexpr int kContactColumns = 7;
}

TCustomerEditFrm::TCustomerEditFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CustomerEditFrm"));
    setWindowTitle(QStringLiteral("编辑客户供应商资料"));
    resize(760, 600);

    auto *company = new QGroupBox(QStringLiteral("公司信息"), this);
    auto edit = [company](const QString &name) {
        auto *e = new QLineEdit(company);
        e->setObjectName(name);
        return e;
    };
    edtCode = edit(QStringLiteral("edtCode"));
    edtName = edit(QStringLiteral("edtName"));
    edtman = edit(QStringLiteral("edtman"));
    edtfax = edit(QStringLiteral("edtfax"));
    edtbank = edit(QStringLiteral("edtbank"));
    edtaddress = edit(QStringLiteral("edtaddress"));
    edtweb = edit(QStringLiteral("edtweb"));
    edtphone = edit(QStringLiteral("edtphone"));
    edtpostcode = edit(QStringLiteral("edtpostcode"));
    edtbankacount = edit(QStringLiteral("edtbankacount"));
    LevelBox = new QComboBox(company);
    LevelBox->setObjectName(QStringLiteral("LevelBox"));
    LevelBox->addItems({QStringLiteral("诚信"), QStringLiteral("高级"), QStringLiteral("普通")});
    auto memo = [company](const QString &name) {
        auto *m = new QPlainTextEdit(company);
        m->setObjectName(name);
        m->setFixedHeight(46);
        return m;
    };
    edtbusiness = memo(QStringLiteral("edtbusiness"));
    edtintroduct = memo(QStringLiteral("edtintroduct"));
    edtmemo = memo(QStringLiteral("edtmemo"));

    auto *g = new QGridLayout(company);
    // Each field takes a label column and an editor column, so logical column col uses grid
    // columns 2col and 2col+1. span widens the multi-line editors across three columns.
    auto put = [company, g](int row, int col, const QString &label, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(label, company), row, col * 2, Qt::AlignRight);
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };
    put(0, 0, QStringLiteral("公司编码"), edtCode);
    put(0, 1, QStringLiteral("公司名称"), edtName);
    put(1, 0, QStringLiteral("主联系人"), edtman);
    put(1, 1, QStringLiteral("联系电话"), edtphone);
    put(2, 0, QStringLiteral("传真"), edtfax);
    put(2, 1, QStringLiteral("网址"), edtweb);
    put(3, 0, QStringLiteral("公司地址"), edtaddress);
    put(3, 1, QStringLiteral("邮政编码"), edtpostcode);
    put(4, 0, QStringLiteral("交易银行"), edtbank);
    put(4, 1, QStringLiteral("银行帐号"), edtbankacount);
    put(5, 0, QStringLiteral("交易评级"), LevelBox);
    put(6, 0, QStringLiteral("主要经营"), edtbusiness, 3);
    put(7, 0, QStringLiteral("公司简介"), edtintroduct, 3);
    put(8, 0, QStringLiteral("备注"), edtmemo, 3);

    auto *contacts = new QGroupBox(QStringLiteral("联系人信息"), this);
    ContactGrid = new TExcelGrid(contacts);
    ContactGrid->setObjectName(QStringLiteral("ContactGrid"));
    ContactGrid->SetColCount(kContactColumns);
    const char *titles[] = {"姓名", "职务", "电话", "手机", "Email", "QQ", "MSN"};
    const int widths[] = {80, 60, 80, 100, 100, 80, 100};
    for (int c = 0; c < kContactColumns; ++c) {
        ContactGrid->Columns()->Items(c)->SetTitle(QString::fromUtf8(titles[c]));
        ContactGrid->Columns()->Items(c)->SetWidth(widths[c]);
    }
    ContactGrid->SetAutoAddRow(true);
    ContactGrid->SetRowCount(2);
    auto *cl = new QVBoxLayout(contacts);
    cl->addWidget(new QLabel(QStringLiteral("说明：按向下↓方向键可以添加新行"), contacts));
    cl->addWidget(ContactGrid);

    IsProviderChk = new QCheckBox(QStringLiteral("也是我们的供应商"), this);
    IsProviderChk->setObjectName(QStringLiteral("IsProviderChk"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnOK->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(IsProviderChk);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(company);
    main->addWidget(contacts, 1);
    main->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &TCustomerEditFrm::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomerEditFrm::ClearallText()
{
    // Resets m_current as well as every box. The checkbox starts ticked only for CustomType Both,
    // and the contact grid goes back to exactly two empty rows.
    m_current = TModelcustomer();
    for (QLineEdit *e : {edtCode, edtName, edtman, edtfax, edtbank, edtaddress, edtweb, edtphone, edtpostcode,
                         edtbankacount})
        e->clear();
    for (QPlainTextEdit *m : {edtbusiness, edtintroduct, edtmemo})
        m->clear();
    LevelBox->setCurrentIndex(0);
    IsProviderChk->setChecked(CustomType == CustomerKind::Both);
    ContactGrid->CloseEditing();
    ContactGrid->Clear();
    ContactGrid->SetRowCount(0);
    ContactGrid->SetRowCount(2);
}

void TCustomerEditFrm::fill(const TModelcustomer &c, const TModelCustomerManList &contacts)
{
    m_current = c;
    edtCode->setText(c.CompanyCode);
    edtName->setText(c.CompanyName);
    edtman->setText(c.LinkMan);
    edtfax->setText(c.Fax);
    edtbank->setText(c.Bank);
    edtaddress->setText(c.Address);
    edtweb->setText(c.Homepage);
    edtphone->setText(c.Phone);
    edtpostcode->setText(c.Postcode);
    edtbankacount->setText(c.BankCount);
    edtbusiness->setPlainText(c.PrimaryBusiness);
    edtintroduct->setPlainText(c.Introduction);
    edtmemo->setPlainText(c.Remark);
    // A stored level not in the list is added so it can be shown. An empty level, or one still not
    // found, selects index 0 (诚信).
    if (LevelBox->findText(c.CustomerLevel) < 0 && !c.CustomerLevel.isEmpty())
        LevelBox->addItem(c.CustomerLevel);
    LevelBox->setCurrentIndex(qMax(0, LevelBox->findText(c.CustomerLevel)));
    IsProviderChk->setChecked(c.CustomerType == CustomerKind::Both);
    ContactGrid->CloseEditing();
    ContactGrid->Clear();
    ContactGrid->SetRowCount(0);
    // The grid has at least two rows, and more if the partner has more contacts; for example, 5
    // contacts give 5 rows.
    ContactGrid->SetRowCount(qMax(2, int(contacts.size())));
    for (int r = 0; r < contacts.size(); ++r) {
        const TModelCustomerMan &m = contacts.at(r);
        const QString cells[] = {m.Name, m.Position, m.Telephone, m.Mobile, m.Email, m.QQ, m.Msn};
        for (int c2 = 0; c2 < kContactColumns; ++c2)
            ContactGrid->SetCells(c2, r, cells[c2]);
    }
}

bool TCustomerEditFrm::LoadCustomer(const QString &guid)
{
    BllCustomer store;
    const TModelcustomer c = store.GetCustomer(guid);
    // An empty guid leaves the form untouched and returns false.
    if (c.CustomerGuid.isEmpty())
        return false;
    fill(c, store.GetLinkManlist(c.CustomerGuid));
    return true;
}

bool TCustomerEditFrm::LoadCustomerByCode(const QString &code)
{
    BllCustomer store;
    const TModelcustomer c = store.GetCustomerByCode(code, CustomType);
    // On this branch the form switches to add mode (ModiType 1) and is cleared, keeping the
    // trimmed code so the user can create that partner; false is still returned.
    if (c.CustomerGuid.size() <= 9) {
        ModiType = 1;
        ClearallText();
        edtCode->setText(code.trimmed());
        return false;
    }
    fill(c, store.GetLinkManlist(c.CustomerGuid));
    return true;
}

TModelCustomerManList TCustomerEditFrm::gridContacts() const
{
    TModelCustomerManList out;
    for (int r = 0; r < ContactGrid->RowCount(); ++r) {
        // A contact is kept only if its name has text; all its cells are stored untrimmed.
        if (ContactGrid->Cells(0, r).trimmed().isEmpty())
            continue;
        TModelCustomerMan m;
        m.Name = ContactGrid->Cells(0, r);
        m.Position = ContactGrid->Cells(1, r);
        m.Telephone = ContactGrid->Cells(2, r);
        m.Mobile = ContactGrid->Cells(3, r);
        m.Email = ContactGrid->Cells(4, r);
        m.QQ = ContactGrid->Cells(5, r);
        m.Msn = ContactGrid->Cells(6, r);
        out << m;
    }
    return out;
}

void TCustomerEditFrm::setViewOnly(bool view)
{
    for (QLineEdit *e : {edtCode, edtName, edtman, edtfax, edtbank, edtaddress, edtweb, edtphone, edtpostcode,
                         edtbankacount})
        e->setReadOnly(view);
    for (QPlainTextEdit *m : {edtbusiness, edtintroduct, edtmemo})
        m->setReadOnly(view);
    // View mode also hides OK, leaving 关闭 as the only way out.
    ContactGrid->SetReadOnly(view);
    LevelBox->setEnabled(!view);
    IsProviderChk->setEnabled(!view);
    btnOK->setVisible(!view);
}

void TCustomerEditFrm::FormShow()
{
    setWindowTitle(CustomType == CustomerKind::Supplier ? QStringLiteral("供应商资料") : QStringLiteral("客户资料"));
    IsProviderChk->setText(CustomType == CustomerKind::Supplier ? QStringLiteral("也是我们的客户")
                                                                : QStringLiteral("也是我们的供应商"));
    // For kind Both the box is forced ticked.
    if (CustomType == CustomerKind::Both)
        IsProviderChk->setChecked(true);
    setViewOnly(ModiType == 3);
    // A view is logged here with the partner name; edits are logged when they are saved.
    if (ModiType == 3)
        BllOperateLog().AddLog(QStringLiteral("查看") + windowTitle(), QString(), m_current.CompanyName, 0, 1);
    edtCode->setFocus();
    // The snapshot is taken last, after the title, checkbox and read-only state are set, so these
    // settings do not count as user changes.
    m_shown = snapshot();
}

QString TCustomerEditFrm::snapshot() const
{
    QStringList parts;
    for (const QLineEdit *e : {edtCode, edtName, edtman, edtfax, edtbank, edtaddress, edtweb, edtphone, edtpostcode,
                               edtbankacount})
        parts << e->text();
    for (const QPlainTextEdit *m : {edtbusiness, edtintroduct, edtmemo})
        parts << m->toPlainText();
    parts << LevelBox->currentText() << QString::number(IsProviderChk->isChecked());
    for (int r = 0; r < ContactGrid->RowCount(); ++r)
        for (int c = 0; c < ContactGrid->ColCount(); ++c)
            if (!ContactGrid->Cells(c, r).isEmpty())
                parts << QStringLiteral("%1,%2=").arg(c).arg(r) + ContactGrid->Cells(c, r);
    // Values are joined with the 0x1f unit separator, so neighbouring fields cannot merge into an
    // equal string. Cells are tagged by column and row, so moving a value to another cell counts
    // as a change.
    return parts.join(QChar(0x1f));
}

bool TCustomerEditFrm::HasUnsavedChanges() const
{
    // View mode never reports changes.
    return ModiType != 3 && snapshot() != m_shown;
}

bool TCustomerEditFrm::SaveChanges()
{
    // m_closing suppresses the continue-adding prompt, so a save made while closing ends with
    // accept. m_saved tells the caller whether the save worked.
    m_closing = true;
    btnOKClick();
    m_closing = false;
    return m_saved;
}

void TCustomerEditFrm::btnOKClick()
{
    // Reset first, so any early return reports failure to SaveChanges.
    m_saved = false;
    ContactGrid->CloseEditing();
    if (edtCode->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("编码必须输入"), this);
        edtCode->setFocus();
        return;
    }
    if (edtName->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("名称必须输入"), this);
        edtName->setFocus();
        return;
    }
    // An update starts from m_current, keeping its guid and any fields the form does not show; an
    // add starts from an empty record.
    TModelcustomer v = ModiType == 1 ? TModelcustomer() : m_current;
    v.CompanyCode = edtCode->text();
    v.CompanyName = edtName->text();
    v.LinkMan = edtman->text();
    v.Fax = edtfax->text();
    v.Bank = edtbank->text();
    v.Address = edtaddress->text();
    v.Homepage = edtweb->text();
    v.Phone = edtphone->text();
    v.Postcode = edtpostcode->text();
    v.BankCount = edtbankacount->text();
    v.PrimaryBusiness = edtbusiness->toPlainText();
    v.Introduction = edtintroduct->toPlainText();
    v.Remark = edtmemo->toPlainText();
    v.CustomerLevel = LevelBox->currentText();
    // Both is mapped to Customer, so an unticked box drops the second role. For example, Supplier
    // ticked gives Both and unticked gives Supplier; Both unticked gives Customer.
    const int ownKind = CustomType == CustomerKind::Both ? CustomerKind::Customer : CustomType;
    v.CustomerType = IsProviderChk->isChecked() ? CustomerKind::Both : ownKind;
    TModelCustomerManList contacts = gridContacts();

    // The partner and its contacts are stored together or not at all.
    BllCustomer store;
    const bool ok = ModiType == 1 ? store.AddCustomer(v, contacts) : store.UpdateCustomer(v, contacts);
    if (!ok) {
        // Only in add mode does a failure check whether the code is taken, so the message can say
        // why.
        const bool taken = ModiType == 1 && store.ExistsByCode(v.CustomerType, v.CompanyCode);
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"),
                     taken ? QStringLiteral("保存不成功：编码已经存在") : QStringLiteral("保存不成功"), this);
        return;
    }
    m_current = v;
    m_saved = true;
    // A new snapshot means a successful save leaves no unsaved changes.
    m_shown = snapshot();
    Windows::announce(Windows::Change::Customers);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("保存成功"), this);
    // ModiType is passed as the log's kind; a CustomType of Both is logged as supplier editing.
    BllOperateLog().AddLog(CustomType == CustomerKind::Customer ? QStringLiteral("编辑客户资料")
                                                                : QStringLiteral("编辑供应商资料"),
                           QStringLiteral("名称") + v.CompanyName, QString(), ModiType, 1);
    // In add mode a yes clears the form for the next partner and keeps it open; SaveChanges skips
    // this question.
    if (ModiType == 1 && !m_closing
        && MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("是否需要继续添加？"), this)) {
        ClearallText();
        edtCode->setFocus();
        m_shown = snapshot();
        return;
    }
    accept();
}
