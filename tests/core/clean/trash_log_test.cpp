/*
 * Drives TrashLog against a temporary home: the fixture puts a log in a data folder there, and the
 * tests move items to the Trash, read the records back and check both the disk and the text of the
 * log file. A move leaves lines in a journal beside the log, and reading, settling or the end of a
 * list folds these into the log as records. putBack takes such a record, renames the item to where
 * it was and drops the record. Crashes, rival processes and missing permissions are played out in
 * child processes, so that the parent survives to inspect what they left. Since all state lies in
 * the folder, a second TrashLog on it stands for another process or the next start.
 */
#include "core/clean/trash_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <unordered_set>

#include "core/clean/trash_record_codec.h"
#include "core/platform/atomic_file.h"
#include "core/platform/dates.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "core/scan/app_support.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using test::exitStatusOf;
using test::forkRunning;
namespace fs = std::filesystem;
using Record = TrashLog::Record;
using Case = TrashLog::PutBackError::Case;

// Upper case, because ids are given back in that form and the tests compare them as plain strings.
constexpr const char* kUuidA = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
constexpr const char* kUuidB = "0E984725-C51C-4BF4-9960-E1C80E27ABA0";
constexpr const char* kUuidC = "AE3D2A1B-0000-4000-8000-000000000001";

// A log on a folder of a temporary home, installed as the shared one for the test.
class TrashLogTest : public ::testing::Test {
 protected:
  // The shared log is saved before it is replaced, so the destructor can put it back for the tests
  // that follow.
  TrashLogTest() : folder_(home_.path("data")), log_(std::make_shared<TrashLog>(folder_)) {
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
  }
  // This body runs before the members are destroyed, so the shared log is switched back while the
  // temporary home still exists.
  ~TrashLogTest() override { TrashLog::setShared(previous_); }

  std::string fileText() { return platform::readFile(log_->url()).value_or("<missing>"); }
  // Returns void because ASSERT_TRUE needs it. A failed write ends this helper with a fatal
  // failure but does not by itself stop the calling test.
  void writeLog(const std::string& text) {
    ASSERT_TRUE(platform::writeFileAtomically(log_->url(), text));
  }
  // A record whose item exists in a (fake) place unless told otherwise.
  Record record(const std::string& id, const std::string& name, double since2001 = 1000,
                bool present = true) {
    // device and inode stay unset, which putBack takes as having no identity to check.
    Record r;
    r.id = id;
    r.original = home_.path(name).string();
    r.inTrash = home_.path("gone/" + name).string();
    // The file has to be on disk: append prunes records whose inTrash path holds nothing.
    if (present) r.inTrash = home_.file("present/" + name, "x").string();
    r.label = name;
    r.bytes = 4096;
    r.date = dateFromSecondsSince2001(since2001);
    return r;
  }
  // Keeps order and duplicates, so comparing the result checks the sequence as well as the
  // membership.
  std::vector<std::string> ids(const std::vector<Record>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
  }
  // The folder must exist, or the iterator throws. Directory order is unspecified, so callers look
  // at the count or at a single copy.
  std::vector<std::string> corruptCopies() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename();
      if (name.starts_with("corrupt-")) names.push_back(name);
    }
    return names;
  }

  // Declared first because folder_ is computed from it and log_ from folder_. Members are
  // destroyed in reverse order, so the home outlives the log.
  test::TempHome home_;
  fs::path folder_;
  std::shared_ptr<TrashLog> log_;
  std::shared_ptr<TrashLog> previous_;
};

TEST_F(TrashLogTest, LogFileSitsInItsFolder) {
  EXPECT_EQ(log_->url(), folder_ / "trash-log.json");
  // The fixture only names this folder, so its presence shows that the log makes it without any
  // record being written.
  EXPECT_TRUE(fs::is_directory(folder_));
  TrashLog defaultLog;
  EXPECT_EQ(defaultLog.url(), AppSupport::directory() / "trash-log.json");
  EXPECT_TRUE(fs::is_directory(AppSupport::directory()));
}

TEST_F(TrashLogTest, SharedLogCanBeReplaced) {
  EXPECT_EQ(TrashLog::shared(), log_);
  auto other = std::make_shared<TrashLog>(home_.path("other"));
  TrashLog::setShared(other);
  EXPECT_EQ(TrashLog::shared(), other);
  // Null is ignored and the last log stays installed, so users of the shared log keep a usable
  // pointer.
  TrashLog::setShared(nullptr);
  EXPECT_EQ(TrashLog::shared(), other);
}

TEST_F(TrashLogTest, PutBackErrorsCarryTheirTexts) {
  // EXPECT_STREQ compares the characters. what() gives a char pointer, and EXPECT_EQ would compare
  // addresses.
  EXPECT_STREQ(TrashLog::PutBackError(Case::goneFromTrash).what(),
               "It's no longer in the Trash (emptied or moved).");
  EXPECT_STREQ(TrashLog::PutBackError(Case::somethingAlreadyThere).what(),
               "Something new already sits at the original location — left both alone.");
  EXPECT_STREQ(
      TrashLog::PutBackError(Case::notTheSameItem).what(),
      "The item in the Trash isn't the one Quillbay moved — open the Trash to check it yourself.");
  EXPECT_EQ(TrashLog::PutBackError(Case::notTheSameItem).which(), Case::notTheSameItem);
}

