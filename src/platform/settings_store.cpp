// Placeholder: implemented on its own branch.
#include "platform/settings_store.h"
namespace zv {
IniSettingsStore::IniSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}
void IniSettingsStore::SaveRegistrySetting(const std::string&, const std::string&, const std::string&, const std::string&) {}
std::string IniSettingsStore::GetRegistrySetting(const std::string&, const std::string&, const std::string&, const std::string& d) { return d; }
void IniSettingsStore::flush() {}
void IniSettingsStore::load() {}
std::filesystem::path defaultSettingsFile() { return {}; }
std::filesystem::path defaultStockFolder() { return {}; }
std::filesystem::path defaultWatchListFolder() { return {}; }
std::filesystem::path defaultDebugLogFile() { return {}; }
}  // namespace zv
