// The figures of the watch-list table, filled on the run's threads while the window goes on:
// each new list stops the fill of the one before, and the rows that are in are handed over on
// the window's thread as they come.
#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/list_figures.h"
#include "settings/config.h"

class QTimer;

namespace zv {

class StockDataStore;

class ListFiguresFill : public QObject {
 public:
  explicit ListFiguresFill(QObject* parent = nullptr);
  ~ListFiguresFill() override;
  ListFiguresFill(const ListFiguresFill&) = delete;
  ListFiguresFill& operator=(const ListFiguresFill&) = delete;

  // Fills the figures of symbols from the price files of config's stock folder and the rows of
  // store (may be null, or without a database), which must outlive the fill or see stop first.
  void start(const std::vector<std::string>& symbols, const Config& config, StockDataStore* store);
  // The fill ended, its rows handed over or dropped.
  void stop();
  bool running() const;

  // Rows first .. first + figures.size() - 1 are in (on the window's thread, in increasing rows).
  std::function<void(int first, const std::vector<ListFigures>& figures)> arrived;

 private:
  struct Shared;
  void handOver();

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  QTimer* timer_;
  int handed_ = 0;  // rows handed over of the fill going
};

}  // namespace zv
