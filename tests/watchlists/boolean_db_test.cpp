// The boolean records: the file, the position rules and the runs over a watch-list folder.
#include "watchlists/boolean_db.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// One record's texts as getCurrent hands them out: the two operand names, then the operation, then
// the result name.
struct Fields {
  std::string f1, f2, op, res;
};
// The four texts start empty and getCurrent leaves them alone when there is no current record, so
// an empty res from here can mean no record or a damaged one.
Fields current(const BooleanDB& db) {
  Fields f;
  db.getCurrent(f.f1, f.f2, f.op, f.res);
  return f;
}

// In a line the operation stands between the two operands, so
// "tech.inc:intersect:growth.inc:both.inc" gives first, operation, second, result. Parsing and
// writing must agree on that order, which the round trip at the end checks.
TEST(BooleanRecordTest, FourFieldsOrADamagedLine) {
  const auto r = parseBooleanRecord("tech.inc:intersect:growth.inc:both.inc");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "tech.inc");
  EXPECT_EQ(r->operation, "intersect");
  EXPECT_EQ(r->second, "growth.inc");
  EXPECT_EQ(r->result, "both.inc");
  EXPECT_EQ(booleanRecordLine(*r), "tech.inc:intersect:growth.inc:both.inc");
  // Exactly three colons are needed: "a.inc:union:b.inc" has two, and "::::" has four and so makes
  // five fields.
  for (const char* damaged : {"", "a.inc", "a.inc:union:b.inc", "a:b:c:d:e", "::::"})
    EXPECT_FALSE(parseBooleanRecord(damaged)) << damaged;
  EXPECT_TRUE(parseBooleanRecord(":::"));  // four fields, empty: refused when run
}

