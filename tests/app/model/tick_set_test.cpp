// The tick set against a plain set of ticked ids, recounted after every step.
#include "Quillbay/model/tick_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/app/support/finding_builders.h"

namespace quillbay {
namespace {

// The paths double as the item ids that the steps below tick.
Finding findingWith(const std::string& id, Safety safety,
                    std::vector<std::pair<std::string, std::int64_t>> items,
                    std::vector<RunningGuard> blockedBy = {}) {
  std::vector<FindingItem> made;
  for (auto& [path, bytes] : items) made.push_back(test::itemOf(path, bytes));
  return Finding(test::recipeOf(id, RecipeCategory::developer, safety), std::move(made),
                 std::move(blockedBy));
}

// A safe cache, a review finding sharing "/h/both" with it, a blocked one and an empty one.
TickSet::Findings firstFindings() {
  // The steps address findings by place: 0 is "cache", 1 "review", 2 "blocked" and 3 "empty".
  return std::make_shared<const std::vector<Finding>>(std::vector<Finding>{
      findingWith("cache", Safety::safe, {{"/h/a", 100}, {"/h/b", 50}, {"/h/both", 7}}),
      findingWith("review", Safety::review, {{"/h/both", 7}, {"/h/r", 30}}),
      findingWith("blocked", Safety::safe, {{"/h/x", 9}}, {RunningGuard::forProcess("c", "C")}),
      findingWith("empty", Safety::safe, {}),
  });
}

// The findings after a clean of "/h/a" and a new item: "/h/b" stays, "/h/gone" comes back.
TickSet::Findings laterFindings() {
  // "/h/both" and "/h/x" leave as well. "/h/gone" was ticked while no finding had it, so it must
  // come up ticked here, and "/h/new" must not.
  return std::make_shared<const std::vector<Finding>>(std::vector<Finding>{
      findingWith("cache", Safety::safe, {{"/h/b", 50}, {"/h/new", 5}}),
      findingWith("review", Safety::review, {{"/h/r", 30}, {"/h/gone", 3}}),
  });
}

// Of the first findings this has to pass "cache" and refuse "review" and "blocked". "empty" has no
// ids, so it cannot change the ticked set either way.
bool safeAndActionable(const Finding& finding) {
  return finding.recipe.safety == Safety::safe && finding.isActionable();
}

TickState recountState(const Finding& finding, const std::set<std::string>& ticked) {
  std::size_t on = 0;
  for (const auto& item : finding.items) on += ticked.count(item.id);
  // Tested before the full count, because a finding without items has 0 of 0 ticked and would
  // otherwise read as `all`.
  if (on == 0) return TickState::none;
  return on == finding.items.size() ? TickState::all : TickState::some;
}

// Each step changes the tick set and the plain set in the same way, then all the totals and states
// are compared. The steps build on one another, so moving or dropping one changes what the later
// ones start from.
TEST(TickSet, AgreesWithAPlainSetOfIdsAtEveryStep) {
  TickSet ticks;
  TickSet::Findings findings = firstFindings();
  std::uint64_t version = 1;
  ticks.rebase(findings, version);
  std::set<std::string> plain;
  // Reads through `findings`, so after a rebase step it would give the ids of the new list.
  auto idsOf = [&](std::size_t at) {
    std::set<std::string> ids;
    for (const auto& item : (*findings)[at].items) ids.insert(item.id);
    return ids;
  };
  auto tickPlain = [&](const std::set<std::string>& ids, bool on) {
    // The casts give both branches the type void; insert and erase return different types, which
    // the conditional operator could not join.
    for (const auto& id : ids) on ? (void)plain.insert(id) : (void)plain.erase(id);
  };
  struct Step {
    const char* behaviour;
    // The actions run one by one in the loop below, not while the table is built, so they see the
    // findings and version that earlier steps left.
    std::function<void()> act;
  } steps[] = {
      {"one item",
       [&] {
         ticks.tick("/h/b", true);
         tickPlain({"/h/b"}, true);
       }},
      {"a finding whole, its shared id in the other too",
       [&] {
         // "/h/both" is now ticked, which puts "review" at one of two items: `some`.
         ticks.tickFinding(0, true);
         tickPlain(idsOf(0), true);
       }},
      {"one item of a whole finding off",
       [&] {
         ticks.tick("/h/a", false);
         tickPlain({"/h/a"}, false);
       }},
      {"the shared id off in both",
       [&] {
         // One call by id has to lower the count of both findings that hold the id.
         ticks.tick("/h/both", false);
         tickPlain({"/h/both"}, false);
       }},
      {"the other finding whole",
       [&] {
         // This turns "/h/both" on again for "cache" too, which then has two of its three items
         // ticked.
         ticks.tickFinding(1, true);
         tickPlain(idsOf(1), true);
       }},
      {"the first finding off whole",
       [&] {
         // The shared id goes off with the finding, so "review" drops from `all` to `some`, with
         // "/h/r" left.
         ticks.tickFinding(0, false);
         tickPlain(idsOf(0), false);
       }},
      {"an id of no finding",
       [&] {
         // The tick set keeps an id that belongs to no finding; it is still reported by ids() and
         // isTicked.
         ticks.tick("/h/gone", true);
         tickPlain({"/h/gone"}, true);
       }},
      {"a blocked item",
       [&] {
         ticks.tick("/h/x", true);
         tickPlain({"/h/x"}, true);
       }},
      {"tick all (the safe findings only)",
       [&] {
         // tickOnly replaces the ticks rather than adding to them: "/h/gone" and "/h/x" from the
         // steps before are dropped.
         ticks.tickOnly(safeAndActionable);
         plain = idsOf(0);
       }},
      {"untick all",
       [&] {
         ticks.tickOnly([](const Finding&) { return false; });
         plain.clear();
       }},
      {"ticks again, an id of no finding among them",
       [&] {
         for (const char* id : {"/h/a", "/h/b", "/h/r", "/h/gone"}) ticks.tick(id, true);
         tickPlain({"/h/a", "/h/b", "/h/r", "/h/gone"}, true);
       }},
      {"a clean's ids unticked by place",
       [&] {
         // The places hold one list per finding, with the positions of the items to untick: {0} is
         // the first item of "cache", "/h/a", and the other three findings have none.
         ticks.untick({"/h/a"}, findings, {{0}, {}, {}, {}});
         tickPlain({"/h/a"}, false);
       }},
      {"the findings replaced: ticks follow their ids",
       [&] {
         // "/h/b", "/h/r" and "/h/gone" stay ticked, so "cache" is at one of two items and
         // "review" at two of two.
         findings = laterFindings();
         ticks.rebase(findings, ++version);
       }},
      {"ids unticked by name when the places are of other findings",
       [&] {
         // firstFindings() builds a new list that is not the one the ticks are based on, and its
         // places are empty. "/h/r" can go only if the id itself is looked up.
         ticks.untick({"/h/r"}, firstFindings(), {{}, {}});
         tickPlain({"/h/r"}, false);
       }},
      {"the findings replaced by none",
       [&] {
         // The plain set is left as it is: "/h/b" and "/h/gone" stay ticked with no finding to
         // hold them.
         findings = std::make_shared<const std::vector<Finding>>();
         ticks.rebase(findings, ++version);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.behaviour);
    step.act();
    EXPECT_EQ(ticks.ids(), plain);
    EXPECT_EQ(ticks.bytes(), selectedBytes(*findings, plain));
    EXPECT_EQ(ticks.bytes(true), selectedBytes(*findings, plain, true));
    EXPECT_EQ(ticks.groupCount(), selectedGroupCount(*findings, plain));
    // State and ticks are asked both by place and by id, as the two lookups must agree with the
    // same recount.
    for (std::size_t at = 0; at < findings->size(); ++at) {
      const Finding& finding = (*findings)[at];
      EXPECT_EQ(ticks.stateAt(at), recountState(finding, plain)) << finding.id();
      EXPECT_EQ(ticks.state(finding.id()), recountState(finding, plain)) << finding.id();
      for (std::size_t i = 0; i < finding.items.size(); ++i) {
        const std::string& id = finding.items[i].id;
        EXPECT_EQ(ticks.isTicked(at, i), plain.count(id) > 0) << id;
        EXPECT_EQ(ticks.isTicked(id), plain.count(id) > 0) << id;
      }
    }
    // Asked apart from the loop, since the first findings have no item with this id.
    EXPECT_EQ(ticks.isTicked("/h/gone"), plain.count("/h/gone") > 0);
  }
}

}  // namespace
}  // namespace quillbay
