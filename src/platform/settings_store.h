// The settings store: named sections of named string values (SaveRegistrySetting and
// GetRegistrySetting write and read them), one store per settings file.
// Backed by an INI file (one [section] per section, keys exactly as named).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_lock.h"

namespace zv {

// An error of the store: a number and a message (the message is the whole text).
class SettingsStoreError : public std::runtime_error {
 public:
  SettingsStoreError(uint32_t number, const std::string& message) : std::runtime_error(message), number_(number) {}
  uint32_t number() const { return number_; }

 private:
  uint32_t number_;
};

inline constexpr uint32_t kErrEmptySection = 0x800403E9;
inline constexpr uint32_t kErrEmptyKey = 0x800403EA;
inline constexpr uint32_t kErrSystemBase = 0x800407D0;  // + the system status code

// Far above any settings file the program writes (a few kilobytes).
inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Creates the section if needed and sets the value. Throws SettingsStoreError.
  virtual void setValue(const std::string& section, const std::string& key, const std::string& setting) = 0;
  // The stored text, or defaultValue when the section or the value does not exist.
  virtual std::string value(const std::string& section, const std::string& key, const std::string& defaultValue) = 0;
  // Like setValue, but only when the store holds no value of the key when it is
  // flushed: a value this run did not change never replaces another run's.
  virtual void setValueIfMissing(const std::string& section, const std::string& key, const std::string& setting) = 0;
  // Makes every saved value durable (the file store writes its file atomically here).
  virtual void flush() {}
};

// The INI-file store: "[Section]" lines and "Key=Value" lines (the key is everything before
// the first "=", untrimmed; the value everything after it). Section and key names compare without regard to case and
// keep the spelling first written; sections and keys stay in the order first written; lines the store does not
// understand are kept as they are when the file is rewritten. A missing file holds no sections. The file is written
// with CR LF line ends and read with CR, LF or CR LF, a UTF-8 byte-order mark at its start ignored; a section that
// appears twice is read as one (later values win) and written once. Values with a CR or LF, and keys with a CR, LF or
// "=" or starting with "[", cannot be stored in this form and fail with "Could not set key value". Failures of the file
// give the store's message, the file and the system's reason
// ("Could not set key value: FILE: No space left on device").
// Several runs share the file: a flush writes only the values this store was given since the
// last flush, over the file as it is then (read again under the file's lock), so keys another
// run saved meanwhile keep their values, and writes nothing when the file holds them all
// already; a run that cannot get the lock within a few seconds fails with "Could not set key
// value: The file FILE is being changed by another run...".
// Reading and writing take time in proportion to the file; a file over kMaxSettingsFileBytes is
// refused ("Could not open registry section: FILE: the settings file is larger than 1 MB ...")
// and never written over.
class IniSettingsStore : public SettingsStore {
 public:
  // lockWait: how long a flush waits for another run's lock of the file.
  explicit IniSettingsStore(std::filesystem::path file, std::chrono::milliseconds lockWait = kFileLockWait);
  void setValue(const std::string& section, const std::string& key, const std::string& setting) override;
  void setValueIfMissing(const std::string& section, const std::string& key, const std::string& setting) override;
  std::string value(const std::string& section, const std::string& key, const std::string& defaultValue) override;
  // Throws SettingsStoreError "Could not set key value: ..." on a failed write. The folder of
  // the file is made when missing.
  void flush() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Line {
    bool isValue = false;  // Key=Value, else text kept as it was
    std::string key;       // or the whole text
    std::string value;
  };
  struct Section {
    bool hasHeader = true;  // false for the lines before the first section
    std::string name;       // trimmed
    std::string header;     // the header line as read or written
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> valueAt;  // lines[] of each key, by its lower-case form
  };
  // The sections in the file's order, and each headed one by its lower-case name.
  struct Sections {
    std::vector<Section> list;
    std::unordered_map<std::string, size_t> at;
    Section* find(const std::string& name);
  };
  // A value given to the store and not flushed yet.
  struct Change {
    std::string section, key, value;
    bool onlyIfMissing = false;
  };
  static Sections parse(std::string_view text);
  static std::string textOf(const Sections& sections);
  // Applies change to sections; false when they already held it (or a value, for onlyIfMissing).
  static bool apply(Sections& sections, const Change& change);
  // The file's text into buffer (none when it is missing); throws with message otherwise.
  void readFile(std::string& buffer, const char* message) const;
  void load(const char* failureMessage);  // once; throws SettingsStoreError with that message
  void save(const std::string& section, const std::string& key, const std::string& setting, bool onlyIfMissing);
  std::filesystem::path file_;
  std::chrono::milliseconds lockWait_;
  bool loaded_ = false;
  Sections sections_;  // as read, with the changes applied
  std::vector<Change> changes_;
};

// $XDG_CONFIG_HOME/Quillmark/Zorvanes.ini (default ~/.config/Quillmark/Zorvanes.ini).
std::filesystem::path defaultSettingsFile();
// $XDG_DATA_HOME/zorvanes/data and .../watchlists (default ~/.local/share/zorvanes/...).
std::filesystem::path defaultStockFolder();
std::filesystem::path defaultWatchListFolder();
// $XDG_STATE_HOME/zorvanes/debug.log (default ~/.local/state/zorvanes/debug.log).
std::filesystem::path defaultDebugLogFile();

}  // namespace zv
