/*
 * Checks the rules and messages around watch lists: which typed names are accepted, when a change
 * is refused, in which order lists are offered, and what a change reports. All but the last test
 * work on plain values. The last one goes through changeListNamed to real files in a temporary
 * folder.
 */
#include "app/list_actions.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Spaces around the name go first, then a closing .inc in any case; if nothing is left, the name
// counts as not entered. A path such as ../tech is refused, so a list cannot be placed outside its
// folder. In each case either the name or the refusal is filled.
TEST(ListActions, NamesTypedAreTrimmedAndChecked) {
  const struct {
    const char* typed;
    const char* name;
    const char* refusal;
  } cases[] = {{"  tech.inc ", "tech", ""},
               {"Growth.INC", "Growth", ""},
               {"", "", "No watch list name entered"},
               {" \t", "", "No watch list name entered"},
               {".inc", "", "No watch list name entered"},
               {"../tech", "", "\"../tech\" is not a watch-list name"}};
  for (const auto& c : cases) {
    const ListNameCheck check = checkedListName(c.typed);
    EXPECT_EQ(check.name, c.name) << c.typed;
    EXPECT_EQ(check.refusal, c.refusal) << c.typed;
  }
}

TEST(ListActions, WhatIsSaidWhenNoChangeCanBeMade) {
  using K = WatchListChangeKind;
  // The stock is checked before the list: with both missing, Remove speaks of the stock.
  EXPECT_EQ(whyNoListChange(K::Add, "", true), "No stock is on screen to add to a watch list");
  EXPECT_EQ(whyNoListChange(K::Add, "AAA", false), std::nullopt);  // a list is asked for
  EXPECT_EQ(whyNoListChange(K::Remove, "", false), "No stock is on screen to remove from a watch list");
  EXPECT_EQ(whyNoListChange(K::Remove, "AAA", false), "No watch list is selected");
  EXPECT_EQ(whyNoListChange(K::Remove, "AAA", true), std::nullopt);
}

// The list on screen first, unless it holds the stock already.
TEST(ListActions, TheCurrentListIsOfferedFirstAndImportsGoToItOrImported) {
  const std::vector<std::string> catalogue{"all.inc", "mine.inc", "tech.inc"};
  EXPECT_EQ(addListChoices(catalogue, "mine.inc", false), (std::vector<std::string>{"mine", "all", "tech"}));
  // A list that already holds the stock is still offered, but moves to the end.
  EXPECT_EQ(addListChoices(catalogue, "mine.inc", true), (std::vector<std::string>{"all", "tech", "mine"}));
  EXPECT_EQ(addListChoices(catalogue, "", false), (std::vector<std::string>{"all", "mine", "tech"}));
  EXPECT_EQ(importListName("mine.inc"), "mine.inc");
  EXPECT_EQ(importListName(""), "imported");
}

// The name is accepted with or without .inc, and the message leaves the ending out. A successful
// change gives the symbols and the number left in the list, with the singular for one.
TEST(ListActions, AChangeSaysWhatItDidOrWhyNot) {
  TempDir dir;
  Config config = defaultConfig();
  config.incFilePath = (dir / "lists").string();  // made on the first change
  const ListChangeOutcome created =
      changeListNamed(config, "tech", {.kind = WatchListChangeKind::Create, .symbols = {"AAA", "BBB"}});
  EXPECT_TRUE(created.ok);
  EXPECT_EQ(created.text, "Created tech with AAA, BBB (2 symbols)");
  // One symbol to a line, each line ended by CR LF.
  EXPECT_EQ(readFile(dir / "lists" / "tech.inc"), "AAA\r\nBBB\r\n");
  const ListChangeOutcome removed =
      changeListNamed(config, "tech.inc", {.kind = WatchListChangeKind::Remove, .symbols = {"AAA"}});
  EXPECT_EQ(removed.text, "Removed AAA from tech (1 symbol)");

  // A plain file stands where a parent folder would be needed, so creating the folder fails.
  writeFile(dir / "file", "x");
  config.incFilePath = (dir / "file" / "lists").string();  // no folder can be made under a file
  const ListChangeOutcome refused =
      changeListNamed(config, "tech.inc", {.kind = WatchListChangeKind::Add, .symbols = {"AAA"}});
  EXPECT_FALSE(refused.ok);
  // Only the start is compared, because the reason after it comes from the system and differs
  // between platforms.
  EXPECT_EQ(refused.text.rfind("The watch list tech cannot be changed: ", 0), 0u) << refused.text;
}

}  // namespace
}  // namespace zv
