// The shortcuts as launch switches: which switch asks for what, the message handed to a
// running instance, and what scan and tidy do to the model on scripted core services.
#include "Quillbay/shell/intents.h"

#include <QCoreApplication>

#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Builds a finding with a single item and safety set to safe. The id doubles as the recipe's
// title, and the path is what the tidy test below passes to toggleItem, so paths should stay
// distinct within a test.
Finding safeFinding(const std::string& id, const std::string& path, std::int64_t bytes) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.safety = Safety::safe;
  return Finding(recipe, {FindingItem::make(std::nullopt, path, path, std::nullopt, bytes)}, {});
}

TEST(IntentsTest, SwitchesAndHandOffMessages) {
  struct Case {
    QStringList arguments;
    std::optional<QString> requested;
    std::optional<QString> message;
  };
  // A switch without a value counts as no request, and of two intents the first wins. A request
  // and a message are separate answers: "disk-status" and the unknown "format-disk" are both
  // returned as requested, yet neither yields a message for a running instance.
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt},
      {{"--intent"}, std::nullopt, std::nullopt},
      {{"--intent", "disk-status"}, "disk-status", std::nullopt},
      {{"--demo", "--intent", "scan"}, "scan", "intent scan"},
      {{"--intent", "tidy-safe-items", "--intent", "scan"},
       "tidy-safe-items",
       "intent tidy-safe-items"},
      {{"--intent", "format-disk"}, "format-disk", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Intents::requested(c.arguments), c.requested) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(Intents::handOffMessage(c.arguments), c.message)
        << c.arguments.join(' ').toStdString();
  }
}

// The disk status as a desktop notification: the Notify call a notification service
// reads, and what a missing or refusing service means.
TEST(IntentsTest, DiskStatusNotification) {
  const QString dialog = "You have 120 GB free of 500 GB.";
  std::vector<QDBusMessage> sent;
  // The sender is passed in, so the call is captured here without a session bus, and the sender's
  // result decides what notifyDiskStatus returns.
  EXPECT_TRUE(Intents::notifyDiskStatus(dialog, [&sent](const QDBusMessage& call) {
    sent.push_back(call);
    return true;
  }));
  ASSERT_EQ(sent.size(), 1u);
  const QDBusMessage& call = sent[0];
  EXPECT_EQ(call.service(), "org.freedesktop.Notifications");
  EXPECT_EQ(call.path(), "/org/freedesktop/Notifications");
  EXPECT_EQ(call.interface(), "org.freedesktop.Notifications");
  EXPECT_EQ(call.member(), "Notify");
  const QVariantList arguments = call.arguments();
  // The arguments are positional, so the count is asserted before any is read by index.
  ASSERT_EQ(arguments.size(), 8);
  EXPECT_EQ(arguments[0].toString(), "Quillbay");
  // Zero means that no earlier notification is replaced.
  EXPECT_EQ(arguments[1].toUInt(), 0u);
  EXPECT_EQ(arguments[2].toString(), "quillbay");
  EXPECT_EQ(arguments[3].toString(), "Disk Status");
  EXPECT_EQ(arguments[4].toString(), dialog);
  EXPECT_TRUE(arguments[5].toStringList().isEmpty());
  EXPECT_EQ(arguments[6].toMap().value("desktop-entry").toString(), "quillbay");
  // Minus one leaves the expiry time to the notification service.
  EXPECT_EQ(arguments[7].toInt(), -1);

  // No service answering: nothing shown, and the caller prints only.
  EXPECT_FALSE(Intents::notifyDiskStatus(dialog, [](const QDBusMessage&) { return false; }));
}

TEST_F(ModelFixture, ScanIntentShowsTheHomeSectionsLastPageAndScans) {
  auto& model = start();
  // History is visited before space so that the expected page differs from the one showing when
  // the intent runs.
  model.navigation().setSection(Page::history);
  model.navigation().setSection(Page::space);
  EXPECT_TRUE(Intents::perform(model, "scan"));
  EXPECT_EQ(model.navigation().section(), Page::history);
  EXPECT_TRUE(model.scan().scanPhase().isRunning());
  // An unknown name is refused through the return value.
  EXPECT_FALSE(Intents::perform(model, "rm"));
}

TEST_F(ModelFixture, TidyIntentWithFindingsReviewsAtOnce) {
  auto& model = start();
  model.scan().setFindings({safeFinding("cache", "/h/cache", 100)});
  model.review().toggleItem("/h/cache");
  EXPECT_TRUE(Intents::perform(model, "tidy-safe-items"));
  // The findings already in the model are enough, so the scripted recipes are never asked.
  EXPECT_EQ(services.recipes.calls(), 0) << "no scan runs";
  EXPECT_EQ(model.navigation().section(), Page::overview);
  EXPECT_TRUE(model.clean().showCleanSheet());
}

TEST_F(ModelFixture, TidyIntentWithoutFindingsWaitsForTheLeftoversInFifthsOfASecond) {
  auto& model = start();
  model.scan().setFindings({});
  services.recipes.set({{safeFinding("fresh", "/h/fresh", 9)}});
  // Holding before the intent runs keeps the scan unfinished, so the checks in between cannot race
  // with its end.
  services.recipes.hold();
  Intents::perform(model, "tidy-safe-items");
  EXPECT_TRUE(model.scan().scanPhase().isRunning());
  EXPECT_FALSE(model.scan().deepPhase().isRunning()) << "only the leftovers part";
  scheduler.advance(0.2);
  EXPECT_FALSE(model.clean().showCleanSheet()) << "still scanning";
  services.recipes.release();
  ASSERT_TRUE(waitFor([&] { return !model.scan().scanPhase().isRunning(); }));
  EXPECT_FALSE(model.clean().showCleanSheet());
  // The scan's end alone opens nothing; the sheet appears on the next 0.2 s step, 0.4 s of
  // scheduler time in all.
  scheduler.advance(0.2);
  EXPECT_TRUE(model.clean().showCleanSheet());
  // The model began with no findings, so the one selection comes from the scan the intent started.
  EXPECT_EQ(model.clean().pendingSelections().size(), 1u);
}

}  // namespace
}  // namespace quillbay::testing
