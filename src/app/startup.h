// The start-up rules shared by the desktop program and the command line.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "analysis/relative_strength.h"
#include "settings/config.h"

namespace zv {

// What every start sets the RS check and its comparison days to.
inline constexpr bool kRSCheckAtStart = true;
inline constexpr int kRSDaysAtStart = 10;

// Forces the RS check on and its comparison days to 10, turns the RS display on and reads the
// market index file of the stock folder. A missing index file turns the RS display off again
// and returns false: the caller shows kIndexMissingMessage.
bool applyStartupRules(Config& config, IndexSeries& index);

// Why a stored value of the setting would never take effect, because every start sets it
// (value in the store's form, already checked); nullopt when the value stays.
std::optional<std::string> startupOverride(const SettingInfo& setting, std::string_view value);

// The status-bar line of a missing index: what is missing and what to do about it.
std::string indexMissingAdvice(const Config& config);

}  // namespace zv
