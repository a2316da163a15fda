// What Qt's window flags do not say to an X11 window manager about the pill and the tray
// panel: shown on every workspace and left out of taskbars and pagers; and whether a
// compositor draws translucent windows. X11 (XWayland) only; elsewhere nothing happens.
// Main thread only.
#pragma once

class QWindow;

namespace quillbay::DesktopWindow {

// Marks `window` sticky (every workspace) and skipped by taskbars and pagers. Call before
// the window is first shown: the window manager reads the marks when it maps the window.
// Creates the native window when needed.
void keepOnEveryWorkspace(QWindow& window);

// Whether a compositing manager runs on the display's first screen (it owns _NET_WM_CM_S0): only
// then do transparent pixels show what lies below; false off X11.
bool compositing();

}  // namespace quillbay::DesktopWindow
