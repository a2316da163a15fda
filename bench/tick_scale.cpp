// How long the interface thread stalls when the user ticks through a big finding: a Trash
// of 50,000 items and a cache of 100,000 files, with the pages that follow the ticks
// attached and read the way their bindings read them. Each interaction runs `rounds` times;
// a stall is one uninterrupted stretch on the main thread (the call itself, then each turn
// of the event loop until the work it started is done). Prints the longest per interaction.
// Usage: bench_tick_scale [trash items] [cache items] [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/views/ai/ai_view_model.h"
#include "Quillbay/views/cleanup/cleanup_view_model.h"
#include "Quillbay/views/cleanup/finding_row_view_model.h"
#include "Quillbay/views/components/tidy_bar_view_model.h"
#include "Quillbay/views/overview/overview_view_model.h"
#include "Quillbay/views/sheets/clean_sheet_view_model.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/recording_sound_fx.h"

namespace {

using namespace quillbay;

Finding bigFinding(const std::string& id, const std::string& folder, std::size_t count) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.safety = Safety::safe;
  std::vector<FindingItem> items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto path = folder + "/item-" + std::to_string(i);
    items.push_back(FindingItem::make(std::nullopt, path, "item " + std::to_string(i),
                                      std::nullopt, 4096 + static_cast<std::int64_t>(i % 97)));
  }
  return Finding(recipe, std::move(items));
}

// Longest stretch on the main thread: `act`, then each turn of the loop until `done`.
double longestStall(const std::function<void()>& act, const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  act();
  double longest = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 600'000) {
    timer.restart();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return longest;
}

// A temporary home, so the model's stores never touch the user's.
void useScratchHome() {
  char pattern[] = "/tmp/quillbay-tick-scale-XXXXXX";
  const char* home = ::mkdtemp(pattern);
  if (!home) std::exit(1);
  std::string root = home;
  ::setenv("HOME", root.c_str(), 1);
  for (auto [name, sub] : {std::pair{"XDG_DATA_HOME", "/.local/share"},
                           std::pair{"XDG_CONFIG_HOME", "/.config"},
                           std::pair{"XDG_CACHE_HOME", "/.cache"}}) {
    ::setenv(name, (root + sub).c_str(), 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t trashCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50'000;
  std::size_t cacheCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100'000;
  int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  useScratchHome();
  QGuiApplication app(argc, argv);

  testing::ManualScheduler scheduler;
  testing::FakeCoreServices core{scheduler};
  core.setFree(testing::FakeCoreServices::kTotal / 4);
  testing::RecordingSoundFX sound;
  AppModel model;
  model.start(core, sound, LaunchOptions{});

  // The pages that follow the ticks, each read the way its bindings read it.
  TidyBarViewModel tidy(model);
  OverviewViewModel overview(model);
  AIWorkspaceViewModel ai(model);
  CleanupViewModel cleanup(model);
  CleanSheetViewModel sheet(model);
  FindingRowViewModel trashRow(model), cacheRow(model);
  QObject::connect(&tidy, &TidyBarViewModel::changed, [&] {
    (void)tidy.selectedBytes();
    (void)tidy.groupsText();
    (void)tidy.reviewEnabled();
  });
  QObject::connect(&overview, &OverviewViewModel::changed, [&] { (void)overview.headline(); });
  QObject::connect(&sheet, &CleanSheetViewModel::actionsChanged, [&] {
    (void)sheet.totalBytes();
    (void)sheet.confirmTitle();
  });
  for (FindingRowViewModel* row : {&trashRow, &cacheRow}) {
    QObject::connect(row, &FindingRowViewModel::tickChanged, [row] { (void)row->tickState(); });
    auto* items = row->itemsModel();
    QObject::connect(items, &QAbstractItemModel::dataChanged,
                     [items](const QModelIndex& from, const QModelIndex& to) {
                       for (int r = from.row(); r <= to.row(); ++r) {
                         (void)items->data(items->index(r), static_cast<int>(FindingItemsModel::Role::ticked));
                       }
                     });
  }

  std::printf("tick scale: a Trash of %zu items, a cache of %zu files, %d rounds\n", trashCount,
              cacheCount, rounds);
  std::vector<Finding> findings;
  findings.push_back(bigFinding("trash", "/home/bench/.local/share/Trash/files", trashCount));
  findings.push_back(bigFinding("cache", "/home/bench/.cache/thumbnails", cacheCount));
  auto loaded = [&] {
    model.scan().setFindings(std::move(findings));
    trashRow.setFindingId("trash");
    cacheRow.setFindingId("cache");
  };
  // Done once the pool has finished what the findings started (the tick set's id index).
  auto settled = [] { return Async::pool().waitForDone(0); };
  std::printf("  %-34s %9.1f ms\n", "findings arrive", longestStall(loaded, settled));

  auto trash = [&]() -> const Finding& { return model.scan().findings()[0]; };
  auto always = [] { return true; };
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::string firstId = trash().items[0].id;
  std::vector<Step> steps = {
      {"tick one item", [&] { model.review().toggleItem(firstId); }},
      {"untick one item", [&] { model.review().toggleItem(firstId); }},
      {"tick the Trash", [&] { model.review().toggleFinding(trash()); }},
      {"untick the Trash", [&] { model.review().toggleFinding(trash()); }},
      {"tick all (select safe only)", [&] { model.review().selectSafeOnly(); }},
      {"open the clean sheet", [&] { model.review().reviewTidySelection(); }},
      {"close it, untick all",
       [&] {
         model.clean().setShowCleanSheet(false);
         model.review().toggleFinding(trash());
         model.review().toggleFinding(model.scan().findings()[1]);
       }},
  };
  std::vector<double> longest(steps.size(), 0);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      longest[k] = std::max(longest[k], longestStall(steps[k].act, always));
    }
  }
  for (std::size_t k = 0; k < steps.size(); ++k) {
    std::printf("  %-34s %9.1f ms\n", steps[k].name, longest[k]);
  }

  // A scan's findings arriving: they replace the ticks with their safe findings, whole.
  {
    std::vector<Finding> scanned;
    scanned.push_back(bigFinding("trash", "/home/bench/.local/share/Trash/files", trashCount));
    scanned.push_back(bigFinding("cache", "/home/bench/.cache/thumbnails", cacheCount));
    core.recipes.set({std::move(scanned)});
    double arrived = longestStall([&] { model.scanRun().scanCleanup(); }, [&] {
      return !model.scan().scanPhase().isRunning() && Async::pool().waitForDone(0);
    });
    std::printf("  %-34s %9.1f ms\n", "a scan's findings arrive", arrived);
  }

  // The result of a clean of everything: the finish drops every item from the findings.
  model.review().selectSafeOnly();
  model.review().reviewTidySelection();
  CleanReport report;
  report.date = core.now();
  for (const auto& finding : model.scan().findings()) {
    report.lines.push_back({finding.recipe.title, finding.totalBytes(),
                            static_cast<int>(finding.items.size()), 0});
    report.estimated += finding.totalBytes();
  }
  report.verified = report.estimated;
  core.cleaned.set({report});
  double result = longestStall([&] { model.cleanRun().clean(); },
                               [&] { return model.clean().cleanPhase().kind == Phase::Kind::done; });
  std::printf("  %-34s %9.1f ms\n", "the result of the clean", result);
  Async::pool().waitForDone();
  return 0;
}
