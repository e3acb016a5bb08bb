// Placeholder: implemented on its own branch.
#include "settings/config.h"
namespace zv {
void Config::ReadConfig(SettingsStore&, EventLog*) {}
void Config::WriteConfig(SettingsStore&) const {}
std::span<const SettingInfo> settingsTable() { return {}; }
const SettingInfo* findSetting(std::string_view) { return nullptr; }
std::string settingText(const Config&, const SettingInfo&) { return {}; }
bool setSettingFromText(Config&, const SettingInfo&, std::string_view) { return false; }
Config defaultConfig() { return {}; }
}  // namespace zv
