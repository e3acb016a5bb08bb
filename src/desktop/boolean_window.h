// BooleanFrm: the boolean-operations window; edits, browses and runs the records of "booldb.dat".
#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "app/prompter.h"
#include "watchlists/boolean_db.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zv {

class BooleanFrm : public QDialog {
  Q_OBJECT
 public:
  // folder: the watch-list folder; refreshMainList: the main window's RefreshIncList.
  BooleanFrm(std::filesystem::path folder, Prompter& prompter, std::function<void()> refreshMainList,
             QWidget* parent = nullptr);

  // Fills both operand lists with the watch lists; entry 0 and "union" selected.
  void RefreshIncList();
  // Shows a record and the position in the status bar.
  void setVisuals(const std::string& f1, const std::string& f2, const std::string& op, const std::string& res);
  // Runs the combination shown; false (and says why) when it did not run.
  bool RunCurr();

  // (Each change is written over the file at once; closing the window writes nothing.)
  BooleanDB& records() { return db_; }

 private:
  void buildWindow();
  void showCurrent();
  void addRecBtnClick();
  void delRecBtnClick();
  void runRecBtnClick();
  void runAllBtnClick();
  void writeRecords();

  std::filesystem::path folder_;
  Prompter& prompter_;
  std::function<void()> refreshMainList_;
  BooleanDB db_;
  QComboBox* firstList_ = nullptr;
  QComboBox* operation_ = nullptr;
  QComboBox* secondList_ = nullptr;
  QLineEdit* resInc_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  QLabel* damaged_ = nullptr;
  QLabel* runResult_ = nullptr;  // what the last Run or Run All wrote
};

}  // namespace zv
