/*
 * Turns form fields into screen criteria, counts the matching stocks on a worker thread, and saves
 * the matches or the criteria. A change of a field reaches criteriaChanged, which restarts a
 * timer; the timer calls countNow, which starts the thread, and the thread queues countFinished
 * back to the window's thread. The panel's state is changed on the window's thread alone, and the
 * atomic cancel flag is how the window reaches a count under way. Saved screens take the same
 * path: their criteria are put into the fields and then counted.
 */
#include "desktop/library_screen_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <system_error>

#include "app/prompter.h"
#include "platform/file_system.h"
#include "screener/results.h"
#include "settings/config.h"

namespace zv {

namespace {

constexpr const char* kTitle = "Screen This Library";

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "fieldPriceMin": a field's object name from its option.
QString fieldName(const ScreenCriterion& c) {
  QString name = "field";
  bool upper = true;
  for (char ch : c.option) {
    if (ch == '-') {
      // A dash is dropped and raises the letter after it, so "price-min" gives "fieldPriceMin".
      upper = true;
      continue;
    }
    name += upper ? QChar(ch).toUpper() : QChar(ch);
    upper = false;
  }
  return name;
}

// Which frame a criterion's field goes into.
int frameOf(const ScreenCriterion& c) {
  // Tested before the id, so a company criterion lands in frame 3 whatever its id. The numbers
  // returned are indexes into the frames table of buildPanel.
  if (c.company) return 3;
  switch (c.id) {
    case ScreenId::InBox:
    case ScreenId::BreakoutDays:
    case ScreenId::Zorvane:
    case ScreenId::UnusualVolume:
      return 2;
    case ScreenId::PriceMin:
    case ScreenId::PriceMax:
    case ScreenId::AvgVolumeMin:
    case ScreenId::VolumeRatioMin:
      return 0;
    default:
      // A criterion without a case above goes to "Performance and Trend", so a new one still gets
      // a place on the panel.
      return 1;
  }
}

// With 3 matches in 120 stocks and two unread, the text is "3 of 120 stocks match; 2 could not be
// read: A, B". The wording follows the number of stocks, not of matches, so one match still reads
// "1 of 120 stocks match".
std::string countText(const ScreenResult& r, int stocks) {
  std::string text = std::to_string(r.matches.size()) + " of " + std::to_string(stocks) +
                     (stocks == 1 ? " stock matches" : " stocks match");
  if (!r.unreadSymbols.empty()) {
    text += "; " + std::to_string(r.unreadSymbols.size()) + " could not be read:";
    // Names at most five symbols to keep the label short; with seven unread, five names are
    // followed by ", ...".
    for (size_t i = 0; i < r.unreadSymbols.size() && i < 5; ++i) text += (i ? ", " : " ") + r.unreadSymbols[i];
    if (r.unreadSymbols.size() > 5) text += ", ...";
  }
  if (!r.companyNotice.empty()) text += "\n" + r.companyNotice;
  return text;
}

}  // namespace

LibraryScreenPanel::LibraryScreenPanel(QWidget* parent, const Config& config, const IndexSeries& index,
                                       Prompter& prompter, std::function<void(const std::string& name)> listSaved)
    : QWidget(parent), config_(config), index_(index), prompter_(prompter), listSaved_(std::move(listSaved)) {
  setObjectName("libraryScreen");
  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(kPauseMs);
  connect(pause_, &QTimer::timeout, this, [this] { countNow(); });
  // buildPanel comes first because refreshSavedScreens writes into the list widget it creates.
  buildPanel();
  refreshSavedScreens();
}

LibraryScreenPanel::~LibraryScreenPanel() {
  // Raising the cancel flag first keeps the wait short. The join is required: destroying a
  // std::thread that is still joinable ends the program, and the worker uses this panel's address
  // until it has queued its result.
  cancelCount();
  if (worker_.joinable()) worker_.join();
}

void LibraryScreenPanel::buildPanel() {
  // The order here is the numbering that frameOf returns; moving a row means changing both.
  const char* frames[][2] = {{"frameScreenShareData", "Price and Volume"},
                             {"frameScreenPerformance", "Performance and Trend"},
                             {"frameScreenBoxes", "Boxes (current view)"},
                             {"frameScreenCompany", "Company Database"}};
  std::array<QGridLayout*, 4> grids{};
  std::array<QGroupBox*, 4> boxes{};
  std::array<int, 4> rows{};
  for (size_t f = 0; f < grids.size(); ++f) {
    boxes[f] = new QGroupBox(frames[f][1], this);
    boxes[f]->setObjectName(frames[f][0]);
    grids[f] = new QGridLayout(boxes[f]);
    grids[f]->setColumnStretch(1, 1);
  }
  for (const ScreenCriterion& c : screenCriteria()) {
    const size_t f = static_cast<size_t>(frameOf(c));
    QWidget* field = nullptr;
    QGroupBox* box = boxes[f];
    if (c.kind == ScreenKind::Flag) {
      auto* check = new QCheckBox(qs(c.label), box);
      connect(check, &QCheckBox::toggled, this, [this] { criteriaChanged(); });
      // A check box carries its own label, so it spans both columns.
      grids[f]->addWidget(check, rows[f]++, 0, 1, 2);
      field = check;
    } else {
      // The row is not advanced here, so that the field added below lands beside its label.
      grids[f]->addWidget(new QLabel(qs(std::string(c.label) + ":"), box), rows[f], 0);
      if (c.kind == ScreenKind::MovingAverage) {
        auto* combo = new QComboBox(box);
        combo->addItem("Any");
        for (int days : kMovingAverageDays) combo->addItem(QString::number(days));
        // Connected after the items are added: the first addItem moves the current index from -1
        // to 0, and that signal would run criteriaChanged before the save button and the count
        // label exist.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { criteriaChanged(); });
        field = combo;
      } else {
        auto* line = new QLineEdit(box);
        line->setPlaceholderText("Any");
        line->setToolTip(qs("Takes " + acceptedValues(c)));
        connect(line, &QLineEdit::textChanged, this, [this] { criteriaChanged(); });
        field = line;
      }
      grids[f]->addWidget(field, rows[f]++, 1);
    }
    field->setObjectName(fieldName(c));
    // Indexed by criterion id, which is how criteria and setCriteria find the field again; both
    // use the pointer without a null check, so each criterion must get a field here.
    fields_[static_cast<size_t>(c.id)] = field;
  }

  labelCount_ = new QLabel(this);
  labelCount_->setObjectName("labelScreenCount");
  labelCount_->setWordWrap(true);
  buttonSaveList_ = new QPushButton("Save as &watch list...", this);
  buttonSaveList_->setObjectName("buttonSaveScreenList");
  auto* saveScreenButton = new QPushButton("Save &screen...", this);
  saveScreenButton->setObjectName("buttonSaveScreen");
  auto* deleteButton = new QPushButton("D&elete screen", this);
  deleteButton->setObjectName("buttonDeleteScreen");
  auto* clearButton = new QPushButton("C&lear", this);
  clearButton->setObjectName("buttonClearScreen");
  // In a dialog, Enter pressed in a text field would otherwise click one of these buttons.
  for (QPushButton* b : {buttonSaveList_, saveScreenButton, deleteButton, clearButton}) b->setAutoDefault(false);
  listSavedScreens_ = new QListWidget(this);
  listSavedScreens_->setObjectName("listSavedScreens");
  listSavedScreens_->setToolTip("Click a saved screen to run it");
  checkAfterDownload_ = new QCheckBox("Run after the daily &download (its list: screen-NAME.inc)", this);
  checkAfterDownload_->setObjectName("checkScreenAfterDownload");

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(boxes[0]);
  left->addWidget(boxes[1]);
  left->addStretch();
  right->addWidget(boxes[2]);
  right->addWidget(boxes[3]);
  right->addWidget(new QLabel("Saved screens:", this));
  right->addWidget(listSavedScreens_, 1);
  right->addWidget(checkAfterDownload_);
  auto* screenButtons = new QHBoxLayout;
  screenButtons->addWidget(saveScreenButton);
  screenButtons->addWidget(deleteButton);
  right->addLayout(screenButtons);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(labelCount_, 1);
  bottom->addWidget(clearButton);
  bottom->addWidget(buttonSaveList_);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns, 1);
  outer->addLayout(bottom);

