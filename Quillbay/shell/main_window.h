// Finding the main window among the application's windows and bringing it forward. The
// main window is the QML window whose objectName is "main" (its identifier) or whose title
// is "Quillbay"; tool windows (the pill, panels) never count. Main thread only.
#pragma once

class QColor;
class QWindow;

namespace quillbay::MainWindow {

// Whether a window is a panel: a tool, popup or splash window, not a normal or dialog one.
bool isPanel(const QWindow& window);
// The first non-panel window, in the application's window order, whose objectName is
// "main" or whose title is "Quillbay"; nullptr when there is none.
QWindow* find();
// Shows, un-minimises, raises and activates the main window; false when there is none.
bool bringForward();
// Closes every window whose objectName is "main" or whose title is "Quillbay".
void closeAll();

// Has the window system fill the window with `colour` wherever the application has not
// drawn yet (its first frame, freshly exposed areas), rather than black. Creates the native
// window when needed. X11 only; elsewhere nothing happens.
void setNativeBackground(QWindow& window, const QColor& colour);

}  // namespace quillbay::MainWindow
