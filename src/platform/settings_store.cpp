#include "platform/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenForReading = "Could not open registry section";
constexpr const char* kOpenForWriting = "Could not open/create registry section";
constexpr const char* kSetValue = "Could not set key value";

// Names and section heads are trimmed of spaces only: a tab is part of the name.
std::string trimSpaces(std::string_view s) { return std::string(trimmed(s, " ")); }

// CR, LF and CR LF all end a line, so a line holds neither.
bool fitsOneLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The next line of text from pos (its end not included); pos moves past the line end.
std::string_view nextLine(std::string_view text, size_t& pos) {
  const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
  std::string_view line = text.substr(pos, end - pos);
  pos = end + 1;
  if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  return line;
}

// A header line: "[name]", blanks around it allowed.
bool parseHeader(const std::string& line, std::string& name) {
  std::string t = trimSpaces(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trimSpaces(t.substr(1, t.size() - 2));
  return true;
}

void checkNames(const std::string& section, const std::string& key) {
  if (trimSpaces(section).empty()) throw SettingsStoreError(kErrEmptySection, "Section may not be empty");
  if (trimSpaces(key).empty()) throw SettingsStoreError(kErrEmptyKey, "Key may not be empty");
}

uint32_t systemError(int err) { return kErrSystemBase + static_cast<uint32_t>(err ? err : EIO); }

// The store's message with the file and the system's reason: "Could not set key value: FILE: reason".
[[noreturn]] void failOnFile(const char* message, const fs::path& file, int err) {
  if (!err) err = EIO;
  throw SettingsStoreError(systemError(err), std::string(message) + ": " + file.string() + ": " + std::strerror(err));
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// An XDG base folder: the variable when it holds an absolute path, else HOME/fallback.
fs::path xdgFolder(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  return homeFolder() / fallback;
}

}  // namespace

IniSettingsStore::IniSettingsStore(fs::path file, std::chrono::milliseconds lockWait)
    : file_(std::move(file)), lockWait_(lockWait) {}

namespace {

template <class Sections>
auto* sectionNamed(Sections& sections, const std::string& name) {
  for (auto& s : sections)
    if (s.hasHeader && equalsIgnoringCase(s.name, name)) return &s;
  return static_cast<decltype(&sections.front())>(nullptr);
}

}  // namespace

std::vector<IniSettingsStore::Section> IniSettingsStore::parse(std::string_view text) {
  // A byte-order mark before the first section (as some editors save) is no part of its header.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  std::vector<Section> sections;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t current = kNone;  // index of the section being read
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string line(nextLine(text, pos));
    std::string name;
    if (parseHeader(line, name)) {
      // A section that appears again continues the first: read as one, written once.
      const Section* again = sectionNamed(sections, name);
      current = again ? static_cast<size_t>(again - sections.data()) : sections.size();
      if (!again) sections.push_back(Section{true, name, line, {}});
      continue;
    }
    if (current == kNone) {
      if (sections.empty()) sections.push_back(Section{false, {}, {}, {}});
      sections.front().lines.push_back(Line{false, line, {}});  // kept as it was
      continue;
    }
    const size_t eq = line.find('=');
    std::vector<Line>& lines = sections[current].lines;
    if (eq == std::string::npos) {
      lines.push_back(Line{false, line, {}});
      continue;
    }
    Line l{true, line.substr(0, eq), line.substr(eq + 1)};
    Line* earlier = nullptr;
    for (Line& e : lines)
      if (e.isValue && equalsIgnoringCase(e.key, l.key)) earlier = &e;
    if (earlier) {
      earlier->value = std::move(l.value);  // the later value wins
    } else {
      lines.push_back(std::move(l));
    }
  }
  return sections;
}

std::string IniSettingsStore::textOf(const std::vector<Section>& sections) {
  std::string text;
  for (const Section& s : sections) {
    if (s.hasHeader) {
      text += s.header;
      text += "\r\n";
    }
    for (const Line& l : s.lines) {
      text += l.key;
      if (l.isValue) {
        text += '=';
        text += l.value;
      }
      text += "\r\n";
    }
  }
  return text;
}

