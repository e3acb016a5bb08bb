/*
 * Keeps quote lines in memory and carries them to and from a file, one line per symbol. Three
 * vectors and a map must stay in step: entry i has its text in lines_[i], its lower-cased key in
 * keys_[i] and its position under that key in index_. Entries come in through add, which also
 * notes the key in changed_, and a replacement is a remove followed by an add. ReadEPSData has to
 * set the path before WriteEPSData can write. WriteEPSData then merges the changed_ entries into
 * the file's current content and adopts the result.
 */
#include "company/eps_store.h"

#include <algorithm>

#include "common/csv.h"
#include "common/number_parse.h"
#include "common/text.h"
#include "company/company_download.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "settings/config.h"

namespace zv {

namespace {

// Folds A to Z only and leaves other bytes as they are, so a key does not depend on the locale.
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The line's first CSV field; the quotes the quote service puts around a symbol do not count.
std::string lineKey(std::string_view line) { return std::move(csvFields(line).front()); }

}  // namespace

std::filesystem::path epsDataPath(const Config& config) {
  return std::filesystem::path(config.stockFilePath) / kEPSFileName;
}

// A cached key is refused, so replacing an entry needs remove first. The new position is
// lines_.size(), read before the line is pushed. changed_ holds a key once, however often its
// entry is replaced.
bool EPSStore::add(std::string_view key, std::string line) {
  std::string lower = lowerCase(key);
  if (index_.count(lower)) return false;
  index_.emplace(lower, lines_.size());
  if (std::find(changed_.begin(), changed_.end(), lower) == changed_.end()) changed_.push_back(lower);
  keys_.push_back(std::move(lower));
  lines_.push_back(std::move(line));
  return true;
}

// The erased line shifts the later ones down by one, so the positions in index_ are rebuilt.
// changed_ is left alone; the add that follows in SetEPS and downloadEPS finds the key there or
// notes it.
void EPSStore::remove(std::string_view key) {
  const auto it = index_.find(lowerCase(key));
  if (it == index_.end()) return;
  const size_t at = it->second;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  index_.clear();
  for (size_t i = 0; i < keys_.size(); ++i) index_.emplace(keys_[i], i);
}

void EPSStore::readEPSText(std::string_view text) {
  lines_.clear();
  keys_.clear();
  index_.clear();
  unreadable_.clear();
  size_t pos = 0;
  for (int number = 1; pos < text.size(); ++number) {
    // For "A,1\r\nB,2\r\n" the lines start at 0 and 5, and position 10, the text's size, ends the
    // loop: a final line break makes no empty entry. A last line without one is still read.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    // A key met again ends the reading: the lines before it stay.
    if (!add(lineKey(line), std::string(line))) {
      unreadable_ = "line " + std::to_string(number) + " repeats the symbol " + std::string(lineKey(line));
      break;
    }
  }
  changed_.clear();  // what was read is no change of this run
}

bool EPSStore::ReadEPSData(const std::filesystem::path& FileName) {
  // Set before the reading, so the path stays known for WriteEPSData when the read fails.
  path_ = FileName;
  std::string text;
  if (const ReadResult read = readWholeFile(FileName, text); !read) {
    // This empties unreadable_ too, so the reason can be set only after it.
    readEPSText({});
    if (read.problem != ReadProblem::Missing) unreadable_ = readProblemText(read);
    return false;
  }
  readEPSText(text);
  return true;
}

bool EPSStore::WriteEPSData(std::string* error) {
  if (path_.empty()) {
    if (error) *error = "The EPS cache has no file";
    return false;
  }
  if (changed_.empty()) return true;
  // The merge is built in a store of its own, so a failed write leaves this cache and changed_ as
  // they were and can be tried again.
  EPSStore merged;
  const bool written = updateFileLocked(
      path_,
      [&](FileContent& content, std::string* why) {
        merged.readEPSText(content.text);
        // The lines after a repeated symbol would be lost.
        if (!merged.unreadable_.empty()) {
          if (why) *why = path_.string() + " was not read whole (" + merged.unreadable_ + "); it is left as it is";
          return false;
        }
        for (const std::string& key : changed_) {
          const auto it = index_.find(key);
          if (it == index_.end()) continue;
          // Remove and add move a changed entry to the end: a file with A, B, C and a changed B
          // becomes A, C, B.
          merged.remove(key);
          merged.add(key, lines_[it->second]);
        }
        content.text.clear();
        for (const std::string& line : merged.lines_) {
          content.text += line;
          content.text += "\r\n";
        }
        return true;
      },
      error);
  if (!written) return false;
  lines_ = std::move(merged.lines_);
  keys_ = std::move(merged.keys_);
  index_ = std::move(merged.index_);
  changed_.clear();
  return true;
}

// symbol is used again after remove, so it must not be a view into one of the cached lines.
void EPSStore::SetEPS(std::string_view symbol, double value) {
  remove(symbol);
  add(symbol, std::string(symbol) + "," + invariantNumber(value));
}

bool EPSStore::CheckExists(std::string_view key) const { return index_.count(lowerCase(key)) > 0; }

// A 0 may be a cached 0, a missing entry or an unreadable field; CheckExists tells whether there
// is an entry.
double EPSStore::GetEPS(std::string_view symbol) const {
  const auto it = index_.find(lowerCase(symbol));
  if (it == index_.end()) return 0;
  const std::vector<std::string> fields = csvFields(lines_[it->second]);
  double value = 0;
  return fields.size() > 1 && parseDecimal(fields[1], value) ? value : 0;
}

// Each check comes before remove, so a refused answer leaves the cached line in place.
bool EPSStore::downloadEPS(const CompanyServices& services, std::string_view symbol, std::string* failure) {
  // The log gets the answer's first bytes as well.
  auto fail = [&](const std::string& why, std::string_view answer = {}) {
    if (failure) *failure = why;
    if (services.log)
      services.log->logEvent(LogKind::Error, "EPS of " + std::string(symbol) + ": " + why +
                                                 (answer.empty() ? "" : ": " + answerExcerpt(answer)));
    return false;
  };
  if (!services.http) return fail("no HTTP client");
  HttpRequest request;
  request.url = quoteRequestUrl(services, symbol, "see7e8");
  request.userAgent = services.userAgent;
  request.timeout = std::chrono::seconds(services.timeoutSeconds);
  request.maxAnswerBytes = services.maxAnswerBytes;
  const HttpResponse response = services.http->get(request);
  if (!response.ok()) return fail(response.failureText());
  if (std::string why = quoteLineProblem(response.body, "tnnn"); !why.empty()) return fail(why, response.body);
  // Line 0 as the quote line was read: it ends at a CR as at an LF, so the file keeps one line per
  // entry (a bare CR must not carry the rest of the answer into eps.dat).
  const std::string_view line = std::string_view(response.body).substr(0, response.body.find_first_of("\r\n"));
  const std::string field0 = quoteFields(line)[0];
  const std::string_view answered = trimmed(field0);
  if (!equalsIgnoringCase(answered, symbol))
    return fail("a quote line for another symbol (" + std::string(utf8Prefix(answered, 40)) + ")");
  // "N/A" where the EPS goes must not put a 0 in place of the EPS the cache knows.
  const std::vector<std::string> fields = csvFields(line);
  double eps = 0;
  // A symbol not cached yet passes here without a number; its line is stored and GetEPS gives 0
  // for it.
  if (CheckExists(symbol) && !(fields.size() > 1 && parseDecimal(fields[1], eps)))
    return fail(kNoEPSInTheAnswer, response.body);
  remove(symbol);
  add(symbol, std::string(line));
  return true;
}

}  // namespace zv
