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

// The window's minimum client size on a screen whose available area is `available`: the
// designed minimum, shrunk in each direction to what fits inside the screen with the
// window manager's `decoration` around it (at 2x a 1600 x 1000 screen holds 800 x 500),
// never below 1 x 1. Below the designed minimum the pages' compact rules take over. An
// empty `available` (no screen known) leaves the designed minimum.
QSize windowMinimum(const QSize& designed, const QRect& available, const QMargins& decoration = {});

}  // namespace quillbay
