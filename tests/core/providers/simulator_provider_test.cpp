/*
 * Tests SimulatorProvider with scripted command output in place of a real Xcode. The parse tests
 * call its static helpers directly, while the fixture tests take the whole path: a scan checks for
 * Xcode, lists the devices and measures their folders, and a clean lists them again, rechecks the
 * chosen ones and only then deletes or erases. Commands reach a FakeRunner through a scoped seam,
 * so answers have to be scripted before the provider is called. The recorded calls are compared as
 * well, which makes the order and number of commands part of the checked behaviour.
 */
#include "core/providers/simulator_provider.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "tests/support/fake_runner.h"
#include "tests/support/fake_tools_docker.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FakeRunner;
using Call = FakeRunner::Call;
using Args = std::vector<std::string>;
using Failures = std::map<std::string, std::string>;
using Device = SimulatorProvider::Device;
using Mode = SimulatorProvider::Mode;

// Must exist before the runner's search path is first worked out.
const test::ToolStubs simulatorStubs;

// Used both to script the answer to the listing and to recognise that call among the recorded
// ones, so a change to the provider's arguments has to be made here too.
const Args kList = {"simctl", "list", "devices", "-j"};
// These five identifiers are repeated inside kListing and have to stay in step with it. There
// kPhone is booted, kPad and kWatch are available but shut down, and kOldPhone and kOldPad are
// marked unavailable.
const char* kPhone = "6A1C2E8B-3F4D-4B5A-9C7E-1D2F3A4B5C6D";
const char* kPad = "0B7D3C21-8E4F-4A6B-B1C2-D3E4F5A6B7C8";
const char* kWatch = "F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9";
const char* kOldPhone = "9C8B7A65-4D3E-4F21-A0B9-C8D7E6F5A4B3";
const char* kOldPad = "5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C1D";

// Captured from Xcode 15.2 (`xcrun simctl list devices -j`), trimmed to five devices.
const std::string kListing = R"j({
  "devices" : {
    "com.apple.CoreSimulator.SimRuntime.iOS-17-2" : [
      {
        "lastBootedAt" : "2024-03-01T10:12:44Z",
        "dataPath" : "/Users/x/Library/Developer/CoreSimulator/Devices/6A1C2E8B-3F4D-4B5A-9C7E-1D2F3A4B5C6D/data",
        "dataPathSize" : 2135764992,
        "logPath" : "/Users/x/Library/Logs/CoreSimulator/6A1C2E8B-3F4D-4B5A-9C7E-1D2F3A4B5C6D",
        "udid" : "6A1C2E8B-3F4D-4B5A-9C7E-1D2F3A4B5C6D",
        "isAvailable" : true,
        "deviceTypeIdentifier" : "com.apple.CoreSimulator.SimDeviceType.iPhone-15-Pro",
        "state" : "Booted",
        "name" : "iPhone 15 Pro"
      },
      {
        "dataPath" : "/Users/x/Library/Developer/CoreSimulator/Devices/0B7D3C21-8E4F-4A6B-B1C2-D3E4F5A6B7C8/data",
        "dataPathSize" : 18219008,
        "logPath" : "/Users/x/Library/Logs/CoreSimulator/0B7D3C21-8E4F-4A6B-B1C2-D3E4F5A6B7C8",
        "udid" : "0B7D3C21-8E4F-4A6B-B1C2-D3E4F5A6B7C8",
        "isAvailable" : true,
        "deviceTypeIdentifier" : "com.apple.CoreSimulator.SimDeviceType.iPad-Air-5th-generation",
        "state" : "Shutdown",
        "name" : "iPad Air (5th generation)"
      }
    ],
    "com.apple.CoreSimulator.SimRuntime.watchOS-10-0" : [
      {
        "udid" : "F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9",
        "isAvailable" : true,
        "state" : "Shutdown",
        "name" : "Apple Watch Series 9 (45mm)"
      }
    ],
    "com.apple.CoreSimulator.SimRuntime.iOS-16-4" : [
      {
        "availabilityError" : "runtime profile not found using \"System\" match policy",
        "udid" : "9C8B7A65-4D3E-4F21-A0B9-C8D7E6F5A4B3",
        "isAvailable" : false,
        "state" : "Shutdown",
        "name" : "iPhone 14"
      },
      {
        "availabilityError" : "runtime profile not found using \"System\" match policy",
        "udid" : "5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C1D",
        "isAvailable" : false,
        "state" : "Shutdown",
        "name" : "iPad (10th generation)"
      },
      {
        "name" : "entry without udid",
        "isAvailable" : false
      }
    ],
    "com.apple.CoreSimulator.SimRuntime.tvOS-17-2" : [ ]
  }
}
)j";

