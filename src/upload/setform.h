#pragma once
// "库存上传<虚拟库存>设置": how much quantities, cost prices and list prices
// are raised before stock is published, by a percentage or by an amount.
#include "ui/baseform.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TSetform : public Tbaseform
{
    Q_OBJECT
public:
    explicit TSetform(QWidget *parent = nullptr);

    // One group per figure: "百分比" with a box of 0 to 100, "数量" with a box of 0 and up.
    struct Group {
        QGroupBox *box;
        QRadioButton *rbPercent;    // "百分比"
        QRadioButton *rbAmount;     // "数量"
        QSpinBox *edtPercent;
        QSpinBox *edtAmount;
    };
    Group grpQuantity;   // "数量提高"
    Group grpCostPrice;  // "进价提高"
    Group grpPrice;      // "定价提高"
    QPushButton *btnSet;     // "设置"
    QPushButton *btnCancel;  // "取消"

public slots:
    // Stores the three groups in memory and in the database, then closes.
    void btnSetClick();
    // Only the box of the chosen option is enabled.
    void RefreshEnabled();

protected:
    // Showing takes the settings in memory.
    void FormShow() override;

private:
    Group makeGroup(const char *name, const char *caption);
};
