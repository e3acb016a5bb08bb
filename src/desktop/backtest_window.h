// BackTestForm: the log of the last back-test of the stock on screen.
#pragma once
#include <QPlainTextEdit>
#include <QWidget>
#include <string>

namespace zv {

class BackTestWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BackTestWindow(QWidget* parent = nullptr);
  // Replaces the text by the log (CR LF line ends, as the core writes it).
  void setLog(const std::string& log);
  QPlainTextEdit* results() const { return results_; }

 private:
  QPlainTextEdit* results_;
};

// The log with its CR LF line ends turned into LF.
QString logText(const std::string& log);

}  // namespace zv
