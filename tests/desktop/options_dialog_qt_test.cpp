// The options dialog driven through its controls, on a settings file in a temp folder.
#include "desktop/options_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "desktop/prompter_qt.h"
#include "platform/settings_store.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::child;
using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;

// Checks that the options dialog loads a Config into its controls, refuses bad input and copies
// the edits back when OK is clicked. SetUp fills config first, then open() builds a dialog on that
// same object, so a test reads the outcome from config itself. The hooks record calls in writes
// and folderQuestions and answer at once, so that a click does not wait for a person. The error
// box test builds its own dialog, because it needs real message boxes. The hooks point into the
// fixture, and each dialog is local to its test, so it is gone before the fixture is.
class OptionsDialogTest : public ::testing::Test {
 protected:
  // Must stay above settingsFile, whose initializer uses it: members are initialised in the order
  // of their declaration.
  TempDir dir;
  std::filesystem::path settingsFile = dir / "zorvanes.ini";
  Config config = defaultConfig();
  ScriptedPrompter prompter;
  // Counts the calls of the writeConfig hook. A refused OK and a Cancel must leave it at 0.
  int writes = 0;
  // Missing-folder questions and chooser titles share this list in the order of the calls; the
  // prefix "chooser: " tells them apart.
  std::vector<std::string> folderQuestions;
  // The answer to a missing-folder question: true lets OK go on, false keeps the dialog open.
  bool keepFolders = true;

  void SetUp() override {
    // Both folders have to exist, or a plain OK would ask about them and the tests that expect no
    // question would fail.
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "lists");
    config.stockFilePath = (dir / "data").string();
    config.incFilePath = (dir / "lists").string();
    config.buyMode = 2;
    // 0.375 has an exact binary form, as has the 0.5 used further down, so the tests can compare
    // with EXPECT_EQ without a tolerance.
    config.stopLossLimit = 0.375;
    config.rsDayCurr = 15;
    config.useUnusualVolume = false;
    config.period52week = 9;
    config.rsRankScanPercentage = 35;
  }
  std::unique_ptr<frmOptions> open() {
    OptionsDialogHooks hooks;
    // The hook gets no argument and writes the fixture's config, so the file holds whatever the
    // dialog has copied into config by then.
    hooks.writeConfig = [this] {
      ++writes;
      IniSettingsStore store(settingsFile);
      config.WriteConfig(store);
      return true;
    };
    hooks.prompter = &prompter;
    hooks.keepMissingFolder = [this](const std::string& question) {
      folderQuestions.push_back(question);
      return keepFolders;
    };
    // The returned folder is never created. That is deliberate use for the folder test: after a
    // choice, OK meets a path that does not exist.
    hooks.chooseFolder = [this](const std::string& title, const std::string&) -> std::optional<std::string> {
      folderQuestions.push_back("chooser: " + title);
      return (dir / "chosen").string();
    };
    // The caller owns the dialog. It is modal, but show() returns at once where exec() would
    // block, so the test can go on to work the controls.
    auto d = std::make_unique<frmOptions>(config, std::move(hooks));
    d->show();
    return d;
  }
  static QString text(QWidget& w, const char* name) { return child<QLineEdit>(w, name)->text(); }
  static void setText(QWidget& w, const char* name, const QString& value) { child<QLineEdit>(w, name)->setText(value); }
  static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
  // Collects the numbers of the enabled panels rather than testing one, so a second panel left
  // enabled is noticed too: with tab 2 selected the result must be exactly {2}.
  static std::vector<int> enabledPanels(QWidget& w) {
    std::vector<int> on;
    for (int i = 0; i < 4; ++i)
      if (child<QWidget>(w, ("picOptions" + std::to_string(i)).c_str())->isEnabled()) on.push_back(i);
    return on;
  }
};

