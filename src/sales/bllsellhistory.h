#pragma once
// What a customer paid before: the sale price of the customer's most recent
// order line for a part number, for the sales order window's "历史价格".
#include <QString>
#include <optional>

class BllSellHistory
{
public:
    // The price (before tax) of the line for this part number in the
    // customer's most recently created order (of several such lines in that
    // order, the last one entered); none when the customer never bought it.
    // Codes and part numbers compare as the database compares keys
    // (without regard to case).
    std::optional<double> LastPrice(const QString &customerCode, const QString &model) const;
};
