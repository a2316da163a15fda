// Finding the main window among the application's windows and bringing it forward. The
// main window is the QML window whose objectName is "main" (its identifier) or whose title
// is "Quillbay"; tool windows (the pill, panels) never count. Main thread only.
#pragma once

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

}  // namespace quillbay::MainWindow
