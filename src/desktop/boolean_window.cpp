/*
 * Builds a dialog that edits, browses and runs records of the form "first list, operation, second
 * list, result". The BooleanDB member holds the records and the current position; the widgets are
 * a view of them that showCurrent refills after each move or change. Add and Delete change the
 * BooleanDB, write it to the file, then refresh the view. Run works on what the widgets show,
 * stored or not, while Run All works on the stored records. Both then call the main window's
 * refresh callback.
 */
#include "desktop/boolean_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/file_system.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Selects the first entry equal to text ignoring case; the selection stays when none is.
void selectIgnoringCase(QComboBox* box, const std::string& text) {
  const int at = box->findText(qs(text), Qt::MatchFixedString);  // fixed strings match without case
  if (at >= 0) box->setCurrentIndex(at);
}

}  // namespace

// The prompter is kept by reference, so it must outlive the dialog; the folder and the callback
// are moved into members.
BooleanFrm::BooleanFrm(std::filesystem::path folder, Prompter& prompter, std::function<void()> refreshMainList,
                       QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), prompter_(prompter), refreshMainList_(std::move(refreshMainList)) {
  setObjectName("BooleanFrm");
  setWindowTitle("Boolean Operations");
  setModal(true);
  // The order matters: the widgets must exist before RefreshIncList fills them, and the lists must
  // be filled before showCurrent can select a record's operands in them.
  buildWindow();
  RefreshIncList();
  // Without a watch-list folder there is no record file: nothing is read or written.
  if (folder_.empty())
    prompter_.error("Boolean Operations", "Please set the watch-list folder (Inc File Path) in the options first");
  else
    db_.ReadFile(folder_ / kBooleanDbFileName);
  if (db_.readFailed())
    prompter_.error("Boolean Operations", "The file " + db_.fileName().string() +
                                              " could not be read; it is left as it is and no change is saved");
  showCurrent();
}

void BooleanFrm::buildWindow() {
  auto* outer = new QVBoxLayout(this);
  auto* frame1 = new QGroupBox(this);
  frame1->setObjectName("Frame1");
  auto* operands = new QHBoxLayout(frame1);
  auto combo = [&](const char* name) {
    auto* box = new QComboBox(frame1);
    box->setObjectName(name);
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    operands->addWidget(box, 1);
    return box;
  };
  firstList_ = combo("firstList");
  operation_ = combo("operation");
  operation_->addItems({"union", "intersect", "difference"});
  secondList_ = combo("secondList");
  auto* equals = new QLabel("=", frame1);
  equals->setObjectName("Label1");
  operands->addWidget(equals);
  resInc_ = new QLineEdit(frame1);
  resInc_->setObjectName("resInc");
  operands->addWidget(resInc_, 1);
  outer->addWidget(frame1);

  auto* frame2 = new QGroupBox(this);
  frame2->setObjectName("Frame2");
  auto* buttons = new QHBoxLayout(frame2);
  // Each handler is handed to connect by value, so it outlives this local lambda; the references
  // captured here are used only while buildWindow runs.
  auto button = [&](const char* name, const char* caption, auto handler) {
    auto* b = new QPushButton(caption, frame2);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the result
    // field would then click one of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
  };
  button("addRecBtn", "&Add", [this] { addRecBtnClick(); });
  button("delRecBtn", "&Delete", [this] { delRecBtnClick(); });
  button("goLeftBtn", "<", [this] {
    db_.MoveBack();
    showCurrent();
  });
  button("goRightBtn", ">", [this] {
    db_.MoveNext();
    showCurrent();
  });
  button("runRecBtn", "&Run", [this] { runRecBtnClick(); });
  button("runAllBtn", "R&un All", [this] { runAllBtnClick(); });  // (Alt+R runs the record shown)
  outer->addWidget(frame2);

  damaged_ = new QLabel(this);
  damaged_->setObjectName("damagedRecord");
  damaged_->setWordWrap(true);
  // Hidden until setVisuals meets a damaged record.
  damaged_->hide();
  outer->addWidget(damaged_);
  runResult_ = new QLabel(this);
  runResult_->setObjectName("runResult");
  runResult_->setWordWrap(true);
  outer->addWidget(runResult_);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar1");
  status->setSizeGripEnabled(false);
  panel1_ = new QLabel(status);
  panel1_->setObjectName("StatusBar1Panel1");
  panel2_ = new QLabel(status);
  panel2_->setObjectName("StatusBar1Panel2");
  status->addWidget(panel1_, 3);
  status->addWidget(panel2_, 2);
  outer->addWidget(status);
}

void BooleanFrm::RefreshIncList() {
  firstList_->clear();
  secondList_->clear();
  for (const std::string& name : watchListCatalogue(folder_)) {
    firstList_->addItem(qs(name));
    secondList_->addItem(qs(name));
  }
  // Without watch lists both boxes stay at index -1 and their current text is empty. Both are
  // filled from one catalogue, so testing the first covers the second.
  if (firstList_->count() > 0) {
    firstList_->setCurrentIndex(0);
    secondList_->setCurrentIndex(0);
  }
  operation_->setCurrentIndex(0);
}