TEST_F(TrashLogTest, MovingAnEmptyListTouchesNothing) {
  EXPECT_TRUE(log_->moveToTrash({}).empty());
  // Not even an empty "[]" is written.
  EXPECT_FALSE(fs::exists(log_->url()));
}

// A data folder the log cannot be written in blames the log, not the item, and nothing is
// lost: the item stays where it was and the Trash takes nothing it could not record. Run
// unprivileged: root writes through any permission.
TEST_F(TrashLogTest, AReadOnlyDataFolderLeavesTheItemInPlaceAndSaysWhy) {
  fs::create_directories(folder_);
  const fs::path file = home_.file("Docs/report.pdf", "pdf");
  const int code = test::runUnprivileged(home_.root(), [&]() -> int {
    // Read and execute still let the child list and enter the folder, but no file can be created
    // or renamed in it.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string said;
    try {
      // Built after the permissions change, so this log meets the folder as read-only from its
      // construction on.
      TrashLog(folder_).moveToTrash({file});
    } catch (const TrashLog::NotRecorded& error) {
      said = error.what();
    }
    // Writable again before the checks, whichever way they turn out.
    fs::permissions(folder_, fs::perms::owner_all);
    CHILD_CHECK(said == TrashLog::NotRecorded::text(TrashLog::NotRecorded::Case::logUnwritable));
    CHILD_CHECK(platform::readFile(file) == "pdf");
    const fs::path files = home_.path(".local/share/Trash/files");
    // Both outcomes count as nothing taken: the Trash was never created, or it was created and
    // holds no item.
    CHILD_CHECK(!fs::exists(files) || fs::is_empty(files));
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(TrashLogTest, MovesAndRecordsEachItem) {
  fs::path file = home_.file("Docs/a file.txt", std::string(10000, 'a'));
  fs::path folder = home_.folder("Docs/build");
  home_.file("Docs/build/x.o", "x");
  struct stat before {};
  // Taken before the move, as the path is empty afterwards. A rename within one file system keeps
  // device and inode, so the record has to carry these values.
  ASSERT_EQ(::lstat(file.c_str(), &before), 0);
  auto start = std::chrono::system_clock::now();
  TrashLog::Moves moved = log_->moveToTrash({file, folder});
  auto end = std::chrono::system_clock::now();

  fs::path files = home_.path(".local/share/Trash/files");
  // The result pairs each original with its place in the Trash, in the order of the request.
  EXPECT_EQ(moved, (TrashLog::Moves{{file, files / "a file.txt"}, {folder, files / "build"}}));
  std::vector<Record> records = log_->records();
  ASSERT_EQ(records.size(), 2u);
  const Record& first = records[0];
  EXPECT_EQ(first.original, file.string());
  EXPECT_EQ(first.inTrash, (files / "a file.txt").string());
  EXPECT_EQ(first.label, "a file.txt");
  // The recorded size is the space taken on disk, not the length. st_blocks counts units of 512
  // bytes: with 4096-byte blocks, 10000 bytes typically fill three of them, so 24 * 512 = 12288.
  EXPECT_EQ(first.bytes, static_cast<std::int64_t>(before.st_blocks) * 512);
  EXPECT_EQ(first.device, static_cast<std::uint64_t>(before.st_dev));
  EXPECT_EQ(first.inode, static_cast<std::uint64_t>(before.st_ino));
  // The stored date keeps sub-second precision as a double, so allow its rounding.
  EXPECT_GE(first.date, start - std::chrono::milliseconds(1));
  EXPECT_LE(first.date, end + std::chrono::milliseconds(1));
  EXPECT_EQ(records[1].label, "build");
  EXPECT_NE(first.id, records[1].id);

  // Compact, slashes escaped, upper-case UUIDs, dates as seconds since 2001.
  std::string text = fileText();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // The path is absolute and so holds a slash. With slashes written as \/ its raw form cannot
  // appear, and the next check finds the escaped form.
  EXPECT_EQ(text.find("\"original\":\"" + file.string()), std::string::npos);
  EXPECT_NE(text.find(json::escapeSlashes(file.string())), std::string::npos);
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed);
  const auto& object = (*parsed)[0];
  // The eight keys are id, original, inTrash, label, bytes, date, device and inode. The last two
  // are there because a real move records the identity.
  EXPECT_EQ(object.size(), 8u);
  EXPECT_TRUE(object["date"].is_number_float());
  EXPECT_NEAR(object["date"].get<double>(), secondsSince2001(first.date), 1e-3);
  EXPECT_EQ(object["id"].get<std::string>(), first.id);
  // 32 hexadecimal digits and four hyphens make 36 characters.
  EXPECT_EQ(first.id.size(), 36u);
  EXPECT_EQ(first.id.find_first_of("abcdef"), std::string::npos);
}

TEST_F(TrashLogTest, LabelFunctionNamesEachRecord) {
  fs::path a = home_.file("a", "1");
  fs::path b = home_.file("b", "2");
  std::vector<fs::path> asked;
  // Collecting the arguments shows that the function is asked once per item, in order, and with
  // the original path instead of the one in the Trash.
  log_->moveToTrash({a, b}, [&](const fs::path& item) {
    asked.push_back(item);
    return "label of " + item.filename().string();
  });
  EXPECT_EQ(asked, (std::vector<fs::path>{a, b}));
  auto records = log_->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].label, "label of a");
  EXPECT_EQ(records[1].label, "label of b");
}

