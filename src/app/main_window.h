// MainFrm: the main window. It owns the settings, the context of the stock on screen, the
// watch-list and symbol lists, the chart, the information panel and the secondary windows.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "analysis/analysis_context.h"
#include "app/backtest_window.h"
#include "app/navigation.h"
#include "app/progress_window.h"
#include "app/prompter.h"
#include "platform/debug_log.h"
#include "platform/settings_store.h"
#include "settings/config.h"
#include "testing/sweep.h"

class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QTabWidget;

namespace zv {

class ChartWidget;
class InfoPanelWidget;

struct MainFrmOptions {
  std::filesystem::path settingsFile;  // empty: the user's settings file
  std::filesystem::path debugLogFile;  // empty: the user's debug log
  Prompter* prompter = nullptr;        // null: message boxes and input boxes over the window
  std::function<void()> endProgram;    // null: leave the event loop at once
};

class MainFrm : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrm(QWidget* parent = nullptr);
  explicit MainFrm(MainFrmOptions options, QWidget* parent = nullptr);
  ~MainFrm() override;

  // The one settings object; the context below reads it.
  Config configData;
  int currentHotListPos = 0;  // the step keys' cursor in the symbol list
  std::string incFile;        // the watch list last opened by name (key F)
  SweepRanges sweepRanges;    // of the batch back-test and the live scan; the key R sets the RS days

  // Shows the progress window without blocking: prefix + stock + suffix.
  void showMessage(const std::string& stock, const std::string& prefix, const std::string& suffix);
  void ShowView();
  void UpdateLights();
  void RefreshIncList();
  void UpdateView();

  // The character-key handler (fed by the application's key events while this window is active).
  void handleKey(char32_t key);

  AnalysisContext& context() { return ctx_; }
  bool dataLoaded() const { return dataLoaded_; }
  BackTestWindow* backTestForm() const { return backTestForm_; }  // null until first used
  ProgressWindow* progressWindow() const { return progressWindow_; }
  ChartWidget* chart() const { return chart_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void buildMenus();
  void startUp();
  void applyStoredSize();

  void watchListSelected();
  void symbolSelected(int row);
  void selectFirstSymbol();
  bool fillHotList(const std::filesystem::path& file);
  bool openStock(const std::string& symbol);
  void jump();
  void chooseView(int view);
  void openListByName();
  void stepSymbol(bool forward);
  void runBackTest(bool live);
  void editCurrentWatchList();
  bool saveSettings();
  void endProgram();
  void setStatusMessage(const std::string& text);

  IndexSeries index_;
  AnalysisContext ctx_;
  MainFrmOptions options_;
  std::unique_ptr<Prompter> ownPrompter_;
  Prompter* prompter_ = nullptr;
  DebugLog log_;
  std::unique_ptr<IniSettingsStore> store_;
  bool dataLoaded_ = false;

  QComboBox* incListBox_ = nullptr;
  QListWidget* hotList_ = nullptr;
  QTabWidget* stockInfo_ = nullptr;
  ChartWidget* chart_ = nullptr;
  InfoPanelWidget* infoBox_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QLabel* statusPanel2_ = nullptr;
  QLabel* statusMessage_ = nullptr;
  QActionGroup* viewActions_ = nullptr;
  QPointer<BackTestWindow> backTestForm_;
  QPointer<ProgressWindow> progressWindow_;

  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QWidget> lastKeyReceiver_;
};

}  // namespace zv