  connect(buttonSaveList_, &QPushButton::clicked, this, [this] { saveAsWatchList(); });
  connect(saveScreenButton, &QPushButton::clicked, this, [this] { saveScreen(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { deleteScreen(); });
  connect(clearButton, &QPushButton::clicked, this, [this] { setCriteria({}); });
  // itemClicked also comes for the row that is already current, so a second click runs the same
  // screen again.
  connect(listSavedScreens_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { runSavedScreen(listSavedScreens_->row(item)); });
  buttonSaveList_->setEnabled(false);
  labelCount_->setText("Choose one or more criteria");
}

// Walks the criteria in their fixed order and stops at the first value refused, so one problem is
// reported at a time. Fields left empty, unticked or on "Any" are skipped, and with nothing set
// the result is an empty set of criteria, not nullopt.
std::optional<ScreenCriteria> LibraryScreenPanel::criteria(std::string* problem) const {
  ScreenCriteria criteria;
  for (const ScreenCriterion& c : screenCriteria()) {
    QWidget* field = fields_[static_cast<size_t>(c.id)];
    std::string value;
    if (auto* check = qobject_cast<QCheckBox*>(field)) {
      // A ticked box goes on with an empty value, as a flag has none to give.
      if (!check->isChecked()) continue;
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
      // Index 0 is "Any" and -1 means no choice; neither sets a criterion.
      if (combo->currentIndex() <= 0) continue;
      value = combo->currentText().toStdString();
    } else {
      value = static_cast<QLineEdit*>(field)->text().trimmed().toStdString();
      if (value.empty()) continue;
    }
    if (auto why = setScreenCriterion(criteria, c.option, value)) {
      if (problem) *problem = std::string(c.label) + " " + *why;
      return std::nullopt;
    }
  }
  return criteria;
}

void LibraryScreenPanel::setCriteria(const ScreenCriteria& criteria) {
  loading_ = true;
  for (const ScreenCriterion& c : screenCriteria()) {
    QWidget* field = fields_[static_cast<size_t>(c.id)];
    const bool set = criteria[c.id].set;
    // The choice of days is looked up by this text. When it is not among the items, findText gives
    // -1 and std::max turns that into 0, "Any".
    const QString text = set ? qs(screenValueText(criteria, c.id)) : QString();
    if (auto* check = qobject_cast<QCheckBox*>(field))
      check->setChecked(set);
    else if (auto* combo = qobject_cast<QComboBox*>(field))
      combo->setCurrentIndex(set ? std::max(0, combo->findText(text)) : 0);
    else
      static_cast<QLineEdit*>(field)->setText(text);
  }
  loading_ = false;
  // Called directly because loading_ silenced the signals of the fields above.
  criteriaChanged();
}

void LibraryScreenPanel::criteriaChanged() {
  if (loading_) return;
  // matches_ keeps its old symbols; this flag is what stops saveAsWatchList from writing them.
  matchesCurrent_ = false;
  buttonSaveList_->setEnabled(false);
  std::string problem;
  const auto c = criteria(&problem);
  if (!c) {
    // Ends a wait begun by an earlier change, since these fields cannot be counted.
    pause_->stop();
    labelCount_->setText(qs(problem));
    return;
  }
  if (c->empty()) {
    pause_->stop();
    labelCount_->setText("Choose one or more criteria");
    return;
  }
  labelCount_->setText("Counting...");
  pause_->start();  // restarted by every change: one count after the last
}

void LibraryScreenPanel::countNow() {
  // A direct call, as from runSavedScreen, may find the timer still waiting; left alone, it would
  // ask for the same count twice.
  pause_->stop();
  const auto c = criteria();
  if (!c || c->empty()) return;
  if (running_) {
    countAgain_ = true;  // the newest criteria are counted when this count ends
    // Only asks the worker to stop. countFinished later sees countAgain_ and calls countNow again,
    // so two counts do not run side by side.
    if (cancel_) *cancel_ = true;
    return;
  }
  // Assigning to a std::thread that is still joinable ends the program.
  if (worker_.joinable()) worker_.join();
  // Each count gets a fresh flag, so an earlier cancel does not carry over. The thread holds its
  // own shared pointer, which keeps the flag alive as long as options.cancel points to it.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const unsigned generation = ++generation_;
  running_ = true;
  countAgain_ = false;
  LibraryScreenPanel* self = this;
  // The thread works on copies: nothing the window does reaches it. It ends before this panel
  // goes (the destructor waits for it).
  worker_ = std::thread([self, generation, criteria = *c, config = config_, index = index_, cancel = cancel_] {
    auto result = std::make_shared<ScreenResult>();
    int stocks = 0;
    try {
      std::vector<std::string> symbols = libraryStockSymbols(config.stockFilePath);
      stocks = static_cast<int>(symbols.size());
      std::optional<CompanyTable> company;
      std::string whyNot;
      // The company table is read only when a criterion needs it; without it the run gets a null
      // table and the text of whyNot.
      if (criteria.usesCompany()) company = readScreenCompanyData(config, whyNot);
      RunOptions options;
      options.cancel = cancel.get();
      *result = runLibraryScreen(symbols, criteria, company ? &*company : nullptr, config, index, options, whyNot);
    } catch (const std::exception& e) {
      // An exception must not leave the thread: it would end the program.
      result->companyNotice = std::string("The screen failed: ") + e.what();
      // Marked as cancelled so that countFinished shows this message and does not take the empty
      // result for a count of no matches.
      result->status.cancelled = true;
    }
    // Widgets may be touched only on the window's thread, so the result is queued there; the
    // lambda's shared pointer keeps it alive until then.
    QMetaObject::invokeMethod(
        self, [self, generation, result, stocks] { self->countFinished(generation, result, stocks); },
        Qt::QueuedConnection);
  });
}

void LibraryScreenPanel::countFinished(unsigned generation, const std::shared_ptr<ScreenResult>& result, int stocks) {
  // cancelCount raises the number, so a result of count 4 arriving when generation_ is 5 is
  // dropped before it changes any state.
  if (generation != generation_) return;
  if (worker_.joinable()) worker_.join();
  // Must be cleared before countNow below, which would otherwise just set countAgain_ again and
  // start nothing.
  running_ = false;
  if (countAgain_) {
    countNow();
    return;
  }
  // An empty notice means the run was stopped; otherwise the notice holds the reason it failed.
  if (result->status.cancelled) {
    labelCount_->setText(qs(result->companyNotice.empty() ? "The count was stopped" : result->companyNotice));
    return;
  }
  matches_.clear();
  for (const ScreenMatch& m : result->matches) matches_.push_back(m.symbol);
  matchesCurrent_ = true;
  labelCount_->setText(qs(countText(*result, stocks)));
  buttonSaveList_->setEnabled(!matches_.empty());
}

void LibraryScreenPanel::cancelCount() {
  pause_->stop();
  if (!running_) return;
  // Does not wait for the thread; the destructor joins it afterwards.
  if (cancel_) *cancel_ = true;
  ++generation_;  // its end no longer reaches the panel
  running_ = false;
  countAgain_ = false;
}

void LibraryScreenPanel::saveAsWatchList() {
  // countNow can be called without a change of fields, which leaves matchesCurrent_ true from the
  // count before, so running_ is checked too.
  if (!matchesCurrent_ || running_) return;
  const auto chosen = prompter_.saveFile(watchListSaveRequest(config_.incFilePath, "screen"));
  if (!chosen || chosen->empty()) return;
  const std::filesystem::path file = screenerListFile(*chosen, config_.incFilePath);
  std::string text;
  // Each symbol ends its own line, the last one included: A and B give "A\r\nB\r\n".
  for (const std::string& symbol : matches_) text += symbol + "\r\n";
  std::string error;
  if (!writeFileAtomic(file, text, &error)) {
    prompter_.error(kTitle, error);
    return;
  }
  // equivalent compares the folders themselves, not their spelling, and with an error code it
  // returns false for a failure where it would otherwise throw.
  std::error_code ec;
  const bool inListFolder =
      !config_.incFilePath.empty() && std::filesystem::equivalent(file.parent_path(), config_.incFilePath, ec);
  prompter_.inform(kTitle, std::to_string(matches_.size()) + (matches_.size() == 1 ? " stock was" : " stocks were") +
                               " written to " + file.string());
  // The callback gets a bare file name, which can be found only in the list folder, so a list
  // saved elsewhere is not announced.
  if (inListFolder && listSaved_) listSaved_(file.filename().string());
}

void LibraryScreenPanel::refreshSavedScreens() {
  listSavedScreens_->clear();
  if (config_.incFilePath.empty()) return;
  std::string error;
  const auto saved = readSavedScreens(savedScreensPath(config_.incFilePath), &error);
  if (!saved) {
    // The error takes the place of the screens, and the disabled list keeps it from being clicked
    // as if it were one.
    listSavedScreens_->addItem(qs(error));
    listSavedScreens_->setEnabled(false);
    return;
  }
  listSavedScreens_->setEnabled(true);
  for (const SavedScreen& s : saved->screens) {
    // Passing the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(qs(s.name), listSavedScreens_);
    item->setToolTip(qs(s.problem.empty() ? screenCriteriaText(s.criteria) : s.problem));
  }
}

void LibraryScreenPanel::runSavedScreen(int row) {
  if (row < 0 || config_.incFilePath.empty()) return;
  std::string error;
  const auto saved = readSavedScreens(savedScreensPath(config_.incFilePath), &error);
  if (!saved) {
    prompter_.error(kTitle, error);
    return;
  }
  // The file is read again and searched by name, as it may have changed since the list was filled.
  // A name that is gone refreshes the list and runs nothing.
  const SavedScreen* screen = findSavedScreen(*saved, listSavedScreens_->item(row)->text().toStdString());
  if (!screen) {
    refreshSavedScreens();
    return;
  }
  if (!screen->problem.empty()) {
    prompter_.error(kTitle, "The screen \"" + screen->name + "\" cannot be run: " + screen->problem);
    return;
  }
  setCriteria(screen->criteria);
  // This box is not connected to criteriaChanged, so setting it starts no count.
  checkAfterDownload_->setChecked(screen->afterDownload);
  countNow();  // one click runs it
}

void LibraryScreenPanel::saveScreen() {
  std::string problem;
  const auto c = criteria(&problem);
  if (!c) {
    prompter_.error(kTitle, problem);
    return;
  }
  if (config_.incFilePath.empty()) {
    prompter_.error(kTitle, "No watch-list folder is set: screens are kept there");
    return;
  }
  const auto name = prompter_.ask(kTitle, "Name of the screen:");
  if (!name || name->empty()) return;
  std::string error;
  // The zv:: is needed: inside the class, plain saveScreen would find this method and not the free
  // function.
  if (!zv::saveScreen(savedScreensPath(config_.incFilePath), {*name, *c, checkAfterDownload_->isChecked(), {}},
                      &error)) {
    prompter_.error(kTitle, error);
    return;
  }
  refreshSavedScreens();
}

void LibraryScreenPanel::deleteScreen() {
  QListWidgetItem* item = listSavedScreens_->currentItem();
  if (!item || config_.incFilePath.empty()) return;
  std::string error;
  if (!deleteSavedScreen(savedScreensPath(config_.incFilePath), item->text().toStdString(), &error))
    prompter_.error(kTitle, error);
  // Done after a failure as well, so the list shows what the file now holds.
  refreshSavedScreens();
}

}  // namespace zv