TEST_F(TrashLogTest, AFailedItemIsThrownAfterTheOthersAreRecorded) {
  fs::path good = home_.file("good", "g");
  fs::path later = home_.file("later", "l");
  fs::path missing = home_.path("missing");
  // The missing item sits in the middle on purpose. The move goes on to the last item and throws
  // afterwards, so a caller that catches this must not assume that nothing was moved.
  EXPECT_THROW(log_->moveToTrash({good, missing, later}), fs::filesystem_error);
  auto records = log_->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].original, good.string());
  EXPECT_EQ(records[1].original, later.string());
  EXPECT_FALSE(fs::exists(good));
  EXPECT_FALSE(fs::exists(later));
}

TEST_F(TrashLogTest, TrashRecordsOneItemWithItsLabel) {
  fs::path a = home_.file("a.txt", "a");
  fs::path b = home_.file("b.txt", "b");
  // Without a label, the file name is used.
  log_->trash(a);
  log_->trash(b, "Bee");
  auto records = log_->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].label, "a.txt");
  EXPECT_EQ(records[1].label, "Bee");
  EXPECT_EQ(records[1].inTrash, home_.path(".local/share/Trash/files/b.txt").string());
}

TEST_F(TrashLogTest, TrashThatFailsRecordsNothing) {
  EXPECT_THROW(log_->trash(home_.path("missing")), fs::filesystem_error);
  // The failed move leaves no log file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(log_->url()));
}

TEST_F(TrashLogTest, DecodingIsAllOrNothing) {
  std::string present = home_.file("present/item", "x").string();
  // Builds the text of one record. A field is replaced by naming it in without and adding the new
  // value through extra, which brings its own leading comma: object(",\"bytes\":1.5", "bytes")
  // gives the other five fields and then bytes as 1.5. Without the removal the key would appear
  // twice.
  auto object = [&](const std::string& extra, const std::string& without = "") {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"id", "\"" + std::string(kUuidA) + "\""},
        {"original", "\"\\/h\\/item\""},
        {"inTrash", "\"" + json::escapeSlashes(present) + "\""},
        {"label", "\"item\""},
        {"bytes", "4096"},
        {"date", "789000000.25"}};
    std::string text = "{";
    for (const auto& [key, value] : fields) {
      if (key == without) continue;
      // The text is longer than "{" once a field has been written, so no comma leads even when the
      // first field is left out.
      if (text.size() > 1) text += ",";
      text += "\"" + key + "\":" + value;
    }
    return text + extra + "}";
  };
  // Inside this test the name hides the alias for the put back cases.
  struct Case {
    std::string name, text;
    size_t records;
  };
  // One bad record empties the whole list: "no label" starts with a good record and still expects
  // 0. Unknown keys and a null device are accepted, and two records with the same id both count.
  for (const auto& c : std::vector<Case>{
           {"plain", "[" + object("") + "]", 1},
           {"device and inode", "[" + object(",\"device\":2049,\"inode\":77") + "]", 1},
           {"null device", "[" + object(",\"device\":null") + "]", 1},
           {"unknown keys", "[" + object(",\"extra\":[1]") + "]", 1},
           {"plain slashes", "[" + object("") + "," + object("") + "]", 2},
           {"empty array", "[]", 0},
           {"no label", "[" + object("") + "," + object("", "label") + "]", 0},
           {"no id", "[" + object("", "id") + "]", 0},
           {"no date", "[" + object("", "date") + "]", 0},
           {"bytes as text", "[" + object(",\"bytes\":\"1\"", "bytes") + "]", 0},
           {"fractional bytes", "[" + object(",\"bytes\":1.5", "bytes") + "]", 0},
           {"negative device", "[" + object(",\"device\":-1") + "]", 0},
           {"device as text", "[" + object(",\"inode\":\"77\"") + "]", 0},
           {"id not a UUID", "[" + object(",\"id\":\"nope\"", "id") + "]", 0},
           {"not an array", object(""), 0},
           {"garbage", "[{", 0},
           {"empty file", "", 0},
       }) {
    writeLog(c.text);
    EXPECT_EQ(log_->records().size(), c.records) << c.name;
    // The item exists on disk, so restorable has nothing to filter out and must agree with
    // records.
    EXPECT_EQ(log_->restorable().size(), c.records) << c.name;
  }
  writeLog("[" + object(",\"device\":2049,\"inode\":77") + "]");
  Record r = log_->records().at(0);
  EXPECT_EQ(r.original, "/h/item");
  EXPECT_EQ(r.device, 2049u);
  EXPECT_EQ(r.inode, 77u);
  // A quarter is exact in binary, so the fraction survives the text and can be compared without a
  // tolerance.
  EXPECT_EQ(r.date, dateFromSecondsSince2001(789000000.25));
  // A lower-case id reads as its canonical upper-case form.
  std::string lower = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  writeLog("[" + object(",\"id\":\"" + lower + "\"", "id") + "]");
  EXPECT_EQ(log_->records().at(0).id, kUuidA);
}

