// The main window's status bar: panel 1 (the view and the stock), panel 2 (the stock's last
// day, or the day under the mouse), the word on the RS pairing and the message at the right.
#pragma once
#include <string>

class QLabel;
class QStatusBar;

namespace zv {

class StatusPanels {
 public:
  explicit StatusPanels(QStatusBar* bar);

  void setPanel1(const std::string& text);
  void setPanel2(const std::string& text);
  void setRSPairing(const std::string& text);  // hidden while empty
  void setMessage(const std::string& text);
  std::string message() const;

 private:
  QLabel* panel1_;
  QLabel* panel2_;
  QLabel* rsPairing_;  // shown while the stock's RS meets index rows of other dates
  QLabel* message_;
};

}  // namespace zv
