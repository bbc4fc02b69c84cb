#pragma once
// The composition root of the windows: makes every long-lived window of every
// subsystem once, registers it (Windows::add) and wires the subsystems to one
// another and to the main window's buttons. Called by the program entry after
// the main window exists, and by tests that need the whole program.
void InstallWindows();