TEST_F(TrashLogTest, EncodingLeavesOutAbsentDeviceAndInode) {
  Record withIdentity = record(kUuidA, "a");
  withIdentity.device = 5;
  withIdentity.inode = 6;
  log_->append({withIdentity, record(kUuidB, "b")});
  auto parsed = json::parse(fileText());
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)[0]["device"], 5);
  EXPECT_EQ((*parsed)[0]["inode"], 6);
  // The key itself has to be missing. A null would also decode as absent, but it is not what gets
  // written.
  EXPECT_FALSE((*parsed)[1].contains("device"));
  EXPECT_FALSE((*parsed)[1].contains("inode"));
  auto records = log_->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].device, 5u);
  EXPECT_EQ(records[1].device, std::nullopt);
  EXPECT_EQ(records[1].original, home_.path("b").string());
}

TEST_F(TrashLogTest, AppendDropsRecordsWhoseItemLeftTheTrash) {
  Record a = record(kUuidA, "a");
  // The item of b was never created, so its record is dropped by the same append that brings it.
  log_->append({a, record(kUuidB, "b", 1000, false)});
  EXPECT_EQ(ids(log_->records()), std::vector<std::string>{kUuidA});

  // Emptied from the Trash later: gone at the next append.
  fs::remove(a.inTrash);
  Record c = record(kUuidC, "c");
  // Now both the stored record and the new one point at nothing, so the append has to prune old
  // and new alike and leaves an empty array, not a missing file.
  fs::remove(c.inTrash);
  log_->append({c});
  EXPECT_TRUE(log_->records().empty());
  EXPECT_EQ(fileText(), "[]");

  log_->append({});  // nothing at all happens
  EXPECT_EQ(fileText(), "[]");
}

TEST_F(TrashLogTest, RemoveDropsEveryRecordWithTheId) {
  Record gone = record(kUuidC, "c");
  // Two records share an id, and append keeps both. The item of c is deleted below so that any
  // pruning by remove would show up as a missing id.
  log_->append({record(kUuidA, "a"), record(kUuidB, "b"), record(kUuidA, "a2"), gone});
  fs::remove(gone.inTrash);
  log_->remove(kUuidA);
  // remove does not prune.
  EXPECT_EQ(ids(log_->records()), (std::vector<std::string>{kUuidB, kUuidC}));
  fs::remove(log_->url());
  // A missing log counts as empty, and remove still writes the file although there is nothing to
  // drop.
  log_->remove(kUuidA);
  EXPECT_EQ(fileText(), "[]");
}

TEST_F(TrashLogTest, RestorableIsNewestFirstWithFileOrderForEqualDates) {
  log_->append({record(kUuidA, "a", 100), record(kUuidB, "b", 300), record(kUuidC, "c", 100)});
  // The date 300 comes first. The two dates of 100 tie and keep their file order, A before C, so
  // the sort has to be stable.
  EXPECT_EQ(ids(log_->restorable()), (std::vector<std::string>{kUuidB, kUuidA, kUuidC}));
  // Index 1 is B in file order. Its item vanishing hides it from restorable at once, while the log
  // keeps all three records until an append prunes them.
  fs::remove(log_->records()[1].inTrash);
  EXPECT_EQ(ids(log_->restorable()), (std::vector<std::string>{kUuidA, kUuidC}));
  EXPECT_EQ(log_->records().size(), 3u);
}

TEST_F(TrashLogTest, AnUndecodableLogIsMovedAsideBeforeTheNextWrite) {
  // The first text is not JSON. The second is valid JSON whose record lacks most fields, and it
  // counts as undecodable just the same.
  for (const std::string& text :
       {std::string("{broken"), std::string("[{\"id\":\"") + kUuidA + "\"}]"}) {
    SCOPED_TRACE(text);
    // Clears the copy of the previous round, so the count of one below belongs to this text.
    for (const auto& name : corruptCopies()) fs::remove(folder_ / name);
    writeLog(text);
    EXPECT_TRUE(log_->records().empty());
    EXPECT_TRUE(corruptCopies().empty());  // reading alone changes nothing
    log_->append({record(kUuidB, "b")});
    auto copies = corruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].ends_with("-trash-log.json"));
    // The copy holds the damaged text unchanged, so nothing is lost by starting a new log.
    EXPECT_EQ(platform::readFile(folder_ / copies[0]), text);
    EXPECT_EQ(ids(log_->records()), std::vector<std::string>{kUuidB});
  }
  // remove() does the same.
  for (const auto& name : corruptCopies()) fs::remove(folder_ / name);
  writeLog("not json");
  // No record matches the id, yet remove still rewrites the log and so has to save the damaged
  // text first.
  log_->remove(kUuidB);
  ASSERT_EQ(corruptCopies().size(), 1u);
  EXPECT_EQ(fileText(), "[]");
}