TEST_F(OptionsDialogTest, TabsAndTheLoadMapping) {
  auto d = open();
  EXPECT_EQ(d->windowTitle(), "Options");
  EXPECT_TRUE(d->isModal());
  QTabWidget* tabs = child<QTabWidget>(*d, "tbsOptions");
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), "Configuration");
  EXPECT_EQ(tabs->tabText(1), "&Trading Options");
  EXPECT_EQ(tabs->tabText(2), "&Scan Options");
  EXPECT_EQ(tabs->tabText(3), "&Data Sources");
  EXPECT_EQ(tabs->tabBar()->tabData(0).toString(), "Group1");
  EXPECT_EQ(tabs->tabToolTip(0), "Set Paths to Various Directories");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(enabledPanels(*d), std::vector<int>{0});

  EXPECT_EQ(text(*d, "stockPath").toStdString(), config.stockFilePath);
  EXPECT_EQ(text(*d, "incPath").toStdString(), config.incFilePath);
  // buyMode counts from 1 and the combo from 0: the fixture's 2 selects item 1, "bounce", and
  // choosing item 0 stores 1 on OK.
  auto* buyMode = child<QComboBox>(*d, "buyModeCombo");
  ASSERT_EQ(buyMode->count(), 2);
  EXPECT_EQ(buyMode->itemText(0), "boxTop");
  EXPECT_EQ(buyMode->currentText(), "bounce");  // buyMode 2
  EXPECT_FALSE(child<QCheckBox>(*d, "uvEnabled")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(*d, "rsCheckEnabled")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(*d, "enableGraphShowing")->isChecked());
  auto* signalsBox = child<QCheckBox>(*d, "signalsAfterDownload");
  EXPECT_TRUE(signalsBox->isChecked());
  EXPECT_TRUE(child<QWidget>(*d, "Frame3")->isAncestorOf(signalsBox));  // with the other scan settings
  const std::pair<const char*, const char*> boxes[] = {{"slLimit", "0.375"},
                                                       {"rsLimit", "15"},
                                                       {"uvLimit", "0.25"},
                                                       {"f2weekPeriod", "9"},
                                                       {"XWeekPeriod", "12"},
                                                       {"XQuantity", "4"},
                                                       {"BoxScanPeriod", "12"},
                                                       {"EPSRankScanPercent", "20"},
                                                       {"RSRankScanPercent", "35"},
                                                       {"requestTimeout", "60"},
                                                       {"requestsPerSecond", "2"},
                                                       {"requestsAtOnce", "1"},
                                                       {"chartAddress", config.chartAddress.c_str()}};
  // The boxes are compared as text, so the form counts as well as the value: a rate of two must
  // read "2", not "2.0". The values come from SetUp where it sets them and otherwise from
  // defaultConfig().
  for (const auto& [name, value] : boxes) EXPECT_EQ(text(*d, name), value) << name;
  EXPECT_EQ(child<QComboBox>(*d, "priceSource")->currentText().toStdString(), config.priceSource);
  auto* pairing = child<QComboBox>(*d, "rsPairing");
  ASSERT_EQ(pairing->count(), 2);
  EXPECT_EQ(pairing->itemText(0), "Position");
  EXPECT_EQ(pairing->itemText(1), "Date");
  EXPECT_EQ(pairing->currentText(), "Position");
  EXPECT_TRUE(child<QWidget>(*d, "picOptions1")->isAncestorOf(pairing));  // beside the RS check
  // The two settings every start sets say so.
  const QString note = child<QLabel>(*d, "startNote")->text();
  EXPECT_TRUE(note.contains("set at each start (the check on, 10 days)")) << note.toStdString();
  EXPECT_TRUE(child<QWidget>(*d, "picOptions1")->isAncestorOf(child<QLabel>(*d, "startNote")));
}

// A round trip: each setting goes from config into a control, back into config on OK and then to
// the file. The copy taken before the dialog opens shows whether a value changed on the way.
TEST_F(OptionsDialogTest, OkWithoutEditsWritesEveryKeyUnchanged) {
  const Config before = config;
  auto d = open();
  click(*d, "cmdOK");
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_TRUE(folderQuestions.empty());
  IniSettingsStore store(settingsFile);
  // The fallback "<missing>" makes a key that was not written fail under its own name, even where
  // the expected text is empty.
  for (const SettingInfo& s : settingsTable())
    EXPECT_EQ(store.value(s.section, s.key, "<missing>"), settingText(before, s)) << s.key;
}

