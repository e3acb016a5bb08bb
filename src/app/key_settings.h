// The keys that change a setting through an input box or a message box (R, O, u, E, v, L).
#pragma once
#include <optional>
#include <string>

#include "app/navigation.h"

namespace zv {

class Prompter;
class Session;

struct KeySettingOutcome {
  bool handled = false;               // the command is one of these keys
  std::optional<std::string> status;  // what the status bar says after; nullopt: it stays
};

// Asks through prompter and changes the session's setting when the answer converts (the key R
// also sets the sweep's RS days to the one value); a toggle says its new state in a message box.
KeySettingOutcome changeSettingByKey(Command command, Session& session, Prompter& prompter);

}  // namespace zv