TEST_F(TrashLogTest, HashAndEqualityCoverEveryField) {
  Record a = record(kUuidA, "a");
  Record b = a;
  EXPECT_EQ(a, b);
  // Equal records must hash alike. Nothing is asserted about the hashes of unequal ones, since
  // collisions are allowed.
  EXPECT_EQ(std::hash<Record>{}(a), std::hash<Record>{}(b));
  // Going from absent to 1 in this one optional field is enough to make the records differ.
  b.inode = 1;
  EXPECT_NE(a, b);
  std::unordered_set<Record> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

TEST_F(TrashLogTest, PutBackRestoresTheItemAndDropsItsRecord) {
  fs::path item = home_.file("Docs/Old/file.txt", "content");
  log_->trash(item);
  Record r = log_->records().at(0);
  auto info = platform::trashInfoFileFor(r.inTrash);
  // Asserted, not expected, because info is dereferenced further down.
  ASSERT_TRUE(info && fs::exists(*info));
  fs::remove_all(home_.path("Docs"));  // its folder is made again
  log_->putBack(r);
  EXPECT_EQ(platform::readFile(item), "content");
  EXPECT_FALSE(fs::exists(r.inTrash));
  // Both halves of the Trash entry have to go: the item and the .trashinfo that described it.
  EXPECT_FALSE(fs::exists(*info));
  EXPECT_TRUE(log_->records().empty());
}

// A folder on the way back swapped for a link: nothing is made through it and the item
// stays in the Trash with its record.
TEST_F(TrashLogTest, PutBackMakesNoFolderThroughALink) {
  fs::path item = home_.file("Docs/Old/file.txt", "content");
  log_->trash(item);
  Record r = log_->records().at(0);
  fs::remove_all(home_.path("Docs"));
  const fs::path elsewhere = home_.folder("elsewhere");
  // The original lies at Docs/Old/file.txt, so creating Old through this link would make it inside
  // elsewhere.
  fs::create_directory_symlink(elsewhere, home_.path("Docs"));
  try {
    log_->putBack(r);
    ADD_FAILURE() << "put back through a link";
  } catch (const fs::filesystem_error& error) {
    // ELOOP tells a link in the path apart from a missing folder or a lack of permission, which
    // would also arrive as filesystem_error.
    EXPECT_EQ(error.code().value(), ELOOP);
  }
  EXPECT_FALSE(fs::exists(elsewhere / "Old"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(platform::readFile(r.inTrash), "content");
  EXPECT_EQ(log_->records().size(), 1u);
}

// A trashed symbolic link is the item itself: whether it leads anywhere does not matter to
// the list, the fold or the put back.
TEST_F(TrashLogTest, ATrashedDanglingLinkStaysRestorableAndGoesBackAsALink) {
  const fs::path link = home_.path("Docs/link");
  home_.folder("Docs");
  fs::create_symlink(home_.path("nowhere"), link);
  log_->trash(link);
  const Record r = log_->records().at(0);
  // symlink_status looks at the link itself. A check that follows links would report this one as
  // missing, since its target does not exist.
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(r.inTrash)));

  log_->append({record(kUuidA, "a")});  // a fold
  // The trashed link is dated now and the added record 1000 seconds into 2001, so the link comes
  // first.
  EXPECT_EQ(ids(log_->restorable()), (std::vector<std::string>{r.id, kUuidA}));
  log_->putBack(r);
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(fs::read_symlink(link), home_.path("nowhere"));
  // Asked through symlink_status again: a dangling link still lying in the Trash would otherwise
  // pass as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(r.inTrash)));
  EXPECT_EQ(ids(log_->records()), std::vector<std::string>{kUuidA});
}

// Runs putBack and gives the case it threw, or nothing when it did not throw.
std::optional<Case> putBackFailure(TrashLog& log, const Record& r) {
  // Other exceptions, such as filesystem_error, pass through and fail the calling test.
  try {
    log.putBack(r);
  } catch (const TrashLog::PutBackError& error) {
    return error.which();
  }
  return std::nullopt;
}

// A put back stopped between its rename and its removal of the .trashinfo leaves the
// .trashinfo of an item no longer there; the next put back of that record, and the next move
// to the Trash, tidy it. A .trashinfo our log never wrote stays.
TEST_F(TrashLogTest, AnOrphanTrashInfoOfAnInterruptedPutBackIsTidied) {
  for (const bool byNextMove : {false, true}) {
    SCOPED_TRACE(byNextMove ? "by the next move" : "by the next put back");
    fs::path item = home_.file("Docs/file.txt", "content");
    log_->trash(item);
    const Record r = log_->records().at(0);
    const fs::path info = *platform::trashInfoFileFor(r.inTrash);
    fs::rename(r.inTrash, item);  // the put back's rename, and no more
    // It names the same original path as our own entry, but no record points to it. Tidying that
    // went by Path alone would delete it.
    const fs::path foreign = info.parent_path() / "not-ours.trashinfo";
    test::writeFile(foreign, "[Trash Info]\nPath=" + item.string() + "\nDeletionDate=x\n");
    if (byNextMove) {
      log_->trash(home_.file("other", "x"));
    } else {
      // The put back reports that the item is gone and tidies the record and its .trashinfo all
      // the same.
      EXPECT_EQ(putBackFailure(*log_, r), Case::goneFromTrash);
    }
    // Reading the log folds the move into it.
    for (const Record& left : log_->records()) EXPECT_NE(left.id, r.id);
    EXPECT_FALSE(fs::exists(info));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(platform::readFile(item), "content");
    // Both leftovers are removed so that the second round starts from the same state as the first.
    fs::remove(foreign);
    fs::remove(item);
  }
}

TEST_F(TrashLogTest, PutBackOfAnItemGoneFromTheTrashDropsTheRecord) {
  fs::path item = home_.file("f", "f");
  log_->trash(item);
  Record r = log_->records().at(0);
  fs::remove(r.inTrash);
  EXPECT_EQ(putBackFailure(*log_, r), Case::goneFromTrash);
  // The error is thrown, but the record goes too, as it has nothing left to restore.
  EXPECT_TRUE(log_->records().empty());
  EXPECT_FALSE(fs::exists(item));
}

TEST_F(TrashLogTest, PutBackLeavesBothAloneWhenSomethingIsAtTheOriginal) {
  fs::path item = home_.file("f", "old");
  log_->trash(item);
  Record r = log_->records().at(0);
  // Fills the place the trashed item has just left, so a plain rename back would overwrite the new
  // file.
  home_.file("f", "new");
  EXPECT_EQ(putBackFailure(*log_, r), Case::somethingAlreadyThere);
  EXPECT_EQ(platform::readFile(item), "new");
  EXPECT_EQ(platform::readFile(r.inTrash), "old");
  // The record stays, so the put back can be tried again once the place is free.
  EXPECT_EQ(log_->records().size(), 1u);
}

TEST_F(TrashLogTest, PutBackChecksTheIdentityOnlyWhenRecorded) {
  fs::path item = home_.file("f", "moved");
  log_->trash(item);
  Record r = log_->records().at(0);
  // Someone replaced what sits in the Trash under that name (the new file is made before the
  // old one goes, so it cannot get the same inode).
  ASSERT_TRUE(platform::writeFileAtomically(r.inTrash, "other"));
  // The path is the recorded one but the inode is not, so the item is refused and its record kept.
  EXPECT_EQ(putBackFailure(*log_, r), Case::notTheSameItem);
  EXPECT_FALSE(fs::exists(item));
  EXPECT_EQ(log_->records().size(), 1u);

  // A copy of the record without its identity, for which the path alone has to be enough.
  Record unchecked = r;
  unchecked.device.reset();
  unchecked.inode.reset();
  log_->putBack(unchecked);
  EXPECT_EQ(platform::readFile(item), "other");
  // The record is dropped although the one passed in no longer equals the stored one field by
  // field.
  EXPECT_TRUE(log_->records().empty());
}

TEST_F(TrashLogTest, PutBackRefusesForgedRecords) {
  fs::path item = home_.file("f", "f");
  log_->trash(item);
  Record genuine = log_->records().at(0);
  fs::path outside = home_.file("secret/data", "mine");
  struct Forged {
    std::string name, inTrash, original;
  };
  // The first two cases point inTrash at something that is no item in the Trash's files folder;
  // the others spell the original in a form that is not a plain absolute path. Several of those
  // lead to the free place the item came from, so it is the spelling that gets refused.
  for (const auto& f : std::vector<Forged>{
           {"outside the Trash", outside.string(), home_.path("copy").string()},
           {"the Trash's info folder", platform::trashInfoFileFor(genuine.inTrash)->string(),
            home_.path("i").string()},
           {"relative original", genuine.inTrash, "f"},
           {"dotdot original", genuine.inTrash, home_.path("x/../f").string()},
           {"dot original", genuine.inTrash, home_.path("./f").string()},
           {"doubled slash", genuine.inTrash, home_.home().string() + "//f"},
           {"trailing slash", genuine.inTrash, home_.path("f").string() + "/"},
       }) {
    Record forged = genuine;
    forged.inTrash = f.inTrash;
    forged.original = f.original;
    // Without an identity the inode check cannot refuse the record, which leaves the decision to
    // the path checks.
    forged.device.reset();
    forged.inode.reset();
    EXPECT_EQ(putBackFailure(*log_, forged), Case::notTheSameItem) << f.name;
  }
  EXPECT_EQ(platform::readFile(outside), "mine");
  EXPECT_TRUE(fs::exists(genuine.inTrash));
  EXPECT_EQ(log_->records().size(), 1u);
  // The genuine record still works after all the refusals, so none of them changed the entry or
  // the log.
  log_->putBack(genuine);
  EXPECT_EQ(platform::readFile(item), "f");
}

TEST_F(TrashLogTest, ConcurrentProcessesLoseNoRecord) {
  constexpr int kProcesses = 4;
  constexpr int kItems = 12;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    std::vector<fs::path> items;
    // Every process trashes items of the same names, so the Trash names clash too.
    for (int i = 0; i < kItems; ++i)
      items.push_back(home_.file("p" + std::to_string(p) + "/item" + std::to_string(i), "x"));
    children.push_back(forkRunning([&, items]() -> int {
      TrashLog own(folder_);  // a log of its own, like the other executable's
      for (const auto& item : items) own.trash(item);
      return 0;
    }));
  }
  // All children are waited for before the log is read, so the count below is final.
  for (pid_t child : children) EXPECT_EQ(exitStatusOf(child), 0);
  auto records = log_->records();
  // 4 processes with 12 items each must give 48 records. A read and rewrite that overlapped
  // another would lose some.
  EXPECT_EQ(records.size(), static_cast<size_t>(kProcesses * kItems));
  std::set<std::string> inTrash, originals;
  for (const auto& r : records) {
    inTrash.insert(r.inTrash);
    originals.insert(r.original);
    EXPECT_TRUE(fs::exists(r.inTrash)) << r.inTrash;
  }
  // A set drops duplicates, so equal sizes mean that no two records share a place. The four files
  // named item0, for example, need four different names in the Trash.
  EXPECT_EQ(inTrash.size(), records.size());
  EXPECT_EQ(originals.size(), records.size());
}

