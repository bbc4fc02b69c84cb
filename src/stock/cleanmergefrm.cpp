#include "cleanmergefrm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCleanMergeFrm::TCleanMergeFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CleanMergeFrm"));
    setWindowTitle(QStringLiteral("库存整理合并"));
    auto make = [this](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    chkModel = make("chkModel", "型号");
    chkModel->setChecked(true);
    chkModel->setEnabled(false);
    chkProductor = make("chkProductor", "品牌");
    chkPackage = make("chkPackage", "封装");
    chkProductDate = make("chkProductDate", "年份");
    chkCompanyCode = make("chkCompanyCode", "编码");
    chkLocation = make("chkLocation", "仓库位置");
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    const QList<QCheckBox *> boxes{chkModel, chkProductor, chkPackage, chkProductDate, chkCompanyCode, chkLocation};
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes.at(i), i / 3, i % 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请选择库存合并的依据列：  "), this));
    v->addLayout(grid);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TStockTidyOptions TCleanMergeFrm::Options() const
{
    TStockTidyOptions o;
    o.productor = chkProductor->isChecked();
    o.package = chkPackage->isChecked();
    o.productDate = chkProductDate->isChecked();
    o.companyCode = chkCompanyCode->isChecked();
    o.location = chkLocation->isChecked();
    return o;
}
