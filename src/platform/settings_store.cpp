#include "platform/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/file_system.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenForReading = "Could not open registry section";
constexpr const char* kOpenForWriting = "Could not open/create registry section";
constexpr const char* kSetValue = "Could not set key value";

std::string trimSpaces(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A line holds anything but LF; a CR at its very end would be taken for part of a CR LF.
bool fitsOneLine(const std::string& s) { return s.find('\n') == std::string::npos; }
bool fitsLineEnd(const std::string& s) { return fitsOneLine(s) && (s.empty() || s.back() != '\r'); }

// A header line: "[name]", blanks around it allowed.
bool parseHeader(const std::string& line, std::string& name) {
  std::string t = trimSpaces(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trimSpaces(t.substr(1, t.size() - 2));
  return true;
}

void checkNames(const std::string& appName, const std::string& section, const std::string& key) {
  if (trimSpaces(appName).empty()) throw SettingsStoreError(kErrEmptyAppName, "AppName may not be empty");
  if (trimSpaces(section).empty()) throw SettingsStoreError(kErrEmptySection, "Section may not be empty");
  if (trimSpaces(key).empty()) throw SettingsStoreError(kErrEmptyKey, "Key may not be empty");
}

uint32_t systemError(int err) { return kErrSystemBase + static_cast<uint32_t>(err ? err : EIO); }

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

IniSettingsStore::IniSettingsStore(fs::path file) : file_(std::move(file)) {}

void IniSettingsStore::load(const char* failureMessage) {
  if (loaded_) return;
  std::string text;
  errno = 0;
  if (!readWholeFile(file_, text)) {
    int err = errno;
    // No file yet (or no folder yet): a store without sections.
    if (err != ENOENT && err != ENOTDIR) throw SettingsStoreError(systemError(err), failureMessage);
    text.clear();
  }
  sections_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // Lines end in LF or CR LF; a value ends before any CRs at the end of its line.
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    std::string name;
    if (parseHeader(line, name)) {
      sections_.push_back(Section{true, name, line, {}});
      continue;
    }
    if (sections_.empty()) sections_.push_back(Section{false, {}, {}, {}});
    Line l;
    size_t eq = line.find('=');
    if (eq != std::string::npos && sections_.back().hasHeader) {
      l.isValue = true;
      l.key = line.substr(0, eq);
      l.value = line.substr(eq + 1);
    } else {
      l.key = std::move(raw);  // written back as it was
    }
    sections_.back().lines.push_back(std::move(l));
  }
  loaded_ = true;
}

IniSettingsStore::Section* IniSettingsStore::findSection(const std::string& name) {
  for (Section& s : sections_)
    if (s.hasHeader && sameName(s.name, name)) return &s;
  return nullptr;
}

void IniSettingsStore::SaveRegistrySetting(const std::string& appName, const std::string& section,
                                           const std::string& key, const std::string& setting) {
  checkNames(appName, section, key);
  std::string sectionName = trimSpaces(section);
  if (!fitsLineEnd("[" + sectionName + "]")) throw SettingsStoreError(systemError(EINVAL), kOpenForWriting);
  // What one line cannot hold, or would read back as something else.
  size_t firstNonBlank = key.find_first_not_of(' ');
  if (!fitsOneLine(key) || key.find('=') != std::string::npos || key[firstNonBlank] == '[' ||
      !fitsLineEnd(setting))
    throw SettingsStoreError(systemError(EINVAL), kSetValue);
  load(kOpenForWriting);

  Section* s = findSection(sectionName);
  if (!s) {
    sections_.push_back(Section{true, sectionName, "[" + sectionName + "]", {}});
    s = &sections_.back();
    dirty_ = true;
  }
  for (Line& l : s->lines) {
    if (l.isValue && sameName(l.key, key)) {
      if (l.value != setting) {
        l.value = setting;
        dirty_ = true;
      }
      return;
    }
  }
  // New keys go before the section's trailing blank lines.
  auto at = s->lines.end();
  while (at != s->lines.begin() && !std::prev(at)->isValue &&
         std::prev(at)->key.find_first_not_of(" \r") == std::string::npos)
    --at;
  s->lines.insert(at, Line{true, key, setting});
  dirty_ = true;
}

std::string IniSettingsStore::GetRegistrySetting(const std::string& appName, const std::string& section,
                                                 const std::string& key, const std::string& defaultValue) {
  checkNames(appName, section, key);
  load(kOpenForReading);
  const Section* s = findSection(trimSpaces(section));
  if (!s) return defaultValue;
  for (const Line& l : s->lines)
    if (l.isValue && sameName(l.key, key)) return l.value;
  return defaultValue;
}

void IniSettingsStore::flush() {
  if (!dirty_) return;
  std::string text;
  for (const Section& s : sections_) {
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
  errno = 0;
  if (!writeFileAtomic(file_, text)) throw SettingsStoreError(systemError(errno), kSetValue);
  dirty_ = false;
}

fs::path defaultSettingsFile() { return xdgFolder("XDG_CONFIG_HOME", ".config") / "Quillmark" / "Zorvanes.ini"; }
fs::path defaultStockFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share") / "zorvanes" / "data"; }
fs::path defaultWatchListFolder() {
  return xdgFolder("XDG_DATA_HOME", ".local/share") / "zorvanes" / "watchlists";
}
fs::path defaultDebugLogFile() { return xdgFolder("XDG_STATE_HOME", ".local/state") / "zorvanes" / "debug.log"; }

}  // namespace zv
