/*
 * Pins down which paths a SafetyGuard lets the program remove and the exact wording of its
 * refusals. A guard takes its home at construction and the data folder from the environment at
 * that same moment, so the tests set their variables first and build the guard afterwards. The
 * verdict method judges the spelling of a path, while check first applies that verdict and then
 * looks at the disk for links on the way and for the owner of shared temporary entries. Plain path
 * rules are therefore tested with tables of invented paths, and disk rules with real folders and
 * links made for the test. Expected results are whole verdicts, so changing a reason's text breaks
 * tests too.
 */
#include "core/scan/safety_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// that holds SafetyGuard. Inside the unnamed namespace below it would not be found, and failures
// would lose this readable form.
void PrintTo(const SafetyGuard::Verdict& verdict, std::ostream* os) {
  if (verdict.allowed())
    *os << "allowed";
  else
    *os << "refused(\"" << verdict.reason() << "\")";
}

namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// A default-constructed verdict is the allowed one; the Equality test checks that, and the tables
// below depend on it.
const SafetyGuard::Verdict kAllowed;
// Takes a C string, so messages assembled from parts are passed with c_str(). The temporary
// std::string behind that pointer lives until the end of the whole expression, which covers the
// comparison.
SafetyGuard::Verdict refused(const char* reason) {
  return SafetyGuard::Verdict::refused(reason);
}

// The resolved path goes between this piece and kSymlinkEnd. The middle part must be a
// std::string, as at() returns, because two C strings cannot be joined with +.
const char* kSymlinkText = "Reached through a symbolic link (really ";
const char* kSymlinkEnd = ") — skipped to be safe";

TEST(SafetyGuardVerdict, Equality) {
  EXPECT_EQ(SafetyGuard::Verdict(), kAllowed);
  EXPECT_EQ(refused("a"), refused("a"));
  // The reason takes part in equality, so a table row fails when a path is refused by a different
  // rule than the one expected.
  EXPECT_NE(refused("a"), refused("b"));
  EXPECT_NE(refused(""), kAllowed);
  EXPECT_TRUE(kAllowed.allowed());
  EXPECT_FALSE(refused("Protected folder").allowed());
  EXPECT_EQ(refused("Protected folder").reason(), "Protected folder");
}

// One row of a path table. The path is a std::string so that it can hold a zero byte: the row
// written with the s suffix keeps its full length, whereas a plain literal would end at
// "/home/ann/x", which is an allowed path, and would test something else.
struct PathCase {
  std::string path;
  SafetyGuard::Verdict expected;
};

