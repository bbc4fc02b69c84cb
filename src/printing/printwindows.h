#pragma once
// The printing of the main program: what the composition root calls.
// The print layouts themselves are made when they are used.
class QWidget;

// Makes the waybill layouts shipped with the program available in the
// program folder ("express") when the folder does not exist yet.
void InstallPrintWindows();