// Stops the process for good before its third move, as a crash would.
class DyingMover : public platform::TrashMover {
 public:
  explicit DyingMover(test::ReadyPipe& ready) : ready_(ready) {}
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove& before) override {
    // Both ways of moving end in the same counter, so it does not matter which one the log calls.
    return recycle(item, before);
  }
  std::optional<fs::path> recycle(const fs::path& item,
                                  const platform::BeforeTrashMove& before) override {
    if (++moves_ == 3) {
      // Tells the parent that two moves are done, then waits to be killed. The third item is not
      // touched, because before has not been called for it. The exit below is the fallback if
      // signalling fails or the pause ends, and it skips destructors as a kill would.
      if (ready_.signal()) ::pause();
      ::_exit(3);
    }
    // Handing before on keeps the log's own step ahead of the rename, without which a moved item
    // could go unrecorded.
    return platform::moveToFreedesktopTrash(item, before).inTrash;
  }

 private:
  test::ReadyPipe& ready_;
  int moves_ = 0;
};

TEST_F(TrashLogTest, AKillBetweenMovesLeavesEveryMovedItemRecorded) {
  std::vector<fs::path> items;
  for (const char* name : {"one", "two", "three", "four"}) items.push_back(home_.file(name, name));
  test::ReadyPipe ready;
  ASSERT_TRUE(ready.ok());
  pid_t child = forkRunning([&]() -> int {
    DyingMover mover(ready);
    // Installed inside the child, so the parent's mover is unaffected.
    platform::ScopedSeam<platform::TrashMover> scope(mover);
    log_->moveToTrash(items);
    return 0;
  });
  // The parent waits until the child has finished two moves and stopped, so the kill lands at a
  // known point.
  ASSERT_TRUE(ready.waitForSignal());
  // Confirms death by signal. An ordinary exit would mean that the child ran past the intended
  // point.
  EXPECT_TRUE(test::killChild(child).signalled());

  auto records = log_->records();
  // moveToTrash never reached the fold at its end, so these two records have to come from the
  // journal.
  ASSERT_EQ(records.size(), 2u) << fileText();
  EXPECT_EQ(records[0].original, items[0].string());
  EXPECT_EQ(records[1].original, items[1].string());
  for (const auto& r : records) EXPECT_TRUE(fs::exists(r.inTrash));
  EXPECT_TRUE(fs::exists(items[2]));
  EXPECT_TRUE(fs::exists(items[3]));
  EXPECT_TRUE(corruptCopies().empty());
}

