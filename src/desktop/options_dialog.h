// frmOptions: the options dialog; edits the folders, trade rules, scan settings and data sources.
#pragma once
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/prompter.h"
#include "settings/config.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;

namespace zv {

// What the dialog asks of its owner; tests answer the dialogs themselves.
struct OptionsDialogHooks {
  std::function<bool()> writeConfig;  // WriteConfig; false when it failed (and said so)
  Prompter* prompter = nullptr;       // the refusal of a bad value; null: a message box
  // The folder chooser: the folder picked, nothing when cancelled. Null: the platform's.
  std::function<std::optional<std::string>(const std::string& title, const std::string& start)> chooseFolder;
  // A folder that does not exist: true keeps it, false goes back. Null: a question box.
  std::function<bool(const std::string& question)> keepMissingFolder;
};

class frmOptions : public QDialog {
  Q_OBJECT
 public:
  frmOptions(Config& configData, OptionsDialogHooks hooks, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tbsOptions_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A text box of one setting, with the label the user knows it by.
  struct SettingBox {
    QLineEdit* box;
    const SettingInfo* setting;
    std::string label;
    int tab;
  };

  void buildConfigurationTab();
  void buildTradingTab();
  void buildScanTab();
  void buildDataSourcesTab();
  QGroupBox* buildChartFrame(QWidget* panel);
  QLineEdit* addSettingBox(QWidget* panel, const char* name, const char* property, const char* label, int tab);
  void tabSwitched();
  void loadControls();
  void restoreServiceDefaults();
  void chooseFolder(QLineEdit* box, const char* title);
  // The box's text in the store's form; nothing (and the reason) when it does not convert.
  std::optional<std::string> storeText(const SettingBox& entry, std::string* reason) const;
  bool checkEntries();
  bool checkFolders();
  void copyToConfig();
  void cmdOKClick();
  void refuse(int tab, QWidget* box, const std::string& message);

  Config& config_;
  OptionsDialogHooks hooks_;
  QTabWidget* tbsOptions_ = nullptr;
  std::vector<QWidget*> picOptions_;
  std::vector<SettingBox> entries_;
  QLineEdit* incPath_ = nullptr;
  QLineEdit* stockPath_ = nullptr;
  QComboBox* buyModeCombo_ = nullptr;
  QCheckBox* rsCheckEnabled_ = nullptr;
  QCheckBox* uvEnabled_ = nullptr;
  QCheckBox* enableGraphShowing_ = nullptr;
  QCheckBox* signalsAfterDownload_ = nullptr;
  QComboBox* priceSource_ = nullptr;
  QComboBox* rsPairing_ = nullptr;
  std::vector<std::pair<QCheckBox*, bool Config::*>> chartSwitches_;  // the chart's on/off settings
};

}  // namespace zv