// Derives name and folder from the udid, so device("edge", true) is called "name of edge" and
// lives in /sim/edge, which lets a test spell out the expected item. The udid is read three times
// and therefore copied; only state can be moved.
Device device(std::string udid, bool available, std::string state = "Shutdown") {
  return Device{udid,      "name of " + udid, "iOS 17.2",
                available, std::move(state),  fs::path("/sim/" + udid)};
}

// Uses the udid as both id and token. A test that has to tell the two apart changes the id
// afterwards.
FindingItem simItem(const std::string& udid, const std::string& label) {
  return FindingItem::make(udid, fs::path("/sim/" + udid), label, "iOS 16.4", 1, std::nullopt,
                           udid);
}

class SimulatorProviderTest : public ::testing::Test {
 protected:
  // The stub only makes xcrun present as a tool; what it answers comes from runner_. It is removed
  // after each test because simulatorStubs is shared by all tests in this process.
  void SetUp() override { simulatorStubs.install("xcrun"); }
  void TearDown() override { simulatorStubs.remove("xcrun"); }

  // Ends in a slash so that a udid can be appended directly.
  std::string devicesFolder() const {
    return home_.home().string() + "/Library/Developer/CoreSimulator/Devices/";
  }

  // Pairs each mode with the ProviderID that stands for it, so recipe and provider agree.
  Finding scan(Mode mode) {
    const Recipe recipe = test::providerRecipe(
        "dev.simulators",
        mode == Mode::erase ? ProviderID::simulatorData : ProviderID::unavailableSimulators);
    return SimulatorProvider(mode).scan(recipe, test::fixtureContext(home_.home()));
  }

  // Returns the failures and, if steps is given, collects the progress texts in the order they
  // arrive. Without steps the provider still gets a callback it can call.
  Failures clean(Mode mode, const std::vector<FindingItem>& items,
                 std::vector<std::string>* steps = nullptr) {
    return SimulatorProvider(mode).clean(items, test::fixtureContext(home_.home()),
                                         [steps](const std::string& text) {
                                           if (steps) steps->push_back(text);
                                         });
  }

  test::TempHome home_;
  FakeRunner runner_;
  // Refers to runner_ and so has to be declared after it: members are destroyed in reverse order,
  // which lets runner_ outlive the seam.
  platform::ScopedSeam<CommandRunner> scoped_{runner_};
};

// --- Pure pieces ----------------------------------------------------------------------------

