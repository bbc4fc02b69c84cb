#include "customerwindows.h"

#include "accounts/bllaccount.h"
#include "accounts/blldataprivilege.h"
#include "accounts/windows.h"
#include "app/store.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/msgbox.h"
#include "app/querypool.h"
#include "customers/chosecustomerform.h"
#include "customers/customerbulkfrm.h"
#include "customers/customereditfrm.h"
#include "customers/customermanagefrm.h"
#include "customers/customertracefrm.h"
#include "model/modelcustomer.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// ------------------------------------------------------------------ TQueryTableModel

void TQueryTableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TQueryTableModel::setRows(TPoolQuery &query)
{
    beginResetModel();
    m_fields.clear();
    for (int i = 0; i < query.fieldCount(); ++i)
        m_fields.insert(query.fieldName(i).toLower(), i);
    m_rows = query.takeRows();
    endResetModel();
}

QStringList TQueryTableModel::fieldNames() const
{
    QStringList out;
    for (const Column &c : m_columns)
        out << c.field;
    return out;
}

void TQueryTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool TQueryTableModel::hasField(const QString &field) const
{
    return m_fields.contains(field.toLower());
}

QVariant TQueryTableModel::value(int row, const QString &field) const
{
    const int i = m_fields.value(field.toLower(), -1);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(i);
}

QString TQueryTableModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const Column &c = m_columns.at(column);
    const QVariant v = value(row, c.field);
    if (v.isNull())
        return {};
    // Date columns: the backends hand date-times over as values or as text.
    if (!c.dateFormat.isEmpty() || v.metaType().id() == QMetaType::QDateTime
        || v.metaType().id() == QMetaType::QDate) {
        const QDateTime t = Store::readDateTime(v);
        if (t.isValid())
            return t.toString(c.dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : c.dateFormat);
    }
    if (v.metaType().id() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

int TQueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TQueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::BackgroundRole && rowColor) {
        const QColor c = rowColor(index.row());
        if (c.isValid())
            return c;
    }
    return {};
}

QVariant TQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TQueryTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const int i = m_fields.value(m_columns.at(column).field.toLower(), -1);
    if (i < 0)
        return;
    emit layoutAboutToBeChanged();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a.at(i);
        const QVariant &y = b.at(i);
        int c;
        if (x.isNull() || y.isNull())
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        else
            c = QVariant::compare(x, y) == QPartialOrdering::Less ? -1
                : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

// ------------------------------------------------------------------ Tchoseuserfrm

Tchoseuserfrm::Tchoseuserfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("choserecvfrm"));
    setWindowTitle(QStringLiteral("选择业务员"));
    EdtSeller = new QComboBox(this);
    EdtSeller->setObjectName(QStringLiteral("EdtSeller"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("请选择接收的业务员："), this));
    l->addWidget(EdtSeller);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(280, 120);
}

void Tchoseuserfrm::FormShow()
{
    EdtSeller->clear();
    EdtSeller->addItems(BLLAccount().GetUserNameList());
}

// ------------------------------------------------------------------ BllCustomerQuote