// A Trash entry with its .trashinfo, as a finished move leaves it; gives the entry's path.
fs::path trashEntry(test::TempHome& home, const std::string& name, const fs::path& original) {
  home.file(".local/share/Trash/info/" + name + ".trashinfo",
            "[Trash Info]\nPath=" + platform::percentEncodePath(original.string()) +
                "\nDeletionDate=2024-05-01T10:00:00\n");
  // The name doubles as the content, which lets a test tell later whose item it is reading.
  return home.file(".local/share/Trash/files/" + name, name);
}

// The journal line of a move that has begun, with no place in the Trash yet. It carries its own
// newline, unlike the result of encodeLine.
std::string startLine(const std::string& id, const fs::path& original) {
  return "{\"id\":\"" + id + "\",\"moving\":\"" + json::escapeSlashes(original.string()) + "\"}\n";
}

TEST_F(TrashLogTest, AJournalLeftByACrashIsFoldedByTheNextStart) {
  constexpr const char* kUuidD = "AE3D2A1B-0000-4000-8000-000000000004";
  constexpr const char* kUuidE = "AE3D2A1B-0000-4000-8000-000000000005";
  fs::path info = home_.path(".local/share/Trash/info");
  // Gives the record a move would journal just before its rename. The identity is read from the
  // Trash entry, so the entry has to be created first; without one, as for b, it stays unset.
  auto intent = [&](const std::string& id, const std::string& name) {
    Record r = record(id, name, 2000, false);
    r.original = home_.path("items/" + name).string();
    r.inTrash = home_.path(".local/share/Trash/files/" + name).string();
    struct stat st {};
    if (::lstat(r.inTrash.c_str(), &st) == 0) {
      r.device = st.st_dev;
      r.inode = st.st_ino;
    }
    return r;
  };
  // a: moved. b: the rename never happened, its reservation stayed. c: the name now holds
  // someone else's item. d: killed after reserving "d.2", before the intent. e: already in
  // the log (killed before the journal was emptied).
  trashEntry(home_, "a", home_.path("items/a"));
  Record a = intent(kUuidA, "a");
  home_.file(".local/share/Trash/info/b.trashinfo",
             "[Trash Info]\nPath=" + home_.path("items/b").string() + "\n");
  Record b = intent(kUuidB, "b");
  trashEntry(home_, "c", home_.path("elsewhere/c"));
  Record c = intent(kUuidC, "c");
  // One off the real inode, so the name matches and the identity does not: the record must not be
  // taken over, and the entry must be left alone.
  c.inode = *c.inode + 1;
  fs::path d = home_.file("items/d", "d");
  // This older entry already owns the name "d", which is why the interrupted move of items/d had
  // reserved "d.2".
  trashEntry(home_, "d", home_.path("earlier/d"));
  home_.file(".local/share/Trash/info/d.2.trashinfo", "[Trash Info]\nPa");
  home_.file(".local/share/Trash/info/other.trashinfo", "[Trash Info]\n");  // not ours
  trashEntry(home_, "e", home_.path("items/e"));
  Record e = intent(kUuidE, "e");
  // Puts e into the log ahead of the journal that names it again, so folding must not record it
  // twice.
  log_->append({e});
  std::string journal;
  for (const Record& r : {a, b, c}) journal += startLine(r.id, r.original);
  journal += startLine(kUuidD, d);
  // a is listed twice and has to end up as one record. e has no start line and is already in the
  // log.
  for (const Record& r : {a, b, c, a, e}) journal += TrashRecordCodec::encodeLine(r) + "\n";
  journal += "{\"id\":\"" + std::string(kUuidD) + "\",\"orig";  // cut short by the kill
  ASSERT_TRUE(platform::writeFileAtomically(log_->journalUrl(), journal));

  TrashLog nextStart(folder_);
  EXPECT_TRUE(nextStart.settle());
  // e was in the log and comes first, then a is folded in behind it. b, c and d give no record, as
  // none of their moves can be shown to have finished.
  EXPECT_EQ(ids(nextStart.records()), (std::vector<std::string>{kUuidE, kUuidA}));
  EXPECT_FALSE(fs::exists(log_->journalUrl()));
  std::set<std::string> infoNames;
  for (const auto& entry : fs::directory_iterator(info)) infoNames.insert(entry.path().filename());
  // Just b.trashinfo and d.2.trashinfo are gone, the reservations of moves that never happened. c
  // and d describe other people's entries, and other was never named by the journal.
  EXPECT_EQ(infoNames, (std::set<std::string>{"a.trashinfo", "c.trashinfo", "d.trashinfo",
                                              "e.trashinfo", "other.trashinfo"}));
  EXPECT_TRUE(fs::exists(d));
  EXPECT_EQ(platform::readFile(c.inTrash), "c");
}

