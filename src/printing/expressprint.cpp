#include "expressprint.h"

#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "report/velreport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The shipped layouts live in the program's resources (outside any
// namespace, as the resource initialiser requires).
static void initPrintingResources()
{
    Q_INIT_RESOURCE(printing);
}

namespace {

Express::Printer &printer()
{
    static Express::Printer p;
    return p;
}

int callReportPrint(const QString &design, const QString &fields, const QString &content)
{
    if (printer())
        return printer()(design, fields, content);
    return ReportPrint(reinterpret_cast<const char16_t *>(design.utf16()),
                       reinterpret_cast<const char16_t *>(fields.utf16()),
                       reinterpret_cast<const char16_t *>(content.utf16()));
}

} // namespace

Tchoseexpressfrm::Tchoseexpressfrm(QWidget *parent) : Tbaseform(parent)
{
    setObjectName(QStringLiteral("choseexpressfrm"));
    setWindowTitle(QStringLiteral("请选择快递单的类型"));
    auto *label = new QLabel(QStringLiteral("快递单类型："), this);
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setMinimumWidth(220);
    btnok = new QPushButton(QStringLiteral("确定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnclose = new QPushButton(QStringLiteral("关闭"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    btnok->setDefault(true);

    auto *main = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(cbb1, 1);
    main->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btnclose);
    main->addLayout(buttons);

    Express::InstallShippedLayouts();
    const QDir dir(Express::folder());
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    cbb1->addItems(names);
    if (!names.isEmpty())
        cbb1->setCurrentIndex(0);
    else
        cbb1->setToolTip(QStringLiteral("文件夹“%1”中没有快递单模板").arg(QDir::toNativeSeparators(Express::folder())));

    connect(btnok, &QPushButton::clicked, this, &Tchoseexpressfrm::btnokClick);
    connect(btnclose, &QPushButton::clicked, this, &Tchoseexpressfrm::reject);
}

void Tchoseexpressfrm::btnokClick()
{
    if (cbb1->count() == 0 || cbb1->currentText().isEmpty())
        return;
    modename = QDir(Express::folder()).filePath(cbb1->currentText());
    accept();
}

namespace Express {

QString folder()
{
    return AppPaths::file(QStringLiteral("express"));
}

QList<QPair<QString, QByteArray>> ShippedLayouts()
{
    initPrintingResources();
    QList<QPair<QString, QByteArray>> out;
    const QDir dir(QStringLiteral(":/printing/express"));
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << qMakePair(name, f.readAll());
    }
    return out;
}

void InstallShippedLayouts()
{
    const QString dir = folder();
    if (QFileInfo::exists(dir))
        return;
    if (!QDir().mkpath(dir))
        return;
    for (const auto &layout : ShippedLayouts())
        PrintText::writeFileAtomically(QDir(dir).filePath(layout.first), layout.second);
}

PrintText::ContentFile Content(const QString &customer, const QString &customerLinkman, const QString &customerTel,
                               const QString &customerAddress, const QDate &today)
{
    PrintText::ContentFile c;
    c.add(QStringLiteral("MycompanyName"), CompanyName);
    c.add(QStringLiteral("MycompanyEngName"), CompanyEngName);
    c.add(QStringLiteral("MyAddress"), CompanyAddress);
    c.add(QStringLiteral("MyTel"), CompanyTel);
    c.add(QStringLiteral("MyFax"), CompanyFax);
    c.add(QStringLiteral("MyWebSite"), CompanyWeb);
    c.add(QStringLiteral("myemail"), CompanyEmail);
    c.add(QStringLiteral("mylinkman"), CurrentUserName);
    c.add(QStringLiteral("Customer"), customer);
    c.add(QStringLiteral("CustomerLinkMan"), customerLinkman);
    c.add(QStringLiteral("Customertel"), customerTel);
    c.add(QStringLiteral("CustomerAddress"), customerAddress);
    c.add(QStringLiteral("today"), PrintText::shortDate(today));
    c.add(QStringLiteral("year"), QString::number(today.year()));
    c.add(QStringLiteral("month"), QString::number(today.month()));
    c.add(QStringLiteral("day"), QString::number(today.day()));
    return c;
}

QString contentFileName()
{
    return AppPaths::file(QStringLiteral("expresspro.xml"));
}

bool PrintExpress(const QString &customer, const QString &customerlinkman, const QString &modename,
                  const QString &customertel, const QString &customeraddress, QWidget *parent)
{
    if (modename.isEmpty() || !QFileInfo(modename).isFile()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("读取打印模板失败"), parent);
        return false;
    }
    QString error;
    const QString content = contentFileName();
    if (!Content(customer, customerlinkman, customertel, customeraddress).save(content, &error)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), error, parent);
        return false;
    }
    // The layout holds texts only; the field list is a placeholder.
    return callReportPrint(modename, QStringLiteral("pmodel,pproduct"), content) == VELREPORT_OK;
}

bool ChooseAndPrint(const QString &customer, const QString &linkman, const QString &telephone,
                    const QString &address, QWidget *parent, bool requireAddress)
{
    if (requireAddress && (customer.trimmed().isEmpty() || address.trimmed().isEmpty())) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("打印快递单，必须先输入客户名称及地址"),
                     parent);
        return false;
    }
    Tchoseexpressfrm chooser(parent);
    if (Windows::runModal(&chooser) != QDialog::Accepted || chooser.modename.isEmpty())
        return false;
    return PrintExpress(customer, linkman, chooser.modename, telephone, address, parent);
}

void setPrinter(Printer p)
{
    printer() = std::move(p);
}

}