bool BllCustomerQuote::GetQuoteDetails(const QString &companyCode, TPoolQuery *qry) const
{
    TBaseDbMrg *p = DataModule1 ? DataModule1->DBOperate : nullptr;
    if (!p || !qry)
        return false;
    QVariantList params;
    const bool admin = CurrentUserType == 1;
    // The enquirer's contact of a line entered by someone else stays with that user.
    QString phone = QStringLiteral("q.Phone");
    QString linkman = QStringLiteral("q.Linkman");
    QString quoter = QStringLiteral("b.BaoLinkMan");
    QVariantList selectParams;
    if (!HasDataPrivilege(DataRight::SeeQuoteSupplier)) {
        quoter = QStringLiteral("CASE WHEN b.BaoID IS NULL THEN NULL WHEN b.AddUserID = ? THEN b.BaoLinkMan "
                                "ELSE '***' END");
        selectParams << CurrentUserID;
    }
    if (!admin) {
        phone = QStringLiteral("CASE WHEN q.AddUserID = ? THEN q.Phone ELSE '' END");
        linkman = QStringLiteral("CASE WHEN q.AddUserID = ? THEN q.Linkman ELSE '' END");
        selectParams << CurrentUserID << CurrentUserID;
    }
    QString sql = QStringLiteral(
        "SELECT q.QuotePriceGUID, q.PModel, q.PProductor, q.PProductDate, q.PPackage, q.PQuantity, q.ExpectPrice, "
        "b.QuotePrice AS quoteprice, %1 AS baolinkman, q.CreateTime AS createtime, b.AddTime AS addtime, "
        "q.AddUserName AS XunUser, b.AddUserName AS Addusername, b.Remark AS Remark, %2 AS Phone, %3 AS Linkman "
        "FROM QuotePrice q LEFT JOIN QuoteBao b ON q.QuotePriceGUID = b.QuotePriceGUID "
        "WHERE q.QuoteType = 1 AND q.CompanyCode = ?")
                      .arg(quoter, phone, linkman);
    params << selectParams << companyCode.trimmed();
    if (CurrentUserType <= 0) {
        sql += QStringLiteral(" AND (q.AddUserID = ? OR q.UpdateUserID = ?)");
        params << CurrentUserID << CurrentUserID;
    }
    sql += QStringLiteral(" ORDER BY q.CreateTime, q.QuotePriceID, b.BaoID");
    return p->Opendataset(sql, qry, params);
}

// ------------------------------------------------------------------ wiring

void OpenCustomerEditorForAdd(int kind)
{
    InstallCustomerWindows();
    CustomerEditFrm->ModiType = 1;
    CustomerEditFrm->CustomType = kind;
    CustomerEditFrm->ClearallText();
    Windows::runModal(CustomerEditFrm);
}

void ShowSupplierDetails(const QString &code)
{
    InstallCustomerWindows();
    if (code.trimmed().isEmpty() || !HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看供应商资料的权限"));
        return;
    }
    CustomerEditFrm->ModiType = 3;
    CustomerEditFrm->CustomType = CustomerKind::Supplier;
    CustomerEditFrm->ClearallText();
    CustomerEditFrm->LoadCustomerByCode(code);
    Windows::runModal(CustomerEditFrm);
}

void InstallCustomerWindows()
{
    if (!CustomerManageFrm) {
        QWidget *owner = Windows::parentWidget();
        CustomerManageFrm = new TCustomerManageFrm(owner);
        CustomerProvider = new TCustomerProvider(owner);
        CustomerEditFrm = new TCustomerEditFrm(owner);
        ChoseCustomerForm = new TChoseCustomerForm(owner);
        CustomerPasteFrm = new TCustomerPasteFrm(owner);
        CustomerImportFrm = new TCustomerImportFrm(owner);
        CustomerTraceManageFrm = new TCustomerTraceManageFrm(owner);
        CustomerTraceFrm = new TCustomerTraceFrm(owner);
        Choseuserfrm = new Tchoseuserfrm(owner);
        for (QWidget *w : {static_cast<QWidget *>(CustomerManageFrm), static_cast<QWidget *>(CustomerProvider),
                           static_cast<QWidget *>(CustomerEditFrm), static_cast<QWidget *>(ChoseCustomerForm),
                           static_cast<QWidget *>(CustomerPasteFrm), static_cast<QWidget *>(CustomerImportFrm),
                           static_cast<QWidget *>(CustomerTraceManageFrm), static_cast<QWidget *>(CustomerTraceFrm),
                           static_cast<QWidget *>(Choseuserfrm)})
            Windows::add(w);
    }
    Windows::Shell *shell = Windows::shell();
    if (!shell)
        return;
    shell->RegisterTabWindow(QStringLiteral("btnCustomermanage"), CustomerManageFrm);
    shell->RegisterTabWindow(QStringLiteral("btnProvidermanage"), CustomerProvider);
    shell->SetOpener(QStringLiteral("btnaddCustomer"), [] { OpenCustomerEditorForAdd(CustomerKind::Customer); });
    shell->SetOpener(QStringLiteral("btnaddProvider"), [] { OpenCustomerEditorForAdd(CustomerKind::Supplier); });
}