// The error boxes of the real prompter show their whole text: the label is as tall as its
// wrapped text needs and lies inside the box.
TEST_F(OptionsDialogTest, ErrorBoxesShowTheirWholeText) {
  // The folder hooks stay unset here: both folders exist and no chooser button is clicked.
  OptionsDialogHooks hooks;
  hooks.writeConfig = [] { return true; };
  // Declared before the prompter that is given its address, so it is destroyed after it.
  QWidget owner;
  QtPrompter real(&owner);
  hooks.prompter = &real;
  frmOptions d(config, std::move(hooks));
  d.show();
  child<QTabWidget>(d, "tbsOptions")->setCurrentIndex(1);
  setText(d, "slLimit", "a long answer that is not a number at all");
  QString shown;
  QTimer timer;
  timer.setInterval(10);
  // The click on OK does not return while the error box is open, so the checks run from this timer
  // inside the box's own event loop. It ticks every 10 ms and does nothing until the box is
  // visible; the accept() at the end is what lets the click return.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    shown = label->text();
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << shown.toStdString();
    EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()))) << shown.toStdString();
    EXPECT_GE(label->width(), label->minimumSizeHint().width());
    box->accept();
  });
  timer.start();
  click(d, "cmdOK");
  // Stopped before the second box opens; otherwise a 10 ms tick would close that box before the 50
  // ms shot has measured it.
  timer.stop();
  EXPECT_TRUE(shown.startsWith("Stop Loss Limit: ")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("is not accepted")) << shown.toStdString();

  // A short text under a long title: the box is wide enough for its title.
  int boxWidth = 0;
  // Both widths start at 0, so the final comparison fails if the box was never measured.
  int titleWidth = 0;
  // Has to be scheduled before inform(), which returns only after the box is closed.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    boxWidth = box->width();
    titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
    box->accept();
  });
  real.inform("Import Price Files Into The Library", "Done");
  EXPECT_GT(boxWidth, titleWidth);
}

TEST_F(OptionsDialogTest, OkCopiesTheEdits) {
  auto d = open();
  child<QComboBox>(*d, "buyModeCombo")->setCurrentIndex(0);
  child<QCheckBox>(*d, "uvEnabled")->setChecked(true);
  setText(*d, "slLimit", "0.5");
  setText(*d, "XQuantity", "6");
  setText(*d, "userAgent", "agent/2");
  // This choice is stored as the item's text, "Date", whereas buyMode above is stored as a number.
  child<QComboBox>(*d, "rsPairing")->setCurrentIndex(1);
  child<QCheckBox>(*d, "signalsAfterDownload")->setChecked(false);
  click(*d, "cmdOK");
  EXPECT_EQ(config.buyMode, 1);
  EXPECT_TRUE(config.useUnusualVolume);
  EXPECT_EQ(config.stopLossLimit, 0.5);
  EXPECT_EQ(config.periodXQuantity, 6);
  EXPECT_EQ(config.userAgent, "agent/2");
  EXPECT_EQ(config.rsPairing, "Date");
  EXPECT_FALSE(config.signalsAfterDownload);
  EXPECT_EQ(writes, 1);
}

