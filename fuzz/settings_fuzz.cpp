// A settings file of any bytes through the store, ReadConfig and WriteConfig: nothing crashes,
// and what WriteConfig stores reads back to the same texts.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "settings/config.h"

using zv::fuzz::check;

namespace {

struct NullLog : zv::EventLog {
  void logEvent(zv::LogKind, std::string_view) override {}
};

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::string base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/zorvanes-settings-fuzz-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) abort();
    std::filesystem::path p = made;
    static struct Cleanup {
      std::filesystem::path p;
      ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    } cleanup{p};
    return p;
  }();
  return dir;
}

std::vector<std::string> texts(const zv::Config& c) {
  std::vector<std::string> out;
  for (const zv::SettingInfo& s : zv::settingsTable()) out.push_back(zv::settingText(c, s));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto in = scratch() / "in.ini";
  const auto out = scratch() / "out.ini";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  NullLog log;
  try {
    zv::IniSettingsStore store(in);
    zv::Config c;
    c.ReadConfig(store, &log);
    check(c.windowHeight >= 5010 && c.windowWidth >= 12255);
    {
      zv::IniSettingsStore fresh(out);
      c.WriteConfig(fresh);
    }
    c.WriteConfig(store);  // rewrites the odd file, keeping what it does not understand
    for (const auto& file : {out, in}) {
      zv::IniSettingsStore back(file);
      zv::Config again;
      again.ReadConfig(back, &log);
      check(texts(again) == texts(c));
    }
  } catch (const zv::SettingsStoreError&) {
    // A refused text is an error the caller sees, not a crash.
  }
  return 0;
}
