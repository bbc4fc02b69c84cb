#pragma once
// "询报价查询": the enquiry lines found by the filters (one row per line, red
// while not quoted), the quotes of the current line below them, and the work
// on lines: quoting ("报价"), deleting lines or single quotes, the two entry
// windows and turning the selected lines into a sales order.
//
// Which lines a user sees and which contacts are masked is decided by the
// store's statements: masked values never reach this window's data.
#include "ui/baseform.h"
#include "model/modelquoteprice.h"
#include "model/modelsellorder.h"
#include "quotes/bllquoteprice.h"
#include "quotes/quotelistmodel.h"

#include <QList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;
class TQuoteAgainFrm;

class TQuotePriceQryForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TQuotePriceQryForm(QWidget *parent = nullptr);
    ~TQuotePriceQryForm() override;

    static constexpr const char *LayoutSection = "Quotepriceqry";

    // ---- filters
    QLineEdit *edtProductor;    // "请输入："
    QComboBox *ProductType;     // "型号", "品牌", "封装", "年份"
    QDateEdit *datetime1;       // "日期："
    QDateEdit *datetime2;       // "至"
    QComboBox *cbbperson;       // "创建人：" "全部" and the user names
    QComboBox *cbbstatus;       // "状态：" "全部", "已报价", "未报价"
    QComboBox *cbbquotetype;    // "询报价类型：" "全部", "客户询价", "我的询价"
    QLineEdit *EdtQuoteTarget;  // "询价对象："
    QComboBox *cbbquote;        // "询价编码", "询价人", "询价电话"
    QPushButton *BtnFind;       // "查询"

    // ---- lines and quotes
    QTableView *quotegrid;
    TQuoteListModel *model;
    QLabel *lblcount;           // "记录条数:" + rows
    QWidget *DetailPanel;       // the quotes of the current line, when it is quoted
    QTableView *detailgrid;
    QStandardItemModel *detailModel;

    // ---- buttons
    QPushButton *BtnDel;        // "删除"
    QPushButton *btnreset;      // "记录我的询价"
    QPushButton *btnadd;        // "记录客户询报价"
    QPushButton *btnmodify;     // "报价"
    QPushButton *btnsellorder;  // "生成销售单"

    // Columns of detailgrid; the last one carries the delete button.
    enum DetailColumn { DtCode, DtLinkman, DtPhone, DtTime, DtPrice, DtUser, DtRemark, DetailColumnCount };
    // Item data of a detail row's first cell.
    static constexpr int BaoIdRole = Qt::UserRole + 1;
    static constexpr int AddUserRole = Qt::UserRole + 2;

    // Lines shown first while a long list is read.
    static constexpr int FirstScreenRows = 100;

    TQuoteCriteria Criteria() const;
    // Runs the query of the filters; quiet: no box when nothing was found.
    // The number of rows (-1 when the query failed).
    int Query(bool quiet = false);
    // Runs the query again (quietly) when the list was queried.
    void Requery();
    // Shows exactly the line (no row rule: a line a notice names is always
    // shown, masked as usual); disp false opens "报价" for it at once.
    // False when there is no such line (the user is told).
    bool loadonequote(const QString &quoteguid, bool disp);

    int CurrentRow() const;
    // The selected rows in grid order (the current row when none is selected).
    QList<int> SelectedRows() const;
    // The line of the detail panel (-1: none shown).
    int DetailRow() const { return m_detailRow; }
    // Deletes the quote of the detail row after the checks and the question.
    void DeleteQuote(int detailRow);

    // What "生成销售单" hands over: the customer code and one line per
    // selected enquiry line. Set by the sales side; until then the button
    // waits. The result is the sales window's.
    using SellOrderOpener = std::function<int(const QString &customerCode, const QList<TModelSellOrderDetail> &lines)>;
    void SetSellOrderOpener(SellOrderOpener opener);
    // The lines of the selected rows (price of each line's last quote, "0"
    // without one) and, through *customerCode, the code to use: the one code
    // of the lines, or the one the user chose among several. False when
    // there are no rows or the user cancelled the choice.
    bool SellOrderLines(QString *customerCode, QList<TModelSellOrderDetail> *lines, QString *log = nullptr);

    // The dialog "报价" (made when needed).
    TQuoteAgainFrm *QuoteDialog();

public slots:
    void BtnFindClick();
    void BtnDelClick();
    void btnresetClick();
    void btnaddClick();
    void btnmodifyClick();
    void btnsellorderClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void currentChanged();
    void showDetail(int row);
    void refreshLine(int row);
    void saveLayout() const;

    SellOrderOpener m_sellOpener;
    bool m_shown = false;
    bool m_queried = false;
    int m_detailRow = -1;
};
