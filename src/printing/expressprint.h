#pragma once
// Courier waybills: the chooser of the waybill layout ("请选择快递单的类型",
// the layouts of the "express" folder of the program folder) and the
// printing of a waybill through the report library with the content file
// "expresspro.xml".
#include "ui/baseform.h"
#include "printing/printtext.h"

#include <QDate>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;

class Tchoseexpressfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tchoseexpressfrm(QWidget *parent = nullptr);

    QComboBox *cbb1;        // the layouts (file names with extension)
    QPushButton *btnok;     // "确定"
    QPushButton *btnclose;  // "关闭"
    // The chosen layout, a full path (set by "确定").
    QString modename;

public slots:
    void btnokClick();
};

namespace Express {

// The folder of the waybill layouts: "express" in the program folder.
QString folder();
// Creates the folder with the layouts shipped with the program when it does
// not exist yet; an existing folder is left as the user keeps it.
void InstallShippedLayouts();
// The layouts shipped with the program (file name, design file).
QList<QPair<QString, QByteArray>> ShippedLayouts();

// The content of a waybill (root "Root", in this order: the company profile,
// the logged-in user, the customer passed in, the date).
PrintText::ContentFile Content(const QString &customer, const QString &customerLinkman, const QString &customerTel,
                               const QString &customerAddress, const QDate &today = QDate::currentDate());
// The content file: "expresspro.xml" in the program folder.
QString contentFileName();

// Prints the waybill with the layout file modename (a full path) on the
// current printer without preview. A missing layout shows "读取打印模板失败".
// False when nothing was printed.
bool PrintExpress(const QString &customer, const QString &customerlinkman, const QString &modename,
                  const QString &customertel, const QString &customeraddress, QWidget *parent = nullptr);

// "打印快递单": checks that customer and address are given (requireAddress),
// lets the user choose a layout and prints it.
bool ChooseAndPrint(const QString &customer, const QString &linkman, const QString &telephone,
                    const QString &address, QWidget *parent = nullptr, bool requireAddress = true);

// What hands a design file and content to the report library (ReportPrint);
// tests put a recorder here. Returns the library's result (0 = printed).
using Printer = std::function<int(const QString &design, const QString &fields, const QString &content)>;
void setPrinter(Printer printer);

}
