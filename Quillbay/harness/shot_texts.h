// The texts a picture shows, written beside it as "<shot>.txt" so a script can read what
// the user saw: every visible item's text, tooltip and accessible name and description, one
// per line (line ends inside a text become spaces, icon glyphs are dropped), each text once,
// in the order of a walk of every visible window's item tree. File errors are ignored, as
// every harness file error. Main thread only.
#pragma once

#include <QStringList>
#include <filesystem>
#include <string_view>

class QQuickItem;

namespace quillbay::ShotTexts {

// The texts of `root` and the visible items below it, in walk order, each once.
QStringList collect(QQuickItem* root);

// Writes "<folder>/<shot>.txt" atomically with the texts of every visible window.
void write(const std::filesystem::path& folder, std::string_view shot);

}  // namespace quillbay::ShotTexts
