// Finding the main window among the application's windows and bringing it forward. The
// main window is the QML window whose objectName is "main" (its identifier) or whose title
// is "Quillbay"; tool windows (the pill, panels) never count. Main thread only.
#pragma once

class QColor;
class QQuickWindow;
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

// Keeps the window fully transparent until it has drawn its first frame, so a window shown
// before its content is ready (a software renderer takes over a second for it) appears
// whole rather than empty. Where the window system has no window opacity (X11 without a
// compositor) the window shows at once as before; Wayland never shows a window before its
// first frame anyway.
void revealOnFirstFrame(QQuickWindow& window);

}  // namespace quillbay::MainWindow
