/*
 * Runs fillListFigures on a thread and passes its rows to the window in batches. start ends any
 * earlier fill and gives the thread a Shared block; the thread raises done and ended there, and
 * handOver, called by the timer, reads both and copies out the new rows. Rows below done are
 * finished, and the window reads only those.
 */
#include "desktop/list_figures_fill.h"

#include <QTimer>
#include <atomic>

#include "company/stock_data_store.h"

namespace zv {

struct ListFiguresFill::Shared {
  std::vector<std::string> symbols;
  Config config;
  std::vector<ListFigures> figures;
  std::atomic<int> done{0};  // rows 0 .. done - 1 are written
  std::atomic<bool> cancel{false};
  std::atomic<bool> ended{false};
};

ListFiguresFill::ListFiguresFill(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  // Often enough that the figures seem to come at once, seldom enough that the table's re-sorts
  // leave the keys their time.
  timer_->setInterval(40);
  connect(timer_, &QTimer::timeout, this, [this] { handOver(); });
}

ListFiguresFill::~ListFiguresFill() { stop(); }

void ListFiguresFill::start(const std::vector<std::string>& symbols, const Config& config, StockDataStore* store) {
  stop();
  handed_ = 0;
  if (symbols.empty()) return;
  auto shared = std::make_shared<Shared>();
  shared->symbols = symbols;
  shared->config = config;
  shared->figures.resize(symbols.size());
  shared_ = shared;
  thread_ = std::thread([shared, store] {
    std::optional<CompanyTable> company;
    if (store) company = readCompanyTable(*store);
    RunOptions options;
    options.cancel = &shared->cancel;
    options.stocksDone = [&shared](int done, int) { shared->done.store(done, std::memory_order_release); };
    try {
      fillListFigures(shared->symbols, shared->config, company ? &*company : nullptr, options, shared->figures);
    } catch (const std::exception&) {
      // A fill that fails leaves its rows empty; the list itself is shown.
    }
    shared->ended.store(true, std::memory_order_release);
  });
  timer_->start();
}

void ListFiguresFill::stop() {
  timer_->stop();
  if (shared_) shared_->cancel.store(true);
  // The thread uses the store through a plain pointer, so after this join the caller may let the
  // store go.
  if (thread_.joinable()) thread_.join();
  shared_.reset();
}

bool ListFiguresFill::running() const { return shared_ != nullptr; }

void ListFiguresFill::handOver() {
  if (!shared_) return;
  // ended is read before done: once it is true, the done read next is the final count, and the
  // last rows go out before stop drops the block.
  const bool ended = shared_->ended.load(std::memory_order_acquire);
  const int done = shared_->done.load(std::memory_order_acquire);
  if (done > handed_) {
    const auto& all = shared_->figures;
    const std::vector<ListFigures> rows(all.begin() + handed_, all.begin() + done);
    // With handed_ at 10 and done at 25, rows 10 to 24 go out with first 10.
    const int first = std::exchange(handed_, done);
    if (arrived) arrived(first, rows);
  }
  if (ended) stop();
}

}  // namespace zv
