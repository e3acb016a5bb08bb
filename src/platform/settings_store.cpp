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

// The form names are compared in: "Stock File Path" and "stock file path" are one key.
std::string foldedName(std::string_view name) {
  std::string form(name);
  for (char& c : form) c = lowerChar(c);
  return form;
}

// A key line of the section that may be only blank: what new keys go in front of.
bool isBlankLine(const std::string& text) { return text.find_first_not_of(" \r") == std::string::npos; }

}  // namespace

IniSettingsStore::Section* IniSettingsStore::Sections::find(const std::string& name) {
  const auto it = at.find(foldedName(name));
  return it == at.end() ? nullptr : &list[it->second];
}

IniSettingsStore::Sections IniSettingsStore::parse(std::string_view text) {
  // A byte-order mark before the first section (as some editors save) is no part of its header.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  Sections sections;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t current = kNone;  // index of the section being read
  size_t pos = 0;
  while (pos < text.size()) {
    std::string line(nextLine(text, pos));
    std::string name;
    if (parseHeader(line, name)) {
      // A section that appears again continues the first: read as one, written once.
      const auto [it, isNew] = sections.at.try_emplace(foldedName(name), sections.list.size());
      current = it->second;
      if (isNew) sections.list.push_back(Section{true, std::move(name), std::move(line), {}, {}});
      continue;
    }
    if (current == kNone) {
      if (sections.list.empty()) sections.list.push_back(Section{false, {}, {}, {}, {}});
      sections.list.front().lines.push_back(Line{false, std::move(line), {}});  // kept as it was
      continue;
    }
    const size_t eq = line.find('=');
    Section& section = sections.list[current];
    if (eq == std::string::npos) {
      section.lines.push_back(Line{false, std::move(line), {}});
      continue;
    }
    Line l{true, line.substr(0, eq), line.substr(eq + 1)};
    const auto [it, isNew] = section.valueAt.try_emplace(foldedName(l.key), section.lines.size());
    if (isNew)
      section.lines.push_back(std::move(l));
    else
      section.lines[it->second].value = std::move(l.value);  // the later value wins
  }
  return sections;
}

std::string IniSettingsStore::textOf(const Sections& sections) {
  std::string text;
  for (const Section& s : sections.list) {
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

bool IniSettingsStore::apply(Sections& sections, const Change& change) {
  Section* s = sections.find(change.section);
  if (!s) {
    sections.at.emplace(foldedName(change.section), sections.list.size());
    sections.list.push_back(Section{true, change.section, "[" + change.section + "]", {}, {}});
    s = &sections.list.back();
  }
  if (const auto it = s->valueAt.find(foldedName(change.key)); it != s->valueAt.end()) {
    Line& l = s->lines[it->second];
    if (change.onlyIfMissing || l.value == change.value) return false;
    l.value = change.value;
    return true;
  }
  // New keys go before the section's trailing blank lines (which hold no key, so no index moves).
  size_t at = s->lines.size();
  while (at > 0 && !s->lines[at - 1].isValue && isBlankLine(s->lines[at - 1].key)) --at;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{true, change.key, change.value});
  s->valueAt.emplace(foldedName(change.key), at);
  return true;
}

void IniSettingsStore::readFile(std::string& buffer, const char* message) const {
  if (ReadResult r = readWholeFile(file_, buffer, kMaxSettingsFileBytes); !r) {
    // No file yet (or no folder yet): a store without sections.
    if (r.problem == ReadProblem::Missing) {
      buffer.clear();
      return;
    }
    if (r.problem == ReadProblem::TooLarge)
      throw SettingsStoreError(systemError(EFBIG), std::string(message) + ": " + file_.string() +
                                                       ": the settings file is larger than 1 MB, far larger than "
                                                       "the program writes; it is left as it is");
    failOnFile(message, file_, r.error);
  }
}

void IniSettingsStore::load(const char* failureMessage) {
  if (loaded_) return;
  std::string buffer;
  readFile(buffer, failureMessage);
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
  const Section* s = sections_.find(trimSpaces(section));
  if (!s) return defaultValue;
  const auto it = s->valueAt.find(foldedName(key));
  return it == s->valueAt.end() ? defaultValue : s->lines[it->second].value;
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
  readFile(buffer, kSetValue);
  Sections merged = parse(buffer);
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
