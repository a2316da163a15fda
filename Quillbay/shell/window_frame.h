// Where a saved window frame is restored: onto the screen it overlaps most (else the first,
// primary screen), shrunk to that screen's available area and moved until all of it shows.
// A pure function over rectangles, so tests need no screens. Thread-safe.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace quillbay {

// `frame` is the window's client area; `decoration` the window manager's frame around it
// (zero while unknown), kept on the screen too. `screens` are the screens' available areas,
// the primary first; with none the frame is returned as it is. The result is never smaller
// than `minimum`, even on a screen smaller than that.
QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QSize& minimum,
                    const QMargins& decoration = {});

}  // namespace quillbay