TEST(SimulatorProviderParse, RuntimeDisplayNameJoinsTheVersionWithDots) {
  // The first word is kept and the others are joined with dots, with a run of spaces counting as
  // one separator. Text with fewer than two words comes back untouched, spaces included, so "iOS "
  // keeps its trailing space.
  const std::pair<std::string, std::string> cases[] = {
      {"iOS 17 2", "iOS 17.2"},
      {"watchOS 10 2", "watchOS 10.2"},
      {"visionOS 1 0 1", "visionOS 1.0.1"},
      {"  iOS   17  2 ", "iOS 17.2"},
      {"iOS", "iOS"},
      {"iOS ", "iOS "},
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(SimulatorProvider::runtimeDisplayName(text), expected) << "'" << text << "'";
}

// Only a udid of type string is required. A missing or wrongly typed name falls back to the udid,
// isAvailable to true and state to empty, as U3 shows with the name 7 and the availability "NO".
// The runtime comes from the last non-empty part of the key between dots: "a..xrOS-1-0." gives
// "xrOS-1-0" and then "xrOS 1.0". With true as the default, an entry that lacks the field is not
// taken for an unavailable device.
TEST(SimulatorProviderParse, DeviceFromJSONNeedsAUdidAndDefaultsTheRest) {
  const std::string root = "/h/Library/Developer/CoreSimulator/Devices/";
  const std::string watchKey = "com.apple.CoreSimulator.SimRuntime.watchOS-10-0";
  const struct {
    std::string entry;
    std::string key;
    // Holds nullopt where the entry has to be rejected.
    std::optional<Device> expected;
  } cases[] = {
      {R"j({"udid":"U1","name":"Watch","isAvailable":false,"state":"Booted"})j", watchKey,
       Device{"U1", "Watch", "watchOS 10.0", false, "Booted", root + "U1"}},
      {R"j({"udid":"U2"})j", "com.apple.CoreSimulator.SimRuntime.iOS-17-2",
       Device{"U2", "U2", "iOS 17.2", true, "", root + "U2"}},
      {R"j({"udid":"U3","name":7,"isAvailable":"NO","state":null})j", "iOS",
       Device{"U3", "U3", "iOS", true, "", root + "U3"}},
      {R"j({"udid":"U4"})j", "", Device{"U4", "U4", "", true, "", root + "U4"}},
      {R"j({"udid":"U5"})j", "a..xrOS-1-0.", Device{"U5", "U5", "xrOS 1.0", true, "", root + "U5"}},
      {R"j({"name":"no udid"})j", watchKey, std::nullopt},
      {R"j({"udid":42})j", watchKey, std::nullopt},
      {R"j("U6")j", watchKey, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Device::fromJSON(nlohmann::ordered_json::parse(c.entry), c.key, root), c.expected)
        << c.entry;
  }
}

// recheck holds the udids chosen earlier against the current devices and splits them into those to
// act on, in the order given, and a reason for each of the rest. Unavailable mode needs a device
// that is still unavailable, erase mode one that is still available. It doesn't remove duplicates:
// "still-broken" goes in twice and comes out twice.
TEST(SimulatorProviderParse, RecheckLeavesAloneWhatChangedSinceTheScan) {
  const std::vector<Device> now = {device("gone-back", true), device("still-broken", false),
                                   device("working", true), device("working", false),
                                   device("broke", false)};
  using Recheck = SimulatorProvider::Recheck;
  const struct {
    Mode mode;
    std::vector<std::string> udids;
    Recheck expected;
  } cases[] = {
      {Mode::unavailable,
       {"still-broken", "gone-back", "deleted", "still-broken"},
       Recheck{{"still-broken", "still-broken"},
               {{"gone-back", "Became available again since the scan — left alone"},
                {"deleted", "No longer exists"}}}},
      // The first device of a udid counts.
      {Mode::erase,
       {"working", "broke", "deleted"},
       Recheck{{"working"},
               {{"broke", "Became unavailable since the scan — left alone"},
                {"deleted", "No longer exists"}}}},
      {Mode::erase, {}, Recheck{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SimulatorProvider::recheck(c.udids, now, c.mode), c.expected);

  // An empty device list is also what a failed listing produces. Each udid then becomes a failure
  // and none is left to act on.
  EXPECT_EQ(SimulatorProvider::recheck({"a", "b"}, {}, Mode::erase),
            (Recheck{{}, {{"a", "No longer exists"}, {"b", "No longer exists"}}}));
}

TEST(SimulatorProviderParse, ItemsOfEraseModeStartAtOneHundredMegabytes) {
  const Date when = Date(std::chrono::seconds(1'700'000'000));
  const std::vector<Device> devices = {device("small", true), device("edge", true, "Booted"),
                                       device("empty", false)};
  // Measures are matched to devices by position, so measures[1] belongs to "edge".
  std::vector<DiskUsage::Measure> measures(3);
  // One byte below the limit and exactly on it: 99,999,999 drops "small" and 100,000,000 keeps
  // "edge", so the limit is inclusive and counts decimal megabytes.
  measures[0].allocated = 99'999'999;
  measures[1].allocated = 100'000'000;
  measures[1].newestModification = when;
  measures[2].allocated = 0;

  // The state "Booted" adds " · running" to the runtime in the detail text.
  const FindingItem edge = FindingItem::make("edge", fs::path("/sim/edge"), "name of edge",
                                             "iOS 17.2 · running", 100'000'000, when, "edge");
  // Leaves out the unavailable device, so the third measure has no partner in this call.
  const std::vector<Device> erasable(devices.begin(), devices.begin() + 2);
  EXPECT_EQ(SimulatorProvider::items(erasable, measures, Mode::erase),
            (std::vector<FindingItem>{edge}));
  // Mode unavailable lists every device it is given, also an empty one.
  const std::vector<FindingItem> all =
      SimulatorProvider::items(devices, measures, Mode::unavailable);
  // Ends the test on a wrong count, since all[2] below would otherwise read past the end.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2], FindingItem::make("empty", fs::path("/sim/empty"), "name of empty", "iOS 17.2",
                                      0, std::nullopt, "empty"));
}

// --- Device list ----------------------------------------------------------------------------

TEST_F(SimulatorProviderTest, DevicesReadsTheToolsListingInItsOrder) {
  // The scripted output is exit status, standard output and standard error, in that order.
  runner_.script("xcrun", kList, {0, kListing, ""});
  const std::string root = devicesFolder();
  // The order is that of the JSON text, with iOS 17.2 first and iOS 16.4 last, so the parser must
  // not sort object keys. The entry without a udid is dropped and the empty tvOS list adds
  // nothing. Folders are built from the home folder and the udid; the dataPath values under
  // /Users/x are not used, and the watch has none at all.
  const std::vector<Device> expected = {
      {kPhone, "iPhone 15 Pro", "iOS 17.2", true, "Booted", root + kPhone},
      {kPad, "iPad Air (5th generation)", "iOS 17.2", true, "Shutdown", root + kPad},
      {kWatch, "Apple Watch Series 9 (45mm)", "watchOS 10.0", true, "Shutdown", root + kWatch},
      {kOldPhone, "iPhone 14", "iOS 16.4", false, "Shutdown", root + kOldPhone},
      {kOldPad, "iPad (10th generation)", "iOS 16.4", false, "Shutdown", root + kOldPad},
  };
  EXPECT_EQ(SimulatorProvider::devices(), expected);
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"xcrun", kList, 60}}));
}

