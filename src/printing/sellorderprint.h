#pragma once
// Printing a sales order: through the report library with the template kept
// in the database (cached in the program folder by its MD5), or with the
// built-in layout when there is no template; the sales contract; the
// contract settings.
#include "model/modelsellorder.h"
#include "printing/printtext.h"

#include <QString>
#include <functional>

class QWidget;

namespace SellPrint {

// The print item of the sales order template.
inline QString sellOrderItem() { return QStringLiteral("sellorder"); }
// The fields of the sales order template's rows.
QString fieldList();

// The cached design file (item + ".xml") and the content file
// (item + "pro.xml") in the program folder.
QString designFile(const QString &item);
QString contentFile(const QString &item);

// The content file of an order: the company profile, the order's customer,
// dates and amounts, the remarks printed under it and one "Record" per line.
// The receivable includes freight and other charges; amounts have fixed
// decimals; the order date is the one stored with the order.
PrintText::ContentFile Content(const TModelSellOrderEx &order, const QString &memo,
                               const QDate &today = QDate::currentDate());

// Brings the cached design file of the item up to date with the database:
// written when missing or when its MD5 differs from the stored one. False
// when there is no template to print with (the user was told when the stored
// MD5 could not be read).
bool PrepareDesign(const QString &item, QWidget *parent = nullptr);

// Writes the content file and hands design, fields and content to the
// report library's preview. True when the order was handed over.
bool PrintSellOrder(const QString &item, const TModelSellOrderEx &order, const QString &memo,
                    QWidget *parent = nullptr);
// The sales order: the template when there is one, else the built-in layout.
void PrintOrder(const TModelSellOrderEx &order, const QString &memo, QWidget *parent = nullptr);
// The built-in layout, filled and previewed.
void PrintOrderBuiltIn(const TModelSellOrderEx &order, const QString &memo, QWidget *parent = nullptr);
// "销售合同打印": the contract of the order's lines with the stored body.
void PrintContract(const TModelSellOrderEx &order, QWidget *parent = nullptr);
// "销售合同设置": the settings window, modal.
void ShowContractSettings(QWidget *parent = nullptr);

// What hands a design file and content to the report library's preview
// (ReportPreview); tests put a recorder here. Returns the library's result.
using Previewer = std::function<int(const QString &design, const QString &fields, const QString &content)>;
void setPreviewer(Previewer previewer);

// The sales order template shipped with the program (a design file).
QByteArray ShippedTemplate();
// Stores the shipped template as the sales order template of a database
// that has none. True when the database has one afterwards.
bool InstallShippedTemplate();

}
