// The tray's icon: the sleeping curled fox at 18 × 18 points (36 × 36 pixels), kept only
// as its alpha so that it reads as a template a host tints for light or dark bars. Made
// once on first use and shared. Main thread only.
#pragma once

#include <QColor>
#include <QImage>

namespace quillbay {

// The template image: every pixel black, with the drawing's alpha; device pixel ratio 2.
const QImage& trayIconTemplate();

// A template image drawn in one colour: the colour with the template's alpha.
QImage tintedTemplate(const QImage& image, const QColor& color);

}  // namespace quillbay
