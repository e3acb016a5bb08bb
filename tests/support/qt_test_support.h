// Helpers shared by the window tests: finding a child, waiting for a run, and a price file whose
// boxes form.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.h"

namespace zv::test {

// The child of w named name; a test failure when there is none.
template <class T>
T* child(const QObject& w, const char* name) {
  T* found = w.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}
template <class T>
T* child(const QObject* w, const char* name) {
  return child<T>(*w, name);
}

// No two buttons of the window w answer to one Alt key.
inline void expectUniqueAccessKeys(const QWidget& w) {
  QStringList seen;
  for (const QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
    const QString text = button->text();
    const qsizetype at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.size()) continue;
    const QString key = text.mid(at + 1, 1).toUpper();
    EXPECT_FALSE(seen.contains(key)) << w.objectName().toStdString() << ": " << text.toStdString();
    seen << key;
  }
}

// Processes events until done() holds; false when timeoutMs passed first.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// One day of a generated price file.
struct DayBar {
  double open, high, low, close;
  int volume;
};

// count weekdays back from Friday 2024-06-28, newest first; bar(i) gives day i.
inline std::string weekdayPriceFile(int count, const std::function<DayBar(int i)>& bar) {
  namespace ch = std::chrono;
  std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\r\n";
  ch::sys_days day = ch::sys_days{ch::year{2024} / ch::June / 28};
  for (int i = 0; i < count; ++i) {
    while (ch::weekday{day} == ch::Saturday || ch::weekday{day} == ch::Sunday) day -= ch::days{1};
    const ch::year_month_day ymd{day};
    const DayBar b = bar(i);
    char line[160];
    std::snprintf(line, sizeof line, "%04d-%02u-%02u,%.2f,%.2f,%.2f,%.2f,%d,%.2f\r\n", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), b.open, b.high, b.low, b.close, b.volume, b.close);
    text += line;
    day -= ch::days{1};
  }
  return text;
}

// Prices that swing so that boxes form.
inline std::string swingingPriceFile(int count, double base) {
  return weekdayPriceFile(count, [base](int i) {
    const double close = base + 6 * std::sin(i / 5.0) + i * 0.04;
    return DayBar{close - 0.5, close + 1.5, close - 1.5, close, 100000 + (i * 7919) % 50000};
  });
}

// A library folder for a main window: data/, lists/ and a settings file naming them. Each test's
// library adds its price files and watch lists.
struct DesktopLibrary {
  DesktopLibrary() {
    writeFile(settings, "[Paths]\nStock File Path=" + data.string() + "\nInc File Path=" + lists.string() + "\n");
  }
  TempDir dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path lists = dir / "lists";
  std::filesystem::path settings = dir / "zorvanes.ini";
};

}  // namespace zv::test
