/*
 * Checks how DockerProvider reads docker's output, what it offers for cleaning and which commands
 * it runs, mostly by scripting a fake command runner. A script maps an exact argument list to a
 * canned result, and the recorded calls are then compared with their order and time-outs. Scanning
 * asks for the active context, then the server version, then disk usage; the resulting items carry
 * a token of kind, context and host. Cleaning asks for the active context again and compares it
 * with that token before removing anything. The parsing tests need no runner, and the last test
 * uses the real client.
 */
#include "core/providers/docker_provider.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/scan/disk_usage.h"
#include "core/vocabulary/byte_format.h"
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

// Must exist before the runner's search path is first worked out.
const test::ToolStubs stubs;

// Docker fills this template with the context name, a bar and the endpoint, which is the text
// DockerProvider::parseContext splits again.
const std::string kInspectFormat = "{{.Name}}|{{.Endpoints.docker.Host}}";
// No `--context` here, unlike the argument lists built by onContext: this is the question that
// finds out which context to name in them.
const Args kInspect = {"context", "inspect", "--format", kInspectFormat};
// The helper image is named by digest as well as by tag, and the compaction tests expect this same
// full string in the inspect, run and rmi commands.
const std::string kHelper =
    "alpine:3.20@sha256:d9e853e87e55526f6b2917df91a2115c36dd7c696a35be12163d44e6e2a4b6bc";

// Captured from Docker Desktop 4.30 (docker 26.1) and adjusted to the cases below.
const std::string kSystemDf =
    R"j({"Active":"3","Reclaimable":"1.934GB (62%)","Size":"3.09GB","TotalCount":"12","Type":"Images"})j"
    "\n"
    R"j({"Active":"2","Reclaimable":"0B (0%)","Size":"12.3kB","TotalCount":"2","Type":"Containers"})j"
    "\n"
    R"j({"Active":"1","Reclaimable":"245.8MB (91%)","Size":"268.4MB","TotalCount":"4","Type":"Local Volumes"})j"
    "\n"
    R"j({"Active":"0","Reclaimable":"5.318GB","Size":"5.318GB","TotalCount":"87","Type":"Build Cache"})j"
    "\n";

// Here builder1 has a node called builder10. The star and the indented `\_` rows are part of the
// text in which builder names are looked for.
const std::string kBuildxLs =
    "NAME/NODE           DRIVER/ENDPOINT                   STATUS    BUILDKIT   PLATFORMS\n"
    "builder1*           docker-container\n"
    " \\_ builder10        \\_ unix:///var/run/docker.sock   running   v0.13.2    linux/amd64\n"
    "desktop-linux       docker\n"
    " \\_ desktop-linux    \\_ desktop-linux                 running   v0.13.2    linux/amd64\n";

// Mixes state volumes with an ordinary volume, an empty line and a hexadecimal name. Of the four
// state volumes, builder10 belongs to a listed builder, stopped0 is held by a container in the
// test below, and oldbuilder0 and ci are left over.
const std::string kVolumeLs =
    "buildx_buildkit_builder10_state\n"
    "buildx_buildkit_oldbuilder0_state\n"
    "my-postgres-data\n"
    "buildx_buildkit_stopped0_state\n"
    "buildx_buildkit_ci_state\n"
    "\n"
    "3f2a9c0d1e5b7a6c4d8e9f0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c\n";

// One JSON object on a single line, unlike the row-per-line output of the plain listing.
// oldbuilder0 is listed twice, as 12MB and then 1.2GB, to show which entry counts.
const std::string kSystemDfVerbose =
    R"j({"BuildCache":[],"Containers":[],"Images":[],"Volumes":[)j"
    R"j({"Driver":"local","Labels":"","Links":"0","Mountpoint":"/var/lib/docker/volumes/buildx_buildkit_oldbuilder0_state/_data","Name":"buildx_buildkit_oldbuilder0_state","Scope":"local","Size":"12MB"},)j"
    R"j({"Driver":"local","Labels":"","Links":"1","Name":"my-postgres-data","Scope":"local","Size":"245.8MB"},)j"
    R"j({"Driver":"local","Labels":"","Links":"0","Name":"buildx_buildkit_oldbuilder0_state","Scope":"local","Size":"1.2GB"})j"
    "]}\n";

Shell::Output ok(std::string out = "") {
  return {0, std::move(out), ""};
}
// Standard output stays empty, so a test that needs a failing command with usable-looking output
// builds Shell::Output itself.
Shell::Output failed(std::string err, std::int32_t status = 1) {
  return {status, "", std::move(err)};
}

