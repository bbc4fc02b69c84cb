#pragma once
// The stock maintenance and shortage windows: their installation and the
// ways other windows open them.
#include "model/modelsimpleic.h"

class TStockTypeInputForm;
class TStock_lackForm;

// Makes the windows once (parent Windows::parentWidget()), registers them,
// hooks them onto the shell ("库存导入导出" btnstockimport, "库存粘贴入库"
// Button3, "库存清除" btnstockclear, "缺货记录管理" btnlackmanage as a tab) and
// gives the stock query window's "修改", "设置库存预警", "拆分" and "合并"
// their work.
void InstallStockMaintenance();

// "库存编辑" in paste-in mode, modally. True when stock was saved.
bool OpenStockPasteIn();
// "库存编辑" changing the items, modally. True when saved.
bool OpenStockChange(const TModelsimpleICList &items);
// "设置库存预警" for the items, modally. True when saved.
bool OpenStockWarn(const TModelsimpleICList &items);
// "库存拆分" of the item, modally. True when split.
bool OpenStockSplit(const TModelsimpleIC &item);
// "库存合并" of the items, the result starting from focused. True when merged.
bool OpenStockMerge(const TModelsimpleICList &items, const TModelsimpleIC &focused);
// "库存导入导出": the choice, then the import or the export window.
void OpenStockImportExport();
// "库存清除", modally.
void OpenStockClean();
