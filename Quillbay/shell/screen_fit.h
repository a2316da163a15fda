// Keeps every titled window of the application inside the available area of its screen,
// the window manager's frame included: a window or sheet larger than the screen is shrunk
// (its minimum too; the content scrolls) and moved until all of it shows. The fit runs when
// a window is shown, when its frame's size becomes known (X11 tells it only after the window
// is mapped) and when it grows past the screen; a window the user moved partly off screen
// stays where it is. Panels (the pill, the tray's panel) are left alone. Main thread only.
#pragma once

class QWindow;

namespace quillbay::ScreenFit {

// Watches every window of the application from now on; a second call changes nothing.
void install();

// Fits `window` on its screen now. Its designed minimum (the one it had when first fitted)
// is shrunk to what the screen holds, never grown past it.
void fit(QWindow& window);

}  // namespace quillbay::ScreenFit
