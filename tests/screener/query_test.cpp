/*
 * Checks the screener's choice tables and how a selection turns into a query. screenerCriteria()
 * lists the criteria in query order, each with its own table of choices, and a ScreenerSelection
 * holds one table position per criterion under the same index. ConstructParams turns those
 * positions into key=value& pairs, and ConstructURL puts the address in front and fixed parameters
 * behind. The cases name choices by the text the user sees, and select() translates them to
 * positions, so the lookups by key and by shown text must work before the query texts can match.
 */
#include "screener/query.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "screener/choices.h"

namespace zv {
namespace {

// A selection from (key, shown text) pairs, in whatever order the user chose them.
ScreenerSelection select(const std::vector<std::pair<std::string, std::string>>& choices) {
  // With no choices every criterion stays on Any, which sends nothing. A key listed twice keeps
  // its last choice, since the later position overwrites the earlier one.
  ScreenerSelection selection;
  const auto criteria = screenerCriteria();
  for (const auto& [key, shown] : choices) {
    const Criterion* criterion = findCriterion(key);
    // EXPECT and a skip instead of ASSERT, because ASSERT returns without a value and this
    // function has to return a selection.
    EXPECT_NE(criterion, nullptr) << key;
    if (!criterion) continue;
    const int position = choicePosition(*criterion, shown);
    EXPECT_GE(position, 0) << key << " " << shown;
    // The pointer difference is the criterion's index, so findCriterion must return an element of
    // the array that screenerCriteria() views, not a copy. "prmin" is element 2, so its "$5"
    // becomes positions[2] = 3.
    selection.positions[static_cast<size_t>(criterion - criteria.data())] = position;
  }
  return selection;
}

TEST(ScreenerChoicesTest, TablesInQueryOrderEachBeginningWithAny) {
  const auto criteria = screenerCriteria();
  const char* keys[] = {"sc",    "im",     "prmin",  "prmax",  "avmin",   "avmax",   "mcmin",
                        "mcmax", "dvymin", "dvymax", "roy",    "betamin", "betamax", "remin",
                        "remax", "pmmin",  "pmmax",  "pemin",  "pemax",   "pbmin",   "pbmax",
                        "psmin", "psmax",  "pegmin", "pegmax", "gr",      "grfy",    "ar"};
  // Must stop the test when it fails, because the loop below indexes keys by the criteria's count.
  ASSERT_EQ(std::size(keys), criteria.size());
  std::set<std::string_view> controls;
  for (size_t i = 0; i < criteria.size(); ++i) {
    EXPECT_EQ(criteria[i].key, keys[i]);
    controls.insert(criteria[i].control);
    ASSERT_FALSE(criteria[i].table.empty());
    EXPECT_EQ(criteria[i].table[0].shown, "Any");
    EXPECT_EQ(criteria[i].table[0].value, "");
    for (const Choice& choice : criteria[i].table) {
      // Separator lines are ordinary entries that can be picked, so they need an empty value to
      // keep them out of the query.
      if (choice.shown.starts_with("---")) {
        EXPECT_EQ(choice.value, "") << choice.shown;
      }
    }
  }
  // A control name used by two criteria would collapse in the set and make it smaller than the
  // table.
  EXPECT_EQ(controls.size(), criteria.size());
  EXPECT_EQ(findCriterionByControl("comboPEGRatioMax")->key, "pegmax");
}

TEST(ScreenerChoicesTest, TheTablesThatDifferAndTheIndustries) {
  struct Row {
    const char* key;
    size_t size;
    const char* lastShown;
    const char* lastValue;
  } rows[] = {
      {"sc", 103, "Water Utilities (Utilities)", "wateru"},
      {"im", 7, "S&P 600 SmallCap", "%5ESML"},
      {"dvymin", 12, "10%", "10"},
      {"dvymax", 12, "15%", "15"},  // not the stored 20: every choice sends what it shows
      {"roy", 19, "Down more than 90%", "50%2F60"},
      {"pmmax", 11, "90%", "240"},
      {"pemin", 10, "100", "100"},
      {"pemax", 9, "100", "100"},
      {"gr", 15, "Down more than 50%", "50%2F100"},
      {"grfy", 14, "Down more than 50%", "50%2F100"},
      {"ar", 7, "Sell Rating (5)", "5"},
  };
  // The sizes count the leading Any, so 103 for "sc" means 102 industries. Size and last entry
  // together catch a row that was dropped or added.
  for (const Row& row : rows) {
    const Criterion& c = *findCriterion(row.key);
    ASSERT_EQ(c.table.size(), row.size) << row.key;
    EXPECT_EQ(c.table.back().shown, row.lastShown) << row.key;
    EXPECT_EQ(c.table.back().value, row.lastValue) << row.key;
  }
  EXPECT_EQ(findCriterion("dvymin")->table[1].shown, "0");
  EXPECT_EQ(findCriterion("dvymax")->table[1].shown, "1%");
  EXPECT_EQ(findCriterion("pemax")->table[1].shown, "5");
  EXPECT_EQ(findCriterion("grfy")->table[1].shown, "Up more than 50%");

  const Criterion& industry = *findCriterion("sc");
  const std::pair<const char*, const char*> examples[] = {
      {"Advertising (Services)", "advert"},        {"Auto & Truck Manufacturers (Consumer Cycl.)", "carmfg"},
      {"Crops (Consumer/Non-Cyclical)", "ACROPS"}, {"Fish/Livestock (Consumer/Non-Cyclical)", "AGRLIV"},
      {"Conglomerates (Conglomerates)", "conglm"}, {"Software & Programming (Technology)", "softwr"},
  };
  for (const auto& [shown, code] : examples) {
    const int at = choicePosition(industry, shown);
    // Position 0 is Any and a negative one means not found; the latter would become a huge index
    // in the cast below.
    ASSERT_GT(at, 0) << shown;
    EXPECT_EQ(industry.table[static_cast<size_t>(at)].value, code);
  }
  std::set<std::string_view> codes;
  // Starts at 1 to pass over Any, whose value is empty and would fail the length check.
  for (size_t i = 1; i < industry.table.size(); ++i) {
    EXPECT_EQ(industry.table[i].value.size(), 6u) << industry.table[i].shown;
    EXPECT_TRUE(industry.table[i].shown.ends_with(")")) << industry.table[i].shown;
    codes.insert(industry.table[i].value);
  }
  EXPECT_EQ(codes.size(), 102u);
}

TEST(ScreenerQueryTest, ConstructParams) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> choices;
    const char* params;
  } cases[] = {
      {"all Any", {}, ""},
      {"separators send nothing", {{"roy", "--------"}, {"ar", "----------"}, {"gr", "--------"}}, ""},
      {"an index and a price", {{"im", "S&P 500"}, {"prmin", "$5"}}, "im=%5ESPC&prmin=5&"},
      {"key order whatever the order of choices",
       {{"prmax", "$50"}, {"sc", "Software & Programming (Technology)"}, {"prmin", "$5"}},
       "sc=softwr&prmin=5&prmax=50&"},
      {"one industry pair", {{"sc", "Crops (Consumer/Non-Cyclical)"}}, "sc=ACROPS&"},
      {"pemin 15 with pemax 5, unchecked", {{"pemax", "5"}, {"pemin", "15"}}, "pemin=15&pemax=5&"},
      {"the last dividend choice", {{"dvymax", "15%"}, {"dvymin", "0"}}, "dvymin=0&dvymax=15&"},
      {"escapes sent as stored", {{"ar", "Buy/Hold rating (2) or better"}, {"betamin", "0.5"}}, "betamin=.5&ar=1%2F2&"},
      {"a choice back on Any", {{"mcmin", "1 bil"}, {"mcmin", "Any"}}, ""},
  };
  for (const Case& c : cases) {
    const ScreenerSelection selection = select(c.choices);
    // Pairs come out in criteria order, each ending in "&". That last "&" is needed, because
    // ConstructURL appends its fixed parameters directly.
    EXPECT_EQ(ConstructParams(selection), c.params) << c.what;
    const std::string url = ConstructURL("http://screen.test/", selection);
    const std::string expected =
        *c.params ? std::string("http://screen.test/b?") + c.params + "vw=1&db=stocks&s=tk" : "";
    EXPECT_EQ(url, expected) << c.what;
  }
}

TEST(ScreenerQueryTest, PositionsOutsideTheirTableSendNothing) {
  ScreenerSelection selection;
  // One position below and one past the end of their tables: both count as no choice, and the
  // valid third one is still sent.
  selection.positions[0] = -1;
  selection.positions[1] = 999;
  selection.positions[2] = 3;  // "$5"
  EXPECT_EQ(ConstructParams(selection), "prmin=5&");
}

}  // namespace
}  // namespace zv
