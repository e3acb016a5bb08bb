// The screener's second source, "This library": the criteria of the library screen as fields,
// the count of matches as they change (counted on a thread of its own, a moment after the last
// change), the matches saved as a watch list, and the saved screens.
#pragma once
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "analysis/relative_strength.h"
#include "screener/library_screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace zv {

struct Config;
class Prompter;

class LibraryScreenPanel : public QWidget {
  Q_OBJECT
 public:
  // config and index are read at each count; listSaved hears of a list written (its name).
  LibraryScreenPanel(QWidget* parent, const Config& config, const IndexSeries& index, Prompter& prompter,
                     std::function<void(const std::string& name)> listSaved);
  ~LibraryScreenPanel() override;  // cancels a count and waits for its thread

  // The criteria of the fields; why not when a field holds what its criterion does not take.
  std::optional<ScreenCriteria> criteria(std::string* problem = nullptr) const;
  // The fields set to criteria (the count follows).
  void setCriteria(const ScreenCriteria& criteria);
  // The count now, without waiting for the pause after a change.
  void countNow();
  bool counting() const { return running_; }
  // The matches of the last count (of the criteria shown), in library order.
  const std::vector<std::string>& matches() const { return matches_; }

  // The buttons.
  void saveAsWatchList();
  void saveScreen();
  void deleteScreen();
  // Loads the saved screen of row into the fields.
  void runSavedScreen(int row);
  // The saved screens of the list folder into their list.
  void refreshSavedScreens();

  static constexpr int kPauseMs = 350;  // after the last change, before the count

 private:
  void buildPanel();
  void criteriaChanged();
  void countFinished(unsigned generation, const std::shared_ptr<ScreenResult>& result, int stocks);
  void cancelCount();

  const Config& config_;
  const IndexSeries& index_;
  Prompter& prompter_;
  std::function<void(const std::string&)> listSaved_;

  // One field per criterion, in criterion order: a check box, a choice of days or a line of text.
  std::array<QWidget*, kScreenCriterionCount> fields_{};
  QLabel* labelCount_ = nullptr;
  QPushButton* buttonSaveList_ = nullptr;
  QListWidget* listSavedScreens_ = nullptr;
  QCheckBox* checkAfterDownload_ = nullptr;  // a screen saved is run after the daily download
  QTimer* pause_ = nullptr;
  bool loading_ = false;  // setCriteria fills the fields: one count at the end

  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool running_ = false;
  bool countAgain_ = false;  // the criteria changed while a count ran
  unsigned generation_ = 0;  // which count a queued result belongs to
  std::vector<std::string> matches_;
  bool matchesCurrent_ = false;  // matches_ belong to the criteria shown
};

}  // namespace zv
