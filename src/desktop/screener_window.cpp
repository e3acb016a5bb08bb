/*
 * Puts a stock screener's criteria in a window of two tabs and sends the chosen ones as a request
 * whose result goes to a watch list file. The boxes are filled from the criterion table and kept
 * in controls_ at their criterion's index, so an item's position is all that selection() has to
 * hand over. A request runs on a worker thread and reports back through queued calls carrying its
 * number; a call whose number is no longer request_ is dropped. The owner is hidden while the
 * window shows, and closeEvent brings it back.
 */
#include "desktop/screener_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/prompter.h"
#include "desktop/library_screen_panel.h"
#include "platform/http_client.h"
#include "screener/query.h"
#include "settings/config.h"
#include "settings/request_settings.h"

namespace zv {

namespace {

// The window's title, and the caption of its messages.
constexpr const char* kCaption = "Yahoo Screener";

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The criterion's place in the table, found as the distance from the table's start; key must be in
// the table. The same index is used for controls_ and for the positions of a ScreenerSelection.
int criterionIndex(std::string_view key) {
  const auto criteria = screenerCriteria();
  return static_cast<int>(findCriterion(key) - criteria.data());
}

QComboBox* newCombo(std::string_view key, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(qs(findCriterion(key)->control));
  combo->setEditable(false);  // the query is built from a chosen item's position
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

// "Share Price:", the label of a criterion's row.
QString labelText(std::string_view key) { return qs(std::string(findCriterion(key)->label) + ":"); }

// A frame of rows: a label, then one box or a Min and a Max box.
class CriteriaFrame {
 public:
  // Only a helper for building: the group box belongs to parent and the grid to the group box, so
  // both outlive this object.
  CriteriaFrame(const char* name, const char* caption, QWidget* parent) : frame_(new QGroupBox(caption, parent)) {
    frame_->setObjectName(name);
    grid_ = new QGridLayout(frame_);
    grid_->setHorizontalSpacing(8);
    // Columns 1 and 2 share the spare width equally, while the labels in column 0 take only what
    // they need.
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(2, 1);
  }
  QGroupBox* frame() const { return frame_; }
  // Writes the headings into the next free row, so it has to be called just before the pairs they
  // stand over.
  void minMaxLabels() {
    for (int column : {1, 2}) {
      auto* label = new QLabel(column == 1 ? "Min" : "Max", frame_);
      label->setObjectName(column == 1 ? "labelMin" : "labelMax");
      grid_->addWidget(label, row_, column);
    }
    ++row_;
  }
  // A row named as the criterion table names key (the Min of a pair when maxKey is given).
  void add(std::array<QWidget*, kCriterionCount>& controls, std::string_view key, std::string_view maxKey = {}) {
    grid_->addWidget(new QLabel(labelText(key), frame_), row_, 0);
    QComboBox* box = newCombo(key, frame_);
    // fillControl, Reset and selection find the box through this slot alone.
    controls[static_cast<size_t>(criterionIndex(key))] = box;
    // A single box spans both value columns; the Min box of a pair leaves column 2 to its Max.
    grid_->addWidget(box, row_, 1, 1, maxKey.empty() ? 2 : 1);
    if (!maxKey.empty()) {
      QComboBox* max = newCombo(maxKey, frame_);
      controls[static_cast<size_t>(criterionIndex(maxKey))] = max;
      grid_->addWidget(max, row_, 2);
    }
    ++row_;
  }
  void note(const char* text) { grid_->addWidget(new QLabel(text, frame_), row_++, 1, 1, 2); }
  QGridLayout* grid() const { return grid_; }
  // A reference, so that a caller that puts widgets into the grid itself can move the next free
  // row on.
  int& row() { return row_; }

 private:
  QGroupBox* frame_;
  QGridLayout* grid_;
  int row_ = 0;
};

}  // namespace

// The order matters: buildWindow makes the controls, the Init calls fill them, and Reset then
// selects first items that must already be there.
ScreenerWindow::ScreenerWindow(QWidget& owner, const Config& config, Prompter& prompter,
                               std::function<void()> listsMayHaveChanged, const IndexSeries* index,
                               std::function<void(const std::string& name)> openList)
    : QWidget(&owner, Qt::Window),
      owner_(owner),
      config_(config),
      prompter_(prompter),
      listsMayHaveChanged_(std::move(listsMayHaveChanged)),
      openList_(std::move(openList)) {
  setObjectName("formYahooScreener");
  setWindowTitle(kCaption);
  setWindowModality(Qt::ApplicationModal);
  // Without an index the library screen gets the window's own noIndex_.
  buildWindow(index ? *index : noIndex_);
  pageSize = 20;
  InitIndustry();
  InitIndexMem();
  InitSharePrice();
  InitAvgShareVol();
  InitMarketCap();
  InitDividendYield();
  Init1YrStockPerf();
  InitBetaVolatility();
  InitSalesRevenue();
  InitProfitMargin();
  InitPriceEarningsRatio();
  InitPriceBookRatio();
  InitPriceSalesRatio();
  InitPEGRatio();
  InitEst1YrEPSGrowth();
  InitEst5YrEPSGrowth();
  InitAvgAnalystRec();
  Reset();
}

// The join is needed even when cancelRequest finds nothing running, because a request cancelled
// earlier may still be ending on its thread, and that thread uses this object.
ScreenerWindow::~ScreenerWindow() {
  cancelRequest();
  if (worker_.joinable()) worker_.join();
}

void ScreenerWindow::buildWindow(const IndexSeries& index) {
  // The service's criteria on one page, the library screen on the other.
  auto* servicePage = new QWidget(this);
  servicePage->setObjectName("pageScreenerService");
  buildServicePage(servicePage);
  // Choosing a list here only notes its name; closeEvent opens it once the main window is back.
  libraryScreen_ =
      new LibraryScreenPanel(this, config_, index, prompter_, [this](const std::string& name) { listToOpen_ = name; });
  tabSource_ = new QTabWidget(this);
  tabSource_->setObjectName("tabSource");
  tabSource_->addTab(servicePage, "Screener Service");
  tabSource_->addTab(libraryScreen_, "This library");
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(tabSource_);
}

void ScreenerWindow::buildServicePage(QWidget* page) {
  CriteriaFrame category("frameCategory", "Category", page);
  category.grid()->addWidget(new QLabel(labelText("sc"), category.frame()), 0, 0, Qt::AlignTop);
  listIndustry_ = new QListWidget(category.frame());
  listIndustry_->setObjectName("listIndustry");
  listIndustry_->setSelectionMode(QAbstractItemView::SingleSelection);
  listIndustry_->setMinimumSize(340, 130);
  // Slot 0 is written by hand, whereas fillControl looks the list up by its key, so "sc" must stay
  // the first criterion of the table.
  controls_[0] = listIndustry_;
  category.grid()->addWidget(listIndustry_, 0, 1, 1, 2);
  // The list was put into row 0 directly, without add, so the count is moved on by hand to place
  // "im" below it.
  category.row() = 1;
  category.add(controls_, "im");

  CriteriaFrame shareData("frameShareData", "Share Data", page);
  shareData.minMaxLabels();
  shareData.add(controls_, "prmin", "prmax");
  shareData.add(controls_, "avmin", "avmax");
  shareData.add(controls_, "mcmin", "mcmax");
  shareData.add(controls_, "dvymin", "dvymax");

  CriteriaFrame performance("framePerformance", "Performance", page);
  // The single box comes before the headings, so that Min and Max stand right above the beta pair.
  performance.add(controls_, "roy");
  performance.minMaxLabels();
  performance.add(controls_, "betamin", "betamax");

  CriteriaFrame sales("frameSalesAndProfitability", "Sales and Profitability", page);
  sales.minMaxLabels();
  sales.add(controls_, "remin", "remax");
  sales.add(controls_, "pmmin", "pmmax");

  CriteriaFrame valuation("frameValuationRatios", "Valuation Ratios", page);
  valuation.minMaxLabels();
  valuation.add(controls_, "pemin", "pemax");
  valuation.add(controls_, "pbmin", "pbmax");
  valuation.add(controls_, "psmin", "psmax");
  valuation.add(controls_, "pegmin", "pegmax");

  CriteriaFrame analyst("frameAnalystEstimates", "Analyst Estimates", page);
  analyst.add(controls_, "gr");
  analyst.add(controls_, "grfy");
  analyst.add(controls_, "ar");
  analyst.note("(1=Buy, 5=Sell)");

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(category.frame());
  left->addWidget(shareData.frame());
  left->addWidget(performance.frame());
  left->addStretch();
  right->addWidget(sales.frame());
  right->addWidget(valuation.frame());
  right->addWidget(analyst.frame());
  right->addStretch();
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* fileRow = new QHBoxLayout;
  auto* fileLabel = new QLabel("Save to file:", page);
  textFileName_ = new QLineEdit(page);
  textFileName_->setObjectName("textFileName");
  fileLabel->setBuddy(textFileName_);
  auto button = [page](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, page);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* browse = button("buttonBrowse", "...");
  browse->setFixedWidth(32);
  buttonProcess_ = button("buttonProcess", "Process");
  QPushButton* reset = button("buttonReset", "Reset");
  QPushButton* quit = button("buttonQuit", "Quit");
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(textFileName_, 1);
  fileRow->addWidget(browse);
  fileRow->addSpacing(12);
  fileRow->addWidget(buttonProcess_);
  fileRow->addWidget(reset);
  fileRow->addWidget(quit);

  // The bar: a blue run of "|" growing over a fixed light-blue row of 78.
  auto* bar = new QWidget(page);
  auto* barLayout = new QGridLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  QFont font("Arial Black");
  labelProgressBack_ = new QLabel(QString(kProgressBarLength, QChar('|')), bar);
  labelProgressBack_->setObjectName("labelProgressBack");
  labelProgress_ = new QLabel(bar);
  labelProgress_->setObjectName("labelProgress");
  for (QLabel* label : {labelProgressBack_, labelProgress_}) {
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both labels share one grid cell, so the blue bars lie over the light ones; the same font and
    // left alignment make them coincide.
    barLayout->addWidget(label, 0, 0);
  }
  labelProgressBack_->setStyleSheet("color: #C0C0FF;");
  // The transparent background lets the light row show beyond the end of the blue one.
  labelProgress_->setStyleSheet("color: #0000FF; background: transparent;");
  labelProgress_->raise();

  auto* outer = new QVBoxLayout(page);
  outer->addLayout(columns, 1);
  outer->addLayout(fileRow);
  outer->addWidget(bar);

  connect(browse, &QPushButton::clicked, this, [this] { buttonBrowse(); });
  connect(buttonProcess_, &QPushButton::clicked, this, [this] { buttonProcess(); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(quit, &QPushButton::clicked, this, [this] { buttonQuit(); });
}

// ---- the choice tables ----

void ScreenerWindow::fillControl(std::string_view key) {
  // Adds the choices in table order, so that an item's position is its choice's position. Nothing
  // is cleared first: a second call for the same key would double the items and break that match.
  const Criterion& criterion = *findCriterion(key);
  QWidget* control = controls_[static_cast<size_t>(criterionIndex(key))];
  for (const Choice& choice : criterion.table) {
    if (auto* list = qobject_cast<QListWidget*>(control))
      list->addItem(qs(choice.shown));
    else
      static_cast<QComboBox*>(control)->addItem(qs(choice.shown));
  }
}

// The Init functions fill one criterion each, or the Min and Max of a pair, and are meant to run
// once, from the constructor.
void ScreenerWindow::InitIndustry() { fillControl("sc"); }
void ScreenerWindow::InitIndexMem() { fillControl("im"); }
void ScreenerWindow::InitSharePrice() {
  fillControl("prmin");
  fillControl("prmax");
}
void ScreenerWindow::InitAvgShareVol() {
  fillControl("avmin");
  fillControl("avmax");
}
void ScreenerWindow::InitMarketCap() {
  fillControl("mcmin");
  fillControl("mcmax");
}
void ScreenerWindow::InitDividendYield() {
  fillControl("dvymin");
  fillControl("dvymax");
}
void ScreenerWindow::Init1YrStockPerf() { fillControl("roy"); }
void ScreenerWindow::InitBetaVolatility() {
  fillControl("betamin");
  fillControl("betamax");
}
void ScreenerWindow::InitSalesRevenue() {
  fillControl("remin");
  fillControl("remax");
}
void ScreenerWindow::InitProfitMargin() {
  fillControl("pmmin");
  fillControl("pmmax");
}
void ScreenerWindow::InitPriceEarningsRatio() {
  fillControl("pemin");
  fillControl("pemax");
}
void ScreenerWindow::InitPriceBookRatio() {
  fillControl("pbmin");
  fillControl("pbmax");
}
void ScreenerWindow::InitPriceSalesRatio() {
  fillControl("psmin");
  fillControl("psmax");
}
void ScreenerWindow::InitPEGRatio() {
  fillControl("pegmin");
  fillControl("pegmax");
}
void ScreenerWindow::InitEst1YrEPSGrowth() { fillControl("gr"); }
void ScreenerWindow::InitEst5YrEPSGrowth() { fillControl("grfy"); }
void ScreenerWindow::InitAvgAnalystRec() { fillControl("ar"); }

// Puts each criterion back on its first choice and empties the bar; the file name stays. Every
// slot of controls_ must hold a list or a combo box, since whatever is not a list is taken for a
// combo box unchecked.
void ScreenerWindow::Reset() {
  for (QWidget* control : controls_) {
    if (auto* list = qobject_cast<QListWidget*>(control))
      list->setCurrentRow(0);
    else
      static_cast<QComboBox*>(control)->setCurrentIndex(0);
  }
  setBars(0);
}

// Reads the widgets, so it belongs on the user-interface thread; ProcessRequest calls it before
// the worker starts.
ScreenerSelection ScreenerWindow::selection() const {
  ScreenerSelection s;
  for (size_t c = 0; c < controls_.size(); ++c) {
    int position = 0;
    if (auto* list = qobject_cast<QListWidget*>(controls_[c])) {
      // A list whose selection the user took away (ctrl-click) means "Any".
      position = list->selectedItems().isEmpty() ? 0 : list->currentRow();
    } else {
      position = static_cast<QComboBox*>(controls_[c])->currentIndex();
    }
    // A control without a current item gives -1, which counts as the first choice, 0.
    s.positions[c] = std::max(0, position);
  }
  return s;
}

// The zv:: is needed: the bare name would find this member and not the function that takes a
// selection.
std::string ScreenerWindow::ConstructParams() const { return zv::ConstructParams(selection()); }

std::string ScreenerWindow::ConstructURL() const { return zv::ConstructURL(config_.screenerAddress, selection()); }

// The length of the text is the progress: 39 bars cover half of the row of 78. A negative count
// shows none; a count above the row's length is not cut here.
void ScreenerWindow::setBars(int count) { labelProgress_->setText(QString(std::max(0, count), QChar('|'))); }

// ---- the buttons ----

void ScreenerWindow::buttonBrowse() {
  const auto file = prompter_.saveFile(watchListSaveRequest(config_.incFilePath));
  // A cancelled dialog leaves the name already entered.
  if (!file || file->empty()) return;
  textFileName_->setText(qs(withIncExtension(*file)));
  // With the cursor at the end, the file's name stays in sight when the path is longer than the
  // box.
  textFileName_->setCursorPosition(static_cast<int>(textFileName_->text().size()));
}

void ScreenerWindow::buttonProcess() {
  // Without a file name no request is started, as its result would have nowhere to go.
  if (textFileName_->text().isEmpty()) {
    prompter_.inform(kCaption, kScreenerNoFileNameMessage);
    return;
  }
  ProcessRequest();
}

// Closing does its work in closeEvent, so this button and the window frame's close button end the
// same way.
void ScreenerWindow::buttonQuit() { close(); }

void ScreenerWindow::closeEvent(QCloseEvent* event) {
  // Does not wait for the worker; its thread is joined by the next request or by the destructor.
  cancelRequest();
  // The main window first, so that the program never runs without a window shown.
  owner_.show();
  event->accept();
  // Takes the name and empties it in one step, so that the next close does not open the same list
  // again. Opening a list takes the place of the listsMayHaveChanged_ call.
  const std::string list = std::exchange(listToOpen_, {});
  if (!list.empty() && openList_)
    openList_(list);
  else if (listsMayHaveChanged_)
    listsMayHaveChanged_();
}

// ---- the request ----

void ScreenerWindow::ProcessRequest() {
  if (running_) return;
  // Only a cancelled request leaves a thread to join here. Without the join, assigning a new
  // thread to worker_ would end the program.
  if (worker_.joinable()) worker_.join();  // a cancelled request ends within a second or so
  const Config& config = config_;
  ScreenerRequestOptions options;
  options.screenerAddress = config.screenerAddress;
  options.quotePageAddress = config.quotePageAddress;
  options.userAgent = config.userAgent;
  options.timeoutSeconds = config.requestTimeout;
  options.maxAnswerBytes = answerSizeLimitBytes(config);
  options.pageSize = pageSize;
  // Each request gets its own flag, so that starting a new one cannot take back the cancelling of
  // the last. options holds a bare pointer to it, and the worker's copy of the shared pointer
  // keeps it alive.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  options.cancel = cancel_.get();
  const unsigned request = ++request_;
  // The thread ends before this window goes (the destructor waits for it).
  ScreenerWindow* self = this;
  // Called on the worker, which may not touch widgets, so the count is posted to the window's
  // thread.
  options.progress = [self, request](int bars) {
    QMetaObject::invokeMethod(
        self,
        [self, request, bars] {
          // Compared on delivery, not when posted, so bars still queued when the request is
          // cancelled are dropped as well.
          if (request == self->request_) self->setBars(bars);
        },
        Qt::QueuedConnection);
  };
  // Worked out here because the text box may be read only on the user-interface thread; the worker
  // gets the finished path.
  const std::filesystem::path file = screenerListFile(textFileName_->text().toStdString(), config_.incFilePath);
  running_ = true;
  buttonProcess_->setEnabled(false);
  // selection() runs now, on this thread, and the worker gets its result by value; later changes
  // in the window do not affect the request.
  worker_ = std::thread([self, request, options, file, selection = selection(), cancel = cancel_] {
    auto result = std::make_shared<ScreenerResult>();
    // An exception must not leave the thread: it would end the program.
    try {
      auto client = makeCurlHttpClient();
      *result = zv::ProcessRequest(*client, selection, file, options);
    } catch (const std::exception& e) {
      // A thrown error is shown as an unknown response, with the exception's own text kept in
      // fetchFailure.
      result->outcome = ScreenerOutcome::UnknownResponse;
      result->message = kScreenerUnknownResponseMessage;
      result->fetchFailure = e.what();
    }
    // Posted after a failure too, since requestFinished is what enables the Process button again.
    QMetaObject::invokeMethod(
        self, [self, request, result] { self->requestFinished(request, *result); }, Qt::QueuedConnection);
  });
}

void ScreenerWindow::requestFinished(unsigned request, const ScreenerResult& result) {
  // The call of a cancelled request must change nothing: a newer one may be running, and worker_
  // would then be its thread.
  if (request != request_) return;
  // Posting this call was the worker's last step, so the join hardly waits.
  if (worker_.joinable()) worker_.join();
  running_ = false;
  buttonProcess_->setEnabled(true);
  // The window is ready for another request before a message is shown; a cancelled request ends
  // without one.
  if (result.outcome == ScreenerOutcome::Cancelled || result.message.empty()) return;
  if (result.outcome == ScreenerOutcome::WriteFailed)
    prompter_.error(kCaption, result.message);
  else
    prompter_.inform(kCaption, result.message);
}

// Lets go of the request without waiting for it. If request 1 is cancelled, request_ becomes 2, so
// whatever 1 still posts is dropped, and the next request gets number 3.
void ScreenerWindow::cancelRequest() {
  if (!running_) return;
  // The worker sees this flag through options.cancel; it is atomic because the two threads share
  // it.
  if (cancel_) *cancel_ = true;
  // Its end and its progress no longer reach the window.
  ++request_;
  running_ = false;
  buttonProcess_->setEnabled(true);
}

void showScreener(QWidget& owner, const Config& config, Prompter& prompter,
                  const std::function<void()>& listsMayHaveChanged, const IndexSeries* index,
                  const std::function<void(const std::string& name)>& openList) {
  // The window is made once and found again by its object name among the owner's children, so the
  // choices made earlier are still there. On later calls config, prompter, index and the callbacks
  // passed in are not used.
  auto* window = owner.findChild<ScreenerWindow*>("formYahooScreener", Qt::FindDirectChildrenOnly);
  if (!window) window = new ScreenerWindow(owner, config, prompter, listsMayHaveChanged, index, openList);
  // Done at each showing, as a window used again would otherwise keep the saved screens it listed
  // before.
  window->libraryScreen().refreshSavedScreens();
  // The owner stays hidden until closeEvent shows it again.
  owner.hide();
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace zv
