#pragma once
// What the source files of the sales order window share (not for other windows).
#include "orders/ordertypes.h"

#include <QString>

class QComboBox;

namespace SellFormParts {

inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString comboText(const QComboBox *c);
// Shows the text: typed into an editable box; chosen (added when missing)
// in a fixed one, where a blank text leaves nothing chosen.
void setComboText(QComboBox *c, const QString &text);
// Selects the item of a stored code (1-based; the first item otherwise).
void setCode(QComboBox *c, int code);
// Why a save was refused, for the message.
QString saveFailure(const TOrderResult &r);

}
