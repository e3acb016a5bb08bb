// The screener's criteria: one choice table per selection control, in query order.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zv {

// A line of a selection control: the text it shows and the value the query sends. The value is
// sent exactly as stored (some hold URL escapes already); an empty value sends nothing.
struct Choice {
  std::string_view shown;
  std::string_view value;
};

// One selection control and its own table, which begins with ("Any", "").
struct Criterion {
  std::string_view key;      // the query key, "sc", "prmin", ...
  std::string_view control;  // the control's name, "listIndustry", "comboSharePriceMin", ...
  std::span<const Choice> table;
  std::string_view label;  // what the window calls it, "Industry", "Share Price", ...
  std::string_view bound;  // "Min" or "Max" for one of a pair, else empty
};

// "Share Price, Min": the words a user sees in the window.
std::string criterionTitle(const Criterion& criterion);

inline constexpr int kCriterionCount = 28;

// Every criterion in query order (the order of the query text, whatever the user chose first).
std::span<const Criterion, kCriterionCount> screenerCriteria();

// By query key or by control name; null when there is none.
const Criterion* findCriterion(std::string_view key);
const Criterion* findCriterionByControl(std::string_view control);

// Position in the criterion's table of the choice that shows exactly this text; -1 when none does.
int choicePosition(const Criterion& criterion, std::string_view shown);

// "\"Any\", \"$0\", ...": the shown texts of a table, for messages.
std::string shownTextsList(const Criterion& criterion);

// The position chosen in each control, in query order; all 0 ("Any") to begin with.
struct ScreenerSelection {
  std::array<int, kCriterionCount> positions{};
};

}  // namespace zv