// The numbered groups follow the order in which a path is judged, and the first rule that applies
// gives the reason. For example, "/etc/hosts" lies outside the allowed areas as well, yet it is
// reported as inside a protected area. Dots and doubled slashes are resolved before the lists are
// consulted: "/home/ann/../bob/x" becomes "/home/bob/x" and is outside, and "/home/ann/x/../.ssh"
// becomes the protected ".ssh" folder itself.
TEST(SafetyGuard, VerdictTable) {
  test::TempHome env;  // isolates the data folder the guard reads at construction
  const SafetyGuard guard("/home/ann");
  const PathCase cases[] = {
      // 1. absolute paths only
      {"relative/path", refused("Not an absolute path")},
      {"", refused("Not an absolute path")},
      {"~/Library/Caches/x", refused("Not an absolute path")},
      {"/home/ann/x\0/../.ssh/y"s, refused("Not an absolute path")},
      // 2. ".." that cannot be resolved inside the path
      {"/..", refused("Path escapes its folder")},
      {"/../home/ann/x/y", refused("Path escapes its folder")},
      {"/home/ann/../../../tmp/x/y", refused("Path escapes its folder")},
      // 3. too close to the root, after standardization and ignoring case
      {"/", refused("Protected folder")},
      {"//", refused("Protected folder")},
      {"/home/ann", refused("Protected folder")},
      {"/home/ann/", refused("Protected folder")},
      {"/home//ann/./Library/Caches/", refused("Protected folder")},
      {"/home/ann/Library/Caches", refused("Protected folder")},
      {"/home/ann/LIBRARY/CACHES", refused("Protected folder")},
      {"/HOME/Ann/library/caches", refused("Protected folder")},
      {"/home/ann/x/../.ssh", refused("Protected folder")},
      {"/home/ann/.Trash", refused("Protected folder")},
      {"/Applications", refused("Protected folder")},
      {"/tmp", refused("Protected folder")},
      {"/private/var/folders", refused("Protected folder")},
      {"/home/ann/.codex/sessions", refused("Protected folder")},
      // 4. protected areas, a file entry covering the file itself
      {"/home/ann/.ssh/id_ed25519", refused("Inside a protected area")},
      {"/home/ann/.claude/settings.json", refused("Inside a protected area")},
      {"/home/ann/.CLAUDE/Settings.JSON", refused("Inside a protected area")},
      {"/home/ann/.claude/skills/mine/SKILL.md", refused("Inside a protected area")},
      {"/home/ann/Pictures/Photos Library.photoslibrary/db", refused("Inside a protected area")},
      {"/usr/local/bin/tool", refused("Inside a protected area")},
      {"/etc/hosts", refused("Inside a protected area")},
      {"/Library/Apple/x/y", refused("Inside a protected area")},
      {"/home/ann/.claude/settings.json.bak", kAllowed},
      // 5. agent memory
      {"/home/ann/.claude/projects/-Users-me-app/memory/notes.md",
       refused("Agent memory is never removed")},
      {"/home/ann/.claude/projects/-Users-me-app/MEMORY", refused("Agent memory is never removed")},
      {"/home/ann/.claude/projects/-Users-me-app/abc.jsonl", kAllowed},
      {"/home/ann/.claude/projects/-Users-me-app/memory.md", kAllowed},
      {"/home/ann/work/memory/x", kAllowed},
      // 6. outside the allowed areas
      {"/opt/tools/x", refused("Outside the areas Quillbay may change")},
      {"/Library/Caches/x", refused("Outside the areas Quillbay may change")},
      {"/home/annex/stuff/x", refused("Outside the areas Quillbay may change")},
      {"/home/ann/../bob/x", refused("Outside the areas Quillbay may change")},
      {"/var/folders", refused("Outside the areas Quillbay may change")},
      {"/srv/data/x", refused("Outside the areas Quillbay may change")},
      // 7. startup folders
      {"/Library/LaunchAgents/com.example.agent.plist", kAllowed},
      {"/library/launchdaemons/COM.EXAMPLE.D.PLIST", kAllowed},
      {"/Library/LaunchAgents/sub/x.plist",
       refused("Only startup .plist files may be removed here")},
      {"/Library/LaunchDaemons/x.sh", refused("Only startup .plist files may be removed here")},
      {"/Library/LaunchAgents", refused("Only startup .plist files may be removed here")},
      {"/home/ann/Library/LaunchAgents/x.sh", kAllowed},
      // 8. whole application bundles
      {"/Applications/Example.app", kAllowed},
      {"/Applications/Utilities/Example.app", kAllowed},
      {"/applications/EXAMPLE.APP/", kAllowed},
      {"/Applications/Example.app/Contents",
       refused("Only whole app bundles may be removed from /Applications")},
      {"/Applications/Notes.txt",
       refused("Only whole app bundles may be removed from /Applications")},
      {"/Applications/a/b/c.app",
       refused("Only whole app bundles may be removed from /Applications")},
      // 9. depth, counted below the temporary folder there
      {"/tmp/x", kAllowed},
      {"/tmp//x/", kAllowed},
      {"/tmp/x/y", kAllowed},
      {"/var/folders/ab/cd/T/x", kAllowed},
      {"/home/ann/x", kAllowed},
      {"/home/ann/Library/Caches/com.example.app", kAllowed},
      {"/home/ann/./Library//Caches/com.example.app/../other", kAllowed},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed path
  // tells which row failed.
  for (const PathCase& c : cases) EXPECT_EQ(guard.verdict(c.path), c.expected) << c.path;
}

// The letter ë takes two bytes in UTF-8, so lowering ASCII letters alone would leave "ZOË" and
// "Zoë" different and the home's protections would not match.
TEST(SafetyGuard, CaseFoldingCoversLettersBeyondAscii) {
  test::TempHome env;
  const SafetyGuard guard("/home/Zoë");
  EXPECT_EQ(guard.verdict("/HOME/ZOË/.ssh/id_rsa"), refused("Inside a protected area"));
  EXPECT_EQ(guard.verdict("/home/zoë/Documents"), refused("Protected folder"));
  // Folding works in the permitting direction too: the differently cased home still counts as the
  // allowed root, and the file lies below the protected Documents folder rather than being it.
  EXPECT_EQ(guard.verdict("/home/ZOË/Documents/report.txt"), kAllowed);
  // U+212A KELVIN SIGN lowers to "k": no look-alike gets past an ASCII entry.
  const SafetyGuard ann("/home/ann");
  EXPECT_EQ(ann.verdict("/home/ann/Library/\u212Aeychains/login.db"),
            refused("Inside a protected area"));
}

TEST(SafetyGuard, ListsFollowTheHomeFolder) {
  test::TempHome env;
  // The home is given with a doubled slash, a dot and a trailing slash on purpose; the lists built
  // from it must hold the tidy form.
  const SafetyGuard guard("/home//ann/./");
  EXPECT_EQ(guard.home(), "/home/ann");

  const auto& tooClose = guard.tooCloseToRoot();
  // The Trash is expected below the test environment's home, not below /home/ann, because the data
  // folder comes from the environment while the guard's home is the constructor argument.
  const std::string trash = (env.home() / ".local/share/Trash").string();
  // 51, plus the home freedesktop Trash, its "files" and the XDG data folder.
  ASSERT_EQ(tooClose.size(), 54u);
  // The positions pin the order of the list: the two Trash entries sit directly after
  // "/home/ann/.Trash". An entry inserted earlier shifts the later indexes, so the count and the
  // positions have to be updated together. The size assertion above stops the test before a
  // shorter list could be indexed out of range.
  EXPECT_EQ(tooClose.front(), "/");
  EXPECT_EQ(tooClose[18], "/private/tmp");
  EXPECT_EQ(tooClose[19], "/home/ann");
  EXPECT_EQ(tooClose[30], "/home/ann/.Trash");
  EXPECT_EQ(tooClose[31], trash);
  EXPECT_EQ(tooClose[32], trash + "/files");
  EXPECT_EQ(tooClose.back(), "/home/ann/.ollama");

  const auto& prefixes = guard.protectedPrefixes();
  ASSERT_EQ(prefixes.size(), 30u);
  EXPECT_EQ(prefixes[0], "/System/");
  EXPECT_EQ(prefixes[6], "/Library/Apple/");
  EXPECT_EQ(prefixes[7], "/home/ann/Library/Keychains/");
  EXPECT_EQ(prefixes.back(), "/home/ann/.cursor/mcp.json/");
  // The closing slash makes an entry match whole path components. An entry for "settings.json/"
  // covers that file and whatever is below it, but not "settings.json.bak", which the verdict
  // table expects to be allowed.
  for (const std::string& p : prefixes) EXPECT_TRUE(p.ends_with('/')) << p;

  // Here too the slash matters: "/home/annex/stuff/x" does not begin with "/home/ann/". The
  // startup folders below /Library are missing from this list although the verdict table allows
  // .plist files directly inside them, so that permission comes from a separate rule.
  EXPECT_EQ(guard.allowedRoots(),
            (std::vector<std::string>{"/home/ann/", "/Applications/", "/private/var/folders/",
                                      "/var/folders/", "/private/tmp/", "/tmp/"}));
}

// With no home there are five roots instead of six. If the empty home became the root "/", every
// absolute path would count as inside an allowed area, and the two refusals below would turn into
// permissions.
TEST(SafetyGuard, EmptyHomeOpensNothing) {
  test::TempHome env;
  const SafetyGuard guard("");
  EXPECT_EQ(guard.allowedRoots().size(), 5u);
  EXPECT_EQ(guard.verdict("/opt/tools/x"), refused("Outside the areas Quillbay may change"));
  EXPECT_EQ(guard.verdict("/srv/a/b"), refused("Outside the areas Quillbay may change"));
  EXPECT_EQ(guard.verdict("/tmp/a/b"), kAllowed);
}

TEST(SafetyGuard, HomeTrashFoldersAreProtectedFolders) {
  test::TempHome env;
  const SafetyGuard guard(env.home().string());
  const std::string trash = (env.home() / ".local/share/Trash").string();
  EXPECT_EQ(guard.verdict(trash), refused("Protected folder"));
  EXPECT_EQ(guard.verdict(trash + "/files"), refused("Protected folder"));
  EXPECT_EQ(guard.verdict(trash + "/FILES/"), refused("Protected folder"));
  // Protection covers the Trash folder and its "files" folder as such, not what they hold;
  // otherwise the Trash could not be emptied.
  EXPECT_EQ(guard.verdict(trash + "/files/old report.txt"), kAllowed);
  EXPECT_EQ(guard.verdict(trash + "/info/old report.txt.trashinfo"), kAllowed);
  EXPECT_EQ(guard.verdict(env.home().string() + "/.Trash"), refused("Protected folder"));
  EXPECT_EQ(guard.verdict(env.home().string() + "/.local/share"), refused("Protected folder"));
  EXPECT_EQ(guard.verdict(env.home().string() + "/.local/share/app/cache"), kAllowed);

  // The data folder comes from XDG_DATA_HOME when it is set, read when the guard is made.
  test::ScopedEnv data("XDG_DATA_HOME", "/srv/data");
  const SafetyGuard elsewhere("/home/ann");
  EXPECT_EQ(elsewhere.verdict("/srv/data/Trash/files"), refused("Protected folder"));
  EXPECT_EQ(elsewhere.verdict("/srv/data/Trash"), refused("Protected folder"));
  // Protecting a data folder outside the home does not open it: /srv/data is not an allowed root,
  // so items in that Trash are refused for another reason than the folder itself.
  EXPECT_EQ(elsewhere.verdict("/srv/data/Trash/files/x"),
            refused("Outside the areas Quillbay may change"));
  // XDG_DATA_HOME now names /srv/data, but the guard built earlier still protects the Trash it
  // learned about at construction.
  EXPECT_EQ(guard.verdict(trash + "/files"), refused("Protected folder"));
}

// Claude Code's and Codex's folders, moved by their variables, keep the protections of
// ~/.claude and ~/.codex.
TEST(SafetyGuard, MovedAgentFoldersKeepTheirProtections) {
  test::TempHome env;
  // One variable ends in a slash and the other does not; the rows expect the same protection from
  // both spellings.
  test::ScopedEnv claude("CLAUDE_CONFIG_DIR", "/home/ann/agents/claude/");
  test::ScopedEnv codex("CODEX_HOME", "/home/ann/agents/codex");
  const SafetyGuard guard("/home/ann");
  // The allowed rows matter as much as the refusals: a session transcript and a log in the moved
  // folders stay removable, just as the transcript under the usual folder does.
  const PathCase cases[] = {
      {"/home/ann/agents/claude", refused("Protected folder")},
      {"/home/ann/agents/claude/projects", refused("Protected folder")},
      {"/home/ann/agents/codex/sessions", refused("Protected folder")},
      {"/home/ann/agents/claude/skills/s/SKILL.md", refused("Inside a protected area")},
      {"/home/ann/agents/claude/settings.json", refused("Inside a protected area")},
      {"/home/ann/agents/codex/auth.json", refused("Inside a protected area")},
      {"/home/ann/agents/claude/projects/-w/memory/n.md", refused("Agent memory is never removed")},
      {"/home/ann/agents/claude/projects/-w/s.jsonl", kAllowed},
      {"/home/ann/agents/codex/log/x.log", kAllowed},
      // The usual folders keep theirs.
      {"/home/ann/.claude/skills/s", refused("Inside a protected area")},
  };
  for (const PathCase& c : cases) EXPECT_EQ(guard.verdict(c.path), c.expected) << c.path;
}

// A home one level deep makes the depth rule visible. "/ann/x" has two components and is refused,
// "/ann/x/y" has three and passes. With /home/ann an item directly in the home already has three,
// so the rule would not show.
TEST(SafetyGuard, FewComponentsOutsideTheTemporaryFolderAreTooCloseToTheRoot) {
  test::TempHome env;
  const SafetyGuard guard("/ann");
  EXPECT_EQ(guard.verdict("/ann/x"), refused("Too close to the root"));
  EXPECT_EQ(guard.verdict("/ann/x/y"), kAllowed);
}

// With TMPDIR unset the temporary folder is /tmp: its entries are the user's scratch, judged
// by their depth below it, while the folder itself and those above it stay protected. A
// TMPDIR elsewhere counts the same, unless it names the root, a system folder or the home.
TEST(SafetyGuard, TheTemporaryFolderIsJudgedByDepthBelowIt) {
  test::TempHome env;
  // One setting of TMPDIR, where no value means unset, with the exact list of temporary folders
  // expected from it, in order, and the verdicts that follow.
  struct Case {
    std::optional<std::string> tmpdir;
    std::vector<std::string> folders;
    std::vector<PathCase> paths;
  };
  // An accepted TMPDIR comes first and /tmp stays beside it; the folders above it become protected
  // as well. The last four settings are ignored, leaving /tmp alone. Were "/home" accepted,
  // "/home/bob/x" would lie two levels below a temporary folder and another person's files could
  // be removed.
  const Case cases[] = {
      {std::nullopt,
       {"/tmp"},
       {{"/tmp", refused("Protected folder")},
        {"/TMP/", refused("Protected folder")},
        {"/tmp/claude-1000", kAllowed},
        {"/tmp/playwright_chromiumdev_profile-Ab12", kAllowed},
        {"/tmp/claude-1000/-home-ann-app/tasks", kAllowed},
        {"/tmp/../etc", refused("Protected folder")},
        {"/var/tmp/x", refused("Outside the areas Quillbay may change")}}},
      {"/scratch/ann/tmp/",
       {"/scratch/ann/tmp", "/tmp"},
       {{"/scratch/ann/tmp", refused("Protected folder")},
        {"/scratch/ann", refused("Protected folder")},
        {"/scratch", refused("Protected folder")},
        {"/scratch/ann/tmp/codex-1", kAllowed},
        {"/scratch/ann/other/x", refused("Outside the areas Quillbay may change")},
        {"/tmp/x", kAllowed}}},
      {"/", {"/tmp"}, {{"/x/y", refused("Outside the areas Quillbay may change")}}},
      {"/var", {"/tmp"}, {{"/var/lib/x", refused("Outside the areas Quillbay may change")}}},
      {"/home/ann", {"/tmp"}, {{"/home/ann/x", kAllowed}}},
      {"/home", {"/tmp"}, {{"/home/bob/x", refused("Outside the areas Quillbay may change")}}},
  };
  for (const Case& c : cases) {
    // The variable is set before the guard is built, and each pass builds its own guard, so a
    // folder taken from one setting cannot carry over to the next.
    test::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    const SafetyGuard guard("/home/ann");
    EXPECT_EQ(guard.temporaryFolders(), c.folders) << c.tmpdir.value_or("(unset)");
    for (const PathCase& p : c.paths)
      EXPECT_EQ(guard.verdict(p.path), p.expected) << c.tmpdir.value_or("(unset)") << " " << p.path;
  }
}

// /tmp is shared: an entry there, and everything inside it, is the user's to remove only when
// the user owns the entry. Another user's "claude-x" is refused, however deep the item.
TEST(SafetyGuard, OnlyTheUsersOwnEntriesInTheTemporaryFolderPass) {
  test::TempHome env;
  test::SystemTmp tmp;
  // Ownership is a fact of the disk, so check needs real entries here, unlike the invented paths
  // that are enough for verdict.
  const fs::path own = tmp.folder("claude-");
  std::ofstream(own / "notes.txt") << "x";
  const SafetyGuard guard(env.home().string());
  EXPECT_EQ(guard.check(own), kAllowed);
  EXPECT_EQ(guard.check(own / "notes.txt"), kAllowed);
  EXPECT_EQ(guard.check(own.string() + "-gone"), kAllowed);  // already gone is fine

  // The checks on the user's own entry have already run by this point; the skip leaves out just
  // the part that needs to change an owner.
  if (::geteuid() != 0) GTEST_SKIP() << "giving an entry to another user needs root";
  const fs::path theirs = tmp.folder("claude-");
  std::ofstream(theirs / "notes.txt") << "x";
  // Stops the test if the owner could not be changed, since the refusals below would then be
  // checked against the user's own folder.
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);  // nobody
  EXPECT_EQ(guard.verdict(theirs.string()), kAllowed);  // the path alone cannot tell
  EXPECT_EQ(guard.check(theirs), refused("Belongs to another user"));
  EXPECT_EQ(guard.check(theirs / "notes.txt"), refused("Belongs to another user"));
  // The entry directly below the temporary folder decides, so even a path that does not exist
  // inside it is refused. Compare the "-gone" path above, where the entry itself is missing and
  // nobody owns it.
  EXPECT_EQ(guard.check(theirs / "missing/deeper"), refused("Belongs to another user"));
}

