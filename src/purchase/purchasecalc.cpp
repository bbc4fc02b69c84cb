/*
 * Reads numbers and dates from typed or pasted text, turns entry grid rows and batch paste rows
 * into order lines, and builds the proposed payment row for a purchase order. Every amount is
 * computed through OrderTotals from the quantity and prices read here, and values are rounded
 * through Store::amount. The paste path runs in a fixed order: groupRows checks each row's order
 * number, part number, date and header fields, then readGroupLines reads each row's numbers.
 * Either groupInStock or groupSell then fills the orders, and on any failure the caller's list is
 * left empty.
 */
#include "purchase/purchasecalc.h"

#include "app/store.h"
#include "app/utils.h"
#include "orders/ordertotals.h"

#include <QHash>

namespace PurchaseCalc {

// Blank text is accepted as 0, so an empty optional cell never stops a row; only non-blank text
// that IsFloatText rejects sets *ok to false.
double number(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return 0;
    if (!IsFloatText(t)) {
        *ok = false;
        return 0;
    }
    return StrToFloatSafe(t);
}

// Formats with four decimals and then strips the padding: 12.5 gives "12.5000" and then "12.5",
// and 3 gives "3.0000", then "3.", then "3".
QString numberText(double value)
{
    QString s = QString::number(Store::amount(value), 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A small negative value that rounds to zero prints as "-0.0000" and is stripped to "-0", so
    // it is shown as "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Judges the whole text the box would hold after the key press, not the single character.
bool numberCharAllowed(const QString &after, QChar ch)
{
    const QString t = after.trimmed();
    // A lone "." would pass the check below as ".0", so it is refused here.
    if (ch == QLatin1Char('.') && t == QLatin1String("."))
        return false;
    if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('-'))
        return false;
    // Appending "0" lets partly typed numbers through: "-" is tested as "-0" and "1." as "1.0",
    // while "1-" is tested as "1-0" and is accepted only if IsFloatText reads that as a number.
    return IsFloatText(t + QLatin1Char('0'));
}

QDateTime dateOf(const QString &text)
{
    // Numbers separated by "-", "/" or "." for the day, ":" for the time,
    // a blank or "T" between them.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Holds year, month, day, hour, minute and second; any part that is not typed stays 0, so
    // "2024-5-17" is midnight.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int n = 0, digits = 0;
    // The loop runs one step past the end, reading a null QChar there, so the last number is
    // closed by the same code as the separators.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        const QChar c = i < t.size() ? t.at(i) : QChar();
        if (c.isDigit() && c.unicode() < 128) {
            // Only ASCII digits count. More than six parts, or more than four digits in one part,
            // makes the text invalid.
            if (n >= 6 || ++digits > 4)
                return {};
            parts[n] = parts[n] * 10 + (c.unicode() - '0');
            continue;
        }
        // A separator with no digits before it fails: a leading separator, two separators in a
        // row, or a trailing one such as "2024-5-17-".
        if (digits == 0)
            return {};
        ++n;
        digits = 0;
        if (i == t.size())
            break;
        const bool dateSep = c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
        const bool gap = c == QLatin1Char(' ') || c == QLatin1Char('T');
        const bool timeSep = c == QLatin1Char(':');
        // n is the number of finished parts: the first two must end in "-", "/" or ".", the day in
        // a blank or "T", and the later parts in ":".
        if ((n < 3 && !dateSep) || (n == 3 && !gap) || (n > 3 && !timeSep))
            return {};
    }
    // Only a bare day, day with hours and minutes, or day with seconds is accepted. "2024-5-17 8"
    // has four parts and fails.
    if (n != 3 && n != 5 && n != 6)
        return {};
    const QDate day(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    // The year must come first with four digits, so "17.5.2024" is refused because 17 < 1000.
    // QDate and QTime reject values such as month 13 or minute 60.
    if (parts[0] < 1000 || !day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time);
}

// ------------------------------------------------------------------ payments

TModelPaymm paymentOf(const TModelInstockEx &order, bool seeCost)
{
    TModelPaymm p;
    p.OrderCode = order.OrderCode;
    p.Provider = order.CompanyName;
    p.PayMethod = OrderCodes::payMethodText(order.PayMethod);
    p.paycurrency = OrderCodes::currencyText(order.PayCurrency);
    // An order with no lines gets no part number, quantity or price, only its header fields.
    if (!order.Stocks.isEmpty()) {
        const TModelInstockOrderDetail &first = order.Stocks.first();
        p.Pmodel = first.PModel;
        if (order.Stocks.size() == 1) {
            p.Pquantity = first.PQuantity;
            if (seeCost)
                p.PPrice = first.PCostPrice;
        } else {
            // With three lines whose first part number is "ABC", the part text becomes "ABC等3项",
            // and quantity and price stay unset.
            p.Pmodel += QStringLiteral("等%1项").arg(order.Stocks.size());
        }
    }
    if (seeCost)
        p.TotalAmount = qMax(0.0, Store::amount(OrderTotals::payable(order) - order.PayAmount));
    return p;
}

// ------------------------------------------------------------------ entry grid

namespace Entry {

namespace {
QString cell(const QStringList &cells, int c)
{
    return cells.value(c);
}
}

// Skipped rows never write to *line or *fault, and a Fault row leaves *line unchanged, so the
// caller can test the result before using the line.
RowKind readRow(const QStringList &cells, const KeptPrices &kept, double taxRate, TModelInstockOrderDetail *line,
                QString *fault)
{
    const QString model = cell(cells, ColModel).trimmed();
    const QString quantity = cell(cells, ColQuantity).trimmed();
    // A row missing either required cell is not a line, even if its other cells are filled.
    if (model.isEmpty() || quantity.isEmpty())
        return RowKind::Skipped;
    bool okQ = false, okC = true, okP = true;
    TModelInstockOrderDetail d;
    d.PModel = model;
    d.PProductor = cell(cells, ColProductor);
    d.PPackage = cell(cells, ColPackage);
    d.PQuantity = number(quantity, &okQ);
    d.PProductDate = cell(cells, ColProductDate);
    d.Packaging = cell(cells, ColPackaging);
    // A kept price replaces its cell without reading it, so unreadable text in a hidden column
    // cannot fault the row.
    d.PCostPrice = kept.cost ? *kept.cost : number(cell(cells, ColCost), &okC);
    d.PPrice = kept.price ? *kept.price : number(cell(cells, ColPrice), &okP);
    d.StoreLocation = cell(cells, ColLocation);
    d.Marking = cell(cells, ColMark);
    d.PMemo = cell(cells, ColRemark);
    d.Description = cell(cells, ColDescript);
    // When several numbers fail, quantity is named first, then cost, then price.
    if (!okQ || !okC || !okP) {
        if (fault)
            *fault = !okQ ? QStringLiteral("数量") : !okC ? QStringLiteral("进价") : QStringLiteral("定价");
        return RowKind::Fault;
    }
    d.PayAmount = OrderTotals::amount(d.PCostPrice, d.PQuantity);
    d.PayTaxAmount = OrderTotals::taxAmount(d.PCostPrice, d.PQuantity, taxRate);
    // Assigning d to *line wholesale would wipe the identity fields, so they are copied into d
    // first.
    if (line) {
        // What the caller set beforehand (GUIDs, unit) stays.
        d.InStockDetailID = line->InStockDetailID;
        d.InStockDetailGUID = line->InStockDetailGUID;
        d.InStockGUID = line->InStockGUID;
        d.Punit = line->Punit;
        d.CompanyCode = line->CompanyCode;
        *line = d;
    }
    return RowKind::Line;
}

ShownAmounts shownAmounts(const QString &quantity, const QString &cost, const std::optional<double> &keptCost,
                          double taxRate)
{
    ShownAmounts s;
    // With a kept cost, only the quantity has to be filled for amounts to be shown.
    if (quantity.trimmed().isEmpty() || (!keptCost && cost.trimmed().isEmpty()))
        return s;
    bool okQ = false, okC = true;
    const double q = number(quantity, &okQ);
    const double c = keptCost ? *keptCost : number(cost, &okC);
    // Both columns show "?" rather than a stale amount, so the user sees that the row will not
    // save.
    if (!okQ || !okC) {
        s.amount = s.taxAmount = QStringLiteral("?");
        s.fault = true;
        return s;
    }
    s.amount = numberText(OrderTotals::amount(c, q));
    s.taxAmount = numberText(OrderTotals::taxAmount(c, q, taxRate));
    return s;
}

}

// ------------------------------------------------------------------ paste

namespace Paste {

QString Fault::message() const
{
    return QStringLiteral("第%1行：%2").arg(row).arg(text);
}

namespace {

// An empty list counts as blank too, so short rows with no cells are skipped and not reported.
bool blankRow(const QStringList &cells)
{
    for (const QString &c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

// The header values a row gives its order; a later row of the same order may
// leave them blank but may not name others.
struct HeaderKeys {
    QString companyCode;
    QString companyName;
    QString date;
    QString user;
};

// Merges a row's header values into the order's; false names the field that
// differs.
bool mergeHeader(HeaderKeys &into, const HeaderKeys &row, QString *field, const QStringList &names)
{
    // The four slots match names 0 to 3 in order: code, name, date, buyer. Name 4 is used only as
    // the missing order number message.
    QString *dst[] = {&into.companyCode, &into.companyName, &into.date, &into.user};
    const QString *src[] = {&row.companyCode, &row.companyName, &row.date, &row.user};
    for (int i = 0; i < 4; ++i) {
        const QString v = src[i]->trimmed();
        // Values are trimmed before storing and comparing, so outer blanks never cause a conflict.
        if (v.isEmpty())
            continue;
        // The comparison is of text, ignoring case only: "2024-5-17" and "2024-05-17" on two rows
        // of one order are reported as different dates.
        if (dst[i]->isEmpty())
            *dst[i] = v;
        else if (dst[i]->compare(v, Qt::CaseInsensitive) != 0) {
            *field = names.at(i);
            return false;
        }
    }
    return true;
}

// The numbers of a row: quantity required, the others blank or numbers.
struct RowNumbers {
    double quantity = 0;
    double cost = 0;
    double price = 0;
    std::optional<double> amount;   // the pasted amount, when given
};

// Cost and price cells are read only when the options allow them; otherwise they stay 0 whatever
// the cell holds.
bool readNumbers(const QStringList &cells, int qCol, int costCol, int priceCol, int amountCol, const Options &o,
                 const QString &costName, const QString &priceName, RowNumbers *n, QString *fault)
{
    bool ok = false;
    const QString q = cells.value(qCol).trimmed();
    n->quantity = number(q, &ok);
    if (q.isEmpty() || !ok) {
        *fault = q.isEmpty() ? QStringLiteral("没有数量") : QStringLiteral("数量不是数字");
        return false;
    }
    if (o.useCost) {
        n->cost = number(cells.value(costCol), &ok);
        if (!ok) {
            *fault = costName + QStringLiteral("不是数字");
            return false;
        }
    }
    if (o.usePrice) {
        n->price = number(cells.value(priceCol), &ok);
        if (!ok) {
            *fault = priceName + QStringLiteral("不是数字");
            return false;
        }
    }
    // The amount is checked for blank before reading, because number() would give 0 for blank, and
    // a real amount of 0 must stay apart from no amount.
    const QString a = cells.value(amountCol).trimmed();
    if (!a.isEmpty()) {
        const double v = number(a, &ok);
        if (!ok) {
            *fault = QStringLiteral("金额不是数字");
            return false;
        }
        n->amount = v;
    }
    return true;
}

// Rows grouped by order number, in the order the numbers first appear.
struct Group {
    QString code;
    QList<int> rows;
    HeaderKeys header;
    QDateTime date;
};

// headerOf picks the four header cells from a row, so one grouping serves both the purchase and
// sales column layouts.
template <typename RowCheck>
bool groupRows(const QList<QStringList> &rows, int codeCol, int modelCol, const QStringList &headerNames,
               RowCheck headerOf, QList<Group> *groups, Fault *fault)
{
    QHash<QString, int> byCode;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        if (blankRow(cells))
            continue;
        // The order number is checked before the part number, so a row missing both reports the
        // missing number.
        const QString code = cells.value(codeCol).trimmed();
        if (code.isEmpty()) {
            *fault = {r + 1, headerNames.value(4)};
            return false;
        }
        if (cells.value(modelCol).trimmed().isEmpty()) {
            *fault = {r + 1, QStringLiteral("没有型号")};
            return false;
        }
        // The key is the trimmed, lower-cased number, while the group keeps the spelling of its
        // first row: "po1" after "PO1" joins "PO1".
        const QString key = code.toLower();
        auto it = byCode.constFind(key);
        int g;
        if (it == byCode.cend()) {
            g = int(groups->size());
            byCode.insert(key, g);
            groups->append(Group{code, {}, {}, {}});
        } else {
            g = *it;
        }
        Group &group = (*groups)[g];
        const HeaderKeys h = headerOf(cells);
        // Each row's date is checked here, so the later dateOf calls on a group's date always get
        // valid text.
        if (!h.date.trimmed().isEmpty() && !dateOf(h.date).isValid()) {
            *fault = {r + 1, headerNames.value(2) + QStringLiteral("不是日期")};
            return false;
        }
        QString field;
        // A row that leaves a header field blank inherits the value from an earlier row of its
        // order, but one that names another value stops the paste.
        if (!mergeHeader(group.header, h, &field, headerNames)) {
            *fault = {r + 1, QStringLiteral("%1与同一单号%2的前面行不同").arg(field, group.code)};
            return false;
        }
        group.rows << r;
    }
    return true;
}

// The payment or receipt status of what was paid against the total.
int paidStatus(double paid, double total)
{
    return OrderTotals::receiptStatus(paid, total);
}

}

// Reads the numbers of each row of the group (the columns of quantity, cost,
// price and amount) and hands the row with them to addLine; false with the
// fault of the first row whose numbers cannot be read.
template <class AddLine>
bool readGroupLines(const QList<QStringList> &rows, const Group &g, const int (&numberCols)[4], const Options &options,
                    const QString &priceName, Fault *fault, AddLine addLine)
{
    // Rows are read in grid order within the group, so the fault reported is the first bad row of
    // this order.
    for (int r : g.rows) {
        const QStringList &c = rows.at(r);
        RowNumbers n;
        QString why;
        if (!readNumbers(c, numberCols[0], numberCols[1], numberCols[2], numberCols[3], options,
                         QStringLiteral("进价"), priceName, &n, &why)) {
            *fault = {r + 1, why};
            return false;
        }
        addLine(c, n);
    }
    return true;
}

bool groupInStock(const QList<QStringList> &rows, const Options &options, QList<TModelInstockEx> *orders,
                  Fault *fault)
{
    // Cleared at once, and only filled at the end, so any early return leaves the list empty.
    orders->clear();
    const QStringList names{QStringLiteral("供应商编码"), QStringLiteral("供应商"), QStringLiteral("入库日期"),
                            QStringLiteral("采购"), QStringLiteral("没有入库单号")};
    QList<Group> groups;
    const bool grouped = groupRows(
        rows, InCode, InModel, names,
        [](const QStringList &c) {
            return HeaderKeys{c.value(InCompanyCode), c.value(InCompanyName), c.value(InDate), c.value(InBuyer)};
        },
        &groups, fault);
    if (!grouped)
        return false;
    // All orders of one paste share one timestamp, and a test can fix it through options.now.
    const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
    QList<TModelInstockEx> out;
    out.reserve(groups.size());
    for (const Group &g : groups) {
        TModelInstockEx o;
        o.OrderCode = g.code;
        o.CompanyCode = g.header.companyCode;
        o.CompanyName = g.header.companyName;
        // A group whose rows all leave the date blank is dated now.
        o.InStockDate = g.header.date.isEmpty() ? now : dateOf(g.header.date);
        o.BuyerUserName = g.header.user;
        o.PayCurrency = 1;
        o.PayMethod = 1;
        o.CreateTime = now;
        o.UpdateTime = now;
        double paid = 0;
        // The lambda adds to o and paid by reference, and both are fresh for each group.
        const bool read = readGroupLines(rows, g, {InQuantity, InCost, InPrice, InAmount}, options,
                                         QStringLiteral("定价"), fault, [&](const QStringList &c, const RowNumbers &n) {
            TModelInstockOrderDetail d;
            d.PModel = c.value(InModel).trimmed();
            d.PProductor = c.value(InProductor);
            d.PPackage = c.value(InPackage);
            d.PProductDate = c.value(InProductDate);
            d.PQuantity = n.quantity;
            d.PCostPrice = n.cost;
            d.PPrice = n.price;
            d.PayAmount = n.amount ? Store::amount(*n.amount) : OrderTotals::amount(n.cost, n.quantity);
            // The amount with tax is set equal to the amount; no tax rate is applied to pasted
            // lines.
            d.PayTaxAmount = d.PayAmount;
            d.StoreLocation = c.value(InLocation);
            d.Marking = c.value(InMark);
            d.PMemo = c.value(InRemark);
            // Only pasted amounts count as paid, so lines priced from quantity add to the total
            // but not to the paid sum.
            if (n.amount)
                paid += Store::amount(*n.amount);
            o.Stocks << d;
        });
        if (!read)
            return false;
        o.PayAmount = Store::amount(paid);
        // Status compares the pasted sum with the total of all lines: pasting amounts on two of
        // three lines gives a status short of full.
        o.PayStatus = paidStatus(o.PayAmount, OrderTotals::linesTotal(o.Stocks));
        out << o;
    }
    *orders = out;
    return true;
}

bool groupSell(const QList<QStringList> &rows, const Options &options, QList<TModelSellOrderEx> *orders,
               Fault *fault)
{
    // Same flow as groupInStock; only the column positions, field names and order fields differ.
    orders->clear();
    const QStringList names{QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("销售日期"),
                            QStringLiteral("销售员"), QStringLiteral("没有销售单号")};
    QList<Group> groups;
    const bool grouped = groupRows(
        rows, SellCode, SellModel, names,
        [](const QStringList &c) {
            return HeaderKeys{c.value(SellCustomerCode), c.value(SellCustomerName), c.value(SellDate),
                              c.value(SellSalesman)};
        },
        &groups, fault);
    if (!grouped)
        return false;
    const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
    QList<TModelSellOrderEx> out;
    out.reserve(groups.size());
    for (const Group &g : groups) {
        TModelSellOrderEx o;
        o.OrderCode = g.code;
        o.CompanyCode = g.header.companyCode;
        o.CompanyName = g.header.companyName;
        // Same date rule as purchase orders: blank means now.
        o.SalesDate = g.header.date.isEmpty() ? now : dateOf(g.header.date);
        o.SalesStatus = OrderCodes::Shipped;
        o.SalesUserName = g.header.user;
        o.OrderDate = now;
        o.Deliverdate = now;
        o.recvmoneydate = now.date();
        o.PayCurrency = 1;
        o.PayMethod = 1;
        o.DataFrom = OrderCodes::FromPaste;
        o.CreateTime = now;
        o.UpdateTime = now;
        double received = 0;
        const bool read = readGroupLines(rows, g, {SellQuantity, SellCost, SellPrice, SellAmount}, options,
                                         QStringLiteral("售价"), fault, [&](const QStringList &c, const RowNumbers &n) {
            TModelSellOrderDetail d;
            d.PModel = c.value(SellModel).trimmed();
            d.PProductor = c.value(SellProductor);
            d.PPackage = c.value(SellPackage);
            d.PProductDate = c.value(SellProductDate);
            d.PQuantity = n.quantity;
            d.PCostPrice = n.cost;
            d.PPrice = n.price;
            // An amount without a price gives the price per piece, so that the
            // line keeps its amount when it is changed later.
            const bool noPrice = !options.usePrice || c.value(SellPrice).trimmed().isEmpty();
            // For example, amount 100 and quantity 8 give a price of 12.5. The rounded quantity
            // check avoids dividing by zero.
            if (noPrice && n.amount && Store::amount(n.quantity) != 0)
                d.PPrice = Store::amount(*n.amount / n.quantity);
            // The fallback uses the price cell's number, not the derived price; when that fallback
            // applies no amount was pasted, so no price was derived.
            d.PaymentAmount = n.amount ? Store::amount(*n.amount) : OrderTotals::amount(n.price, n.quantity);
            d.PaymentTaxAmount = d.PaymentAmount;
            if (n.amount)
                received += Store::amount(*n.amount);
            o.Stocks << d;
        });
        if (!read)
            return false;
        // The receivable is the sum of line amounts, so it includes both pasted and computed
        // amounts.
        o.NeedPay = OrderTotals::linesTotal(o.Stocks);
        o.PayAmount = Store::amount(received);
        o.PayStatus = paidStatus(o.PayAmount, o.NeedPay);
        out << o;
    }
    *orders = out;
    return true;
}

}

}
