/*
 * Stores set operations on watch lists as text, one record a line, and runs them. A line is kept
 * word for word even when it does not parse, and is split into fields only when those are needed.
 * BooleanDB edits a copy in memory and queues each addition and deletion; WriteFile replays that
 * queue on the file's present text under its lock, so ReadFile has to come first. The run
 * functions start from a record or its line, check it before any list is read, and leave the
 * combining to combineWatchLists.
 */
#include "watchlists/boolean_db.h"

#include <algorithm>
#include <array>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "watchlists/set_ops.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// operationNamed hands back one of these entries, so a record that says "UNION" reaches
// combineWatchLists as "union".
constexpr std::array<const char*, 3> kOperations{"union", "intersect", "difference"};

// The size check turns a suffix test into equality; without it "growth.inc" would pass for ".inc".
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && endsWithIgnoringCase(a, b);
}

// The documented operation a text names, letter case ignored; null when none.
const char* operationNamed(std::string_view text) {
  for (const char* op : kOperations)
    if (sameIgnoringCase(text, op)) return op;
  return nullptr;
}

}  // namespace

std::optional<BooleanRecord> parseBooleanRecord(std::string_view line) {
  std::array<std::string_view, 4> parts;
  size_t count = 0;
  for (;;) {
    const size_t colon = line.find(':');
    // Tested before the store, so parts is never indexed past its end. "a:union:b:c:" is refused
    // here as well, for the empty field after its last colon.
    if (count == parts.size()) return std::nullopt;  // a fifth field
    parts[count++] = line.substr(0, colon);
    // The last field has no colon after it, so the loop ends only once that field is stored.
    if (colon == std::string_view::npos) break;
    line.remove_prefix(colon + 1);
  }
  // Too few fields: "a:union:b" stops at 3, and an empty line at 1, its single field being empty.
  if (count != parts.size()) return std::nullopt;
  return BooleanRecord{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]), std::string(parts[3])};
}

// Nothing is escaped: a colon inside a field would make the line read back with more than four
// fields. booleanNameError refuses colons in the three names.
std::string booleanRecordLine(const BooleanRecord& r) {
  return r.first + ":" + r.operation + ":" + r.second + ":" + r.result;
}

// Blank lines count, so positions match the file: "a\r\n\r\nb" gives "a", "" and "b". An end after
// the last line adds nothing, as the text is then used up.
std::vector<std::string> parseBooleanDbText(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR LF has to be tried as a pair first, or each such end would yield an extra empty line.
    // compare stops at the end of the text, so a lone CR as the last character is fine.
    const size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

std::string booleanDbText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::optional<std::string> booleanNameError(std::string_view name) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (name.empty()) return std::string("a watch-list file name is needed");
  // The length 4 is given because a view made from the bare literal would stop before the NUL and
  // never search for it. Two dots are refused anywhere in a name, so "a..b" fails too.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name == ".")
    return quoted + " is not a file name inside the watch-list folder (no \"/\", \"\\\", \":\" or \"..\")";
  if (sameIgnoringCase(name, kBooleanDbFileName)) return quoted + " is the file of the boolean records";
  return std::nullopt;
}

// The fields are checked in the order they stand in the line, and only the first problem is
// reported.
std::optional<std::string> booleanRecordError(const BooleanRecord& r) {
  if (auto e = booleanNameError(r.first)) return "first list: " + *e;
  if (!operationNamed(r.operation))
    return "\"" + r.operation + "\" is not an operation (union, intersect or difference)";
  if (auto e = booleanNameError(r.second)) return "second list: " + *e;
  if (auto e = booleanNameError(r.result)) return "result: " + *e;
  // "growth" and "growth.INC" pass. "growth." does not, since its extension is a lone dot rather
  // than empty.
  const std::string extension = fs::path(r.result).extension().string();
  if (!extension.empty() && !sameIgnoringCase(extension, ".inc"))
    return "result: \"" + r.result + "\" is not a watch list (a result is NAME or NAME.inc)";
  return std::nullopt;
}