bool IniSettingsStore::apply(std::vector<Section>& sections, const Change& change) {
  Section* s = sectionNamed(sections, change.section);
  if (!s) {
    sections.push_back(Section{true, change.section, "[" + change.section + "]", {}});
    s = &sections.back();
  }
  for (Line& l : s->lines) {
    if (l.isValue && equalsIgnoringCase(l.key, change.key)) {
      if (change.onlyIfMissing || l.value == change.value) return false;
      l.value = change.value;
      return true;
    }
  }
  // New keys go before the section's trailing blank lines.
  auto at = s->lines.end();
  while (at != s->lines.begin() && !std::prev(at)->isValue &&
         std::prev(at)->key.find_first_not_of(" \r") == std::string::npos)
    --at;
  s->lines.insert(at, Line{true, change.key, change.value});
  return true;
}

void IniSettingsStore::load(const char* failureMessage) {
  if (loaded_) return;
  std::string buffer;
  if (ReadResult r = readWholeFile(file_, buffer); !r) {
    // No file yet (or no folder yet): a store without sections.
    if (r.problem != ReadProblem::Missing) failOnFile(failureMessage, file_, r.error);
    buffer.clear();
  }
  sections_ = parse(buffer);
  loaded_ = true;
}

void IniSettingsStore::save(const std::string& section, const std::string& key, const std::string& setting,
                            bool onlyIfMissing) {
  checkNames(section, key);
  std::string sectionName = trimSpaces(section);
  if (!fitsOneLine(sectionName)) throw SettingsStoreError(systemError(EINVAL), kOpenForWriting);
  // What one line cannot hold, or would read back as something else.
  size_t firstNonBlank = key.find_first_not_of(' ');
  if (!fitsOneLine(key) || key.find('=') != std::string::npos || key[firstNonBlank] == '[' || !fitsOneLine(setting))
    throw SettingsStoreError(systemError(EINVAL), kSetValue);
  load(kOpenForWriting);
  Change change{std::move(sectionName), key, setting, onlyIfMissing};
  apply(sections_, change);
  changes_.push_back(std::move(change));  // applied again at the flush, over the file as it is then
}

void IniSettingsStore::setValue(const std::string& section, const std::string& key, const std::string& setting) {
  save(section, key, setting, false);
}

void IniSettingsStore::setValueIfMissing(const std::string& section, const std::string& key,
                                         const std::string& setting) {
  save(section, key, setting, true);
}

std::string IniSettingsStore::value(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) {
  checkNames(section, key);
  load(kOpenForReading);
  const Section* s = sectionNamed(sections_, trimSpaces(section));
  if (!s) return defaultValue;
  for (const Line& l : s->lines)
    if (l.isValue && equalsIgnoringCase(l.key, key)) return l.value;
  return defaultValue;
}

void IniSettingsStore::flush() {
  if (changes_.empty()) return;
  // The store makes the folder of its file on the first save, as it makes its sections.
  std::error_code ec;
  if (!file_.parent_path().empty()) fs::create_directories(file_.parent_path(), ec);
  FileLock lock;
  std::string error;
  if (!lock.acquire(file_, &error, lockWait_))
    throw SettingsStoreError(systemError(errno), std::string(kSetValue) + ": " + error);
  // This run's changes over the file as it is now.
  std::string buffer;
  if (ReadResult r = readWholeFile(file_, buffer); !r) {
    if (r.problem != ReadProblem::Missing) failOnFile(kSetValue, file_, r.error);
    buffer.clear();
  }
  std::vector<Section> merged = parse(buffer);
  bool changed = false;
  for (const Change& change : changes_) changed = apply(merged, change) || changed;
  errno = 0;
  if (changed && !writeFileAtomic(file_, textOf(merged))) failOnFile(kSetValue, file_, errno);
  sections_ = std::move(merged);
  changes_.clear();
}

fs::path defaultSettingsFile() { return xdgFolder("XDG_CONFIG_HOME", ".config") / "Quillmark" / "Zorvanes.ini"; }
fs::path defaultStockFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share") / "zorvanes" / "data"; }
fs::path defaultWatchListFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share") / "zorvanes" / "watchlists"; }
fs::path defaultDebugLogFile() { return xdgFolder("XDG_STATE_HOME", ".local/state") / "zorvanes" / "debug.log"; }

}  // namespace zv