TEST_F(TrashLogTest, ALineCutShortByACrashDoesNotSwallowTheNextMove) {
  // The torn line has no newline. A new line written straight after it would merge with it into
  // one that cannot be read, and the new move would be lost.
  ASSERT_TRUE(platform::writeFileAtomically(log_->journalUrl(),
                                            "{\"id\":\"" + std::string(kUuidA) + "\",\"or"));
  fs::path item = home_.file("item", "i");
  log_->trash(item);
  auto records = log_->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original, item.string());
}

TEST_F(TrashLogTest, SettlingAnEmptyJournalWritesNothing) {
  EXPECT_TRUE(log_->settle());
  // With nothing to fold, settling does not even create an empty log.
  EXPECT_FALSE(fs::exists(log_->url()));
  log_->moveToTrash({home_.file("item", "i")});  // folded at the end of the list
  EXPECT_FALSE(fs::exists(log_->journalUrl()));
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(log_->url().c_str(), &before), 0);
  EXPECT_TRUE(log_->settle());
  EXPECT_EQ(log_->records().size(), 1u);
  ASSERT_EQ(::stat(log_->url().c_str(), &after), 0);
  // An atomic write puts a new file in place by rename and so normally changes the inode. The same
  // inode shows that neither settle nor records rewrote the log.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(TrashLogTest, PutBackFromAnotherFileSystemsTrash) {
  fs::path mount = home_.folder("mnt");
  const int code = test::withTmpfs(mount, [&]() -> int {
    fs::path item = mount / "dir/file";
    CHILD_CHECK(platform::writeFileAtomically(item, "tmpfs"));
    // A rename cannot cross file systems, so the item goes to a Trash at the top of its own mount.
    log_->trash(item);
    auto records = log_->records();
    CHILD_CHECK(records.size() == 1);
    // For user 1000 this is mnt/.Trash-1000/files. The id is asked for inside the child, where the
    // log runs too.
    std::string trash = (mount / (".Trash-" + std::to_string(::getuid())) / "files").string();
    CHILD_CHECK(records[0].inTrash == trash + "/file");
    CHILD_CHECK(records[0].original == item.string());
    // Removes the original folder, so putBack has to make it again on the mounted file system.
    fs::remove_all(mount / "dir");
    log_->putBack(records[0]);
    CHILD_CHECK(platform::readFile(item) == "tmpfs");
    CHILD_CHECK(log_->records().empty());
    return 0;
  });
  // A machine that forbids the mount skips the test; any other nonzero code is a real failure.
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace quillbay
