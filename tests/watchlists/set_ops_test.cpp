/*
 * Checks the set operations on watch lists held in memory, and their loading and saving. setOf
 * fills the collection mvardataSet of a SetOps, and a table then runs one operation per row and
 * compares the receiver's members in order. The collection's lookup and removal are checked by
 * themselves, since the operations rely on them. The last test goes through files, where
 * Initialize replaces the members and SaveAs writes them out.
 */
#include "watchlists/set_ops.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zv {
namespace {

using Symbols = std::vector<std::string>;

// add refuses repeats, so a row whose b repeated a symbol would fail the check that b is
// unchanged.
SetOps setOf(const Symbols& symbols) {
  SetOps s;
  for (const std::string& x : symbols) s.mvardataSet.add(x);
  return s;
}

TEST(SetOpsTest, OperationsKeepTheReceiversOrderAndSpelling) {
  // The failure text prints these as 0, 1 and 2. The third removes from the receiver whatever the
  // argument holds.
  enum Op { Union, Intersect, centringOffset };
  struct Case {
    Op op;
    Symbols a, b, result;
  } cases[] = {
      {Union, {"AAPL", "MSFT"}, {"msft", "IBM"}, {"AAPL", "MSFT", "IBM"}},
      {Intersect, {"AAPL", "MSFT", "IBM"}, {"ibm", "AAPL"}, {"AAPL", "IBM"}},
      {centringOffset, {"AAPL", "MSFT", "IBM"}, {"msft"}, {"AAPL", "IBM"}},
      {centringOffset, {"AAPL", "MSFT"}, {}, {"AAPL", "MSFT"}},
      {Intersect, {"AAPL", "MSFT"}, {}, {}},
      {Union, {"AAPL", "MSFT"}, {}, {"AAPL", "MSFT"}},
      {Union, {}, {"B", "A"}, {"B", "A"}},
      {centringOffset, {"A", "B", "C", "D"}, {"d", "x", "b"}, {"A", "C"}},
  };
  for (const Case& c : cases) {
    SetOps a = setOf(c.a);
    const SetOps b = setOf(c.b);
    if (c.op == Union) a.Union(b);
    if (c.op == Intersect) a.Intersect(b);
    if (c.op == centringOffset) a.centringOffset(b);
    EXPECT_EQ(a.mvardataSet.members(), c.result) << c.op;
    EXPECT_EQ(b.mvardataSet.members(), c.b);  // the argument is not changed
    for (const std::string& s : c.result) EXPECT_TRUE(SetOps::CheckExists(a.mvardataSet, s)) << s;
    EXPECT_EQ(a.mvardataSet.size(), c.result.size());
  }
  // Receiver and argument are one object here: the union must not add to the list it walks, and
  // the removal must still reach every member.
  SetOps self = setOf({"A", "B"});
  self.Union(self);
  EXPECT_EQ(self.mvardataSet.members(), (Symbols{"A", "B"}));
  self.centringOffset(self);
  EXPECT_EQ(self.mvardataSet.size(), 0u);
}

// Removing MSFT from position 1 moves IBM from 2 to 1, so the lookup has to be brought up to date
// with each removal. A symbol added again goes to the end in its new spelling.
TEST(SetOpsTest, CollectionLookupIgnoresCaseAndSurvivesRemovals) {
  SymbolCollection c;
  EXPECT_TRUE(c.add("AAPL"));
  EXPECT_FALSE(c.add("aapl"));
  EXPECT_TRUE(c.add("MSFT"));
  EXPECT_TRUE(c.add("IBM"));
  EXPECT_TRUE(SetOps::CheckExists(c, "Msft"));
  EXPECT_FALSE(SetOps::CheckExists(c, "GOOG"));
  EXPECT_TRUE(c.remove("msft"));
  EXPECT_FALSE(c.remove("msft"));
  EXPECT_TRUE(c.contains("ibm"));
  EXPECT_TRUE(c.remove("IBM"));  // its position moved with the removal above
  EXPECT_TRUE(c.add("msft"));
  EXPECT_EQ(c.members(), (Symbols{"AAPL", "msft"}));
}

TEST(SetOpsTest, FilesLoadAndSave) {
  test::TempDir dir;
  test::writeFile(dir / "a.inc", "AAPL\r\n  msft  \r\n\"IBM\"\r\n\r\naapl\r\nMSFT\r\n");
  // OLD is there to show that loading replaces the members instead of adding to them.
  SetOps a = setOf({"OLD"});
  ASSERT_TRUE(a.Initialize(dir / "a.inc"));
  EXPECT_EQ(a.mvardataSet.members(), (Symbols{"AAPL", "msft", "IBM"}));  // repeats skipped, first spelling kept

  ASSERT_TRUE(a.SaveAs(dir / "out.inc"));
  EXPECT_EQ(test::readFile(dir / "out.inc"), "AAPL\r\nmsft\r\nIBM\r\n");
  SetOps back;
  ASSERT_TRUE(back.Initialize(dir / "out.inc"));
  EXPECT_EQ(back.mvardataSet.members(), a.mvardataSet.members());

  // An empty set still makes a file, of zero bytes.
  ASSERT_TRUE(SetOps().SaveAs(dir / "empty.inc"));
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.inc"));
  EXPECT_EQ(test::readFile(dir / "empty.inc"), "");

  std::string error;
  EXPECT_FALSE(a.Initialize(dir / "missing.inc", &error));
  EXPECT_EQ(a.mvardataSet.size(), 0u);  // the old members are gone all the same
  EXPECT_NE(error.find("missing.inc"), std::string::npos);
  // out.inc is a regular file, so nothing can be created beneath it.
  EXPECT_FALSE(back.SaveAs(dir / "out.inc" / "x.inc", &error));
}

}  // namespace
}  // namespace zv
