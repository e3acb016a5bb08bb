/*
 * Runs the setting keys against the session's config. Value settings go through askSetting, which
 * asks, converts and stores in one path, so a refused answer never reaches the config. Toggles
 * flip their flag directly and report in a message box. The returned outcome tells the caller
 * whether the command belonged here and what the status bar should say.
 */
#include "app/key_settings.h"

#include "analysis/simulation.h"
#include "app/prompter.h"
#include "app/session.h"
#include "common/text_forms.h"

namespace zv {

namespace {

// An input box for one setting: a converted answer is stored and described; any other answer
// changes nothing and the reason is told instead. A cancelled box changes nothing, silently.
template <class T, class Convert, class Describe>
bool askSetting(Prompter& prompter, KeySettingOutcome& outcome, const std::string& title, const std::string& prompt,
                T& field, Convert convert, Describe describe) {
  const std::optional<std::string> typed = prompter.ask(title, prompt);
  if (!typed) return false;
  // The converter also receives the current value of the field, which is still unchanged at this
  // point.
  const Answer<T> answer = convert(*typed, field);
  if (!answer.value) {
    outcome.status = answer.reason;
    return false;
  }
  // Stored before describe runs, so the status text is built from the value now in force.
  field = *answer.value;
  outcome.status = describe(field);
  return true;
}

}  // namespace

KeySettingOutcome changeSettingByKey(Command command, Session& session, Prompter& prompter) {
  // Starts as handled; only the default branch takes it back, so a cancelled box still counts as a
  // handled key.
  KeySettingOutcome outcome{.handled = true, .status = std::nullopt};
  Config& c = session.config;
  switch (command) {
    case Command::RsDays:
      if (askSetting(prompter, outcome, "RS Day Comparison ...", "Enter number of days to do RS comparison?",
                     c.rsDayCurr, rsDaysAnswer,
                     [](int d) { return "RS comparison over " + std::to_string(d) + " days"; })) {
        // Reached only for an accepted answer. Typing 50 makes the sweep run from 50 to 50 with
        // step 1, a single value, so it follows the new setting.
        session.sweepRanges.rsDaysStart = session.sweepRanges.rsDaysEnd = c.rsDayCurr;
        session.sweepRanges.rsDaysStep = 1;
      }
      break;
    case Command::ToggleUnusualVolume:
      // Toggles leave status at nullopt, as the message box already tells the new state.
      c.useUnusualVolume = !c.useUnusualVolume;
      prompter.inform("Use Unusual Volume Status",
                      c.useUnusualVolume ? "Use Unusual Volume Enabled" : "Use Unusual Volume Disabled");
      break;
    case Command::BuyMode:
      // The result is ignored here because, unlike the RS days, no other setting depends on this
      // one.
      askSetting(prompter, outcome, "Buy Mode", "Enter buy mode 1=BoxTop, 2=bounce? ", c.buyMode, buyModeAnswer,
                 [](int m) { return std::string("Buy mode ") + buyModeName(m); });
      break;
    case Command::ToggleRsCheck:
      c.rsCheckEnabled = !c.rsCheckEnabled;
      prompter.inform("RS Check Status", c.rsCheckEnabled ? "RS Check Enabled" : "RS Check Disabled");
      break;
    case Command::UnusualVolumePercentage:
      askSetting(prompter, outcome, "Unusual Volume", "Enter the unusual volume %age", c.unusualVolumePercentage,
                 unusualVolumeAnswer, [](double x) { return "Unusual volume " + formatGeneral(x); });
      break;
    case Command::StopLoss:
      askSetting(prompter, outcome, "Stoploss ...", "Enter the stop loss in dollars below the box bottom?",
                 c.stopLossLimit, stopLossAnswer, [](double x) { return "Stop loss " + formatGeneral(x); });
      break;
    default:
      outcome.handled = false;
  }
  return outcome;
}

}  // namespace zv
