#include "printwindows.h"

#include "printing/expressprint.h"

void InstallPrintWindows()
{
    Express::InstallShippedLayouts();
}