// On macOS /var, /tmp and /etc are links into /private, which gives one place two spellings. Here
// both spellings must come back untouched, along with "/varnish/x", which merely shares its first
// letters with /var.
TEST(SafetyGuard, CanonicalIsIdentityWithoutPrivateFolder) {
  for (const char* path :
       {"/var/folders/ab/x", "/tmp/x", "/etc/hosts", "/private/var/x", "/varnish/x", ""}) {
    EXPECT_EQ(SafetyGuard::canonical(path), path);
  }
}

// Builds a small tree in a temporary home: "link" leads to "real", "inner" leads to "deep/dir",
// and "real/to-etc" leads out of the home. GoogleTest constructs a new fixture for each test, so
// folders and links added by one test do not reach another.
class SafetyGuardCheck : public ::testing::Test {
 protected:
  // The order matters: "real" must exist before a link can be created inside it, and
  // create_symlink throws if it cannot make the link.
  void SetUp() override {
    env_.file("real/item.txt", "x");
    env_.folder("real/sub");
    env_.folder("deep/dir");
    fs::create_symlink(env_.home() / "real", env_.home() / "link");
    fs::create_symlink(env_.home() / "deep/dir", env_.home() / "inner");
    fs::create_symlink("/etc", env_.home() / "real/to-etc");
  }
  // Joins plain text, so spellings such as "real//item.txt" or "link/../real/item.txt" reach the
  // guard exactly as written.
  std::string at(const char* relative) const { return env_.home().string() + "/" + relative; }