std::optional<std::string> booleanListsMissing(const fs::path& folder, const BooleanRecord& record,
                                               const std::vector<std::string>& results) {
  for (const std::string* name : {&record.first, &record.second}) {
    // Results are compared by the file they make, so an earlier result "both" stands for the
    // operand "Both.inc" before that file exists.
    const bool coming = std::any_of(results.begin(), results.end(), [&](const std::string& result) {
      return sameIgnoringCase(booleanResultFile(result), *name);
    });
    if (!coming && !fileExists(findIgnoringCase(folder, *name))) return "the watch list " + *name + " does not exist";
  }
  return std::nullopt;
}

std::string booleanListFile(const fs::path& folder, const std::string& name) {
  // A file with exactly the typed name wins over its ".inc" namesake, and a name that already has
  // an extension is not given a second one.
  if (fileExists(findIgnoringCase(folder, name)) || !fs::path(name).extension().empty()) return name;
  const fs::path file = findIgnoringCase(folder, name + ".inc");
  return fileExists(file) ? file.filename().string() : name;
}

std::string booleanResultFile(std::string_view result) {
  // Only a name without an extension gets one: another extension is refused, never hidden.
  if (fs::path(std::string(result)).extension().empty()) return std::string(result) + ".inc";
  return std::string(result);
}

// ---- BooleanDB ----

void BooleanDB::ReadFile(const fs::path& fname) {
  // Everything held for the previous file goes first, unwritten changes included, so they cannot
  // be replayed on the new one.
  fileName_ = fname;
  records_.clear();
  changes_.clear();
  currPos = 0;
  totalRecords = 0;
  std::string text;
  readFailed_ = false;
  if (!readWholeFile(fname, text)) {
    readFailed_ = fileExists(fname);  // missing is no failure: the file comes with the first change
    return;
  }
  records_ = parseBooleanDbText(text);
  totalRecords = static_cast<int>(records_.size());
}

bool BooleanDB::WriteFile(std::string* error) {
  if (fileName_.empty()) {
    if (error) *error = "No boolean record file has been read";
    return false;
  }
  // Only another ReadFile clears this flag, so additions made after a failed read stay in memory
  // until then.
  if (readFailed_) {
    if (error) *error = "The file " + fileName_.string() + " could not be read, so it is left as it is";
    return false;
  }
  // With nothing queued the file is not even read again, so records that other runs added do not
  // show up through this call.
  if (changes_.empty()) return true;
  std::vector<std::string> merged;
  const bool written = updateFileLocked(
      fileName_,
      [&](FileContent& content, std::string*) {
        merged = parseBooleanDbText(content.text);
        // The order matters, as each position assumes the earlier changes are made. Deleting B and
        // then C from A, B, C queues position 1 twice, and C is at 1 only once B is gone.
        for (const Change& change : changes_) {
          if (change.added) {
            merged.push_back(change.line);
            continue;
          }
          // The position tells equal lines apart: in A, B, A a deletion at 2 takes the last A. If
          // another run has shortened the file to B, A, position 2 is out of range and the first
          // equal line goes instead.
          auto at = change.at < merged.size() && merged[change.at] == change.line
                        ? merged.begin() + static_cast<std::ptrdiff_t>(change.at)
                        : std::find(merged.begin(), merged.end(), change.line);
          if (at != merged.end()) merged.erase(at);
        }
        content.text = booleanDbText(merged);
        return true;
      },
      error);
  if (!written) return false;
  changes_.clear();
  records_ = std::move(merged);
  totalRecords = static_cast<int>(records_.size());
  // The merged list can be shorter than the old one; a position cut back to totalRecords means no
  // current record.
  currPos = std::min(currPos, totalRecords);
  return true;
}

void BooleanDB::DeleteCurr() {
  if (totalRecords <= 0 || currPos >= totalRecords) return;
  const auto at = static_cast<size_t>(currPos);
  // Queued before the erase, while records_ still holds the line at that position.
  changes_.push_back({false, records_[at], at});
  records_.erase(records_.begin() + currPos);
  // currPos stays, so the following record becomes current. After the last of three is deleted,
  // currPos and totalRecords are both 2 and nothing is current until MoveBack.
  totalRecords -= 1;
}

