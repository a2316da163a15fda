/*
 * Tests a cache that keeps a provider's items in one JSON file per key, together with a
 * fingerprint and a date. Save writes the entry, and load returns it only if the file decodes, the
 * fingerprint is the same and the entry is less than a day old. The fingerprint is a SHA-256
 * digest over folder listings, so a change in the listed folders turns an old entry into a miss.
 * The tests pass in the current time themselves, build cache files by hand to try the reader, and
 * rebuild listing lines independently to check the digest.
 */
#include "core/providers/provider_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/json_util.h"
#include "core/platform/sha256.h"
#include "core/scan/app_support.h"
#include "core/scan/disk_usage.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The half second shows whether fractions survive the trip through JSON; 0.5 has an exact binary
// form, so this causes no rounding of its own.
const Date kSaved = dateFromSecondsSince2001(800'000'000.5);

std::string sha256Hex(std::string_view bytes) {
  return hexString(platform::sha256(bytes));
}

// Rebuilds one listing line: path, size, whole seconds of the modification time and file type,
// split by bars. It uses lstat so that a link describes itself and not its target. Masking with
// S_IFMT leaves out the permission bits, so a three-byte regular file ends in |32768. Call it only
// after the last change to the entry, as it reads the current state.
std::string statLine(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return path.string() + "|" + std::to_string(st.st_size) + "|" +
         std::to_string(st.st_mtim.tv_sec) + "|" + std::to_string(st.st_mode & S_IFMT) + "\n";
}

// Does not create the parent folder, so callers need an earlier save or create_directories. An
// existing file is rewritten in place, which leaves the time of its folder alone; the depth test
// relies on that.
void writeCacheFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One item with every optional field set and one with none, so that both forms pass through the
// file.
std::vector<FindingItem> sampleItems() {
  return {
      FindingItem::make("/home/x/miniconda3", fs::path("/home/x/miniconda3"), "miniconda3",
                        "~/miniconda3", 3500, kSaved, "/home/x/miniconda3"),
      FindingItem::make("bare", std::nullopt, "Bare item", std::nullopt, 7),
  };
}

class ProviderCacheTest : public ::testing::Test {
 protected:
  test::TempHome home;
};

TEST_F(ProviderCacheTest, KeysBecomeFileNamesWithSlashesWrittenAsUnderscores) {
  const fs::path folder = AppSupport::directory() / "provider-cache";
  EXPECT_EQ(ProviderCache::directory(), folder);
  EXPECT_EQ(ProviderCache::fileFor("conda/opt/x"), folder / "conda_opt_x.json");
  EXPECT_EQ(ProviderCache::fileFor("conda/Users/x/miniconda3"),
            folder / "conda_Users_x_miniconda3.json");
  EXPECT_EQ(ProviderCache::fileFor("homebrew"), folder / "homebrew.json");
  // Slashes are replaced before the name is judged, so this key becomes "_.." and is accepted,
  // while a bare ".." is refused.
  EXPECT_EQ(ProviderCache::fileFor("/.."), folder / "_...json");
  // Refused are the empty key, the two dot names and keys with control characters. The last one
  // needs its length of 3, as the text would otherwise end at the zero byte.
  for (std::string_view bad : {std::string_view(""), std::string_view("."), std::string_view(".."),
                               std::string_view("conda\n/x"), std::string_view("a\0b", 3)})
    EXPECT_EQ(ProviderCache::fileFor(bad), std::nullopt) << bad;
}

TEST_F(ProviderCacheTest, KeysThatAreNoPlainFileNameAreNeverStored) {
  ProviderCache::save("..", "f", sampleItems(), kSaved);
  ProviderCache::save("", "f", sampleItems(), kSaved);
  // A refused key must not even create the cache folder.
  EXPECT_FALSE(fs::exists(ProviderCache::directory()));
  EXPECT_EQ(ProviderCache::load("..", "f", kSaved), std::nullopt);
  ProviderCache::invalidate("..");  // nothing to do, nothing reported
}

