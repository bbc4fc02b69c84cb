#pragma once
// The stock text published to the trading websites: figures raised by the
// virtual-stock settings, one line per stock row in each site's layout, with
// only what the user may see.
#include "model/modelsimpleic.h"
#include "model/modelvirtualset.h"

#include <QString>
#include <QStringList>

namespace UploadText {

enum Site { ICNet, Hqew, WeiKu };
// "IC交易网", "华强网", "维库网": the items of the choice window, in Site order.
QStringList SiteNames();

// The marker texts of the IC交易网 layout: literal texts, not tab and line break.
inline const QString ICNetField = QStringLiteral("#9");
inline const QString ICNetLine = QStringLiteral("#13#10");

// Quantity: type 1 adds the amount; type 0 raises by the percentage and
// rounds to a whole number, halves to the even neighbour.
double RaiseQuantity(double x, int type, int add);
// Prices: type 1 adds the amount; type 0 raises by the percentage and rounds
// to two decimals (halves away from zero).
double RaisePrice(double x, int type, int add);
// A number as the shortest decimal text ("4", "1.6").
QString NumberText(double x);

// What of a row the user may publish: the columns he may see.
struct Rights {
    bool costPrice = false;     // "1001"
    bool listPrice = false;     // "1002"
    bool description = false;   // "1007"
    bool supplier = false;      // "2002"
    // The logged-in user's (administrators see everything).
    static Rights current();
    static Rights all() { return {true, true, true, true}; }
};

// One row's line in the site's layout. A column the user may not see is left
// empty (never published as 0, never raised from 0).
QString Line(Site site, const TModelsimpleIC &row, const TModelvirtualset &setting, const Rights &rights);
// The whole text: the rows' lines in order (empty for no rows).
QString Build(Site site, const TModelsimpleICList &rows, const TModelvirtualset &setting, const Rights &rights);

// The IC交易网 text split at its markers: lines (up to the first one without
// fields) of fields.
QList<QStringList> SplitICNet(const QString &text);

}
