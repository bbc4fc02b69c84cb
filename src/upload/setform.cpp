#include "setform.h"

#include "ui/msgbox.h"
#include "bllset.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

TSetform::TSetform(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Setform"));
    setWindowTitle(QStringLiteral("库存上传<虚拟库存>设置"));
    grpQuantity = makeGroup("Quantity", "数量提高");
    grpCostPrice = makeGroup("CostPrice", "进价提高");
    grpPrice = makeGroup("Price", "定价提高");
    btnSet = new QPushButton(QStringLiteral("设置"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSet);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(grpQuantity.box);
    v->addWidget(grpCostPrice.box);
    v->addWidget(grpPrice.box);
    v->addLayout(buttons);

    connect(btnSet, &QPushButton::clicked, this, &TSetform::btnSetClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    RefreshEnabled();
}

TSetform::Group TSetform::makeGroup(const char *name, const char *caption)
{
    const QString n = QString::fromLatin1(name);
    Group g;
    g.box = new QGroupBox(QString::fromUtf8(caption), this);
    g.box->setObjectName(QStringLiteral("grp") + n);
    g.rbPercent = new QRadioButton(QStringLiteral("百分比"), g.box);
    g.rbPercent->setObjectName(QStringLiteral("rb") + n + QStringLiteral("Percent"));
    g.rbPercent->setChecked(true);
    g.rbAmount = new QRadioButton(QStringLiteral("数量"), g.box);
    g.rbAmount->setObjectName(QStringLiteral("rb") + n + QStringLiteral("Amount"));
    g.edtPercent = new QSpinBox(g.box);
    g.edtPercent->setObjectName(QStringLiteral("edt") + n + QStringLiteral("Percent"));
    g.edtPercent->setRange(0, 100);
    g.edtPercent->setSuffix(QStringLiteral(" %"));
    g.edtPercent->setValue(30);
    g.edtAmount = new QSpinBox(g.box);
    g.edtAmount->setObjectName(QStringLiteral("edt") + n + QStringLiteral("Amount"));
    g.edtAmount->setRange(0, INT_MAX);
    g.edtAmount->setValue(30);
    auto *grid = new QGridLayout(g.box);
    grid->addWidget(g.rbPercent, 0, 0);
    grid->addWidget(g.edtPercent, 0, 1);
    grid->addWidget(g.rbAmount, 1, 0);
    grid->addWidget(g.edtAmount, 1, 1);
    grid->setColumnStretch(1, 1);
    for (QRadioButton *b : {g.rbPercent, g.rbAmount})
        connect(b, &QRadioButton::clicked, this, &TSetform::RefreshEnabled);
    return g;
}

void TSetform::RefreshEnabled()
{
    for (Group *g : {&grpQuantity, &grpCostPrice, &grpPrice}) {
        g->edtPercent->setEnabled(g->rbPercent->isChecked());
        g->edtAmount->setEnabled(g->rbAmount->isChecked());
    }
}

void TSetform::FormShow()
{
    const TModelvirtualset &s = VirtualStockSetting;
    const auto load = [](Group &g, int type, int value) {
        (type == 1 ? g.rbAmount : g.rbPercent)->setChecked(true);
        (type == 1 ? g.edtAmount : g.edtPercent)->setValue(value);
    };
    load(grpQuantity, s.QuantityType, s.QuantityAdd);
    load(grpCostPrice, s.CostPricetype, s.Costpriceadd);
    load(grpPrice, s.ppricetype, s.ppriceadd);
    RefreshEnabled();
}

void TSetform::btnSetClick()
{
    const auto store = [](const Group &g, int &type, int &value) {
        type = g.rbAmount->isChecked() ? 1 : 0;
        value = type == 1 ? g.edtAmount->value() : g.edtPercent->value();
    };
    const TModelvirtualset before = VirtualStockSetting;
    TModelvirtualset &s = VirtualStockSetting;
    store(grpQuantity, s.QuantityType, s.QuantityAdd);
    store(grpCostPrice, s.CostPricetype, s.Costpriceadd);
    store(grpPrice, s.ppricetype, s.ppriceadd);
    if (!bllSet().SaveVirtualStockSetting()) {
        // Nothing changed: the window stays open with what was typed.
        VirtualStockSetting = before;
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("库存上传设置保存失败"), this);
        return;
    }
    accept();
}