// `--context` is a global docker option and has to come before the subcommand. For "lab" and
// {"buildx", "ls"} the result is --context lab buildx ls.
Args onContext(const std::string& context, Args rest) {
  Args args = {"--context", context};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// The token doubles as the item's id, which is why the failure maps below can be keyed by the
// token text.
FindingItem tokenItem(const std::string& token) {
  return FindingItem::make(token, std::nullopt, "label of " + token, std::nullopt, 1, std::nullopt,
                           token);
}

// Gives each test a findable docker stub, an empty temporary home and a fake runner in place of
// the real one. A test that loops over cases declares its own FakeRunner and ScopedSeam inside the
// loop, which take over from the fixture's until the end of that iteration, so calls never add up
// across cases.
class DockerProviderTest : public ::testing::Test {
 protected:
  // The provider looks for docker before it runs anything; without the stub a scan would end at
  // "Docker isn't installed."
  void SetUp() override { stubs.install("docker"); }
  void TearDown() override { stubs.remove("docker"); }

  // The engine answers as a running engine of `context` at `host`.
  void runningEngine(const std::string& context, const std::string& host) {
    runner_.script("docker", kInspect, ok(context + "|" + host + "\n"));
    // A successful version query is what makes the engine count as running; tests of a stopped
    // engine script this same command with status 1.
    runner_.script("docker", onContext(context, {"info", "--format", "{{.ServerVersion}}"}),
                   ok("26.1.1\n"));
  }

  // Runs one scan with a new ScanContext. Because the engine probe is shared within one context,
  // calling this helper twice asks docker twice.
  Finding scan(DockerProvider::Mode mode) {
    // The recipe's provider id has to agree with the mode, so both are derived from the one
    // argument.
    const Recipe recipe = test::providerRecipe("dev.docker", mode == DockerProvider::Mode::images
                                                                 ? ProviderID::dockerImages
                                                                 : ProviderID::docker);
    Finding finding = DockerProvider(mode).scan(recipe, test::fixtureContext(home_.home()));
    EXPECT_EQ(finding.id(), "dev.docker");
    return finding;
  }

  // Runs a clean and returns the failure reasons keyed by item id; an empty map means nothing
  // failed. The mode stays at leftovers even for image items, since the token decides what is
  // removed.
  Failures clean(const std::vector<FindingItem>& items, std::vector<std::string>* steps = nullptr) {
    return DockerProvider(DockerProvider::Mode::leftovers)
        .clean(items, test::fixtureContext(home_.home()), [steps](const std::string& text) {
          // The pointer is copied into the callback and may be null, in which case the progress
          // texts are dropped.
          if (steps) steps->push_back(text);
        });
  }

  // Docker Desktop's disk image in the temporary home.
  void makeDiskImage() {
    // Real content rather than an empty file, so that the file takes up blocks and its allocated
    // size is above zero.
    home_.file("Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
               std::string(8192, 'x'));
  }

  // DockerProvider::diskImagePath() takes no home argument, yet the tests expect it to find files
  // created here.
  test::TempHome home_;
  FakeRunner runner_;
  // Declared after runner_, which it refers to, so it is destroyed first and the seam never
  // outlives the runner.
  platform::ScopedSeam<CommandRunner> scoped_{runner_};
  // A chosen context makes the scan ask `docker` which one is active, as these tests script.
  test::ScopedEnv chosenContext_{"DOCKER_CONTEXT", "fixture"};
};

// --- Pure readers ---------------------------------------------------------------------------

TEST(DockerProviderParse, ContextIsNameAndHostSplitAtTheFirstBar) {
  using Context = DockerProvider::Context;
  // Surrounding white space is trimmed, then both sides of the first bar must be non-empty. The
  // host may contain bars or begin with one, as "a||b" gives host "|b", but a bar at the very end
  // makes the whole line unreadable.
  const struct {
    std::string output;
    std::optional<Context> expected;
  } cases[] = {
      {"desktop-linux|unix:///Users/x/.docker/run/docker.sock\n",
       Context{"desktop-linux", "unix:///Users/x/.docker/run/docker.sock"}},
      {"  \n lab|unix:///Users/x/lab/docker.sock \r\n",
       Context{"lab", "unix:///Users/x/lab/docker.sock"}},
      {"remote|tcp://10.0.0.5:2376", Context{"remote", "tcp://10.0.0.5:2376"}},
      {"a|b|c", Context{"a", "b|c"}},
      {"a||b", Context{"a", "|b"}},
      {"", std::nullopt},
      {" \n", std::nullopt},
      {"default", std::nullopt},
      {"|unix:///var/run/docker.sock", std::nullopt},
      {"default|", std::nullopt},
      {"a|b|", std::nullopt},
      {"|", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DockerProvider::parseContext(c.output), c.expected) << c.output;
}

TEST(DockerProviderParse, SizeReadsTheFirstWordInPowersOfAThousand) {
  // Only the text up to the first inner space counts: "2.3GB (45%)" is read as 2.3 times 10^9,
  // while "1.5 GB" loses its unit and becomes 1. A number without a unit is bytes with the
  // fraction dropped, so "99.9" gives 99. An unknown unit such as "gb", a missing number, nan and
  // inf give 0, and a value too large for 64 bits stops at the maximum.
  const struct {
    std::string text;
    std::int64_t bytes;
  } cases[] = {
      {"1.5GB", 1'500'000'000},
      {"512kB", 512'000},
      {"512KB", 512'000},
      {"0B", 0},
      {"2.3GB (45%)", 2'300'000'000},
      {"1.934GB (62%)", 1'934'000'000},
      {"5.318GB", 5'318'000'000},
      {"2TB", 2'000'000'000'000},
      {"245.8MB", 245'800'000},
      {"17B", 17},
      {" \t12MB\t ", 12'000'000},
      {"1.5 GB", 1},
      {"1234", 1234},
      {"99.9", 99},
      {"abc", 0},
      {"GB", 0},
      {"1.5gb", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"nanGB", 0},
      {"infGB", 0},
      {"1e30TB", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(DockerProvider::parseSize(c.text), c.bytes) << c.text;
}

TEST(DockerProviderParse, TokenHasKindContextAndHostWithBarsKeptInTheHost) {
  using Parts = DockerProvider::TokenParts;
  // The first two bars separate the parts and the rest is the host, so "buildcache|c|h|with|bars"
  // keeps "h|with|bars". A missing or empty part rejects the token. A volume's name travels inside
  // the kind, after "volume:".
  const struct {
    std::string token;
    std::optional<Parts> expected;
  } cases[] = {
      {"images|desktop-linux|unix:///Users/x/.docker/run/docker.sock",
       Parts{"images", "desktop-linux", "unix:///Users/x/.docker/run/docker.sock"}},
      {"volume:buildx_buildkit_a0_state|lab|unix:///s.sock",
       Parts{"volume:buildx_buildkit_a0_state", "lab", "unix:///s.sock"}},
      {"buildcache|c|h|with|bars", Parts{"buildcache", "c", "h|with|bars"}},
      {"images|c", std::nullopt},
      {"images||h", std::nullopt},
      {"images|c|", std::nullopt},
      {"images", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DockerProvider::tokenParts(c.token), c.expected) << c.token;
}

// The cheap check on the builder listing comes first, and the container listing runs only if that
// check leaves the volume as a candidate. Any doubt, including a failed listing, keeps the volume
// out of the results, because an offered volume can later be deleted.
TEST_F(DockerProviderTest, VolumeIsUnusedOnlyWhenNoBuilderNamesItAndNoContainerListingFindsIt) {
  using Orphan = DockerProvider::OrphanVolume;
  // Only gone0 has a size; the other volumes show that a missing entry becomes 0 bytes rather than
  // hiding the volume.
  const std::map<std::string, std::int64_t> sizes = {{"buildx_buildkit_gone0_state", 4096}};
  // The builder name is what remains between "buildx_buildkit_" and "_state", less one trailing
  // digit, which is the node number: gone0 gives "gone" and ci42 gives "ci4". In
  // "buildx_buildkit_state" the prefix and suffix would have to share an underscore, 21 characters
  // where 22 are needed, so there is no name to read.
  const struct {
    std::string volume;
    // Raw output of the builder listing; an empty text means that no builder is named.
    std::string builders;
    std::optional<Shell::Output> ps;  // nothing: the container listing must not run
    // Nothing means the volume must not be offered.
    std::optional<Orphan> expected;
  } cases[] = {
      {"buildx_buildkit_gone0_state", kBuildxLs, ok(""),
       Orphan{"buildx_buildkit_gone0_state", "gone", 4096}},
      {"buildx_buildkit_gone0_state", kBuildxLs, ok(" \n"),
       Orphan{"buildx_buildkit_gone0_state", "gone", 4096}},
      // A stopped container still holds the volume.
      {"buildx_buildkit_gone0_state", kBuildxLs, ok("4c01db0b339c\n"), std::nullopt},
      // The listing failed or timed out: nobody can vouch that the volume is free.
      {"buildx_buildkit_gone0_state", kBuildxLs, failed("Cannot connect to the Docker daemon"),
       std::nullopt},
      {"buildx_buildkit_gone0_state", kBuildxLs, failed("", 15), std::nullopt},
      // The builder still exists, also when its name only appears inside another name.
      {"buildx_buildkit_builder10_state", kBuildxLs, std::nullopt, std::nullopt},
      {"buildx_buildkit_builder1_state", kBuildxLs, std::nullopt, std::nullopt},
      // No trailing digit to drop, and no size known.
      {"buildx_buildkit_ci_state", kBuildxLs, ok(""), Orphan{"buildx_buildkit_ci_state", "ci", 0}},
      {"buildx_buildkit_ci42_state", "", ok(""), Orphan{"buildx_buildkit_ci42_state", "ci4", 0}},
      // Too short to name a builder: never offered.
      {"buildx_buildkit_state", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    // `-a` includes stopped containers and `-q` prints bare ids, so blank output means that no
    // container refers to the volume.
    const Args ps = onContext("lab", {"ps", "-aq", "--filter", "volume=" + c.volume});
    // When no listing is expected the command stays unscripted, and the comparison of calls below
    // fails if it is run after all.
    if (c.ps) runner.script("docker", ps, *c.ps);
    EXPECT_EQ(DockerProvider::volumeIsUnused(c.volume, c.builders, "lab", sizes), c.expected)
        << c.volume;
    // The count matters as much as the answer: exactly one container listing with a time-out of
    // 15, or no command at all.
    const std::vector<Call> expectedCalls =
        c.ps ? std::vector<Call>{{"docker", ps, 15}} : std::vector<Call>{};
    EXPECT_EQ(runner.calls(), expectedCalls) << c.volume;
  }
}

// --- Orphaned builder volumes ---------------------------------------------------------------

TEST_F(DockerProviderTest, OrphanedBuilderVolumesListsUnusedStateVolumesInListingOrder) {
  // The volume listing decides whether anything else is worth asking; the scripts below follow the
  // order in which the commands are expected.
  runner_.script("docker", onContext("lab", {"volume", "ls", "--format", "{{.Name}}"}),
                 ok(kVolumeLs));
  runner_.script("docker", onContext("lab", {"buildx", "ls"}), ok(kBuildxLs));
  runner_.script("docker", onContext("lab", {"system", "df", "-v", "--format", "{{json .}}"}),
                 ok(kSystemDfVerbose));
  // No container holds these two, so they are the orphans in the result. Nothing is scripted for
  // builder10, since kBuildxLs still names its builder and no container listing is expected for
  // it.
  for (const char* volume : {"buildx_buildkit_oldbuilder0_state", "buildx_buildkit_ci_state"}) {
    runner_.script("docker",
                   onContext("lab", {"ps", "-aq", "--filter", std::string("volume=") + volume}),
                   ok(""));
  }
  // A container id in the answer is enough to keep stopped0 out of the result, although no builder
  // has that name any more.
  runner_.script(
      "docker",
      onContext("lab", {"ps", "-aq", "--filter", "volume=buildx_buildkit_stopped0_state"}),
      ok("9b1e2f3a4c5d\n"));

  using Orphan = DockerProvider::OrphanVolume;
  // The later size entry of the same name wins.
  EXPECT_EQ(DockerProvider::orphanedBuilderVolumes("lab"),
            (std::vector<Orphan>{{"buildx_buildkit_oldbuilder0_state", "oldbuilder", 1'200'000'000},
                                 {"buildx_buildkit_ci_state", "ci", 0}}));
  // Volumes, builders and sizes are listed once each, then containers are asked once per remaining
  // candidate in volume order. The verbose disk usage query has the longest time-out, 120.
  const std::vector<Call> expected = {
      {"docker", onContext("lab", {"volume", "ls", "--format", "{{.Name}}"}), 30},
      {"docker", onContext("lab", {"buildx", "ls"}), 30},
      {"docker", onContext("lab", {"system", "df", "-v", "--format", "{{json .}}"}), 120},
      {"docker",
       onContext("lab", {"ps", "-aq", "--filter", "volume=buildx_buildkit_oldbuilder0_state"}), 15},
      {"docker",
       onContext("lab", {"ps", "-aq", "--filter", "volume=buildx_buildkit_stopped0_state"}), 15},
      {"docker", onContext("lab", {"ps", "-aq", "--filter", "volume=buildx_buildkit_ci_state"}),
       15},
  };
  EXPECT_EQ(runner_.calls(), expected);
}

TEST_F(DockerProviderTest, OrphanedBuilderVolumesRunsNothingMoreWithoutStateVolumes) {
  // The first listing holds near misses: "buildx_buildkit_x" lacks the suffix and
  // "x_buildkit_a_state" lacks the prefix. The last one prints real state volumes but exits with
  // status 1, so its output must be ignored.
  for (const Shell::Output& listing :
       {ok("my-postgres-data\nbuildx_buildkit_x\nx_buildkit_a_state\n"), ok(""),
        Shell::Output{1, kVolumeLs, "error during connect"}}) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    // Any further command would succeed quietly with this default, so it is the call count of 1
    // below that proves the method stopped after the first listing.
    runner.setDefault(ok(""));
    runner.script("docker", onContext("lab", {"volume", "ls", "--format", "{{.Name}}"}), listing);
    EXPECT_TRUE(DockerProvider::orphanedBuilderVolumes("lab").empty());
    EXPECT_EQ(runner.calls().size(), 1u) << listing.out;
  }
}

TEST_F(DockerProviderTest, OrphanedBuilderVolumesWithoutReadableSizesReportsZeroBytes) {
  // Only the volume listing and the container listing succeed here. That is enough to offer the
  // volume: a failed builder listing names no builder, and failed sizes cost only the byte count.
  runner_.script("docker", onContext("lab", {"volume", "ls", "--format", "{{.Name}}"}),
                 ok("buildx_buildkit_gone0_state\n"));
  runner_.script("docker",
                 onContext("lab", {"ps", "-aq", "--filter", "volume=buildx_buildkit_gone0_state"}),
                 ok(""));
  // The builder listing and the size listing fail (unscripted: 127, no output).
  EXPECT_EQ(
      DockerProvider::orphanedBuilderVolumes("lab"),
      (std::vector<DockerProvider::OrphanVolume>{{"buildx_buildkit_gone0_state", "gone", 0}}));

  // Sizes whose "Volumes" holds something other than objects are not read at all.
  runner_.script(
      "docker", onContext("lab", {"system", "df", "-v", "--format", "{{json .}}"}),
      ok(R"j({"Volumes":[{"Name":"buildx_buildkit_gone0_state","Size":"1GB"},"junk"]})j"));
  // The stray "junk" string rejects the whole array, so the readable 1GB entry beside it is not
  // used either.
  EXPECT_EQ(DockerProvider::orphanedBuilderVolumes("lab").at(0).bytes, 0);
  // Here the array holds objects only, but the wanted volume has a number where docker prints
  // text. It is not taken as 1000 bytes, and the size of "other" is not borrowed.
  runner_.script("docker", onContext("lab", {"system", "df", "-v", "--format", "{{json .}}"}),
                 ok(R"j({"Volumes":[{"Name":"buildx_buildkit_gone0_state","Size":1000},)j"
                    R"j({"Name":"other","Size":"1GB"}]})j"));
  // Scripting the same command again replaces its earlier answer, so this call reads the second
  // set of sizes.
  EXPECT_EQ(DockerProvider::orphanedBuilderVolumes("lab").at(0).bytes, 0);
}

// --- Scan -----------------------------------------------------------------------------------

TEST(DockerProviderContext, TheDefaultIsKnownWithoutAskingOnlyWhenNothingChoosesAnother) {
  // Runs without the fixture, whose DOCKER_CONTEXT setting would already count as a choice; the
  // home is therefore made here.
  test::TempHome home;
  const DockerProvider::Context fallback{"default", "unix:///var/run/docker.sock"};
  // A config file leaves the default in force when currentContext is absent, empty or "default". A
  // wrong type, a top level that is not an object, or text that is not JSON leaves the answer
  // open, and docker has to be asked.
  struct Case {
    // Nothing means the variable is unset, and an empty text means it is set but blank. Both count
    // as no choice, as the last case shows.
    std::optional<std::string> dockerHost, dockerContext;
    std::optional<std::string> config;  // ~/.docker/config.json
    // True when the default context can be named without starting docker.
    bool known;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, true},
      {std::nullopt, std::nullopt, R"({"auths": {}})", true},
      {std::nullopt, std::nullopt, R"({"currentContext": "default"})", true},
      {std::nullopt, std::nullopt, R"({"currentContext": ""})", true},
      {std::nullopt, std::nullopt, R"({"currentContext": "desktop-linux"})", false},
      {std::nullopt, std::nullopt, R"({"currentContext": 3})", false},
      {std::nullopt, std::nullopt, "not json", false},
      {std::nullopt, std::nullopt, "[]", false},
      {"tcp://10.0.0.5:2376", std::nullopt, std::nullopt, false},
      {std::nullopt, "colima", std::nullopt, false},
      {"", "", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // These three restore the previous environment at the end of the iteration, so one case cannot
    // colour the next.
    test::ScopedEnv host("DOCKER_HOST", c.dockerHost);
    test::ScopedEnv context("DOCKER_CONTEXT", c.dockerContext);
    test::ScopedEnv config("DOCKER_CONFIG", std::nullopt);
    // Removes the config left by the previous case; otherwise a case without a config would read
    // the old one.
    std::filesystem::remove_all(home.home() / ".docker");
    if (c.config) home.file(".docker/config.json", *c.config);
    const auto found = DockerProvider::unchosenDefaultContext(home.home());
    EXPECT_EQ(found.has_value(), c.known) << c.config.value_or("(no config)");
    if (found) {
      EXPECT_EQ(*found, fallback);
    }
  }

  // DOCKER_CONFIG moves the config file.
  test::ScopedEnv host("DOCKER_HOST", std::nullopt);
  test::ScopedEnv context("DOCKER_CONTEXT", std::nullopt);
  // The usual ~/.docker/config.json is absent at this point, since the last case removed it. If
  // DOCKER_CONFIG were ignored, the default context would be found and the check below would fail.
  home.file("elsewhere/config.json", R"({"currentContext": "desktop-linux"})");
  test::ScopedEnv config("DOCKER_CONFIG", (home.home() / "elsewhere").string());
  EXPECT_EQ(DockerProvider::unchosenDefaultContext(home.home()), std::nullopt);
}

TEST_F(DockerProviderTest, ScanOfAnIdleMachineStartsNoDockerProcess) {
  // Takes back the fixture's chosen context for this test, because any choice would make the scan
  // run the context query.
  test::ScopedEnv context("DOCKER_CONTEXT", std::nullopt);
  test::ScopedEnv host("DOCKER_HOST", std::nullopt);
  test::ScopedEnv config("DOCKER_CONFIG", std::nullopt);
  struct stat status {};
  // The path is absolute and lies outside the temporary home, so the result depends on the machine
  // running the test. Both outcomes are therefore accepted below.
  const bool socketThere = ::stat("/var/run/docker.sock", &status) == 0 && S_ISSOCK(status.st_mode);
  // Used only where a socket exists. It makes the engine look stopped even on a machine where one
  // is running, so both branches end with the same reason.
  runner_.script("docker", onContext("default", {"info", "--format", "{{.ServerVersion}}"}),
                 Shell::Output{1, "", "Cannot connect to the Docker daemon"});
  const Finding finding = scan(DockerProvider::Mode::images);
  // The default engine is Docker Engine's system service, not Docker Desktop.
  EXPECT_EQ(finding.unavailableReason,
            "Start Docker Engine (sudo systemctl start docker) to measure what's reclaimable.");
  if (socketThere) {
    // A socket is there: the engine is asked directly, never which context is active.
    EXPECT_EQ(
        runner_.calls(),
        (std::vector<Call>{
            {"docker", onContext("default", {"info", "--format", "{{.ServerVersion}}"}), 12}}));
  } else {
    // Without a socket the engine cannot be running, so the reason is given without starting any
    // process.
    EXPECT_TRUE(runner_.calls().empty());
  }
}

TEST_F(DockerProviderTest, ScanWithoutDockerIsUnavailable) {
  stubs.remove("docker");
  // Removing the stub does not hide a docker installed on the search path, and the scan would then
  // find that one.
  if (stubs.realTool("docker")) GTEST_SKIP() << "docker is installed on this machine";
  const Finding finding = scan(DockerProvider::Mode::images);
  EXPECT_EQ(finding.unavailableReason, "Docker isn't installed.");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_TRUE(runner_.calls().empty());
}

TEST_F(DockerProviderTest, ScanThatCannotTellTheEngineIsUnavailable) {
  // The cases are empty output, no bar, no name, no host, and a failed command. They share one
  // reason, since none of them yields both a context name and a host.
  for (const Shell::Output& inspect :
       {ok(""), ok("default\n"), ok("|unix:///var/run/docker.sock"), ok("default|"),
        Shell::Output{1, "", "context \"x\" does not exist"}}) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("docker", kInspect, inspect);
    const Finding finding = scan(DockerProvider::Mode::leftovers);
    EXPECT_EQ(finding.unavailableReason, "Couldn't tell which Docker engine is active.")
        << inspect.out;
    EXPECT_TRUE(finding.items.empty());
    // The scan ends after the first question; without a context name there is nothing to put after
    // `--context`.
    EXPECT_EQ(runner.calls(), (std::vector<Call>{{"docker", kInspect, 12}}));
  }
}

TEST_F(DockerProviderTest, ScanOfAnotherMachinesEngineIsUnavailableAndAsksNothingElse) {
  // A tcp endpoint is not a socket on this computer, so the context query alone settles the
  // matter.
  runner_.script("docker", kInspect, ok("remote|tcp://10.0.0.5:2376\n"));
  const Finding finding = scan(DockerProvider::Mode::images);
  EXPECT_EQ(finding.unavailableReason,
            "Docker points at another machine (“remote”, tcp://10.0.0.5:2376) — Quillbay only "
            "cleans this computer's engine.");
  EXPECT_TRUE(finding.items.empty());
  // The server version is not requested either, so the remote engine is never contacted by the
  // scan.
  EXPECT_EQ(runner_.calls().size(), 1u);
}

// Docker Engine is a system service: stopped, it is started as one; a socket closed to this
// account asks for the docker group. Neither speaks of Docker Desktop.
TEST_F(DockerProviderTest, ScanOfAnUnreachableDockerEngineSaysWhatToDo) {
  // The advice is chosen from the error text of the version query, as the context and the exit
  // status are the same in both cases.
  const struct {
    std::string error;
    std::string reason;
  } cases[] = {
      {"Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon "
       "running?",
       "Start Docker Engine (sudo systemctl start docker) to measure what's reclaimable."},
      {"permission denied while trying to connect to the Docker daemon socket at "
       "unix:///var/run/docker.sock",
       "Your account may not use Docker's socket — add it to the “docker” group to measure "
       "what's reclaimable."},
  };
  makeDiskImage();  // Docker Desktop's image lying about does not make the engine Desktop's
  for (const auto& c : cases) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("docker", kInspect, ok("default|unix:///var/run/docker.sock\n"));
    runner.script("docker", onContext("default", {"info", "--format", "{{.ServerVersion}}"}),
                  Shell::Output{1, "", c.error});
    EXPECT_EQ(scan(DockerProvider::Mode::images).unavailableReason, c.reason) << c.error;
  }
}

TEST_F(DockerProviderTest, ScanOfAStoppedEngineTellsTheDiskImageSizeWhenThereIsOne) {
  // This context belongs to Docker Desktop, so the advice names Desktop and may add the size of
  // its disk image.
  runner_.script("docker", kInspect, ok("desktop-linux|unix:///Users/x/.docker/run/docker.sock"));
  runner_.script("docker", onContext("desktop-linux", {"info", "--format", "{{.ServerVersion}}"}),
                 Shell::Output{1, "", "Cannot connect to the Docker daemon"});
  EXPECT_EQ(scan(DockerProvider::Mode::images).unavailableReason,
            "Start Docker Desktop to measure what's reclaimable.");

  makeDiskImage();
  // Measured with the same functions whose result the message is expected to show. Allocated space
  // is used because a disk image can be sparse, and its length would then overstate what it takes
  // up.
  const std::int64_t allocated = DiskUsage::measure(DockerProvider::diskImagePath()).allocated;
  ASSERT_GE(allocated, 1);
  const Finding finding = scan(DockerProvider::Mode::leftovers);
  EXPECT_EQ(finding.unavailableReason,
            "Start Docker Desktop to measure what's reclaimable. Its disk image currently uses " +
                ByteFormat::string(allocated) + ".");
  EXPECT_TRUE(finding.items.empty());
  const std::vector<Call> expected = {
      {"docker", kInspect, 12},
      {"docker", onContext("desktop-linux", {"info", "--format", "{{.ServerVersion}}"}), 12},
  };
  const std::vector<Call> calls = runner_.calls();
  // Two scans with two calls each: the first ran before the disk image existed. The comparison
  // skips those and looks at calls three and four.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(std::vector<Call>(calls.begin() + 2, calls.end()), expected);
}

TEST_F(DockerProviderTest, ScanInImagesModeReportsOnlyUnusedImages) {
  const std::string host = "unix:///Users/x/.docker/run/docker.sock";
  // Scripts the context and version answers, so the scan gets as far as the disk usage query.
  runningEngine("desktop-linux", host);
  runner_.script("docker", onContext("desktop-linux", {"system", "df", "--format", "{{json .}}"}),
                 ok(kSystemDf));

  const Finding finding = scan(DockerProvider::Mode::images);
  EXPECT_FALSE(finding.unavailableReason);
  // The item carries the engine it was measured on, which lets a later clean notice that the
  // active engine has changed.
  const std::string token = "images|desktop-linux|" + host;
  // The bytes come from the Reclaimable column, 1.934GB, and not from the Size column, 3.09GB. The
  // percentage after it is ignored.
  EXPECT_EQ(finding.items, (std::vector<FindingItem>{FindingItem::make(
                               token, std::nullopt, "Unused images", "Not used by any container",
                               1'934'000'000, std::nullopt, token)}));
  const std::vector<Call> expected = {
      {"docker", kInspect, 12},
      {"docker", onContext("desktop-linux", {"info", "--format", "{{.ServerVersion}}"}), 12},
      {"docker", onContext("desktop-linux", {"system", "df", "--format", "{{json .}}"}), 60},
  };
  // No volume or builder listing appears here, because those serve leftovers mode alone.
  EXPECT_EQ(runner_.calls(), expected);
}

TEST_F(DockerProviderTest, ScanInLeftoversModeReportsBuildCacheAndDeletedBuildersWithEngineSuffix) {
  const std::string host = "unix:///Users/x/lab/docker.sock";
  runningEngine("lab", host);
  runner_.script("docker", onContext("lab", {"system", "df", "--format", "{{json .}}"}),
                 ok(kSystemDf));
  // Neither name occurs in kBuildxLs, and the container listings scripted below are blank, so both
  // volumes are orphans.
  runner_.script("docker", onContext("lab", {"volume", "ls", "--format", "{{.Name}}"}),
                 ok("buildx_buildkit_oldbuilder0_state\nbuildx_buildkit_empty3_state\n"));
  runner_.script("docker", onContext("lab", {"buildx", "ls"}), ok(kBuildxLs));
  runner_.script("docker", onContext("lab", {"system", "df", "-v", "--format", "{{json .}}"}),
                 ok(kSystemDfVerbose));
  for (const char* volume : {"buildx_buildkit_oldbuilder0_state", "buildx_buildkit_empty3_state"}) {
    runner_.script("docker",
                   onContext("lab", {"ps", "-aq", "--filter", std::string("volume=") + volume}),
                   ok(""));
  }

  // The Local Volumes row in kSystemDf also reports reclaimable space, but it gives no item.
  // Ordinary volumes can hold user data, such as my-postgres-data, so only state volumes of
  // deleted builders are offered.
  const Finding finding = scan(DockerProvider::Mode::leftovers);
  EXPECT_FALSE(finding.unavailableReason);
  // All three tokens end in the same context and host, and only the kind in front differs.
  const std::string tail = "|lab|" + host;
  // The suffix tells the user which engine is meant when it is an unusual one; the scan with the
  // context "default" further down shows none.
  const std::string suffix = " · engine “lab”";
  // Id and token are the same text, as in the items the scan builds.
  auto item = [](std::string token, std::string label, std::string detail, std::int64_t bytes) {
    return FindingItem::make(token, std::nullopt, label, detail, bytes, std::nullopt, token);
  };
  // Largest first; the volume of unknown size is still listed.
  EXPECT_EQ(finding.items, (std::vector<FindingItem>{
                               item("buildcache" + tail, "Build cache",
                                    "Layer cache from docker build" + suffix, 5'318'000'000),
                               item("volume:buildx_buildkit_oldbuilder0_state" + tail,
                                    "Cache of deleted builder “oldbuilder”",
                                    "buildx_buildkit_oldbuilder0_state" + suffix, 1'200'000'000),
                               item("volume:buildx_buildkit_empty3_state" + tail,
                                    "Cache of deleted builder “empty”",
                                    "buildx_buildkit_empty3_state" + suffix, 0),
                           }));
}

TEST_F(DockerProviderTest, BothRecipesOfOneScanShareOneEngineProbe) {
  const std::string host = "unix:///run/user/1000/docker.sock";
  runningEngine("default", host);
  const Args df = onContext("default", {"system", "df", "--format", "{{json .}}"});
  runner_.script("docker", df, ok(kSystemDf));
  const Args volumes = onContext("default", {"volume", "ls", "--format", "{{.Name}}"});
  // With no state volumes the leftovers scan stops at this listing, which keeps the expected calls
  // short.
  runner_.script("docker", volumes, ok(""));

  // One context serves both modes, as in a real scan. The results shared between them belong to
  // this object, so a new context starts afresh.
  const ScanContext context = test::fixtureContext(home_.home());
  for (const auto mode : {DockerProvider::Mode::images, DockerProvider::Mode::leftovers}) {
    const Recipe recipe = test::providerRecipe("dev.docker", mode == DockerProvider::Mode::images
                                                                 ? ProviderID::dockerImages
                                                                 : ProviderID::docker);
    // One item per mode: the unused images from the first and the build cache from the second.
    EXPECT_EQ(DockerProvider(mode).scan(recipe, context).items.size(), 1u);
  }
  // The next scan asks again.
  DockerProvider(DockerProvider::Mode::images)
      .scan(test::providerRecipe("dev.docker", ProviderID::dockerImages),
            test::fixtureContext(home_.home()));

  const Call inspect{"docker", kInspect, 12};
  const Call info{"docker", onContext("default", {"info", "--format", "{{.ServerVersion}}"}), 12};
  // The disk usage listing is shared as well as the probe: the second mode adds only the volume
  // listing. After the new context the inspect, info and df calls all appear again.
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{inspect,
                                                info,
                                                {"docker", df, 60},
                                                {"docker", volumes, 30},
                                                inspect,
                                                info,
                                                {"docker", df, 60}}));
}

TEST_F(DockerProviderTest, ScanSkipsRowsThatAreNotReclaimableOrNotReadable) {
  runningEngine("default", "unix:///var/run/docker.sock");
  // Holds a row with nothing to reclaim, a line that is not JSON, a line that is not an object, a
  // numeric size, a missing size and an empty line. The last row is good and must still be found
  // after all of them.
  runner_.script("docker", onContext("default", {"system", "df", "--format", "{{json .}}"}),
                 ok(R"j({"Type":"Images","Reclaimable":"0B (0%)"})j"
                    "\nnot json\n[1,2]\n"
                    R"j({"Type":"Build Cache","Reclaimable":12})j"
                    "\n"
                    R"j({"Type":"Build Cache"})j"
                    "\n\n"
                    R"j({"Type":"Build Cache","Reclaimable":"700kB"})j"));
  runner_.script("docker", onContext("default", {"volume", "ls", "--format", "{{.Name}}"}), ok(""));

  // "0B (0%)" is read as 0, and an image row without reclaimable space produces no item.
  EXPECT_TRUE(scan(DockerProvider::Mode::images).items.empty());
  const Finding leftovers = scan(DockerProvider::Mode::leftovers);
  // The two unreadable Build Cache rows do not use up the place of the readable one, which gives
  // 700 times 1000 bytes.
  ASSERT_EQ(leftovers.items.size(), 1u);
  EXPECT_EQ(leftovers.items[0].bytes, 700'000);
  EXPECT_EQ(leftovers.items[0].detail, "Layer cache from docker build");  // "default": no suffix
  // Unreadable rows are skipped quietly and do not make the whole finding unavailable.
  EXPECT_FALSE(leftovers.unavailableReason);
}

// --- Clean ----------------------------------------------------------------------------------

TEST_F(DockerProviderTest, CleanOfNoItemsStillAsksWhichEngineIsActive) {
  // The context query is unscripted and fails here, but with no items there is nobody to report
  // that failure for.
  EXPECT_TRUE(clean({}).empty());
  EXPECT_EQ(runner_.calls(), (std::vector<Call>{{"docker", kInspect, 12}}));
}

TEST_F(DockerProviderTest, CleanRemovesEachItemTheWayItsTokenSays) {
  const std::string host = "unix:///Users/x/lab/docker.sock";
  runner_.script("docker", kInspect, ok("lab|" + host + "\n"));
  // Answers the prune commands, which are not scripted one by one. The volume removal below has
  // its own script and so does not get this answer.
  runner_.setDefault(ok("Total reclaimed space: 1.2GB\n"));
  // The spaces in front and the line break at the end are there to show that the reason is trimmed
  // before it is reported.
  runner_.script(
      "docker", onContext("lab", {"volume", "rm", "buildx_buildkit_gone0_state"}),
      failed("  Error response from daemon: remove buildx_buildkit_gone0_state: volume is "
             "in use\n"));

  std::vector<std::string> steps;
  // One failing item does not stop the others, and the returned map holds the failed item alone.
  const Failures failures =
      clean({tokenItem("images|lab|" + host), tokenItem("buildcache|lab|" + host),
             tokenItem("volume:buildx_buildkit_gone0_state|lab|" + host)},
            &steps);
  EXPECT_EQ(
      failures,
      (Failures{{"volume:buildx_buildkit_gone0_state|lab|" + host,
                 "Error response from daemon: remove buildx_buildkit_gone0_state: volume is in "
                 "use"}}));
  EXPECT_EQ(steps, (std::vector<std::string>{"Removing unused Docker images",
                                             "Clearing Docker build cache",
                                             "Removing orphaned builder cache"}));
  // Not Docker Desktop's socket: no compaction.
  const std::vector<Call> expected = {
      {"docker", kInspect, 12},
      {"docker", onContext("lab", {"image", "prune", "-af"}), 600},
      {"docker", onContext("lab", {"builder", "prune", "-af"}), 600},
      {"docker", onContext("lab", {"volume", "rm", "buildx_buildkit_gone0_state"}), 120},
  };
  // The active engine is asked for once for all three items. `-f` matters in both prune commands,
  // which would otherwise wait for a confirmation; `-a` widens them beyond their narrower default
  // selection.
  EXPECT_EQ(runner_.calls(), expected);
}

TEST_F(DockerProviderTest, CleanLeavesEveryItemAloneWhenTheEngineIsNotTheOneScanned) {
  const std::string desktop = "unix:///Users/x/.docker/run/docker.sock";
  const std::vector<FindingItem> items = {tokenItem("images|desktop-linux|" + desktop),
                                          tokenItem("buildcache|desktop-linux|" + desktop)};
  // Builds the expected map in which both items fail for the same reason.
  auto eachFails = [&](const std::string& reason) {
    return Failures{{items[0].id, reason}, {items[1].id, reason}};
  };
  // The active engine must match the token in both name and host. The first two cases give no
  // readable engine at all; the third differs in name and host, and the last in host alone.
  const struct {
    Shell::Output inspect;
    std::string reason;
  } cases[] = {
      {Shell::Output{127, "", "docker: not found"},
       "Docker isn't reachable now — nothing was changed"},
      {ok("garbage"), "Docker isn't reachable now — nothing was changed"},
      {ok("colima|unix:///Users/x/.colima/default/docker.sock\n"),
       "Docker's active engine changed since the scan (now “colima”) — scan again"},
      // Same name, another socket.
      {ok("desktop-linux|unix:///var/run/docker.sock"),
       "Docker's active engine changed since the scan (now “desktop-linux”) — scan again"},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    runner.script("docker", kInspect, c.inspect);
    // Failures are reported per item even though the cause is shared, so no item is silently left
    // out.
    EXPECT_EQ(clean(items), eachFails(c.reason)) << c.inspect.out;
    EXPECT_EQ(runner.calls().size(), 1u) << "nothing but the engine query may run";
  }
}

TEST_F(DockerProviderTest, CleanRefusesARemoteEngineAndUnrecognisedItems) {
  runner_.script("docker", kInspect, ok("remote|tcp://10.0.0.5:2376"));
  // Made without a token, so the failure can only be keyed by its id, "bare".
  FindingItem noToken = FindingItem::make("bare", std::nullopt, "bare", std::nullopt, 1);
  // The checks run in a fixed order: an unreadable token first, then whether the engine is local,
  // then the kind. "images|remote" has no host and fails the first, while "networks" on the remote
  // engine already stops at the second.
  const std::vector<FindingItem> items = {tokenItem("images|remote|tcp://10.0.0.5:2376"), noToken,
                                          tokenItem("images|remote"),
                                          tokenItem("networks|remote|tcp://10.0.0.5:2376")};
  // The kind is only looked at for an engine that may be touched.
  EXPECT_EQ(
      clean(items),
      (Failures{{items[0].id, "That Docker engine isn't on this computer — nothing was changed"},
                {"bare", "Unrecognised item"},
                {items[2].id, "Unrecognised item"},
                {items[3].id, "That Docker engine isn't on this computer — nothing was changed"}}));

  FakeRunner local;
  platform::ScopedSeam<CommandRunner> scoped(local);
  // Now the engine is local and matches the token, so the unknown kind is finally what gets the
  // item refused.
  local.script("docker", kInspect, ok("lab|unix:///s.sock"));
  EXPECT_EQ(clean({tokenItem("networks|lab|unix:///s.sock")}),
            (Failures{{"networks|lab|unix:///s.sock", "Unrecognised item"}}));
  // An unknown kind leads to no docker command beyond the context query.
  EXPECT_EQ(local.calls().size(), 1u);
}

TEST_F(DockerProviderTest, CleanOnDockerDesktopCompactsOnceWithThePinnedHelperWhenSomethingWent) {
  // The socket lies under the temporary home, where Docker Desktop keeps its own; this is one of
  // the conditions for compaction.
  const std::string host = "unix://" + home_.home().string() + "/.docker/run/docker.sock";
  makeDiskImage();
  const std::vector<FindingItem> items = {tokenItem("images|desktop-linux|" + host),
                                          tokenItem("buildcache|desktop-linux|" + host),
                                          tokenItem("volume:v|desktop-linux|" + host)};
  // Tells whether the helper is already on the machine. That decides the time-out, the extra
  // progress text and whether the image is removed at the end.
  const Args inspectHelper = onContext("desktop-linux", {"image", "inspect", kHelper});
  // `--pid=host` and `--privileged` let nsenter join the namespaces of process 1 in Desktop's
  // virtual machine. There fstrim discards the free blocks, so that the disk image can give space
  // back.
  const Args trim =
      onContext("desktop-linux", {"run", "--rm", "--privileged", "--pid=host", kHelper, "nsenter",
                                  "-t", "1", "-m", "-u", "-i", "-n", "fstrim", "-a"});
  const Args rmi = onContext("desktop-linux", {"rmi", kHelper});

  // Helper absent: fetched for the trim (shorter time-out) and removed afterwards.
  runner_.script("docker", kInspect, ok("desktop-linux|" + host));
  // With this default the image prune, the volume removal, the helper inspect and even the trim
  // fail. Only the build cache below succeeds, and that single success is enough to start the
  // compaction.
  runner_.setDefault(failed("boom"));
  runner_.script("docker", onContext("desktop-linux", {"builder", "prune", "-af"}), ok(""));
  std::vector<std::string> steps;
  // The two failures are the images and the volume. The trim fails as well, but that is not
  // charged to any item.
  EXPECT_EQ(clean(items, &steps).size(), 2u);
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "Removing unused Docker images", "Clearing Docker build cache",
                       "Removing orphaned builder cache", "Compacting Docker's disk image",
                       "Fetching a 4 MB helper image to compact Docker's disk"}));
  std::vector<Call> calls = runner_.calls();
  // One context query, three removals, then inspect, trim and rmi. Skipping four leaves the
  // compaction. The rmi comes although the trim failed, so a fetched helper is not left behind.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(std::vector<Call>(calls.begin() + 4, calls.end()),
            (std::vector<Call>{
                {"docker", inspectHelper, 15}, {"docker", trim, 120}, {"docker", rmi, 30}}));

  // Helper present: the trim gets longer and the image stays.
  FakeRunner present;
  platform::ScopedSeam<CommandRunner> scoped(present);
  present.script("docker", kInspect, ok("desktop-linux|" + host));
  // The helper inspect now succeeds like everything else, which means that the image is already
  // there.
  present.setDefault(ok(""));
  steps.clear();
  EXPECT_TRUE(clean(items, &steps).empty());
  // No text about fetching follows, since nothing has to be downloaded.
  EXPECT_EQ(steps.back(), "Compacting Docker's disk image");
  calls = present.calls();
  // One call fewer than before: the user's own copy of the helper is not removed.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(std::vector<Call>(calls.begin() + 4, calls.end()),
            (std::vector<Call>{{"docker", inspectHelper, 15}, {"docker", trim, 180}}));
}

TEST_F(DockerProviderTest, CleanCompactsOnlyDockerDesktopsOwnDiskAfterASuccess) {
  makeDiskImage();
  // A plain file at the socket's path is enough, because only the path is compared and the runner
  // is fake.
  const fs::path desktopSocket = home_.file(".docker/run/docker.sock");
  const fs::path linked = home_.tmp() / "docker.sock";
  // The link has a path outside the temporary home's .docker folder, so it is recognised only if
  // links are followed before the comparison.
  fs::create_symlink(desktopSocket, linked);
  // The cases vary one condition at a time: Desktop's socket with a success, another socket with a
  // success, and Desktop's socket without one. Only the first compacts.
  const struct {
    std::string host;
    bool anySuccess;
    bool compacts;
  } cases[] = {
      {"unix://" + linked.string(), true, true},  // a system-wide link to Desktop's socket
      {"unix://" + home_.home().string() + "/.colima/default/docker.sock", true, false},
      {"unix://" + desktopSocket.string(), false, false},  // every removal failed
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    platform::ScopedSeam<CommandRunner> scoped(runner);
    // The neutral name "ctx" shows that the host, not the context name, identifies Docker Desktop
    // here.
    runner.script("docker", kInspect, ok("ctx|" + c.host));
    runner.setDefault(c.anySuccess ? ok("") : failed("no"));
    clean({tokenItem("images|ctx|" + c.host)});
    // The helper inspect is the first command of a compaction, so its count tells whether one was
    // started.
    EXPECT_EQ(runner.callCount("docker", onContext("ctx", {"image", "inspect", kHelper})),
              c.compacts ? 1u : 0u)
        << c.host;
  }

  // No disk image: nothing to compact, nothing said.
  fs::remove(DockerProvider::diskImagePath());
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  runner.script("docker", kInspect, ok("ctx|unix://" + desktopSocket.string()));
  runner.setDefault(ok(""));
  std::vector<std::string> steps;
  clean({tokenItem("images|ctx|unix://" + desktopSocket.string())}, &steps);
  EXPECT_EQ(steps, (std::vector<std::string>{"Removing unused Docker images"}));
  // The context query and the image prune, with no helper inspect after them.
  EXPECT_EQ(runner.calls().size(), 2u);
}

// Docker Desktop for Linux: its disk image and socket in ~/.docker/desktop.
TEST_F(DockerProviderTest, DockerDesktopForLinuxIsCompactedToo) {
  // Read while neither image exists; the Mac's place is the answer in that case too, which the
  // last check relies on.
  const fs::path mac = DockerProvider::diskImagePath();
  const fs::path linux =
      home_.file(".docker/desktop/vms/0/data/Docker.raw", std::string(8192, 'x'));
  // An existing image in the Linux place is preferred to a Mac place that holds nothing.
  EXPECT_EQ(DockerProvider::diskImagePath(), linux);
  // The Linux socket has another path than the one in the tests above and must also be recognised
  // as Desktop's.
  const fs::path socket = home_.file(".docker/desktop/docker.sock");
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> scoped(runner);
  runner.script("docker", kInspect, ok("desktop-linux|unix://" + socket.string()));
  runner.setDefault(ok(""));
  clean({tokenItem("images|desktop-linux|unix://" + socket.string())});
  // One helper inspect shows that both the Linux socket and the Linux image were accepted.
  EXPECT_EQ(runner.callCount("docker", onContext("desktop-linux", {"image", "inspect", kHelper})),
            1u);

  // Where both exist, the Mac's place is the one.
  makeDiskImage();
  EXPECT_EQ(DockerProvider::diskImagePath(), mac);
}

// --- The real docker client ----------------------------------------------------------------

TEST(DockerProviderRealTool, ScanWithoutARunningEngineAsksToStartDockerEngine) {
  // Takes any stub out of the way, so that the lookup below can find only a real client. No fake
  // runner is set in this test, so the commands really run.
  stubs.remove("docker");
  if (!stubs.realTool("docker")) GTEST_SKIP() << "docker is not on the search path";
  test::TempHome home;  // no Docker.raw there, and docker's own configuration is empty
  // A context or host chosen in the developer's shell could point at another engine and change the
  // reason, so all three variables are cleared.
  test::ScopedEnv host("DOCKER_HOST", std::nullopt);
  test::ScopedEnv context("DOCKER_CONTEXT", std::nullopt);
  test::ScopedEnv config("DOCKER_CONFIG", std::nullopt);
  // The test is about an engine that does not answer; with a running one the scan would list real
  // data instead.
  if (Shell::run("docker", {"info", "--format", "{{.ServerVersion}}"}, 12).succeeded())
    GTEST_SKIP() << "a Docker engine is running here";

  const Finding finding = DockerProvider(DockerProvider::Mode::images)
                              .scan(test::providerRecipe("dev.docker", ProviderID::dockerImages),
                                    test::fixtureContext(home.home()));
  // Which of the two applies depends on the machine: no engine listening, or a socket that this
  // account may not open.
  const std::vector<std::string> reasons = {
      "Start Docker Engine (sudo systemctl start docker) to measure what's reclaimable.",
      "Your account may not use Docker's socket — add it to the “docker” group to measure "
      "what's reclaimable."};
  // Stops here if there is no reason, because the next check reads the optional's value.
  ASSERT_TRUE(finding.unavailableReason);
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), *finding.unavailableReason), reasons.end())
      << *finding.unavailableReason;
  EXPECT_TRUE(finding.items.empty());
}

}  // namespace
}  // namespace quillbay
