#pragma once
// The quotation entry, import and export windows: their installation and the
// ways other windows open them.
#include "model/modelsimpleic.h"

#include <QString>

// Makes the windows (once), registers them and hooks them onto the shell's
// "记录客户询价" (btnquotepaste), "询报价导入导出" (btnquoteimport) and
// "询报价查询" (btnquoteqry, a tab) when there is a shell.
void InstallQuoteWindows();

// "记录客户询报价" in add mode, modally; its result.
int OpenEnquiryEntry();
// The same with the customer's code in its code box (the customer window).
int OpenEnquiryForCustomer(const QString &companyCode);
// The same with one grid row per stock item (the stock query window): part
// number, quantity "0", brand, package, date code and, for those who may see
// list prices ("1002"), the list price as the quote; one empty row when no
// item is given. Logs "执行查询窗口的记录询报价".
int OpenEnquiryForStock(const TModelsimpleICList &items);
// "记录我的询报价", modally.
int OpenOwnEnquiryEntry();
// "询报价导入导出": the choice, then the import or the export window.
void OpenQuoteImportExport();
// "询报价查询" with exactly the line shown (a reminder's line); showOnly
// false opens "报价" for it at once. False when the line is gone.
bool OpenQuoteLine(const QString &quoteGuid, bool showOnly);
