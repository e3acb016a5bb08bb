// The main window's keyboard rules without the window: which key does what, how the step keys
// wrap, and how the answers of the input boxes become settings.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv {

enum class KeyCommand {
  None,
  FiveDayView,
  OneMonthView,
  ThreeMonthView,
  SixMonthView,
  OneYearView,
  NextSymbol,
  PreviousSymbol,
  Jump,
  OpenList,
  Redraw,
  RsDays,
  ToggleUnusualVolume,
  BuyMode,
  ToggleRsCheck,
  UnusualVolumePercentage,
  StopLoss,
  BackTestShown,
  BackTestHidden,
  BackTestLive,
  BatchWindow,
  LiveWindow,
  Quit,
};

// A row of the table of keys, from which the key handler, the menus and the keyboard page are
// built. Its fields stand in the order the table reads best; a few bytes of padding per row of
// a table of thirty do not matter.
struct KeyBinding {  // NOLINT(clang-analyzer-optin.performance.Padding)
  KeyCommand command;
  const char* characters;   // every character that gives the command
  const char* key;          // the key as menus and the keyboard page show it
  const char* description;  // for the keyboard page
  bool readsStock;          // reads a stock or starts a run: not while a run over the list goes
};
std::span<const KeyBinding> keyBindings();
const KeyBinding* keyBinding(KeyCommand command);  // null for None

// The command of a typed character. Letters answer to both cases, except v and u, which
// answer to the lower case only.
KeyCommand keyCommand(char32_t key);
bool readsStock(KeyCommand command);
// A menu caption with the command's key beside it ("&Jump To" and "J": "&Jump To\tJ"); the key
// is shown only, the key handler acts on it.
std::string withKey(std::string_view caption, KeyCommand command);
// The keyboard page of Help: every key and what it does, one a line.
std::string keyboardHelpText();

// currentView (1..5) of a view command, 0 for any other command.
int viewOfCommand(KeyCommand command);

// The list position after a step (forward: space and full stop; else comma) in a list of
// count symbols (count > 0). A position left over from a longer list wraps like one past the end.
int stepPosition(int position, int count, bool forward);

// An input-box answer turned into a setting: the new value, or why the setting stays.
template <class T>
struct Answer {
  std::optional<T> value;
  std::string reason;  // for the status bar; empty when value is set
};

// Each takes the answer as typed (a cancelled box gives the empty text) and the current value,
// which the reason quotes.
Answer<int> rsDaysAnswer(std::string_view text, int current);
Answer<int> buyModeAnswer(std::string_view text, int current);  // 1 or 2
// 0 < x < 1: x; x > 1: x / 100; x <= 0 or x = 1: unchanged.
Answer<double> unusualVolumeAnswer(std::string_view text, double current);
Answer<double> stopLossAnswer(std::string_view text, double current);

}  // namespace zv