// The chart's settings of the View menu and the keys, with the averages' lengths and their range.
TEST_F(OptionsDialogTest, TheChartSettingsShowAndOkCopiesThem) {
  // Set before open(), because the controls are filled from config when the dialog opens.
  config.logScale = true;
  config.showAverage2 = false;
  config.averageDays1 = 21;
  auto d = open();
  const struct {
    const char* box;
    // The member pointer ties each check box to its Config field, so the same table serves to
    // check the loaded state, flip the box and compare after OK.
    bool Config::*setting;
  } switches[] = {{"logScale", &Config::logScale},
                  {"candlesticks", &Config::candlesticks},
                  {"showAverage1", &Config::showAverage1},
                  {"showAverage2", &Config::showAverage2},
                  {"showVolumeAverage", &Config::showVolumeAverage}};
  for (const auto& sw : switches) {
    EXPECT_EQ(child<QCheckBox>(*d, sw.box)->isChecked(), config.*sw.setting) << sw.box;
    child<QCheckBox>(*d, sw.box)->setChecked(!(config.*sw.setting));
  }
  EXPECT_EQ(text(*d, "averageDays1"), "21");
  EXPECT_EQ(text(*d, "averageDays2"), "200");
  EXPECT_EQ(child<QLineEdit>(*d, "averageDays2")->toolTip(), "From 2 to 1001");
  // Taken after the boxes were flipped but before OK. If a flip went into config at once, this
  // copy would already hold the new value and the EXPECT_NE below would fail.
  const Config before = config;
  setText(*d, "averageDays2", "150");
  click(*d, "cmdOK");
  for (const auto& sw : switches) EXPECT_NE(config.*sw.setting, before.*sw.setting) << sw.box;
  EXPECT_EQ(config.averageDays1, 21);
  EXPECT_EQ(config.averageDays2, 150);
  EXPECT_EQ(writes, 1);
}

TEST_F(OptionsDialogTest, NumbersInTheUsersLocale) {
  // The default locale belongs to the whole process and must be set before the dialog formats its
  // numbers. The inner block ends the dialog's life before the locale is put back.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    auto d = open();
    EXPECT_EQ(text(*d, "slLimit"), "0,375");
    setText(*d, "uvLimit", "1.000");  // grouped, or a point where a comma belongs
    click(*d, "cmdOK");
    EXPECT_EQ(prompter.errors.size(), 1u);
    // A comma is the decimal sign here, so this OK passes: the error count stays at the 1 left by
    // the refused text.
    setText(*d, "uvLimit", "0,5");
    click(*d, "cmdOK");
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(config.unusualVolumePercentage, 0.5);
  }
  // Without this, later tests that expect a decimal point, as in "0.375", would read a comma.
  QLocale::setDefault(QLocale::c());
}

TEST_F(OptionsDialogTest, ABadNumberIsRefusedWithNothingSaved) {
  const Config before = config;
  // The nine cases cover words, an empty box, a fraction where a whole number is due, and values
  // out of range. The averages' lengths run from 2 to 1001, so 1 and 1002 miss by one on either
  // side. tab is where the dialog must end up, although it opens on tab 0.
  struct Case {
    const char* box;
    const char* value;
    int tab;
  } cases[] = {{"rsLimit", "ten", 1},          {"slLimit", "", 1},         {"RSRankScanPercent", "40000", 2},
               {"f2weekPeriod", "1.5", 2},     {"requestTimeout", "x", 3}, {"requestsAtOnce", "0", 3},
               {"requestsPerSecond", "-2", 3}, {"averageDays1", "1", 1},   {"averageDays2", "1002", 1}};
  for (const Case& c : cases) {
    // The prompter outlives each dialog, so the errors of the last case have to go before this
    // one's are counted.
    prompter.errors.clear();
    auto d = open();
    setText(*d, "BoxScanPeriod", "7");  // a good edit that must not be copied either
    setText(*d, c.box, c.value);
    click(*d, "cmdOK");
    EXPECT_TRUE(d->isVisible()) << c.box;
    EXPECT_EQ(d->tabs()->currentIndex(), c.tab) << c.box;
    // focusWidget() gives the child that last got the focus within the dialog, so the check holds
    // even when the window is not the active one.
    EXPECT_EQ(d->focusWidget(), child<QLineEdit>(*d, c.box)) << c.box;
    ASSERT_EQ(prompter.errors.size(), 1u) << c.box;
    EXPECT_NE(prompter.errors[0].second.find("is not accepted"), std::string::npos) << prompter.errors[0].second;
    EXPECT_NE(prompter.errors[0].second.find("expected"), std::string::npos) << prompter.errors[0].second;
  }
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(std::filesystem::exists(settingsFile));
  // Compares every setting, so the valid 7 typed into BoxScanPeriod would show up here if a
  // refused OK had copied it.
  for (const SettingInfo& s : settingsTable()) EXPECT_EQ(settingText(config, s), settingText(before, s)) << s.key;
}