TEST_F(ProviderCacheTest, LoadRightAfterSaveGivesTheItemsWithoutLocationsAndDates) {
  ProviderCache::save("conda/home/x/miniconda3", "abc", sampleItems(), kSaved);
  EXPECT_TRUE(fs::exists(ProviderCache::directory() / "conda_home_x_miniconda3.json"));

  std::optional<std::vector<FindingItem>> loaded =
      ProviderCache::load("conda/home/x/miniconda3", "abc", kSaved + 5s);
  ASSERT_TRUE(loaded);
  std::vector<FindingItem> expected = sampleItems();
  // Location and date are not written to the file, so a loaded item lacks them even if the saved
  // one had them.
  expected[0].url.reset();
  expected[0].modified.reset();
  EXPECT_EQ(*loaded, expected);

  // One differing letter in the fingerprint is a miss, and so is a key that was never saved.
  EXPECT_EQ(ProviderCache::load("conda/home/x/miniconda3", "abd", kSaved + 5s), std::nullopt);
  EXPECT_EQ(ProviderCache::load("conda/home/x/other", "abc", kSaved + 5s), std::nullopt);
}

TEST_F(ProviderCacheTest, AnEntryIsFreshForLessThanADayAndAlsoWhenDatedInTheFuture) {
  ProviderCache::save("homebrew", "f", sampleItems(), kSaved);
  // A day is 86,400 seconds and the limit is exclusive: an age of 86,399 is a hit, 86,400 a miss.
  // An entry from the future has a negative age, here -3,600, and so passes too.
  EXPECT_TRUE(ProviderCache::load("homebrew", "f", kSaved + 86'399s));
  EXPECT_FALSE(ProviderCache::load("homebrew", "f", kSaved + 86'400s));
  EXPECT_TRUE(ProviderCache::load("homebrew", "f", kSaved - 3600s));
  // A miss leaves the stale entry where it is.
  EXPECT_TRUE(fs::exists(*ProviderCache::fileFor("homebrew")));
}

TEST_F(ProviderCacheTest, AnEntryWithoutItemsIsAHit) {
  ProviderCache::save("homebrew", "f", {}, kSaved);
  std::optional<std::vector<FindingItem>> loaded = ProviderCache::load("homebrew", "f", kSaved);
  // A hit with no items differs from a miss: it says the provider found nothing, so the optional
  // must hold an empty list.
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
}

TEST_F(ProviderCacheTest, TheFileIsCompactJsonWithDatesSince2001AndNoAbsentKeys) {
  ProviderCache::save("conda/x", "fp", sampleItems(), kSaved);
  std::optional<std::string> text = platform::readFile(*ProviderCache::fileFor("conda/x"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find('\n'), std::string::npos);
  EXPECT_EQ(text->find(": "), std::string::npos);
  std::optional<json::Json> value = json::parse(*text);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["fingerprint"], "fp");
  EXPECT_DOUBLE_EQ((*value)["date"].get<double>(), 800'000'000.5);
  const json::Json& items = (*value)["items"];
  ASSERT_EQ(items.size(), 2u);
  // Whole objects are compared, so a stray key for the location or the date, or a null for an
  // absent field, would fail here.
  EXPECT_EQ(items[0], json::Json({{"id", "/home/x/miniconda3"},
                                  {"label", "miniconda3"},
                                  {"detail", "~/miniconda3"},
                                  {"bytes", 3500},
                                  {"token", "/home/x/miniconda3"}}));
  EXPECT_EQ(items[1], json::Json({{"id", "bare"}, {"label", "Bare item"}, {"bytes", 7}}));

  std::optional<std::vector<FindingItem>> loaded = ProviderCache::load("conda/x", "fp", kSaved);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE((*loaded)[1].detail);
  EXPECT_FALSE((*loaded)[1].token);
}

TEST_F(ProviderCacheTest, SlashesAreWrittenEscapedAndReadInEitherForm) {
  ProviderCache::save("conda/x", "fp/1", sampleItems(), kSaved);
  const std::string text = *platform::readFile(*ProviderCache::fileFor("conda/x"));
  EXPECT_NE(text.find(R"("fingerprint":"fp\/1")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("id":"\/home\/x\/miniconda3")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("detail":"~\/miniconda3")"), std::string::npos) << text;
  // Every slash in the file must have a backslash before it. The text begins with a brace, so
  // looking one character back stays within it.
  for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1))
    EXPECT_EQ(text[slash - 1], '\\') << text;
  ASSERT_TRUE(ProviderCache::load("conda/x", "fp/1", kSaved));
  EXPECT_EQ((*ProviderCache::load("conda/x", "fp/1", kSaved))[0].id, "/home/x/miniconda3");

  const std::string entry = R"({"fingerprint":"f/%","date":800000000,"items":[)"
                            R"({"id":"/a/%","label":"L","bytes":1,"token":"/a/%"}]})";
  for (const std::string& slash : {std::string("/"), std::string("\\/")}) {
    std::string written = entry;
    // The search goes on behind the inserted text. With the two-character form put in at position
    // 10, the new slash sits at 11 and the search resumes at 12; otherwise it would find its own
    // slash again and never end.
    for (size_t at = written.find('/'); at != std::string::npos;
         at = written.find('/', at + slash.size()))
      written.replace(at, 1, slash);
    // The save above has already created the folder this file goes into.
    writeCacheFile(*ProviderCache::fileFor("homebrew"), written);
    std::optional<std::vector<FindingItem>> loaded = ProviderCache::load("homebrew", "f/%", kSaved);
    ASSERT_TRUE(loaded) << written;
    EXPECT_EQ(*loaded,
              std::vector<FindingItem>{FindingItem::make("/a/%", std::nullopt, "L", std::nullopt, 1,
                                                         std::nullopt, std::string("/a/%"))})
        << written;
  }
}

TEST_F(ProviderCacheTest, ReadersAcceptAnyKeyOrderUnknownKeysAndNullOptionals) {
  const fs::path file = *ProviderCache::fileFor("homebrew");
  // Nothing has been saved in this test, so the folder has to be made by hand.
  fs::create_directories(file.parent_path());
  writeCacheFile(
      file,
      R"({"items":[{"token":null,"bytes":12,"extra":[1],"label":"L","id":"i","detail":null}],)"
      R"("version":3,"date":800000000,"fingerprint":"f"})");
  std::optional<std::vector<FindingItem>> loaded = ProviderCache::load("homebrew", "f", kSaved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded,
            std::vector<FindingItem>{FindingItem::make("i", std::nullopt, "L", std::nullopt, 12)});
}

TEST_F(ProviderCacheTest, AFileThatIsNoValidEntryIsAMissAndStaysUntilTheNextSave) {
  // A correct fingerprint and date, so that in the cases built on it only the items or the
  // trailing text can cause the miss.
  const std::string valid = R"("fingerprint":"f","date":800000000)";
  // One bad item spoils the whole entry; the good ones are not kept. A fractional size is refused
  // and not rounded, and 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit size.
  const std::vector<std::string> bad = {
      "",
      "not json at all",
      "[]",
      R"({"date":800000000,"items":[]})",
      R"({"fingerprint":"f","date":"2026-01-01T00:00:00Z","items":[]})",
      R"({"fingerprint":7,"date":800000000,"items":[]})",
      "{" + valid + R"(,"items":{}})",
      "{" + valid + R"(,"items":[{"id":"i","bytes":1}]})",
      "{" + valid + R"(,"items":[{"id":"i","label":"L","bytes":"12"}]})",
      "{" + valid + R"(,"items":[{"id":"i","label":"L","bytes":1.5}]})",
      "{" + valid + R"(,"items":[{"id":"i","label":"L","bytes":1,"detail":3}]})",
      "{" + valid + R"(,"items":[{"id":"i","label":"L","bytes":18446744073709551615}]})",
      "{" + valid + R"(,"items":[]})" + " trailing",
  };
  const fs::path file = *ProviderCache::fileFor("homebrew");
  fs::create_directories(file.parent_path());
  for (const std::string& text : bad) {
    writeCacheFile(file, text);
    EXPECT_EQ(ProviderCache::load("homebrew", "f", kSaved), std::nullopt) << text;
    // Load only reads: it neither deletes nor repairs a file it can't use.
    EXPECT_EQ(platform::readFile(file), text) << "left as it was";
  }
  // A save replaces the bad file that the loop left behind, and the entry then loads again.
  ProviderCache::save("homebrew", "f", {}, kSaved);
  EXPECT_TRUE(ProviderCache::load("homebrew", "f", kSaved));
}

TEST_F(ProviderCacheTest, ItemsWhoseTextsAreNotUtf8AreNotStored) {
  // The byte 0xFF never occurs in UTF-8, so the item can't be written as JSON. The save gives up
  // quietly, without leaving a partial file.
  ProviderCache::save("homebrew", "f",
                      {FindingItem::make("id", std::nullopt, "bad \xff label", std::nullopt, 1)},
                      kSaved);
  EXPECT_FALSE(fs::exists(*ProviderCache::fileFor("homebrew")));
}

TEST_F(ProviderCacheTest, InvalidateDeletesTheFileAndIgnoresAMissingOne) {
  // Nothing has been saved yet, so this call meets a missing file.
  ProviderCache::invalidate("homebrew");
  ProviderCache::save("homebrew", "f", sampleItems(), kSaved);
  ProviderCache::save("conda/x", "f", sampleItems(), kSaved);
  ProviderCache::invalidate("homebrew");
  EXPECT_FALSE(fs::exists(*ProviderCache::fileFor("homebrew")));
  EXPECT_EQ(ProviderCache::load("homebrew", "f", kSaved), std::nullopt);
  // Only the named key is dropped; its neighbour in the same folder still loads.
  EXPECT_TRUE(ProviderCache::load("conda/x", "f", kSaved));
}

TEST_F(ProviderCacheTest, EncodeAndDecodeAreInverse) {
  // The second item has no optional fields and a size of -1, which must come back unchanged: the
  // coding step doesn't judge sizes.
  ProviderCache::Entry entry{"fp", kSaved, {{"a", "A", "d", 5, "t"}, {"b", "B", {}, -1, {}}}};
  std::optional<std::string> text = ProviderCache::encode(entry);
  ASSERT_TRUE(text);
  std::optional<ProviderCache::Entry> back = ProviderCache::decode(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fingerprint, entry.fingerprint);
  EXPECT_EQ(back->items, entry.items);
  // The date travels as a number of seconds in floating point, so it is compared to within a
  // microsecond and not for equality.
  EXPECT_NEAR(secondsSince2001(back->date), secondsSince2001(entry.date), 1e-6);
}

// Fingerprints.

TEST_F(ProviderCacheTest, FingerprintOfNoPathsIsTheDigestOfNothing) {
  // This is the SHA-256 digest of empty input, so neither the depth nor a header is mixed into the
  // hash.
  EXPECT_EQ(ProviderCache::fingerprint({}, 2),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(ProviderCacheTest, FingerprintDoesNotDependOnTheOrderOfThePaths) {
  const std::string a = home.folder("a").string();
  const std::string b = home.file("b/file", "x").parent_path().string();
  // The paths are sorted before hashing, so callers may collect them in any order.
  EXPECT_EQ(ProviderCache::fingerprint({b, a}, 2), ProviderCache::fingerprint({a, b}, 2));
}

TEST_F(ProviderCacheTest, AFolderThatCannotBeListedContributesEmptySetSignAndItsPath) {
  const std::string missing = home.path("missing").string();
  const std::string file = home.file("plain-file", "x").string();
  // The sign stands directly before the path, with no line feed or separator after it. A plain
  // file given as a root is treated like a missing folder.
  EXPECT_EQ(ProviderCache::fingerprint({missing}, 2), sha256Hex("\u2205" + missing));
  EXPECT_EQ(ProviderCache::fingerprint({file}, 2), sha256Hex("\u2205" + file));
  EXPECT_EQ(ProviderCache::fingerprint({missing, file}, 2),
            sha256Hex("\u2205" + missing + "\u2205" + file));

  const std::string before = ProviderCache::fingerprint({missing}, 2);
  fs::create_directory(missing);
  // Once the folder exists it can be listed, so the sign and path drop out of the hash. Creating a
  // watched folder thus invalidates the entry, even while it is empty.
  EXPECT_NE(ProviderCache::fingerprint({missing}, 2), before);
}

TEST_F(ProviderCacheTest, ListingLinesNameEachEntrysPathSizeTimeAndTypeInNameOrder) {
  const fs::path root = home.folder("pkgs");
  const fs::path file = home.file("pkgs/b.tar.bz2", "abc");
  const fs::path sub = home.folder("pkgs/a-1.0");
  const fs::path inner = home.file("pkgs/a-1.0/info.json", "{}");
  const fs::path deep = home.file("pkgs/a-1.0/lib/deep.py", "pass");
  const fs::path hidden = home.file("pkgs/.hidden", "");
  const fs::path target = home.file("elsewhere/inside", "zz");
  const fs::path link = root / "c-link";
  // Points to a folder with a file in it. If links were followed, a line for "inside" would show
  // up and change the digest.
  fs::create_directory_symlink(target.parent_path(), link);
  // The date given ends in half a second, but a line holds whole seconds only.
  ASSERT_TRUE(test::setModificationDate(file, kSaved));

  // Sorted by name: ".hidden", "a-1.0" (then its own entries), "b.tar.bz2", "c-link". The
  // link is listed as a link and never followed; "lib" is listed but not entered at depth 2.
  const std::string expected = statLine(hidden) + statLine(sub) + statLine(inner) +
                               statLine(sub / "lib") + statLine(file) + statLine(link);
  // These three checks guard the expected text itself: 40960 is the type of a link, 16384 that of
  // a folder, and 3 the size of "abc". Without them, a mistake in statLine would surface only as
  // an unreadable digest mismatch.
  EXPECT_NE(expected.find("|40960\n"), std::string::npos);
  EXPECT_NE(expected.find("|16384\n"), std::string::npos);
  EXPECT_NE(expected.find("|3|"), std::string::npos);
  EXPECT_EQ(ProviderCache::fingerprint({root.string()}, 2), sha256Hex(expected));

  platform::Sha256 hasher;
  // Limited to one level, the listing keeps the line of "a-1.0" but drops those of the entries
  // inside it. The caller owns the hasher and finishes it, so several listings can feed one
  // digest.
  ProviderCache::hashListing(root.string(), 1, 1, hasher);
  EXPECT_EQ(hexString(hasher.finish()),
            sha256Hex(statLine(hidden) + statLine(sub) + statLine(file) + statLine(link)));
}

TEST_F(ProviderCacheTest, WithDepthTwoOnlyChangesInTheFirstTwoLevelsAreSeen) {
  const std::string root = home.folder("Cellar").string();
  const fs::path shallow = home.file("Cellar/wget/INSTALL_RECEIPT.json", "v1");
  // Below the root, "wget" is level one, "1.21" level two and this file level three, so it gets no
  // line of its own.
  const fs::path deep = home.file("Cellar/wget/1.21/wget", "binary");
  const std::string before = ProviderCache::fingerprint({root}, 2);

  // A file inside a sub-folder's sub-folder is on no listed line; rewriting it in place
  // changes neither that folder's size nor its time.
  writeCacheFile(deep, "a much longer binary than before");
  EXPECT_EQ(ProviderCache::fingerprint({root}, 2), before);

  // The text grows from 2 to 11 bytes, so the line changes through its size even if both writes
  // fall within the same second.
  writeCacheFile(shallow, "version two");
  EXPECT_NE(ProviderCache::fingerprint({root}, 2), before);
}

}  // namespace
}  // namespace quillbay
