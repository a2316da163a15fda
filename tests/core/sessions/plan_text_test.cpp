/*
 * Checks the JSON that describes a plan to an agent: one object per planned item, the object for
 * the whole plan, and the link that opens it. Small builders make items, an attribution and a plan
 * result, and the tests compare the produced objects with complete expected ones, so an extra or
 * missing key fails too. Key order is checked separately, since comparing JSON objects ignores it.
 */
#include "core/sessions/plan_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {
namespace {

using Json = nlohmann::json;
using AgentHandoff::PlannedItem;
using Confidence = Attribution::Confidence;

// Repeated here word for word, so any change to the instruction agents receive has to be made in
// both places.
const std::string kNext =
    "Show the user the openURL (or call open_plan); nothing is removed until they approve it in "
    "Quillbay.";

// Every item gets the same label, leaving id, location and size as the parts that differ.
FindingItem item(std::string id, std::optional<std::filesystem::path> url, std::int64_t bytes) {
  return FindingItem::make(std::move(id), std::move(url), "label of it", std::nullopt, bytes);
}

Attribution projectOnly() {
  Attribution attribution;
  attribution.project = "/p";
  attribution.confidence = Confidence::project;
  attribution.evidence = {"First sentence.", "Second sentence."};
  return attribution;
}

// Fills both halves of a result from one list: the plan's own items and the fuller entries with
// their attribution. A test therefore can't have the two disagree by accident.
AgentHandoff::PlanResult result(std::vector<PlannedItem> items) {
  AgentHandoff::PlanResult made;
  made.plan.id = "0a1b2c3d";
  for (const PlannedItem& entry : items) {
    made.plan.items.push_back({entry.item.id, entry.recipe, entry.item.label,
                               entry.item.url ? std::optional(*entry.item.url) : std::nullopt,
                               entry.item.bytes, std::nullopt});
  }
  // Moving has to come after the loop, which still reads the entries.
  made.items = std::move(items);
  return made;
}

TEST(PlanText, ItemObjects) {
  struct Case {
    const char* name;
    PlannedItem entry;
    Json expected;
  };
  // An absent location must appear as null rather than be dropped, and absent evidence as an empty
  // list. Json::array() is spelled out because bare braces wouldn't make an empty array. The
  // second size, three trillion bytes, would not fit in 32 bits.
  const Case cases[] = {
      {"with a path and evidence",
       {item("/p/.cache/x", "/p/.cache/x", 4096), "ai.scratch", projectOnly()},
       {{"id", "/p/.cache/x"},
        {"label", "label of it"},
        {"bytes", 4096},
        {"recipe", "ai.scratch"},
        {"path", "/p/.cache/x"},
        {"owner", "Project known \u00b7 session unknown"},
        {"confidence", "project"},
        {"why", {"First sentence.", "Second sentence."}}}},
      {"without a location or evidence",
       {item("worktrees:abc", std::nullopt, 3'000'000'000'000), "ai.worktrees", Attribution{}},
       {{"id", "worktrees:abc"},
        {"label", "label of it"},
        {"bytes", 3'000'000'000'000},
        {"recipe", "ai.worktrees"},
        {"path", nullptr},
        {"owner", "Not tied to one project"},
        {"confidence", "none"},
        {"why", Json::array()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentHandoff::itemJSON(c.entry), c.expected);
  }
  // Sorted keys give the member order agents read.
  EXPECT_EQ(AgentHandoff::itemJSON(cases[1].entry).dump(),
            "{\"bytes\":3000000000000,\"confidence\":\"none\",\"id\":\"worktrees:abc\","
            "\"label\":\"label of it\",\"owner\":\"Not tied to one project\",\"path\":null,"
            "\"recipe\":\"ai.worktrees\",\"why\":[]}");
}

TEST(PlanText, PlanObjects) {
  const PlannedItem first{item("/p/a", "/p/a", 10), "ai.scratch", projectOnly()};
  const PlannedItem second{item("/p/b", "/p/b", 32), "ai.caches", projectOnly()};

  AgentHandoff::PlanResult full = result({first, second});
  // The odd spelling is deliberate: the project must come back as it was given, with the tilde and
  // the ".." left in.
  full.project = "~/Code/app/../app";
  // Its 5 bytes must not enter the total, which is 10 + 32 = 42 from the planned items alone.
  full.kept = {{item("/p/k", "/p/k", 5), "ai.caches", "Claude is open"}};
  full.unavailable = {{"ai.worktrees", "git isn't installed"}};

  AgentHandoff::PlanResult bySession = result({});
  bySession.session = "claude-code:abc";

  struct Case {
    const char* name;
    // Only a reference, so the results have to be declared before the table and outlive it.
    const AgentHandoff::PlanResult& plan;
    Json expected;
  };
  // The two rows mirror each other: one has a project and a null session, the other a session and
  // a null project. Both keys are present either way.
  const Case cases[] = {
      {"full",
       full,
       {{"plan", "0a1b2c3d"},
        {"openURL", "quillbay://plan/0a1b2c3d"},
        {"bytes", 42},
        {"items", {AgentHandoff::itemJSON(first), AgentHandoff::itemJSON(second)}},
        {"kept",
         {{{"id", "/p/k"},
           {"label", "label of it"},
           {"recipe", "ai.caches"},
           {"reason", "Claude is open"}}}},
        {"unavailable", {{{"recipe", "ai.worktrees"}, {"reason", "git isn't installed"}}}},
        {"next", kNext},
        {"project", "~/Code/app/../app"},
        {"session", nullptr}}},
      {"empty, by session",
       bySession,
       {{"plan", "0a1b2c3d"},
        {"openURL", "quillbay://plan/0a1b2c3d"},
        {"bytes", 0},
        {"items", Json::array()},
        {"kept", Json::array()},
        {"unavailable", Json::array()},
        {"next", kNext},
        {"project", nullptr},
        {"session", "claude-code:abc"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentHandoff::planText(c.plan), c.expected);
  }
  std::vector<std::string> keys;
  // Named so that the object lives as long as the loop over its items.
  const Json object = AgentHandoff::planText(bySession);
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  // The keys come out alphabetically, and the emptiest plan still has all nine.
  EXPECT_EQ(keys, (std::vector<std::string>{"bytes", "items", "kept", "next", "openURL", "plan",
                                            "project", "session", "unavailable"}));
}

TEST(PlanText, TheLinkIsTheSchemeHostAndId) {
  EXPECT_EQ(AgentHandoff::openURL("0a1b2c3d"), "quillbay://plan/0a1b2c3d");
}

}  // namespace
}  // namespace quillbay
