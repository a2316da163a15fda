/*
 * Checks the art export at three levels: how the target folder is read from the launch arguments,
 * what ArtExporter writes when called directly, and what the built application does when started
 * with the switch. The direct and whole-application tests share expectExport(), which reads the
 * files back from disk and checks sizes, a few telling pixels and the number of sounds. Files are
 * written only under a temporary home.
 */
#include "Quillbay/theme/art_exporter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/theme/palette.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

QImage load(const fs::path& file) {
  // A missing or unreadable file gives a null image instead of an error, so the callers' size
  // checks are what catch it.
  return QImage(QString::fromStdString(file.string()));
}

// The files of one export: sizes, and the icons transparent outside their tile.
void expectExport(const fs::path& folder) {
  const QImage sheet = load(folder / "pip-sheet.png");
  EXPECT_EQ(sheet.size(), QSize(1800, 1240));
  EXPECT_EQ(sheet.pixelColor(0, 0).name(), Theme::ink().name());
  // Checked apart from the colour because name() leaves alpha out.
  EXPECT_EQ(sheet.pixelColor(0, 0).alpha(), 255);
  for (int s : ArtExporter::kIconSizes) {
    SCOPED_TRACE(s);
    const QImage icon = load(folder / ("icon-" + std::to_string(s) + ".png"));
    // ASSERT, because the pixel reads below need an image of the right size. It leaves only this
    // helper, not the calling test.
    ASSERT_EQ(icon.size(), QSize(s, s));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(s / 2, 0)), 0);        // the padding is clear
    // For s = 16 the tile runs from about 1.4 to 14.6, so row 0 is padding and row 4 is inside.
    EXPECT_EQ(qAlpha(icon.pixel(s / 2, s / 4)), 255);  // inside the tile (9 % to 91 %)
  }
  int sounds = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Empty files are not counted, so a sound that was created but never written fails the total.
    if (entry.path().extension() == ".caf" && entry.file_size() > 0) ++sounds;
  }
  EXPECT_EQ(sounds, 13);
}

TEST(ArtExporter, FolderIsTheArgumentAfterTheFirstSwitch) {
  const fs::path cwd = fs::current_path();
  struct Case {
    std::vector<std::string> args;
    std::optional<fs::path> folder;
  } cases[] = {
      {{"quillbay", "--render-art", "/tmp/x"}, fs::path("/tmp/x")},
      {{"quillbay", "--front", "--render-art", "/tmp/x", "--start-hidden"}, fs::path("/tmp/x")},
      {{"quillbay", "--render-art", "/tmp/a", "--render-art", "/tmp/b"}, fs::path("/tmp/a")},
      {{"quillbay", "--render-art", "art/out"}, cwd / "art/out"},
      {{"quillbay", "--render-art"}, std::nullopt},
      {{"quillbay", "--render-art=/tmp/x"}, std::nullopt},
      {{"quillbay"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A relative folder is resolved against the working directory, while a switch with no value,
    // or one joined by "=", gives no folder.
    EXPECT_EQ(ArtExporter::directory(LaunchOptions::parse(c.args)), c.folder) << c.args.back();
  }
}

TEST(ArtExporter, WritesTheSheetAndEveryIconSize) {
  test::TempHome home;
  const fs::path folder = home.path("art/nested");
  ArtExporter::exportTo(folder);
  expectExport(folder);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified. Sorting is by text, so 1024 comes before 128, and the exact
  // list also fails on an extra picture.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"icon-1024.png", "icon-128.png", "icon-16.png",
                                             "icon-256.png", "icon-32.png", "icon-48.png",
                                             "icon-512.png", "icon-64.png", "pip-sheet.png"}));
}

TEST(ArtExporter, ReusesAFolderAndReplacesOldFiles) {
  test::TempHome home;
  // Text under the expected names can't load as an image, so expectExport() passes only if both
  // files were replaced.
  home.file("art/pip-sheet.png", "not a picture");
  home.file("art/icon-16.png", "not a picture");
  home.file("art/notes.txt", "kept");
  ArtExporter::exportTo(home.path("art"));
  expectExport(home.path("art"));
  EXPECT_TRUE(fs::exists(home.path("art/notes.txt")));
}

TEST(ArtExporter, AFolderThatIsAFileIsSkippedSilently) {
  test::TempHome home;
  const fs::path blocked = home.file("art", "a file");
  ArtExporter::exportTo(blocked);
  EXPECT_TRUE(fs::is_regular_file(blocked));
  // A path below a regular file can't be created, so render() has to report false.
  EXPECT_FALSE(
      ArtExporter::render([](QPainter&, const QRectF&) {}, blocked / "x.png", {10, 10}, 1));
}

TEST(ArtExporter, ApplicationExportsToTheFirstFolderAndQuits) {
  const QString program = QCoreApplication::applicationDirPath() + "/../bin/quillbay";
  if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "quillbay is not built";
  test::TempHome home;
  const QString root = QString::fromStdString(home.home().string());
  // Starts from the current environment and redirects only the home and XDG folders, so the child
  // keeps what it needs to run but stays off the user's own data.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", root);
  env.insert("XDG_RUNTIME_DIR", root);
  env.insert("XDG_DATA_HOME", root + "/data");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  // Lets the application start without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess process;
  process.setProcessEnvironment(env);
  // Makes the relative "first" and "second" land inside the temporary home.
  process.setWorkingDirectory(root);
  process.start(program, {"--render-art", "first", "--render-art", "second"});
  ASSERT_TRUE(process.waitForStarted());
  // A generous bound so that a hang fails the test instead of blocking the run.
  ASSERT_TRUE(process.waitForFinished(120000)) << "the application did not quit";
  // The exit code means something only after a normal exit, so a crash is checked for first.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  expectExport(home.path("first"));
  EXPECT_FALSE(fs::exists(home.path("second")));
}

}  // namespace
}  // namespace quillbay