  test::TempHome env_;
};

TEST_F(SafetyGuardCheck, ParentReachedThroughSymbolicLinkIsRefused) {
  const SafetyGuard guard(env_.home().string());
  // The real place is allowed too: the link itself is what makes the item unsafe.
  EXPECT_EQ(guard.verdict(at("link/item.txt")), kAllowed);
  EXPECT_EQ(guard.verdict(at("real/item.txt")), kAllowed);
  // The reason shows the parent folder's real location followed by the item's own name: "link"
  // resolves to "real", giving "real/item.txt".
  EXPECT_EQ(guard.check(at("link/item.txt")),
            refused((kSymlinkText + at("real/item.txt") + kSymlinkEnd).c_str()));
  // The item need not exist. Its parent is still reached through the link, and that is enough to
  // refuse it.
  EXPECT_EQ(guard.check(at("link/missing")),
            refused((kSymlinkText + at("real/missing") + kSymlinkEnd).c_str()));
}

// A path passes when resolving its parent on disk gives the same folder as tidying its text. For
// "link/../real/item.txt" both ways lead to "real": the link ends in "real", whose parent is the
// home folder again. Missing items and missing parents pass as well.
TEST_F(SafetyGuardCheck, PlainPathsAndLinksThemselvesAreAllowed) {
  const SafetyGuard guard(env_.home().string());
  const std::string cases[] = {
      at("real/item.txt"),
      at("real//item.txt"),
      at("real/sub/"),
      at("real/missing"),
      at("not/there/at/all"),
      at("link"),         // a link is judged by its own location
      at("real/to-etc"),  // even when it points far away
      at("link/../real/item.txt"),
      at("real/sub/."),
  };
  for (const std::string& path : cases) EXPECT_EQ(guard.check(path), kAllowed) << path;
}

