#pragma once
// The window over which a message box, dialog, file chooser or preview opens.
class QWidget;

// The window over which a box, dialog or preview asked for by `asking` opens,
// modal to it: asking's own window while it is shown, else the active modal
// window, else the active window; never a hidden window (which would leave
// the box behind the window the user works in).
QWidget *DialogOwner(QWidget *asking);
