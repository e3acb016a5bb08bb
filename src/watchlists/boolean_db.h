// BooleanDB: the stored boolean operations on watch lists ("booldb.dat") with a current record.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr const char* kBooleanDbFileName = "booldb.dat";

// One record: "first:operation:second:result", names inside the watch-list folder.
struct BooleanRecord {
  std::string first;
  std::string operation;  // "union", "intersect" or "difference"
  std::string second;
  std::string result;  // a watch list: "NAME" or "NAME.inc" (see booleanResultFile)
};

// The record a line holds; nothing when the line is not four ":"-separated fields (a damaged
// line, kept in the file as it is and skipped by the runs).
std::optional<BooleanRecord> parseBooleanRecord(std::string_view line);
std::string booleanRecordLine(const BooleanRecord& record);

// The lines of a record file (CR LF, LF or CR ends; a last line without an end counts).
std::vector<std::string> parseBooleanDbText(std::string_view text);
// Each line followed by CR LF.
std::string booleanDbText(const std::vector<std::string>& lines);

// Why a name cannot be a field of a record or a file of the watch-list folder ("/", "\",
// "..", ":" or a NUL, an empty name, the record file itself); nothing when it can.
std::optional<std::string> booleanNameError(std::string_view name);
// Why a record cannot be added or run (a name above, an unknown operation, a result that is
// not a watch list: a name with an extension other than ".inc", such as "stockdata.mdb",
// "eps.dat" or a price file); nothing when it can.
std::optional<std::string> booleanRecordError(const BooleanRecord& record);
// Why a record's first or second list is not a watch list of folder ("the watch list nosuch.inc
// does not exist"); nothing when both are there. A list named as one of results (the results of
// records before it, made when they run) counts as there.
std::optional<std::string> booleanListsMissing(const std::filesystem::path& folder, const BooleanRecord& record,
                                               const std::vector<std::string>& results = {});
// The watch-list file a result names: ".inc" added when it is missing, as setop does.
std::string booleanResultFile(std::string_view result);
// The file name a record stores for a first or second list typed as a watch list is named
// everywhere else: "growth" is "growth.inc" when only that file is in folder (in its own letter
// case); else as typed.
std::string booleanListFile(const std::filesystem::path& folder, const std::string& name);

class BooleanDB {
 public:
  int currPos = 0;  // 0-based; equal to totalRecords when there is no current record
  int totalRecords = 0;

  // Reading never writes: release drops the records (every change is written by WriteFile).
  BooleanDB() = default;
  BooleanDB(const BooleanDB&) = delete;
  BooleanDB& operator=(const BooleanDB&) = delete;

  // Loads every line as one record; position 0. A missing file gives no records. A file that
  // exists but cannot be read gives no records too, and is then never written over.
  void ReadFile(const std::filesystem::path& fname);
  // Writes this object's additions and deletions since the last read or write over the file as
  // it is now: under the file's lock it reads the file again, applies them (a deleted record is
  // found by its line, at its position first; one that another run deleted already is gone),
  // writes atomically and takes the result as its records (the position kept). Records other
  // runs added or deleted meanwhile stay as they did. False with a message when it cannot (the
  // file as it was, the changes kept for another try).
  bool WriteFile(std::string* error = nullptr);
  void DeleteCurr();
  void MoveBack();
  void MoveNext();
  // Appends f1:op:f2:res, the result's ".inc" added when missing; the position stays. (Callers
  // check booleanRecordError first.)
  void AddRecord(const std::string& f1, const std::string& f2, const std::string& op, const std::string& res);
  // The fields of the current record; the texts are left as they are when there is none or
  // when it is damaged.
  void getCurrent(std::string& f1, std::string& f2, std::string& op, std::string& res) const;

  // The current record's line; nothing when there is no current record.
  std::optional<std::string> currentLine() const;
  bool currentDamaged() const;
  const std::vector<std::string>& records() const { return records_; }
  const std::filesystem::path& fileName() const { return fileName_; }
  bool readFailed() const { return readFailed_; }

 private:
  struct Change {
    bool added = false;  // else deleted
    std::string line;
    size_t at = 0;  // where a deleted line was
  };
  std::filesystem::path fileName_;
  std::vector<std::string> records_;
  std::vector<Change> changes_;  // not written yet
  bool readFailed_ = false;
};

// What running one record came to.
struct BooleanRunOutcome {
  bool ran = false;
  std::string reason;            // why it was skipped or failed
  std::filesystem::path result;  // the list written
  size_t symbols = 0;            // how many symbols it holds
};
// What a run did, for the window: "Wrote both.inc with 3 symbols", or why it did not run.
std::string booleanRunText(const BooleanRunOutcome& outcome);

// Runs one record in folder: under the lock of the result file, reads both lists now (names
// found without regard to case), combines them in memory and writes the result atomically
// (also over an operand), so two runs writing one list never lose each other's result.
BooleanRunOutcome runBooleanRecord(const std::filesystem::path& folder, const BooleanRecord& record);
// The same for a record line; a damaged line is skipped.
BooleanRunOutcome runBooleanLine(const std::filesystem::path& folder, std::string_view line);

// One record that Run All skipped.
struct SkippedRecord {
  int number = 0;  // 1-based, as the status bar counts
  std::string line;
  std::string reason;
};

// Runs every record in file order, each reading its lists when it runs, so an earlier
// record's result can be a later one's operand; a damaged record or one naming a missing list
// is skipped. The position is kept. before(i) is called before record i runs (the window shows it).
template <class Before>
std::vector<SkippedRecord> runAllBooleanRecords(BooleanDB& db, const std::filesystem::path& folder, Before before) {
  std::vector<SkippedRecord> skipped;
  const int kept = db.currPos;
  for (int i = 0; i < db.totalRecords; ++i) {
    db.currPos = i;
    before(i);
    const std::string& line = db.records()[static_cast<size_t>(i)];
    BooleanRunOutcome outcome = runBooleanLine(folder, line);
    if (!outcome.ran) skipped.push_back({i + 1, line, std::move(outcome.reason)});
  }
  db.currPos = kept;
  return skipped;
}
std::vector<SkippedRecord> runAllBooleanRecords(BooleanDB& db, const std::filesystem::path& folder);

// The one message that ends a Run All with skipped records: each with its number and why.
std::string skippedRecordsMessage(const std::vector<SkippedRecord>& skipped);

}  // namespace zv