TEST_F(OptionsDialogTest, CtrlTabCyclesAndOnlyTheSelectedPanelIsEnabled) {
  auto d = open();
  QTabWidget* tabs = d->tabs();
  tabs->setCurrentIndex(2);
  EXPECT_EQ(enabledPanels(*d), std::vector<int>{2});
  QTest::keyClick(child<QLineEdit>(*d, "XQuantity"), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 3);
  // Sent to the OK button this time, so the key must work there as well as in a text box.
  QTest::keyClick(child<QPushButton>(*d, "cmdOK"), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 0);  // from the last tab, the first
  EXPECT_EQ(enabledPanels(*d), std::vector<int>{0});
}

// This one check box writes to config as soon as it is clicked, without waiting for OK, so Cancel
// cannot take it back. The stop loss edit beside it follows the usual rule.
TEST_F(OptionsDialogTest, UpdateGraphsTakesEffectAtTheClickAlsoAfterCancel) {
  auto d = open();
  setText(*d, "slLimit", "0.9");
  // The panel must be enabled first, since Qt gives no mouse clicks to a disabled widget.
  d->tabs()->setCurrentIndex(2);
  // Aims at the box near the left edge. The default target is the widget's centre, which in a wide
  // check box can lie outside the part that reacts.
  QTest::mouseClick(child<QCheckBox>(*d, "enableGraphShowing"), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_FALSE(config.enableGraphUpdate);
  click(*d, "cmdCancel");
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(config.enableGraphUpdate);
  EXPECT_EQ(config.stopLossLimit, 0.375);  // every other edit discarded
  EXPECT_EQ(writes, 0);
}

TEST_F(OptionsDialogTest, FolderChoosersAndAMissingFolder) {
  auto d = open();
  click(*d, "ifPathBtn");
  click(*d, "sfPathBtn");
  EXPECT_EQ(folderQuestions, (std::vector<std::string>{"chooser: Inc Files Path", "chooser: Stock Files Path"}));
  EXPECT_EQ(text(*d, "incPath").toStdString(), (dir / "chosen").string());
  // Drops the chooser entries, so the count below is of missing-folder questions alone.
  folderQuestions.clear();
  // Both paths now name the missing folder, yet only one question is expected: the first "go back"
  // ends the OK.
  keepFolders = false;  // go back
  // Moves away from the first tab, so that finding tab 0 afterwards proves the dialog switched to
  // the paths itself.
  d->tabs()->setCurrentIndex(2);
  click(*d, "cmdOK");
  ASSERT_EQ(folderQuestions.size(), 1u);
  EXPECT_NE(folderQuestions[0].find("does not exist"), std::string::npos);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->tabs()->currentIndex(), 0);
  EXPECT_EQ(writes, 0);
  keepFolders = true;
  click(*d, "cmdOK");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(config.incFilePath, (dir / "chosen").string());
}

TEST_F(OptionsDialogTest, RestoreDefaultsOfTheDataSources) {
  auto d = open();
  setText(*d, "chartAddress", "http://127.0.0.1:1/");
  setText(*d, "requestTimeout", "5");
  child<QComboBox>(*d, "priceSource")->setCurrentIndex(1);
  click(*d, "restoreDefaultsBtn");  // on a panel that is not shown: nothing
  EXPECT_EQ(text(*d, "requestTimeout"), "5");
  // Selecting the tab enables its panel, and the same click now takes effect.
  d->tabs()->setCurrentIndex(3);
  click(*d, "restoreDefaultsBtn");
  const Config defaults = defaultConfig();
  EXPECT_EQ(text(*d, "chartAddress").toStdString(), defaults.chartAddress);
  EXPECT_EQ(text(*d, "requestTimeout"), "60");
  EXPECT_EQ(child<QComboBox>(*d, "priceSource")->currentText().toStdString(), defaults.priceSource);
}

}  // namespace
}  // namespace zv