void BooleanDB::MoveBack() {
  if (currPos > 0) currPos -= 1;
}

void BooleanDB::MoveNext() {
  if (currPos + 1 < totalRecords) currPos += 1;
}

void BooleanDB::AddRecord(const std::string& f1, const std::string& f2, const std::string& op, const std::string& res) {
  // The parameters come as f1, f2, op but the record wants the operation in second place.
  records_.push_back(booleanRecordLine({f1, op, f2, booleanResultFile(res)}));
  // The position of an addition is not used: WriteFile appends it to whatever the file holds by
  // then.
  changes_.push_back({true, records_.back(), 0});
  totalRecords += 1;
}

std::optional<std::string> BooleanDB::currentLine() const {
  if (currPos < 0 || currPos >= totalRecords) return std::nullopt;
  return records_[static_cast<size_t>(currPos)];
}

// False for a sound line and also when there is no current record.
bool BooleanDB::currentDamaged() const {
  const auto line = currentLine();
  return line && !parseBooleanRecord(*line);
}

void BooleanDB::getCurrent(std::string& f1, std::string& f2, std::string& op, std::string& res) const {
  const auto line = currentLine();
  if (!line) return;
  const auto record = parseBooleanRecord(*line);
  if (!record) return;
  f1 = record->first;
  op = record->operation;
  f2 = record->second;
  res = record->result;
}

// ---- runs ----

namespace {

BooleanRunOutcome notRun(std::string reason) {
  BooleanRunOutcome outcome;
  outcome.reason = std::move(reason);
  return outcome;
}

}  // namespace

BooleanRunOutcome runBooleanRecord(const fs::path& folder, const BooleanRecord& record) {
  // A stored line may hold anything, so its names are checked here before paths are made from
  // them.
  if (auto error = booleanRecordError(record)) return notRun(*error);
  if (folder.empty()) return notRun("no watch-list folder is set");
  if (auto missing = booleanListsMissing(folder, record)) return notRun(*missing);
  const fs::path first = findIgnoringCase(folder, record.first);
  const fs::path second = findIgnoringCase(folder, record.second);
  // The result is named as a watch list; both lists are read under its lock, so it may
  // replace one of them.
  std::string error;
  const fs::path result = findIgnoringCase(folder, booleanResultFile(record.result));
  // booleanRecordError has refused unknown operations by now, so operationNamed does not return
  // null here.
  if (!combineWatchLists(first, operationNamed(record.operation), second, result, &error)) return notRun(error);
  // The count comes from the written file; if it cannot be read back, the run still counts as
  // done, with 0 symbols.
  const auto written = readWatchList(result);
  BooleanRunOutcome outcome;
  outcome.ran = true;
  outcome.result = result;
  outcome.symbols = written ? written->size() : 0;
  return outcome;
}

std::string booleanRunText(const BooleanRunOutcome& outcome) {
  if (!outcome.ran) return "The operation was not run: " + outcome.reason;
  return "Wrote " + outcome.result.filename().string() + " with " + std::to_string(outcome.symbols) +
         (outcome.symbols == 1 ? " symbol" : " symbols");
}

BooleanRunOutcome runBooleanLine(const fs::path& folder, std::string_view line) {
  const auto record = parseBooleanRecord(line);
  if (!record) return notRun("the line is not four fields joined by \":\"");
  return runBooleanRecord(folder, *record);
}

std::vector<SkippedRecord> runAllBooleanRecords(BooleanDB& db, const fs::path& folder) {
  return runAllBooleanRecords(db, folder, [](int) {});
}

std::string skippedRecordsMessage(const std::vector<SkippedRecord>& skipped) {
  if (skipped.empty()) return {};
  std::string text =
      skipped.size() == 1 ? "One record was skipped:" : std::to_string(skipped.size()) + " records were skipped:";
  for (const SkippedRecord& s : skipped) text += "\n#" + std::to_string(s.number) + " \"" + s.line + "\": " + s.reason;
  return text;
}

}  // namespace zv
