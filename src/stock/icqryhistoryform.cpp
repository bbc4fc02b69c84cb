#include "icqryhistoryform.h"

#include "accounts/bllaccount.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kAll = QStringLiteral("全部");
}

TFrmICQryHistory::TFrmICQryHistory(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("FrmICQryHistory"));
    setWindowTitle(QStringLiteral("库存查询历史记录"));
    resize(560, 460);

    dtpFrom = new QDateEdit(QDate::currentDate().addDays(-14), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cbbUser = new QComboBox(this);
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    cbbUser->addItem(kAll);
    btnQry = new QPushButton(QStringLiteral("查询"), this);
    btnQry->setObjectName(QStringLiteral("btnQry"));
    setTag(btnQry);
    btnQry->setAutoDefault(false);

    model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("型号"), QStringLiteral("查询人")});
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(1, 200);
    grid->setColumnWidth(2, 100);

    auto *top = new QHBoxLayout;
    top->addWidget(dtpFrom);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(dtpTo);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("操作员："), this));
    top->addWidget(cbbUser, 1);
    top->addWidget(btnQry);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grid, 1);

    connect(btnQry, &QPushButton::clicked, this, &TFrmICQryHistory::btnQryClick);
}

void TFrmICQryHistory::SetUser(const QString &userName)
{
    m_wanted = userName;
    const int i = cbbUser->findText(userName);
    if (i >= 0)
        cbbUser->setCurrentIndex(i);
}

void TFrmICQryHistory::FormShow()
{
    cbbUser->clear();
    cbbUser->addItem(kAll);
    cbbUser->addItems(BLLAccount().GetUserNameList());
    const int i = m_wanted.isEmpty() ? 0 : cbbUser->findText(m_wanted);
    cbbUser->setCurrentIndex(qMax(0, i));
}

void TFrmICQryHistory::btnQryClick()
{
    const QString user = cbbUser->currentIndex() > 0 ? cbbUser->currentText() : QString();
    const QList<TStockQryKeyword> rows = BllStockQry().GetKeywords(dtpFrom->date(), dtpTo->date(), user);
    model->removeRows(0, model->rowCount());
    for (const TStockQryKeyword &k : rows) {
        QList<QStandardItem *> line{new QStandardItem(k.CreateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                                    new QStandardItem(k.QryKeyWord), new QStandardItem(k.AddUserName)};
        model->appendRow(line);
    }
}
