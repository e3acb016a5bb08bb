// The message boxes and input boxes of the windows, behind an interface so that a scripted
// prompter can answer them in tests.
#pragma once
#include <optional>
#include <string>

namespace zv {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A modal input box; nothing when it was cancelled.
  virtual std::optional<std::string> ask(const std::string& title, const std::string& prompt) = 0;
  // A message box with the information icon and an OK button.
  virtual void inform(const std::string& title, const std::string& text) = 0;
  // A message box with the critical-error icon and an OK button.
  virtual void error(const std::string& title, const std::string& text) = 0;
};

}  // namespace zv
