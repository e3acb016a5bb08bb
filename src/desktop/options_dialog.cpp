/*
 * Builds the settings dialog and carries values between a Config and the boxes on its four tabs.
 * The constructor builds the tabs first and fills them afterwards. While the tabs are built, the
 * text settings and the chart switches are entered in two tables, and loading, checking and
 * storing then loop over those tables. OK checks the entries and the folders, copies everything
 * into the Config, calls the write hook and closes. Hooks can take the place of the folder
 * chooser, the question about a missing folder and the refusal message, and without them Qt's own
 * dialogs appear.
 */
#include "desktop/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "app/startup.h"
#include "common/text_forms.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Numbers as the user writes them: the locale's separators, no digit grouping.
QLocale userLocale() {
  QLocale locale;
  // (No grouping when read either: "1.000" in a German locale is refused, not taken as 1000.)
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

// Fifteen significant digits is what a double holds reliably in decimal, so 0.1 shows as 0.1 and
// not with the rounding tail that 17 digits would bring out.
QString numberText(double v) { return userLocale().toString(v, 'g', 15); }
QString numberText(int v) { return userLocale().toString(v); }

// A setting's value as its box shows it: numbers in the user's locale, the rest as stored.
QString boxText(const Config& c, const SettingInfo& setting) {
  // The value goes through its stored text and is parsed back, so a number is read in the stored
  // form and written in the user's: 7.5 appears as "7,5" in a German locale. Text that does not
  // parse shows as 0.
  const std::string stored = settingText(c, setting);
  switch (setting.type) {
    case SettingType::Integer:
      return numberText(parseInt32(stored).value_or(0));
    case SettingType::Double:
      return numberText(parseDouble(stored).value_or(0));
    default:
      return qs(stored);
  }
}

// The properties asked for are literals in this file, so an unknown one is a programming error and
// throws instead of giving a null pointer. Callers keep the address of the result, so the setting
// table has to outlive the dialog.
const SettingInfo& settingNamed(const char* property) {
  const SettingInfo* info = findSetting(property);
  if (!info) throw std::logic_error(std::string("no setting ") + property);
  return *info;
}

// A combo box of the words a setting takes.
QComboBox* choiceCombo(QWidget* parent, const char* name, const char* property) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (const std::string& word : settingChoices(settingNamed(property))) combo->addItem(qs(word));
  return combo;
}

// Selects value in the combo; a stored value it does not offer is added, so that OK keeps it.
void selectChoice(QComboBox* combo, const std::string& value) {
  // findText compares the whole word and its case here, so a stored value that differs from a
  // choice only in case becomes an entry of its own.
  if (combo->findText(qs(value)) < 0) combo->addItem(qs(value));
  combo->setCurrentIndex(combo->findText(qs(value)));
}

QFrame* line(QWidget* parent, const char* name) {
  auto* l = new QFrame(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::HLine);
  l->setFrameShadow(QFrame::Sunken);
  return l;
}

// These are tab positions and must follow the order in which the constructor calls the build
// functions, because refuse() passes them to setCurrentIndex().
enum Tab { kConfigurationTab = 0, kTradingTab = 1, kScanTab = 2, kDataSourcesTab = 3 };

}  // namespace