TEST_F(SimulatorProviderTest, DevicesIsEmptyWhenTheListingFailsOrIsNotTheExpectedJSON) {
  // A non-zero status discards the output even if it would parse, as the case with 72 and the full
  // listing shows. One wrongly shaped runtime or device discards the whole list: in the last two
  // cases device A is well formed and still must not be returned. An object without a udid is
  // treated more mildly and only skipped.
  const Shell::Output cases[] = {
      {127, "", "xcrun: not found"},
      {72, kListing, "xcrun: error: unable to find utility \"simctl\""},
      {15, "", ""},  // stopped at its time-out
      {0, "xcrun: error: invalid active developer path", ""},
      {0, "[]", ""},
      {0, R"j({"runtimes":{}})j", ""},
      {0, R"j({"devices":[]})j", ""},
      {0, R"j({"devices":{"iOS-17-2":[{"udid":"A"}],"iOS-16-4":{"udid":"B"}}})j", ""},
      {0, R"j({"devices":{"iOS-17-2":[{"udid":"A"},"B"]}})j", ""},
  };
  for (const Shell::Output& output : cases) {
    // Each case gets its own runner, laid over the one from the fixture, so an answer scripted for
    // an earlier case can't be used here. It is declared before the seam that refers to it and so
    // outlives it.
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("xcrun", kList, output);
    EXPECT_TRUE(SimulatorProvider::devices().empty()) << output.out;
  }
}

// --- Scan -----------------------------------------------------------------------------------

TEST_F(SimulatorProviderTest, ScanWithoutXcrunOrXcodeIsUnavailable) {
  // This is an absolute path that the temporary home can't hide, and the expected reason holds
  // only where no Xcode is installed.
  if (fs::exists("/Applications/Xcode.app")) GTEST_SKIP() << "Xcode is installed here";
  // The listing would succeed if it were asked for, so an empty result can only come from the
  // Xcode check.
  runner_.script("xcrun", kList, {0, kListing, ""});
  runner_.script("xcode-select", {"-p"},
                 {2, "", "xcode-select: error: unable to get active developer directory"});
  for (Mode mode : {Mode::unavailable, Mode::erase}) {
    const Finding finding = scan(mode);
    EXPECT_EQ(finding.unavailableReason, "Xcode isn't installed.");
    EXPECT_TRUE(finding.items.empty());
  }
  // One xcode-select call for each mode and no xcrun call: the scan ends before it lists devices.
  EXPECT_EQ(runner_.calls(),
            (std::vector<Call>{{"xcode-select", {"-p"}, 5}, {"xcode-select", {"-p"}, 5}}));

  // Now the opposite case, where xcode-select succeeds but xcrun is gone. The call count stays at
  // two, so the missing tool is noticed before another command is run.
  simulatorStubs.remove("xcrun");
  // With the stub removed, an xcrun installed on this machine could be found in its place.
  if (simulatorStubs.realTool("xcrun")) GTEST_SKIP() << "xcrun is installed here";
  runner_.script("xcode-select", {"-p"}, {0, "/Applications/Xcode.app/Contents/Developer\n", ""});
  EXPECT_EQ(scan(Mode::unavailable).unavailableReason, "Xcode isn't installed.");
  EXPECT_EQ(runner_.calls().size(), 2u);
}

