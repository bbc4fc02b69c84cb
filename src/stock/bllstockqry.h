#pragma once
// Reads and the tidy-up behind the stock query window: the sales lines and
// quotations of a part (the detail panel), the search keywords of all users
// (the search history window), and the merge of neighbouring duplicate stock
// rows ("整理合并").
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One sales order line of a part, with its order header.
struct TStockSaleLine {
    QString OrderCode;
    QString PModel;
    QString PProductor;
    QString PPackage;
    QString PProductDate;
    double PQuantity = 0;
    double PPrice = 0;          // 0 when the user may not see sales prices
    bool PriceVisible = true;
    QString PModelReplace;
    QString CompanyCode;
    QString CompanyName;
    QString SalesUserName;
    QDateTime CreateTime;
    QString AddUserName;
};

// One enquiry line of a part with a quote given against it (when any).
struct TStockQuoteLine {
    int QuotePriceID = 0;
    QString PModel;
    QString PProductor;
    QString PPackage;
    QString PProductDate;
    double PQuantity = 0;
    QString ExpectPrice;
    QString QuotePrice;
    QString CompanyCode;        // who asked
    QString Linkman;
    QString Phone;
    QString BaoCmpCode;         // who quoted; blank without data privilege "4001"
    QString BaoLinkMan;
    QString Remark;
    QDateTime AddTime;          // when it was quoted
    QString AddUserName;
};

// One recorded search keyword.
struct TStockQryKeyword {
    QDateTime CreateTime;
    QString QryKeyWord;
    int AddUserID = 0;
    QString AddUserName;
};

// Which columns besides the part number decide that neighbouring rows are the same stock.
struct TStockTidyOptions {
    bool productor = false;     // 品牌
    bool package = false;       // 封装
    bool productDate = false;   // 年份
    bool companyCode = false;   // 编码
    bool location = false;      // 仓库位置

    // "整理条件：型号，" followed by the chosen options.
    QString describe() const;
};

// What a tidy-up merges: groups of two or more rows, the rows merged away
// (each group keeps its first row), the part numbers of the groups.
struct TStockTidyPlan {
    int groups = 0;
    int rows = 0;
    QStringList models;
};

class BllStockQry
{
public:
    // Sales lines of the part (part number, brand and package; the date code
    // is not compared), newest order first. Users of type 0 or less see only
    // the orders they made.
    QList<TStockSaleLine> GetSaleLines(const QString &model, const QString &productor, const QString &package) const;
    // Enquiries of the part with their quotes, newest first; users of type 0
    // or less see only their own enquiries.
    QList<TStockQuoteLine> GetQuoteLines(const QString &model, const QString &productor,
                                         const QString &package) const;

    // Keywords recorded from the start of `from` to the end of `to`, oldest
    // first; only those of `userName` when it is not blank.
    QList<TStockQryKeyword> GetKeywords(const QDate &from, const QDate &to, const QString &userName = {}) const;

    // Walks all stock rows ordered by part number, brand, package and date
    // code; a row whose trimmed part number (and each chosen column) equals
    // that of the row before joins that row's group. Each joining row's
    // quantity is added to the group's first row, which keeps its own values
    // and takes each blank field (prices, warning quantity, date code,
    // supplier code, ...) from the first joining row that has it; the joining
    // row's shortage records move to that row, and the row is deleted. One
    // transaction: on any failure nothing changes. The number of rows merged
    // away, -1 on failure; `done` gets what was merged.
    // `fault` (tests) is asked before each statement; false makes it fail.
    int TidyUp(const TStockTidyOptions &options, const std::function<bool(int statement)> &fault = {},
               TStockTidyPlan *done = nullptr) const;
    // What TidyUp would merge now (counts -1 when the read failed).
    TStockTidyPlan PlanTidyUp(const TStockTidyOptions &options) const;
};