// The Config passed in is written to on OK, and by one check box already at the click, so it must
// outlive the dialog. The build functions must run before loadControls(), which goes through the
// tables they fill.
frmOptions::frmOptions(Config& configData, OptionsDialogHooks hooks, QWidget* parent)
    : QDialog(parent), config_(configData), hooks_(std::move(hooks)) {
  setObjectName("frmOptions");
  setWindowTitle("Options");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  tbsOptions_ = new QTabWidget(this);
  tbsOptions_->setObjectName("tbsOptions");
  outer->addWidget(tbsOptions_);
  buildConfigurationTab();
  buildTradingTab();
  buildScanTab();
  buildDataSourcesTab();
  tbsOptions_->tabBar()->setTabData(kConfigurationTab, "Group1");
  tbsOptions_->setTabToolTip(kConfigurationTab, "Set Paths to Various Directories");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { cmdOKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  connect(tbsOptions_, &QTabWidget::currentChanged, this, [this](int) { tabSwitched(); });
  // Ctrl+Tab anywhere in the window goes to the next tab, from the last to the first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // findChildren() returns only descendants that exist at the call, so the dialog itself needs its
  // own filter, and a widget created after this point would not get one.
  installEventFilter(this);

  // The first tab became current while the tabs were being added, before the signal was connected,
  // so the panels are brought into line once by hand.
  tabSwitched();
  loadControls();
  adjustSize();
  // Centres the dialog on the parent's screen, or on the primary one without a parent. The size
  // must be settled first: 600 wide on a 1920 wide screen starting at x = 1920 gives 1920 + 660 =
  // 2580.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

// ---- the panels ----

void frmOptions::buildConfigurationTab() {
  auto* panel = new QWidget;
  panel->setObjectName("picOptions0");
  auto* layout = new QVBoxLayout(panel);
  // Makes one titled folder row and returns its edit box. The click handler keeps the title as a
  // bare pointer and runs long after this function has returned, so the title must be a string
  // literal.
  auto folderFrame = [&](const char* frameName, const char* caption, const char* boxName, const char* buttonName,
                         const char* chooserTitle) {
    auto* frame = new QGroupBox(caption, panel);
    frame->setObjectName(frameName);
    auto* row = new QHBoxLayout(frame);
    auto* box = new QLineEdit(frame);
    box->setObjectName(boxName);
    box->setMinimumWidth(360);
    auto* button = new QPushButton("...", frame);
    button->setObjectName(buttonName);
    // Keeps this button from becoming the dialog's default when it gets the focus, so Enter still
    // means OK.
    button->setAutoDefault(false);
    button->setFixedWidth(36);
    row->addWidget(box, 1);
    row->addWidget(button);
    layout->addWidget(frame);
    connect(button, &QPushButton::clicked, this, [this, box, chooserTitle] { chooseFolder(box, chooserTitle); });
    return box;
  };
  incPath_ = folderFrame("Frame1", "Inc File Path", "incPath", "ifPathBtn", "Inc Files Path");
  stockPath_ = folderFrame("sfPath", "Stock File Path", "stockPath", "sfPathBtn", "Stock Files Path");
  layout->addStretch(1);
  picOptions_.push_back(panel);
  tbsOptions_->addTab(panel, "Configuration");
}

// Creates the box of a text or number setting and registers it. That alone gets the setting
// loaded, checked and stored, with no further code for it. The tab must be the one the box sits
// on, since a refusal opens it.
QLineEdit* frmOptions::addSettingBox(QWidget* panel, const char* name, const char* property, const char* label,
                                     int tab) {
  auto* box = new QLineEdit(panel);
  box->setObjectName(name);
  // The label is kept as a string of its own, which matters because buildChartFrame() passes one
  // from a local that is gone after the loop step.
  entries_.push_back({box, &settingNamed(property), label, tab});
  return box;
}

void frmOptions::buildTradingTab() {
  auto* panel = new QWidget;
  panel->setObjectName("picOptions1");
  auto* layout = new QVBoxLayout(panel);
  auto* frame = new QGroupBox(panel);
  frame->setObjectName("Frame2");
  auto* grid = new QGridLayout(frame);
  auto* buyModeLabel = new QLabel("Buy Mode", frame);
  buyModeLabel->setObjectName("Label2");
  buyModeCombo_ = new QComboBox(frame);
  buyModeCombo_->setObjectName("buyModeCombo");
  // The order is part of the stored value: buyMode is the position plus 1, so "boxTop" is 1 and
  // "bounce" is 2. A new mode belongs at the end.
  buyModeCombo_->addItems({"boxTop", "bounce"});
  buyModeLabel->setBuddy(buyModeCombo_);
  rsCheckEnabled_ = new QCheckBox("RS Check Enabled", frame);
  rsCheckEnabled_->setObjectName("rsCheckEnabled");
  uvEnabled_ = new QCheckBox("Use Unusual Volume", frame);
  uvEnabled_->setObjectName("uvEnabled");
  grid->addWidget(buyModeLabel, 0, 0);
  grid->addWidget(buyModeCombo_, 0, 1);
  grid->addWidget(line(frame, "Line1"), 1, 0, 1, 2);
  grid->addWidget(rsCheckEnabled_, 2, 0, 1, 2);
  grid->addWidget(uvEnabled_, 3, 0, 1, 2);
  grid->addWidget(line(frame, "Line2"), 4, 0, 1, 2);
  const struct {
    const char* name;
    const char* property;
    const char* label;
  } boxes[] = {{"slLimit", "stopLossLimit", "Stop Loss Limit"},
               {"rsLimit", "rsDayCurr", "RS Days Limit"},
               {"uvLimit", "unusualVolumePercentage", "Unusual Volume Percentage"}};
  int row = 5;
  for (const auto& b : boxes) {
    QLineEdit* box = addSettingBox(frame, b.name, b.property, b.label, kTradingTab);
    grid->addWidget(new QLabel(b.label, frame), row, 0);
    grid->addWidget(box, row++, 1);
  }
  // Every start sets these two again: a change here holds until the program ends.
  auto* startNote =
      new QLabel(QString::fromStdString(std::string("RS Check Enabled and RS Days Limit are set at each "
                                                    "start (the check ") +
                                        (kRSCheckAtStart ? "on" : "off") + ", " + std::to_string(kRSDaysAtStart) +
                                        " days); a change here holds until the program ends."),
                 frame);
  startNote->setObjectName("startNote");
  startNote->setWordWrap(true);
  grid->addWidget(startNote, row++, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(frame);
  layout->addWidget(buildChartFrame(panel));
  layout->addStretch(1);
  picOptions_.push_back(panel);
  tbsOptions_->addTab(panel, "&Trading Options");
}

// The settings of the Chart section: the RS pairing the RS check and the RS line share, and the
// fitted chart's reading aids, which the View menu and the keys also switch.
QGroupBox* frmOptions::buildChartFrame(QWidget* panel) {
  auto* chartFrame = new QGroupBox("Chart", panel);
  chartFrame->setObjectName("chartFrame");
  auto* chartForm = new QFormLayout(chartFrame);
  rsPairing_ = choiceCombo(chartFrame, "rsPairing", "rsPairing");
  rsPairing_->setToolTip("Position: stock day i with index row i. Date: each day with the index close of its date.");
  chartForm->addRow("RS Pairing", rsPairing_);
  const struct {
    const char* property;
    const char* caption;
  } switches[] = {{"logScale", "Log Scale"},
                  {"candlesticks", "Candlesticks"},
                  {"showAverage1", "Average 1"},
                  {"showAverage2", "Average 2"},
                  {"showVolumeAverage", "Volume Average"}};
  for (const auto& sw : switches) {
    auto* box = new QCheckBox(sw.caption, chartFrame);
    box->setObjectName(sw.property);
    // The switch is tied to its Config member by a member pointer, which loadControls() and
    // copyToConfig() use to read and write it. Only boolean settings may stand in the list above,
    // as the type is not checked here.
    chartSwitches_.push_back({box, settingNamed(sw.property).field.boolean});
    chartForm->addRow(box);
    // Each average's length beside its switch.
    const std::string_view property = sw.property;
    // The lengths are numbers, so they go through addSettingBox() and are checked on OK, while the
    // switches beside them are copied as they are. The comparison is on the text of the name, not
    // on pointers.
    if (property == "showAverage1" || property == "showAverage2") {
      const char* days = property == "showAverage1" ? "averageDays1" : "averageDays2";
      const std::string label = std::string(sw.caption) + " Days";
      QLineEdit* daysBox = addSettingBox(chartFrame, days, days, label.c_str(), kTradingTab);
      const auto& range = settingNamed(days).range;
      daysBox->setToolTip(qs(range ? "From " + formatGeneral(range->min) + " to " + formatGeneral(range->max) : ""));
      // The range is shown only in the form. The label registered for messages stays the short
      // one, such as "Average 1 Days", and a setting without a range gets no bracket.
      chartForm->addRow(qs(label + (range ? " (" + formatGeneral(range->min) + " to " + formatGeneral(range->max) + ")"
                                          : std::string())),
                        daysBox);
    }
  }
  return chartFrame;
}

void frmOptions::buildScanTab() {
  auto* panel = new QWidget;
  panel->setObjectName("picOptions2");
  auto* layout = new QVBoxLayout(panel);
  auto* frame = new QGroupBox(panel);
  frame->setObjectName("Frame3");
  auto* form = new QFormLayout(frame);
  const struct {
    const char* name;
    const char* property;
    const char* label;
  } boxes[] = {{"f2weekPeriod", "period52week", "Period for 52 week High"},
               {"XWeekPeriod", "periodXweek", "Period for X week High"},
               {"XQuantity", "periodXQuantity", "For X Week High, X = "},
               {"BoxScanPeriod", "periodBoxScan", "Period for other scans"},
               {"EPSRankScanPercent", "EPSRankScanPercentage", "EPS Rank Scan Top %age"},
               {"RSRankScanPercent", "RSRankScanPercentage", "RS Rank Scan Top %age"}};
  for (const auto& b : boxes) form->addRow(b.label, addSettingBox(frame, b.name, b.property, b.label, kScanTab));
  enableGraphShowing_ = new QCheckBox("Update Graphs During Scans", frame);
  enableGraphShowing_->setObjectName("enableGraphShowing");
  form->addRow(enableGraphShowing_);
  signalsAfterDownload_ = new QCheckBox("Scan for Signals After Daily Download", frame);
  signalsAfterDownload_->setObjectName("signalsAfterDownload");
  form->addRow(signalsAfterDownload_);
  // Takes effect at the click, also when the dialog is cancelled afterwards.
  connect(enableGraphShowing_, &QCheckBox::clicked, this,
          [this](bool checked) { config_.enableGraphUpdate = checked; });
  layout->addWidget(frame);
  layout->addStretch(1);
  picOptions_.push_back(panel);
  tbsOptions_->addTab(panel, "&Scan Options");
}

void frmOptions::buildDataSourcesTab() {
  auto* panel = new QWidget;
  panel->setObjectName("picOptions3");
  auto* layout = new QVBoxLayout(panel);
  auto* form = new QFormLayout;
  // A combo is not in the table of entries, so loading, restoring and storing the price source
  // each have a line of their own.
  priceSource_ = choiceCombo(panel, "priceSource", "priceSource");
  form->addRow("Price Source", priceSource_);
  const struct {
    const char* property;
    const char* label;
  } boxes[] = {{"priceHistoryAddress", "Price History Address"},
               {"chartAddress", "Chart Address"},
               {"quoteServiceAddress", "Quote Service Address"},
               {"profilePageAddress", "Profile Page Address"},
               {"screenerAddress", "Screener Address"},
               {"quotePageAddress", "Quote Page Address"},
               {"userAgent", "User Agent"},
               {"requestTimeout", "Request Timeout (seconds)"},
               {"answerSizeLimit", "Answer Size Limit (kB)"},
               {"requestsPerSecond", "Requests Per Second (0: no wait)"},
               {"requestsAtOnce", "Requests At Once"}};
  for (const auto& b : boxes) {
    // The property name also serves as the box's object name.
    QLineEdit* box = addSettingBox(panel, b.property, b.property, b.label, kDataSourcesTab);
    box->setMinimumWidth(360);
    form->addRow(b.label, box);
  }
  layout->addLayout(form);
  auto* restore = new QPushButton("Restore Defaults", panel);
  restore->setObjectName("restoreDefaultsBtn");
  restore->setAutoDefault(false);
  connect(restore, &QPushButton::clicked, this, [this] { restoreServiceDefaults(); });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(restore);
  layout->addLayout(row);
  layout->addStretch(1);
  picOptions_.push_back(panel);
  tbsOptions_->addTab(panel, "&Data Sources");
}

// ---- load, tabs, folders ----

void frmOptions::tabSwitched() {
  // Only the panel in front is enabled. Position i in picOptions_ must be tab i, which holds
  // because each build function adds its panel to both at the same time.
  for (size_t i = 0; i < picOptions_.size(); ++i)
    picOptions_[i]->setEnabled(static_cast<int>(i) == tbsOptions_->currentIndex());
}

// Qt asks with ShortcutOverride before it treats a key as a shortcut. Accepting that makes
// Ctrl+Tab arrive as a normal key press, and only the press changes the tab, otherwise one stroke
// would move two.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
      // With four tabs, index 3 goes to (3 + 1) % 4 = 0.
      if (event->type() == QEvent::KeyPress)
        tbsOptions_->setCurrentIndex((tbsOptions_->currentIndex() + 1) % tbsOptions_->count());
      // An accepted event is not offered to the parent widget, which has the same filter, and
      // returning true keeps it from the watched widget, where Ctrl+Tab could have a meaning of
      // its own.
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmOptions::loadControls() {
  const Config& c = config_;
  stockPath_->setText(qs(c.stockFilePath));
  incPath_->setText(qs(c.incFilePath));
  uvEnabled_->setChecked(c.useUnusualVolume);
  enableGraphShowing_->setChecked(c.enableGraphUpdate);
  rsCheckEnabled_->setChecked(c.rsCheckEnabled);
  signalsAfterDownload_->setChecked(c.signalsAfterDownload);
  // Mode 1 is position 0.
  buyModeCombo_->setCurrentIndex(c.buyMode - 1);  // a mode out of range selects nothing
  selectChoice(priceSource_, c.priceSource);
  selectChoice(rsPairing_, c.rsPairing);
  for (const auto& [box, flag] : chartSwitches_) box->setChecked(c.*flag);
  for (const SettingBox& e : entries_) e.box->setText(boxText(c, *e.setting));
}

// Puts the defaults into the boxes only: the Config changes when OK is pressed, and Cancel drops
// them. Settings outside the "Services" section keep what the user has typed.
void frmOptions::restoreServiceDefaults() {
  Config defaults = defaultConfig();
  for (const SettingBox& e : entries_)
    if (std::string_view(e.setting->section) == "Services") e.box->setText(boxText(defaults, *e.setting));
  priceSource_->setCurrentIndex(priceSource_->findText(qs(defaults.priceSource)));
}

// An empty optional means the choice was cancelled and leaves the box as it was. Qt's chooser
// reports that with an empty string, which is translated here. The folder chosen is checked on OK
// like a typed one.
void frmOptions::chooseFolder(QLineEdit* box, const char* title) {
  std::optional<std::string> folder;
  if (hooks_.chooseFolder) {
    folder = hooks_.chooseFolder(title, box->text().toStdString());
  } else {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, box->text());
    if (!chosen.isEmpty()) folder = chosen.toStdString();
  }
  if (folder) box->setText(qs(*folder));
}

// ---- OK ----

std::optional<std::string> frmOptions::storeText(const SettingBox& e, std::string* reason) const {
  const QString text = e.box->text().trimmed();
  bool ok = true;
  std::string converted;
  switch (e.setting->type) {
    case SettingType::Integer: {
      // Empty text, letters and numbers too large for an int all clear ok and give 0, so converted
      // means something only while ok is true.
      const int v = userLocale().toInt(text, &ok);
      converted = std::to_string(v);
      break;
    }
    case SettingType::Double: {
      const double v = userLocale().toDouble(text, &ok);
      converted = formatGeneral(v);
      break;
    }
    default:
      // Text settings are taken exactly as typed, outer spaces included. Only numbers are read
      // from the trimmed text.
      converted = e.box->text().toStdString();
      break;
  }
  // The values the store accepts, in its own words.
  const auto accepted = settingValueError(*e.setting, ok ? converted : std::string());
  if (ok && !accepted) return converted;
  *reason = e.label + ": \"" + text.toStdString() + "\" is not accepted";
  if (accepted) *reason += "; " + *accepted;
  return std::nullopt;
}

void frmOptions::refuse(int tab, QWidget* box, const std::string& message) {
  // The tab must change first: that enables its panel through tabSwitched(), and a disabled box
  // cannot take the focus.
  tbsOptions_->setCurrentIndex(tab);
  box->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  if (hooks_.prompter)
    hooks_.prompter->error("Options", message);
  else
    QMessageBox::warning(this, "Options", qs(message));
}

bool frmOptions::checkEntries() {
  // Stops at the first refusal, in the order the boxes were built, so the user sees one message at
  // a time.
  for (const SettingBox& e : entries_) {
    std::string reason;
    if (!storeText(e, &reason)) {
      refuse(e.tab, e.box, reason);
      return false;
    }
  }
  return true;
}

// A folder value the settings refuse ends the check at once, while one that merely does not exist
// is left to the user's decision. Both folders have to pass.
bool frmOptions::checkFolders() {
  const std::pair<QLineEdit*, const char*> folders[] = {{incPath_, "IncFilePath"}, {stockPath_, "StockFilePath"}};
  for (const auto& [box, property] : folders) {
    const std::string folder = box->text().toStdString();
    if (const auto error = settingValueError(settingNamed(property), folder)) {
      // The box's parent is the group box from folderFrame(), so its title names the field in the
      // message, as in "Stock File Path: ...".
      refuse(kConfigurationTab, box, box->parentWidget()->property("title").toString().toStdString() + ": " + *error);
      return false;
    }
    std::error_code ec;
    // With the error code this call does not throw. A path that cannot be examined counts as
    // missing and leads to the question below.
    if (std::filesystem::is_directory(folder, ec)) continue;
    const std::string question = "The folder \"" + folder + "\" does not exist. Keep it anyway?";
    bool keep;
    if (hooks_.keepMissingFolder) {
      keep = hooks_.keepMissingFolder(question);
    } else {
      QMessageBox ask(QMessageBox::Question, "Options", qs(question), QMessageBox::NoButton, this);
      QPushButton* keepButton = ask.addButton("&Keep", QMessageBox::AcceptRole);
      ask.addButton("&Go Back", QMessageBox::RejectRole);
      ask.exec();
      // Only the Keep button keeps the folder. Closing the question in another way counts as going
      // back.
      keep = ask.clickedButton() == keepButton;
    }
    if (!keep) {
      tbsOptions_->setCurrentIndex(kConfigurationTab);
      box->setFocus();
      return false;
    }
  }
  return true;
}

// To be called only after checkEntries() and checkFolders() have passed. enableGraphUpdate is not
// copied because its check box has already written it.
void frmOptions::copyToConfig() {
  Config& c = config_;
  c.stockFilePath = stockPath_->text().toStdString();
  c.incFilePath = incPath_->text().toStdString();
  c.useUnusualVolume = uvEnabled_->isChecked();
  c.rsCheckEnabled = rsCheckEnabled_->isChecked();
  c.signalsAfterDownload = signalsAfterDownload_->isChecked();
  // With nothing selected the position is -1 and the mode stays as it is. Without the test, a
  // stored mode outside the list would turn into 0.
  if (buyModeCombo_->currentIndex() >= 0) c.buyMode = buyModeCombo_->currentIndex() + 1;
  for (const SettingBox& e : entries_) {
    std::string reason;
    // The entries have passed the same conversion in checkEntries(), so the condition is expected
    // to hold and the reason is not needed.
    if (const auto text = storeText(e, &reason)) setSettingFromText(c, *e.setting, *text);
  }
  c.priceSource = priceSource_->currentText().toStdString();
  c.rsPairing = rsPairing_->currentText().toStdString();
  for (const auto& [box, flag] : chartSwitches_) c.*flag = box->isChecked();
}

void frmOptions::cmdOKClick() {
  // Every box is checked before anything is copied: a refusal leaves the settings as they were.
  if (!checkEntries() || !checkFolders()) return;
  // The copy comes before the hook, which gets no arguments and so has to find the new values in
  // the Config. The dialog closes last, while a refusal above leaves it open with the user's
  // entries in place.
  copyToConfig();
  if (hooks_.writeConfig) hooks_.writeConfig();
  accept();
}

}  // namespace zv