TEST_F(SimulatorProviderTest, ScanOfUnavailableDevicesListsEachWithItsFolderSize) {
  // A successful answer is enough for the scan to go on, even though this path belongs to the
  // command line tools and not to Xcode.app.
  runner_.script("xcode-select", {"-p"}, {0, "/Library/Developer/CommandLineTools\n", ""});
  runner_.script("xcrun", kList, {0, kListing, ""});
  home_.file("Library/Developer/CoreSimulator/Devices/" + std::string(kOldPad) + "/data/app.db",
             std::string(20000, 'x'));

  const Finding finding = scan(Mode::unavailable);
  EXPECT_FALSE(finding.unavailableReason);
  // Only the two unavailable devices remain. The pad, which has data, comes first here although
  // the listing names the phone before it.
  ASSERT_EQ(finding.items.size(), 2u);
  const FindingItem& pad = finding.items[0];
  EXPECT_EQ(pad.id, kOldPad);
  EXPECT_EQ(pad.token, kOldPad);
  EXPECT_EQ(pad.url, fs::path(devicesFolder() + kOldPad));
  EXPECT_EQ(pad.label, "iPad (10th generation)");
  EXPECT_EQ(pad.detail, "iOS 16.4");
  // Only a lower bound, because allocated space is measured and file systems usually round that up
  // to whole blocks.
  EXPECT_GE(pad.bytes, 20000);
  EXPECT_TRUE(pad.modified);
  // A device without a data folder is still listed.
  EXPECT_EQ(finding.items[1].id, kOldPhone);
  EXPECT_EQ(finding.items[1].bytes, 0);
  EXPECT_EQ(runner_.calls(),
            (std::vector<Call>{{"xcode-select", {"-p"}, 5}, {"xcrun", kList, 60}}));
}

TEST_F(SimulatorProviderTest, ScanForErasingListsOnlyAvailableDevicesOfAHundredMegabytes) {
  runner_.script("xcode-select", {"-p"}, {0, "/Library/Developer/CommandLineTools\n", ""});
  runner_.script("xcrun", kList, {0, kListing, ""});
  const fs::path big = home_.file("Library/Developer/CoreSimulator/Devices/" + std::string(kPhone) +
                                  "/data/Containers/big.bin");
  home_.file("Library/Developer/CoreSimulator/Devices/" + std::string(kPad) + "/data/small.bin",
             std::string(4096, 'x'));
  home_.file("Library/Developer/CoreSimulator/Devices/" + std::string(kOldPhone) + "/data/x.bin",
             std::string(4096, 'x'));
  const int fd = ::open(big.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Reserves real blocks, since allocated space is what counts; a sparse file of the same length
  // would measure close to zero. The 120,000,000 bytes clear the limit of 100,000,000.
  // posix_fallocate returns its error instead of setting errno, so the result is kept until the
  // descriptor has been closed.
  const int error = ::posix_fallocate(fd, 0, 120'000'000);
  ::close(fd);
  if (error != 0) GTEST_SKIP() << "this file system cannot reserve blocks quickly";

  const Finding finding = scan(Mode::erase);
  ASSERT_EQ(finding.items.size(), 1u);
  EXPECT_EQ(finding.items[0].id, kPhone);
  EXPECT_EQ(finding.items[0].detail, "iOS 17.2 · running");
  EXPECT_GE(finding.items[0].bytes, 120'000'000);
}

// --- Clean ----------------------------------------------------------------------------------

TEST_F(SimulatorProviderTest, CleanDeletesOnlyDevicesThatAreStillUnavailable) {
  // At clean time the phone's runtime is back and the old pad is still broken.
  std::string listing = kListing;
  // Has to match kListing exactly, including the line break and the indentation, so reformatting
  // the listing means changing this text too.
  const std::string broken = R"j("udid" : "9C8B7A65-4D3E-4F21-A0B9-C8D7E6F5A4B3",
        "isAvailable" : false)j";
  // Without a match, replace would be given npos as its position and throw std::out_of_range.
  ASSERT_NE(listing.find(broken), std::string::npos);
  listing.replace(listing.find(broken), broken.size(),
                  R"j("udid" : "9C8B7A65-4D3E-4F21-A0B9-C8D7E6F5A4B3", "isAvailable" : true)j");
  runner_.script("xcrun", kList, {0, listing, ""});
  // Fails with only white space on standard error. The reason is trimmed down to an empty string,
  // so the entry in the map, not its text, is what marks the failure.
  runner_.script("xcrun", {"simctl", "delete", kOldPad}, {1, "", " \n"});

  // Without a token there is no device to name to xcrun, so this item is neither deleted nor
  // reported as a failure.
  FindingItem noToken = FindingItem::make("loose", std::nullopt, "loose", std::nullopt, 1);
  // Carries the token of the pad under another id. The device is deleted once, under the label of
  // the first item, and no failure appears for "duplicate".
  FindingItem duplicate = simItem(kOldPad, "second");
  duplicate.id = "duplicate";
  const std::vector<FindingItem> items = {simItem(kOldPhone, "iPhone 14"),
                                          simItem(kOldPad, "iPad (10th generation)"), noToken,
                                          duplicate, simItem("DEAD-BEEF", "Deleted meanwhile")};
  std::vector<std::string> steps;
  // A failed delete with nothing on standard error still fails, with an empty reason.
  EXPECT_EQ(clean(Mode::unavailable, items, &steps),
            (Failures{{kOldPhone, "Became available again since the scan — left alone"},
                      {kOldPad, ""},
                      {"DEAD-BEEF", "No longer exists"}}));
  // Progress is reported only for the device that passed the recheck, not for those left alone.
  EXPECT_EQ(steps, (std::vector<std::string>{"Deleting iPad (10th generation)"}));
  // One listing serves the whole batch and comes before the first delete.
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"xcrun", kList, 60},
                                                {"xcrun", {"simctl", "delete", kOldPad}, 300}}));
}