// CR LF, LF and a lone CR each end a line, and a last line without an end still counts. An empty
// line inside the text is a record of its own, while the final line end does not start another
// one.
TEST(BooleanRecordTest, LineEndsAndTheLastLine) {
  EXPECT_EQ(parseBooleanDbText("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(parseBooleanDbText("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(parseBooleanDbText("").empty());
  // Writing ends every record with CR LF, the last included, so this text reads back as the same
  // three records.
  EXPECT_EQ(booleanDbText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// A name must fit in one field and stay inside the folder. "a:b.inc" would split into two fields,
// "x..inc" is refused for its two dots alone, and the record file's own name is refused in any
// case of letters.
TEST(BooleanRecordTest, NamesThatCannotBeFieldsOrFiles) {
  for (const char* bad : {"", "../x.inc", "a/b.inc", "a\\b.inc", "..", ".", "a:b.inc", "x..inc", "BOOLDB.DAT"})
    EXPECT_TRUE(booleanNameError(bad)) << bad;
  for (const char* good : {"both.inc", "both", "My List.inc", "a.b.inc"}) EXPECT_FALSE(booleanNameError(good)) << good;
  EXPECT_TRUE(booleanRecordError({"a.inc", "xor", "b.inc", "c.inc"}));
  // The operation is matched without regard to case, so "Union" is as good as "union".
  EXPECT_FALSE(booleanRecordError({"a.inc", "Union", "b.inc", "c.inc"}));
}

// A result name has either no extension or .inc in any case. Only the last extension counts:
// "both.INC.bak" is refused and "a.b.inc" accepted. This keeps a run from writing over a database
// or settings file that lies in the same folder.
TEST(BooleanRecordTest, AResultIsAlwaysAWatchList) {
  for (const char* notAList : {"stockdata.mdb", "eps.dat", "ABCD.txt", "both.INC.bak", "zorvanes.ini"})
    EXPECT_TRUE(booleanRecordError({"a.inc", "union", "b.inc", notAList})) << notAList;
  for (const char* list : {"both", "both.inc", "BOTH.INC", "a.b.inc"})
    EXPECT_FALSE(booleanRecordError({"a.inc", "union", "b.inc", list})) << list;
  // The extension is added only where it is missing, so "BOTH.INC" does not become "BOTH.INC.inc".
  EXPECT_EQ(booleanResultFile("both"), "both.inc");
  EXPECT_EQ(booleanResultFile("BOTH.INC"), "BOTH.INC");
}

class BooleanDbTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Must stay below dir: members are initialised in the order of declaration, and this initialiser
  // uses dir. It only names the file; each test decides whether to create it.
  std::filesystem::path file = dir / "booldb.dat";
};

TEST_F(BooleanDbTest, FirstOpeningWithoutTheFile) {
  {
    // The block destroys db before the file is looked for, so a write made on destruction would be
    // noticed too.
    BooleanDB db;
    db.ReadFile(file);
    EXPECT_EQ(db.currPos, 0);
    EXPECT_EQ(db.totalRecords, 0);
    EXPECT_FALSE(db.currentLine());
    // Filled beforehand, so that texts left alone can be told from texts set to empty.
    Fields f{"x", "y", "z", "w"};
    db.getCurrent(f.f1, f.f2, f.op, f.res);
    EXPECT_EQ(f.f1, "x");  // no record: the texts stay
    db.DeleteCurr();       // nothing to delete
    EXPECT_EQ(db.totalRecords, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(file));  // reading never writes
}

// currPos counts from 0 and may equal totalRecords, which means there is no current record. Moving
// stops at the first and last record, adding appends without moving, and deleting leaves currPos
// where it was.
TEST_F(BooleanDbTest, PositionRules) {
  BooleanDB db;
  db.ReadFile(file);
  // The arguments are first, second, operation, result, unlike the line in the file, where the
  // operation comes second.
  db.AddRecord("a.inc", "b.inc", "union", "r1.inc");
  db.AddRecord("a.inc", "b.inc", "intersect", "r2.inc");
  db.AddRecord("a.inc", "b.inc", "difference", "r3.inc");
  EXPECT_EQ(db.currPos, 0);  // adding does not move
  db.MoveBack();
  EXPECT_EQ(db.currPos, 0);  // "<" on the first
  db.MoveNext();
  EXPECT_EQ(current(db).res, "r2.inc");
  db.AddRecord("c.inc", "d.inc", "union", "r4.inc");  // while viewing record 2
  EXPECT_EQ(db.currPos, 1);
  EXPECT_EQ(current(db).res, "r2.inc");
  EXPECT_EQ(db.totalRecords, 4);
  // From position 1 the three moves lead to 2, 3 and again 3.
  db.MoveNext();
  db.MoveNext();
  db.MoveNext();
  EXPECT_EQ(db.currPos, 3);  // ">" on the last
  // Four records become three while currPos stays 3, one past the last. MoveBack then goes to 2,
  // which is r3.
  db.DeleteCurr();           // the last: no current record
  EXPECT_EQ(db.totalRecords, 3);
  EXPECT_EQ(db.currPos, 3);
  EXPECT_FALSE(db.currentLine());
  db.MoveBack();
  EXPECT_EQ(current(db).res, "r3.inc");
  // r4 was added and deleted before this write, so it does not reach the file.
  ASSERT_TRUE(db.WriteFile());
  EXPECT_EQ(readFile(file),
            "a.inc:union:b.inc:r1.inc\r\na.inc:intersect:b.inc:r2.inc\r\n"
            "a.inc:difference:b.inc:r3.inc\r\n");
}

TEST_F(BooleanDbTest, ADamagedLineSurvivesARewrite) {
  writeFile(file, "a.inc:union:b.inc:r.inc\r\nnot a record\r\n\r\nx:y\n");
  BooleanDB db;
  db.ReadFile(file);
  // Every line counts, the damaged and the empty one too, so positions match the lines of the
  // file.
  ASSERT_EQ(db.totalRecords, 4);
  db.MoveNext();
  EXPECT_TRUE(db.currentDamaged());
  Fields f;
  db.getCurrent(f.f1, f.f2, f.op, f.res);
  EXPECT_EQ(f.res, "");
  db.MoveBack();
  // Removes the one good record. The others go back in their order and with their text unchanged;
  // only the LF after "x:y" becomes CR LF.
  db.DeleteCurr();
  ASSERT_TRUE(db.WriteFile());
  EXPECT_EQ(readFile(file), "not a record\r\n\r\nx:y\r\n");
}

// A folder in the file's place exists but gives no text. Records can still be added in memory, yet
// WriteFile refuses, since writing would replace contents that were never read.
TEST_F(BooleanDbTest, AnUnreadableFileIsNeverWrittenOver) {
  std::filesystem::create_directories(file);  // exists, cannot be read as a file
  {
    BooleanDB db;
    db.ReadFile(file);
    EXPECT_TRUE(db.readFailed());
    db.AddRecord("a.inc", "b.inc", "union", "r.inc");
    std::string error;
    EXPECT_FALSE(db.WriteFile(&error));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
  }
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

// Two objects on one file stand for two runs of the program. WriteFile applies an object's own
// deletions and additions to the file as it is at that moment, instead of writing back the records
// it read earlier.
TEST_F(BooleanDbTest, ChangesGoOverTheFileAsOtherRunsLeftIt) {
  writeFile(file, "r1\r\nr2\r\nr3\r\n");
  BooleanDB mine, theirs;
  mine.ReadFile(file);
  theirs.ReadFile(file);
  theirs.DeleteCurr();  // r1
  // The result name is given without an extension and is stored as "t.inc".
  theirs.AddRecord("a.inc", "b.inc", "union", "t");
  ASSERT_TRUE(theirs.WriteFile());
  mine.MoveNext();
  mine.MoveNext();
  mine.DeleteCurr();  // r3, found by its line at its new place
  mine.AddRecord("a.inc", "b.inc", "union", "m.inc");
  // The file now holds r2, r3 and the record for t.inc. r3 was at position 2 when read and is now
  // at 1, so deleting by position would have removed the other run's record.
  ASSERT_TRUE(mine.WriteFile());
  EXPECT_EQ(readFile(file), "r2\r\na.inc:union:b.inc:t.inc\r\na.inc:union:b.inc:m.inc\r\n");
  // After writing, the object holds the merged file, the other run's record included.
  EXPECT_EQ(mine.records(), (std::vector<std::string>{"r2", "a.inc:union:b.inc:t.inc", "a.inc:union:b.inc:m.inc"}));
  EXPECT_EQ(mine.totalRecords, 3);
  // A record another run deleted already is gone; deleting it again removes nothing else.
  theirs.MoveNext();
  theirs.DeleteCurr();  // r3: its view still holds it
  // Neither r3 nor the record for t.inc is in the file any more. The deletion finds no line, and
  // the addition written earlier is not made a second time.
  writeFile(file, "r2\r\n");
  ASSERT_TRUE(theirs.WriteFile());
  EXPECT_EQ(readFile(file), "r2\r\n");
}

class BooleanRunTest : public BooleanDbTest {
 protected:
  // The lists share two symbols, one of them spelled "MSFT" here and "msft" there, so the results
  // show which list's spelling and order are kept.
  void SetUp() override {
    writeFile(dir / "tech.inc", "AAPL\r\nMSFT\r\nIBM\r\n");
    writeFile(dir / "growth.inc", "msft\r\nNVDA\r\nAAPL\r\n");
  }
  std::string list(const char* name) { return readFile(dir / name); }
};

TEST_F(BooleanRunTest, EachOperationAndOperandNamesIgnoringCase) {
  struct Case {
    const char* op;
    const char* expected;
  } cases[] = {
      {"union", "AAPL\r\nMSFT\r\nIBM\r\nNVDA\r\n"}, {"intersect", "AAPL\r\nMSFT\r\n"}, {"difference", "IBM\r\n"}};
  // The first operand decides order and spelling, hence "MSFT"; a union puts the second's new
  // symbols, here NVDA, at the end. Each pass writes over the out.inc of the pass before.
  for (const Case& c : cases) {
    // "TECH.INC" must find tech.inc even where the file system tells the two apart.
    const auto outcome = runBooleanRecord(dir.path(), {"TECH.INC", c.op, "growth.inc", "out.inc"});
    EXPECT_TRUE(outcome.ran) << outcome.reason;
    EXPECT_EQ(list("out.inc"), c.expected) << c.op;
  }
}

TEST_F(BooleanRunTest, AResultThatIsAnOperand) {
  // Both operands have to be read before the result is written, as the result replaces one of
  // them.
  ASSERT_TRUE(runBooleanRecord(dir.path(), {"tech.inc", "difference", "growth.inc", "tech.inc"}).ran);
  EXPECT_EQ(list("tech.inc"), "IBM\r\n");
  ASSERT_TRUE(runBooleanRecord(dir.path(), {"growth.inc", "union", "growth.inc", "growth.inc"}).ran);
  EXPECT_EQ(list("growth.inc"), "msft\r\nNVDA\r\nAAPL\r\n");
}

TEST_F(BooleanRunTest, RefusedAndMissingNamesWriteNothing) {
  const BooleanRecord refused[] = {
      {"tech.inc", "union", "growth.inc", "../out.inc"},   {"tech.inc", "union", "growth.inc", "sub/out.inc"},
      {"tech.inc", "union", "growth.inc", "sub\\out.inc"}, {"../tech.inc", "union", "growth.inc", "out.inc"},
      {"tech.inc", "union", "growth.inc", "booldb.dat"},   {"tech.inc", "xor", "growth.inc", "out.inc"},
      {"tech.inc", "union", "gone.inc", "out.inc"}};
  for (const BooleanRecord& r : refused) {
    const auto outcome = runBooleanRecord(dir.path(), r);
    EXPECT_FALSE(outcome.ran) << booleanRecordLine(r);
    EXPECT_FALSE(outcome.reason.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.inc"));
  EXPECT_FALSE(std::filesystem::exists(dir / "booldb.dat"));
  // Entry 6 is the one with gone.inc; a new entry placed before it would shift this index.
  EXPECT_EQ(runBooleanRecord(dir.path(), refused[6]).reason, "the watch list gone.inc does not exist");
  EXPECT_EQ(runBooleanRecord({}, {"tech.inc", "union", "growth.inc", "out.inc"}).reason, "no watch-list folder is set");
}

TEST_F(BooleanRunTest, RunAllInOrderKeepsThePositionAndReportsTheSkipped) {
  // Record 2 uses record 1's result; record 3 names a missing list; record 4 is damaged.
  writeFile(file,
            "tech.inc:intersect:growth.inc:both.inc\r\n"
            "both.inc:union:tech.inc:all.inc\r\n"
            "tech.inc:union:gone.inc:never.inc\r\n"
            "garbage\r\n"
            "all.inc:difference:growth.inc:rest.inc\r\n");
  BooleanDB db;
  db.ReadFile(file);
  // Starting at 1 tells a kept position from one reset to 0 or left at the end.
  db.MoveNext();
  std::vector<int> order;
  // The callback gets each record's position counted from 0, the skipped ones included.
  const auto skipped = runAllBooleanRecords(db, dir.path(), [&](int i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(db.currPos, 1);
  EXPECT_EQ(list("both.inc"), "AAPL\r\nMSFT\r\n");
  EXPECT_EQ(list("all.inc"), "AAPL\r\nMSFT\r\nIBM\r\n");
  EXPECT_EQ(list("rest.inc"), "IBM\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "never.inc"));
  ASSERT_EQ(skipped.size(), 2u);
  // The number reported to the user counts from 1, so position 2 is #3.
  EXPECT_EQ(skipped[0].number, 3);
  EXPECT_EQ(skipped[1].number, 4);
  EXPECT_EQ(skippedRecordsMessage(skipped),
            "2 records were skipped:\n"
            "#3 \"tech.inc:union:gone.inc:never.inc\": the watch list gone.inc does not exist\n"
            "#4 \"garbage\": the line is not four fields joined by \":\"");
}

}  // namespace
}  // namespace zv
