/*
 * Maps symbol names to icon font characters and sets up the fonts that draw them. Lookups run a
 * binary search over a compile-time table sorted by name; lookup() reports a miss as an empty
 * optional, and glyphFor() builds on it by putting the fallback square in its place. QML takes the
 * same path through glyph(), whose text has to be drawn in the font that family() names.
 * installFonts() registers the font files with Qt and then switches the application font; its
 * run-once flag is the only state that changes here.
 */
#include "Quillbay/theme/symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtQml>
#include <algorithm>
#include <array>
#include <string_view>

#include "Quillbay/theme/font_weight.h"

namespace quillbay {
namespace {

// Several names may share a glyph (cube and cube.box both give 0xE9FE), so a glyph cannot be
// turned back into a name. A name should appear once: the search would stop at the first of two
// equal ones.
struct Row {
  // Points at a string literal, which lives as long as the program, so views handed out from the
  // table stay valid.
  std::string_view symbol;
  // One UTF-16 unit is enough because the code points used here lie in the private use area U+E000
  // … U+F8FF. One above U+FFFF would need a surrogate pair and would fit neither this field nor
  // the single QChar that glyph() builds.
  char16_t glyph;
};

// System symbol name → Material Icons code point; sorted by name for the binary search.
// The glyphs are the nearest in meaning, not in drawing.
constexpr std::array kRows{
    Row{"app.badge", 0xE5C3},                                            // apps
    Row{"app.dashed", 0xE5C3},                                           // apps
    Row{"applelogo", 0xE30A},                                            // computer
    Row{"archivebox", 0xE149},                                           // archive
    Row{"arrow.clockwise", 0xE5D5},                                      // refresh
    Row{"arrow.down.app", 0xF090},                                       // download
    Row{"arrow.down.circle", 0xF090},                                    // download
    Row{"arrow.down.circle.dotted", 0xF001},                             // downloading
    Row{"arrow.down.right", 0xF1E4},                                     // south_east
    Row{"arrow.triangle.2.circlepath", 0xE627},                          // sync
    Row{"arrow.triangle.branch", 0xE0B6},                                // call_split
    Row{"arrow.up.right", 0xF1E1},                                       // north_east
    Row{"arrow.uturn.backward", 0xE166},                                 // undo
    Row{"arrow.uturn.backward.circle", 0xE8BA},                          // settings_backup_restore
    Row{"battery.75percent", 0xEBD4},                                    // battery_5_bar
    Row{"bolt", 0xEA0B},                                                 // bolt
    Row{"bolt.circle", 0xEA0B},                                          // bolt
    Row{"bolt.fill", 0xEA0B},                                            // bolt
    Row{"brain", 0xEA4A},                                                // psychology
    Row{"brain.head.profile", 0xEA4A},                                   // psychology
    Row{"bubble.left.and.exclamationmark.bubble.right", 0xE87F},         // feedback
    Row{"chart.line.downtrend.xyaxis", 0xE8E3},                          // trending_down
    Row{"chart.line.uptrend.xyaxis", 0xE8E5},                            // trending_up
    Row{"chart.pie", 0xE6C4},                                            // pie_chart
    Row{"checkmark", 0xE5CA},                                            // check
    Row{"checkmark.circle", 0xE86C},                                     // check_circle
    Row{"checkmark.seal.fill", 0xEF76},                                  // verified
    Row{"checkmark.shield", 0xE8E8},                                     // verified_user
    Row{"chevron.down", 0xE5CF},                                         // expand_more
    Row{"chevron.left.forwardslash.chevron.right", 0xE86F},              // code
    Row{"chevron.right", 0xE5CC},                                        // chevron_right
    Row{"circle.fill", 0xEF4A},                                          // circle
    Row{"clock", 0xE8B5},                                                // schedule
    Row{"clock.arrow.circlepath", 0xE889},                               // history
    Row{"clock.arrow.trianglehead.counterclockwise.rotate.90", 0xE889},  // history
    Row{"cpu", 0xE322},                                                  // memory
    Row{"cube", 0xE9FE},                                                 // view_in_ar
    Row{"cube.box", 0xE9FE},                                             // view_in_ar
    Row{"curlybraces", 0xEAD3},                                          // data_object
    Row{"doc", 0xE24D},                                                  // insert_drive_file
    Row{"doc.on.doc", 0xE14D},                                           // content_copy
    Row{"doc.text.magnifyingglass", 0xE880},                             // find_in_page
    Row{"exclamationmark", 0xE645},                                      // priority_high
    Row{"exclamationmark.triangle", 0xE002},                             // warning
    Row{"externaldrive.badge.icloud", 0xE864},                           // backup
    Row{"externaldrive.badge.xmark", 0xE2C1},                            // cloud_off
    Row{"eye", 0xE8F4},                                                  // visibility
    Row{"face.smiling", 0xE813},                                         // sentiment_satisfied
    Row{"folder", 0xE2C7},                                               // folder
    Row{"folder.badge.gearshape", 0xE617},                               // folder_special
    Row{"folder.badge.questionmark", 0xE2C8},                            // folder_open
    Row{"folder.fill", 0xE2C7},                                          // folder
    Row{"gauge.with.dots.needle.50percent", 0xE9E4},                     // speed
    Row{"gauge.with.dots.needle.67percent", 0xE9E4},                     // speed
    Row{"gearshape", 0xE8B8},                                            // settings
    Row{"gearshape.2", 0xE8B8},                                          // settings
    Row{"globe", 0xE80B},                                                // public
    Row{"hammer", 0xE869},                                               // build
    Row{"hammer.fill", 0xE869},                                          // build
    Row{"house", 0xE88A},                                                // home
    Row{"info.circle", 0xE88E},                                          // info
    Row{"iphone", 0xE32C},                                               // smartphone
    Row{"iphone.and.arrow.forward", 0xE61C},                             // phone_forwarded
    Row{"iphone.gen3", 0xE325},                                          // phone_iphone
    Row{"iphone.gen3.badge.exclamationmark", 0xE0DB},                    // phonelink_erase
    Row{"iphone.slash", 0xE201},                                         // mobile_off
    Row{"lightbulb", 0xE0F0},                                            // lightbulb
    Row{"link", 0xE157},                                                 // link
    Row{"lock.fill", 0xE897},                                            // lock
    Row{"lock.shield", 0xE32A},                                          // security
    Row{"macwindow", 0xE069},                                            // web_asset
    Row{"macwindow.badge.plus", 0xE05C},                                 // add_to_queue
    Row{"macwindow.on.rectangle", 0xE069},                               // web_asset
    Row{"magnifyingglass", 0xE8B6},                                      // search
    Row{"memorychip", 0xE322},                                           // memory
    Row{"message", 0xE0B7},                                              // chat
    Row{"minus", 0xE15B},                                                // remove
    Row{"minus.circle", 0xE15D},                                         // remove_circle_outline
    Row{"moon.zzz", 0xEF44},                                             // bedtime
    Row{"mug", 0xEFEF},                                                  // coffee
    Row{"network.slash", 0xE648},                                        // wifi_off
    Row{"paperclip", 0xE226},                                            // attach_file
    Row{"power", 0xE8AC},                                                // power_settings_new
    Row{"puzzlepiece.extension", 0xE87B},                                // extension
    Row{"questionmark", 0xEB8B},                                         // question_mark
    Row{"questionmark.circle", 0xE8FD},                                  // help_outline
    Row{"questionmark.diamond", 0xE887},                                 // help
    Row{"rectangle.stack.badge.person.crop", 0xE851},                    // account_box
    Row{"scribble.variable", 0xE155},                                    // gesture
    Row{"scroll", 0xEF42},                                               // article
    Row{"server.rack", 0xE875},                                          // dns
    Row{"shield", 0xE9E0},                                               // shield
    Row{"shippingbox", 0xE1A1},                                          // inventory_2
    Row{"shippingbox.and.arrow.backward", 0xEF5F},                       // outbox
    Row{"shippingbox.and.arrow.backward.fill", 0xEF5F},                  // outbox
    Row{"shippingbox.circle", 0xE179},                                   // inventory
    Row{"shippingbox.circle.fill", 0xE179},                              // inventory
    Row{"sparkles", 0xE65F},                                             // auto_awesome
    Row{"square.grid.3x3.square", 0xE9B0},                               // grid_view
    Row{"square.stack", 0xE53B},                                         // layers
    Row{"square.stack.3d.down.right", 0xE53B},                           // layers
    Row{"square.stack.3d.up", 0xE53B},                                   // layers
    Row{"stop.fill", 0xE047},                                            // stop
    Row{"swift", 0xE86F},                                                // code
    Row{"terminal", 0xEB8E},                                             // terminal
    Row{"text.bubble", 0xE0BF},                                          // forum
    Row{"thermometer.medium", 0xF076},                                   // thermostat
    Row{"trash", 0xE872},                                                // delete
    Row{"tray.and.arrow.up", 0xE168},                                    // move_to_inbox
    Row{"tray.full", 0xE97F},                                            // all_inbox
    Row{"wind", 0xEFD8},                                                 // air
    Row{"xmark", 0xE5CD},                                                // close
};

// No row uses this value, so a result equal to it means the name was unknown; a row with the same
// glyph would end that.
constexpr char16_t kFallback = 0xE3C6;  // crop_square

}  // namespace

// Names match whole and with their case: "Folder" is not found, and "bolt.circle.fill" does not
// fall back to "bolt.circle".
std::optional<char16_t> Symbols::lookup(std::string_view symbol) {
  // Finds the first row whose name is not less than the one asked for. This relies on byte order,
  // where a dot comes before digits and letters ("app.dashed" before "applelogo"); a row out of
  // place could hide itself or others from the search.
  auto it =
      std::lower_bound(kRows.begin(), kRows.end(), symbol,
                       [](const Row& row, std::string_view name) { return row.symbol < name; });
  // The search gives an insertion point, not a match: "bolt.slash" lands on "brain", and "zoom" on
  // the end. The end has to be ruled out first, since there is no row to read there.
  if (it == kRows.end() || it->symbol != symbol) return std::nullopt;
  return it->glyph;
}

// An unknown name still gives a character to draw; a caller that has to tell a miss from a hit can
// use lookup().
char16_t Symbols::glyphFor(std::string_view symbol) {
  return lookup(symbol).value_or(kFallback);
}

char16_t Symbols::fallbackGlyph() {
  return kFallback;
}

// The names come out in table order, so sorted, and those that share a glyph are listed
// separately. The vector is built anew on each call, but its views may outlive it.
std::vector<std::string_view> Symbols::names() {
  std::vector<std::string_view> result;
  for (const Row& row : kRows) result.push_back(row.symbol);
  return result;
}

// The UTF-8 copy made for the search is a temporary that lasts until the statement ends, which is
// enough because the glyph comes back by value. An unknown name gives the fallback square, not an
// empty text.
QString Symbols::glyph(const QString& symbol) const {
  return QString(QChar(glyphFor(symbol.toStdString())));
}

// Backs a CONSTANT property without a change signal, so the name has to stay the same while the
// program runs.
QString Symbols::family() const {
  return iconFamily();
}

// Has to equal the family name stored inside the icon font that installFonts() loads, which need
// not be its file name. Private use code points have no standard meaning, so another family would
// show other shapes or a missing character.
QString Symbols::iconFamily() {
  return QStringLiteral("Material Icons");
}

// installFonts() makes this family the application font, so it has to match the text fonts
// registered there.
QString Symbols::uiFamily() {
  return QStringLiteral("DejaVu Sans");
}

// Each font is tried on its own: a failure logs a warning and the rest still load. The caller gets
// no result to check.
void Symbols::installFonts() {
  static bool installed = false;
  if (installed) return;
  // Set before loading starts, so later calls return at once even when a font failed, and do not
  // register the files again. The plain flag has no lock, which is one reason to stay on the main
  // thread.
  installed = true;
  for (const char* file :
       {":/assets/fonts/MaterialIcons-Regular.ttf", ":/assets/fonts/DejaVuSans.ttf",
        ":/assets/fonts/DejaVuSans-Bold.ttf", ":/assets/fonts/DejaVuSans-ExtraLight.ttf"}) {
    // Qt returns an id from 0 up, or -1 when the font could not be loaded.
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
      qWarning("Could not load the font %s", file);
    }
  }
  // Light requests would otherwise get the book face (font_weight.h).
  QFile extraLight(QStringLiteral(":/assets/fonts/DejaVuSans-ExtraLight.ttf"));
  // Registers the extra light file a second time, from memory, with its bytes passed through
  // withWeightClass() for weight 300, which is Qt's Light (ExtraLight is 200). The order of the
  // tests matters: the bytes are read only once the file is open. Either failure ends in the same
  // warning.
  if (!extraLight.open(QIODevice::ReadOnly) ||
      QFontDatabase::addApplicationFontFromData(
          withWeightClass(extraLight.readAll(), 300, QStringLiteral("Light"))) < 0) {
    qWarning("Could not load the light face");
  }
  // Only a GUI application has a font to set; under a plain QCoreApplication, or with no
  // application object, the cast gives null and this step is skipped.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont font(uiFamily());
    // A QFont made from a family alone takes a default size, so the point size in use so far is
    // carried over. It has to be read before setFont() replaces the old font.
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    QGuiApplication::setFont(font);
  }
}

}  // namespace quillbay