void BooleanFrm::setVisuals(const std::string& f1, const std::string& f2, const std::string& op,
                            const std::string& res) {
  selectIgnoringCase(firstList_, f1);
  selectIgnoringCase(secondList_, f2);
  selectIgnoringCase(operation_, op);
  resInc_->setText(qs(res));
  // The panels tell of the file as it is: records left after the last one was deleted are
  // counted, not called an empty file.
  if (db_.totalRecords == 0) {
    panel1_->setText(" Edit data and add a new record by clicking Add");
    panel2_->setText(" Empty boolean data file");
  } else if (db_.currPos >= db_.totalRecords) {
    // A position at or past the end is the state for entering a new record, for example currPos 3
    // with 3 records.
    panel1_->setText(" Edit data and add a new record by clicking Add");
    panel2_->setText(" Records in file " + QString::number(db_.totalRecords));
  } else {
    // currPos counts from zero: currPos 0 of 3 reads "Record #1" and "Records in file 3".
    panel1_->setText(" Currently Viewing Record #" + QString::number(db_.currPos + 1));
    panel2_->setText(" Records in file " + QString::number(db_.totalRecords));
  }
  // Set on every call, so the warning goes away again when the user moves on to a sound record.
  const bool damaged = db_.currentDamaged();
  damaged_->setVisible(damaged);
  if (damaged)
    damaged_->setText("This record is damaged and Run All skips it: \"" + qs(db_.currentLine().value_or("")) + "\"");
}

void BooleanFrm::showCurrent() {
  std::string f1, f2, op, res;
  db_.getCurrent(f1, f2, op, res);
  setVisuals(f1, f2, op, res);
}

// The change goes over the file as it is now, so the records shown then include other runs' records.
void BooleanFrm::writeRecords() {
  std::string error;
  // A failed write is reported but does not end the method: the position is still brought into
  // range, and the callers go on to show the records held in memory.
  if (!db_.WriteFile(&error)) prompter_.error("Boolean Operations", error);
  // With the last record gone (here or by another run), the new last one is shown.
  if (db_.totalRecords > 0 && db_.currPos >= db_.totalRecords) db_.currPos = db_.totalRecords - 1;
}

bool BooleanFrm::RunCurr() {
  if (resInc_->text().isEmpty()) return false;
  const BooleanRecord shown{firstList_->currentText().toStdString(), operation_->currentText().toStdString(),
                            secondList_->currentText().toStdString(), resInc_->text().toStdString()};
  // A list made by hand never vanishes silently: replacing one is asked, as the save dialogs do.
  if (!folder_.empty() && !booleanRecordError(shown)) {
    // The lookup ignores case, so typing "tech" also finds a list saved as "Tech". A record that
    // fails the check, or an empty folder, skips the question and goes straight to
    // runBooleanRecord.
    const std::filesystem::path result = findIgnoringCase(folder_, booleanResultFile(shown.result));
    if (fileExists(result) && !prompter_.confirm("Boolean Operations", "The watch list " + result.filename().string() +
                                                                           " already exists. Replace it?")) {
      // Returning here, before runBooleanRecord is called, is what keeps the existing list.
      runResult_->setText(qs("Not run: " + result.filename().string() + " is kept as it was"));
      return false;
    }
  }
  const BooleanRunOutcome outcome = runBooleanRecord(folder_, shown);
  // The label gets the outcome of either kind; the error box is added only when the record did not
  // run.
  runResult_->setText(qs(booleanRunText(outcome)));
  if (!outcome.ran) prompter_.error("Boolean Operations", booleanRunText(outcome));
  return outcome.ran;
}

void BooleanFrm::addRecBtnClick() {
  if (resInc_->text().isEmpty()) return;
  const BooleanRecord shown{firstList_->currentText().toStdString(), operation_->currentText().toStdString(),
                            secondList_->currentText().toStdString(), resInc_->text().toStdString()};
  // Checked before AddRecord, so a refused record reaches neither the BooleanDB nor the file, and
  // the fields keep what was typed.
  if (auto error = booleanRecordError(shown)) {
    prompter_.error("Boolean Operations", "The record was not added: " + *error);
    return;
  }
  // AddRecord takes both operands before the operation, whereas BooleanRecord has the operation
  // between them; all are strings, so the compiler would not notice a swap.
  db_.AddRecord(shown.first, shown.second, shown.operation, shown.result);
  // Written before it is shown, because writeRecords can change both the record count and the
  // position.
  writeRecords();
  showCurrent();
}

void BooleanFrm::delRecBtnClick() {
  // Deletes without asking, and writeRecords puts the change in the file at once.
  db_.DeleteCurr();
  writeRecords();
  showCurrent();
}

void BooleanFrm::runRecBtnClick() {
  // The result is ignored: the main list is refreshed even when nothing ran. The callback may be
  // empty, hence the test.
  RunCurr();
  if (refreshMainList_) refreshMainList_();
}

void BooleanFrm::runAllBtnClick() {
  // The callback redraws the window as the run proceeds; its argument is unused because
  // showCurrent reads the position from db_.
  const auto skipped = runAllBooleanRecords(db_, folder_, [this](int) { showCurrent(); });
  // The position is back where it was: show that record, so Delete acts on what is shown.
  showCurrent();
  // With 5 records and 2 skipped the label reads "Ran 3 records, skipped 2"; with none skipped the
  // second part is left out.
  const size_t ran = static_cast<size_t>(db_.totalRecords) - skipped.size();
  runResult_->setText("Ran " + QString::number(ran) + (ran == 1 ? " record" : " records") +
                      (skipped.empty() ? QString() : ", skipped " + QString::number(skipped.size())));
  if (refreshMainList_) refreshMainList_();
  // Comes last, so the label and the main list are already up to date when the skipped records are
  // reported.
  if (!skipped.empty()) prompter_.error("Run All", skippedRecordsMessage(skipped));
}

}  // namespace zv