TEST_F(SafetyGuardCheck, DotDotAfterALinkIsFollowedOnDisk) {
  const SafetyGuard guard(env_.home().string());
  // "inner/.." is the folder "deep" on disk, not the home folder the text suggests.
  EXPECT_EQ(guard.verdict(at("inner/../x")), kAllowed);
  // "inner" leads to "deep/dir", whose parent is "deep", so the item on disk is "deep/x". The text
  // alone collapses to "x" in the home folder, which is why verdict allows it and check does not.
  EXPECT_EQ(guard.check(at("inner/../x")),
            refused((kSymlinkText + at("deep/x") + kSymlinkEnd).c_str()));
  // An item spelled "link/." is the folder the link leads to.
  EXPECT_EQ(guard.check(at("link/.")), refused((kSymlinkText + at("real") + kSymlinkEnd).c_str()));
}

// A clean resolves each folder once for all its items: what the first look found stands for
// the folder's other items (a link made later is the anchored removal's to refuse).
TEST_F(SafetyGuardCheck, AFolderIsResolvedOncePerMemo) {
  const SafetyGuard guard(env_.home().string());
  // Maps a parent folder, as named in the path, to the place it really leads to. The caller owns
  // it and passes it to every check that should share the lookups.
  SafetyGuard::ResolvedFolders folders;
  EXPECT_EQ(guard.check(at("real/item.txt"), folders), kAllowed);
  EXPECT_EQ(guard.check(at("real/other"), folders), kAllowed);
  EXPECT_EQ(guard.check(at("link/item.txt"), folders),
            refused((kSymlinkText + at("real/item.txt") + kSymlinkEnd).c_str()));
  // Three checks left two entries, because the first two items share the parent "real" and the
  // third came through "link".
  EXPECT_EQ(folders.size(), 2u);
  // The memo is what is consulted: a folder it says is elsewhere is refused as a link.
  folders[at("real")] = at("deep");
  // No "deep/item.txt" exists, so the path in this reason can come from nothing but the altered
  // memo entry.
  EXPECT_EQ(guard.check(at("real/item.txt"), folders),
            refused((kSymlinkText + at("deep/item.txt") + kSymlinkEnd).c_str()));
  // Without a memo the folder is looked up on disk again; the altered entry lives in the caller's
  // map and leaves the guard unaffected.
  EXPECT_EQ(guard.check(at("real/item.txt")), kAllowed);
}

// When both the path rules and the disk would object, the path rules give the reason.
// "link/../.ssh" passes through a link, yet its text tidies to ".ssh" and it is reported as a
// protected folder.
TEST_F(SafetyGuardCheck, PathVerdictComesFirst) {
  env_.folder(".ssh");
  fs::create_symlink(env_.home() / ".ssh", env_.home() / "keys");
  const SafetyGuard guard(env_.home().string());
  EXPECT_EQ(guard.check(at(".ssh/id_ed25519")), refused("Inside a protected area"));
  EXPECT_EQ(guard.check(at("link/../.ssh")), refused("Protected folder"));
  EXPECT_EQ(guard.check("relative"), refused("Not an absolute path"));
  // Nothing in the text "keys/id_ed25519" matches a protected entry, so the verdict lets it
  // through and the link lookup is what refuses it. The reason is the link, even though the real
  // place is protected too.
  EXPECT_EQ(guard.check(at("keys/id_ed25519")),
            refused((kSymlinkText + at(".ssh/id_ed25519") + kSymlinkEnd).c_str()));
}

}  // namespace
}  // namespace quillbay