TEST_F(SimulatorProviderTest, CleanShutsDownAndErasesEachFitDeviceInTurn) {
  runner_.script("xcrun", kList, {0, kListing, ""});
  // Answers each command that has no script of its own with success, which here covers both
  // shutdowns and the erase of the phone.
  runner_.setDefault({0, "", ""});
  runner_.script("xcrun", {"simctl", "erase", kPad},
                 {149, "",
                  "An error was encountered processing the command (domain=com.apple.CoreSimulator."
                  "SimError, code=405):\nUnable to erase contents and settings in current state: "
                  "Booted\n"});
  // The first two are available in the listing and pass the recheck. kOldPhone is unavailable
  // there, so erase mode has to refuse it.
  const std::vector<FindingItem> items = {simItem(kPhone, "iPhone 15 Pro"),
                                          simItem(kPad, "iPad Air (5th generation)"),
                                          simItem(kOldPhone, "iPhone 14")};
  std::vector<std::string> steps;
  // The reason is the text from standard error with the final line break trimmed and the inner one
  // kept.
  EXPECT_EQ(clean(Mode::erase, items, &steps),
            (Failures{{kPad,
                       "An error was encountered processing the command (domain=com.apple."
                       "CoreSimulator.SimError, code=405):\nUnable to erase contents and settings "
                       "in current state: Booted"},
                      {kOldPhone, "Became unavailable since the scan — left alone"}}));
  EXPECT_EQ(steps, (std::vector<std::string>{"Erasing iPhone 15 Pro",
                                             "Erasing iPad Air (5th generation)"}));
  // Each device is shut down just before its own erase, because simctl refuses to erase a booted
  // one. The shutdown is sent to kPad as well, although the listing already shows it as shut down.
  // No command names kOldPhone.
  const std::vector<Call> expected = {
      {"xcrun", kList, 60},
      {"xcrun", {"simctl", "shutdown", kPhone}, 60},
      {"xcrun", {"simctl", "erase", kPhone}, 600},
      {"xcrun", {"simctl", "shutdown", kPad}, 60},
      {"xcrun", {"simctl", "erase", kPad}, 600},
  };
  EXPECT_EQ(runner_.calls(), expected);
}

TEST_F(SimulatorProviderTest, CleanTouchesNothingWhenTheListingFails) {
  runner_.script("xcrun", kList, {72, "", "xcrun: error: unable to find utility \"simctl\""});
  const std::vector<FindingItem> items = {simItem(kPhone, "iPhone 15 Pro"), simItem(kPad, "iPad")};
  // A failed listing counts as an empty one, so the recheck finds neither device and both come
  // back as failures. The single recorded call shows that no shutdown or erase follows.
  EXPECT_EQ(clean(Mode::erase, items),
            (Failures{{kPhone, "No longer exists"}, {kPad, "No longer exists"}}));
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"xcrun", kList, 60}}));
}

}  // namespace
}  // namespace quillbay
