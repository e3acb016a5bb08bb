/*
 * Puts the program's questions to the user through modal Qt dialogs and hands the answers back as
 * plain standard C++ values. A method takes its parent window from dialogParent, runs the dialog
 * until it closes, and reads the widgets only after it was accepted. Cancelling gives an empty
 * optional, an empty list or the cautious button, so callers can tell it from an empty answer. The
 * plain messages and button questions share showBox; the symbol, watch list and import questions
 * build their own dialogs. The file dialogs share lastFolder_, so a later one can open where an
 * earlier one ended.
 */
#include "desktop/prompter_qt.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QVBoxLayout>

namespace zv {

QWidget* QtPrompter::dialogParent() const {
  // A dialog belongs to the window that asked for it, so that closing it brings that window back.
  if (QWidget* active = QApplication::activeWindow()) return active;
  // The guarded pointer turns null once its window is destroyed; the dialog then opens without a
  // parent instead of using a dead one.
  return parent_;
}

// OK on an empty field returns an empty string, while cancelling returns nothing; callers must
// keep the two apart.
std::optional<std::string> QtPrompter::ask(const std::string& title, const std::string& prompt) {
  bool ok = false;
  const QString answer = QInputDialog::getText(dialogParent(), QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal, QString(), &ok);
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

namespace {

// A message box wide enough for its whole title: a box sized by a short text gets its title cut
// by the window manager ("Imp…iles").
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                                    const std::string& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton preferred) {
  QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), buttons, parent);
  // The preferred button is the one Enter presses, so callers pass the answer that does least
  // harm.
  box.setDefaultButton(preferred);
  // The title's own width and room for the frame's buttons: a spacer across the box's grid, so
  // that the box (not its label, whose text then no longer fits) is held that wide.
  const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 100;
  // A title 200 pixels wide asks for 200 * 5 / 4 + 100 = 350 pixels. The spacer goes into a new
  // last row and spans all columns, so it widens the box without moving its other parts. If the
  // layout is not a grid, the cast gives null and the box keeps its own width.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtPrompter::inform(const std::string& title, const std::string& text) {
  showBox(dialogParent(), QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompter::error(const std::string& title, const std::string& text) {
  showBox(dialogParent(), QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Escape or closing the box counts as the Cancel button, and the last return also takes anything
// that is neither Retry nor Discard.
RetryAnswer QtPrompter::askRetry(const std::string& title, const std::string& text) {
  const auto button = showBox(dialogParent(), QMessageBox::Warning, title, text,
                              QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Retry);
  if (button == QMessageBox::Retry) return RetryAnswer::Retry;
  if (button == QMessageBox::Discard) return RetryAnswer::Discard;
  return RetryAnswer::Cancel;
}

// No is the default button and also what Escape gives, so true needs a deliberate Yes.
bool QtPrompter::confirm(const std::string& title, const std::string& text) {
  return showBox(dialogParent(), QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

// Asks for one symbol in a field that completes from the given list. The list only helps typing: a
// symbol outside it is accepted too, so the caller has to check the answer.
std::optional<std::string> QtPrompter::askSymbol(const std::string& title, const std::string& prompt,
                                                 const std::vector<std::string>& symbols) {
  // The dialog lives on the stack and owns the widgets, the completer and its model as children,
  // so every return path frees them.
  QDialog dialog(dialogParent());
  dialog.setObjectName("symbolDialog");
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("symbolEdit");
  QStringList choices;
  choices.reserve(static_cast<qsizetype>(symbols.size()));
  for (const std::string& symbol : symbols) choices << QString::fromStdString(symbol);
  // Exact repeats would show twice in the popup; this comparison is case-sensitive, unlike the
  // completion itself.
  choices.removeDuplicates();
  auto* completer = new QCompleter(new QStringListModel(choices, &dialog), &dialog);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setMaxVisibleItems(12);
  edit->setCompleter(completer);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QString::fromStdString(prompt), &dialog));
  layout->addWidget(edit);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(280);
  // A completion picked from the list is the answer at once.
  QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), &dialog,
                   [edit, &dialog](const QString& text) {
                     // The field must hold the pick before accept, because the answer is read from
                     // it after exec returns.
                     edit->setText(text);
                     dialog.accept();
                   });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Enter on a prefix takes the completion shown for it; a symbol typed in full stays as typed.
  const QString typed = edit->text().trimmed();
  // With AAPL and MSFT in the list, "ms" is no entry and becomes MSFT, while "msft" matches one
  // apart from case and is returned as typed. Trimming serves this lookup only.
  if (!typed.isEmpty() && !choices.contains(typed, Qt::CaseInsensitive)) {
    // Set explicitly so that the completer works on the trimmed text; this also puts its current
    // completion back on the first match.
    completer->setCompletionPrefix(typed);
    if (completer->completionCount() > 0) return completer->currentCompletion().toStdString();
  }
  // Reached by an empty field, a known symbol and one that completes nothing; the text keeps any
  // spaces around it.
  return edit->text().toStdString();
}

// Returns the path chosen, or nothing when cancelled. Only an accepted dialog changes lastFolder_.
std::optional<std::string> QtPrompter::saveFile(const SaveFileRequest& request) {
  QFileDialog dialog(dialogParent(),
                     request.title.empty() ? QString("Save As") : QString::fromStdString(request.title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
  if (!request.filter.empty()) dialog.setNameFilter(QString::fromStdString(request.filter));
  // A name typed without a suffix takes the one of the kind of file chosen.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    // For "Text (*.csv *.txt)" the text after the first "*." is "csv *.txt)", and cutting at the
    // first space or bracket leaves "csv". A filter without "*.", such as "All (*)", keeps the
    // suffix set before.
    const qsizetype star = filter.indexOf("*.");
    if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2).section(QRegularExpression("[ )]"), 0, 0));
  });
  // The caller's folder goes before the remembered one; when both are empty, Qt picks the starting
  // folder.
  const QString folder = request.folder.empty() ? lastFolder_ : QString::fromStdString(request.folder);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  // Selected after the directory is set, so that a bare name is offered in that folder.
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(files.front()).absolutePath();
  return files.front().toStdString();
}

// The static Qt dialog reports a cancel as an empty name, which becomes an empty optional here.
std::optional<std::string> QtPrompter::openFile(const std::string& title, const std::string& filter) {
  const QString file = QFileDialog::getOpenFileName(dialogParent(), QString::fromStdString(title), lastFolder_,
                                                    QString::fromStdString(filter));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

// Cancelling gives an empty vector rather than an empty optional, and leaves lastFolder_ alone.
std::vector<std::string> QtPrompter::openFiles(const std::string& title, const std::string& filter) {
  const QStringList files = QFileDialog::getOpenFileNames(dialogParent(), QString::fromStdString(title), lastFolder_,
                                                          QString::fromStdString(filter));
  std::vector<std::string> chosen;
  for (const QString& file : files) chosen.push_back(file.toStdString());
  // The files are picked in one folder, so the first one's path is enough.
  if (!files.isEmpty()) lastFolder_ = QFileInfo(files.front()).absolutePath();
  return chosen;
}

// The first item is preselected. With editable set the user may type freely, so the answer need
// not be one of the items.
std::optional<std::string> QtPrompter::choose(const std::string& title, const std::string& prompt,
                                              const std::vector<std::string>& items, bool editable) {
  QStringList choices;
  for (const std::string& item : items) choices << QString::fromStdString(item);
  bool ok = false;
  const QString answer = QInputDialog::getItem(dialogParent(), QString::fromStdString(title),
                                               QString::fromStdString(prompt), choices, 0, editable, &ok);
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

// Asks for a name and a block of symbols in one dialog. Both come back as raw text: the name
// untrimmed, the symbols with their separators and line breaks and possibly empty, so splitting
// them is the caller's work.
std::optional<NewWatchListAnswer> QtPrompter::askNewWatchList(const std::string& title) {
  QDialog dialog(dialogParent());
  dialog.setObjectName("newWatchListDialog");
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* name = new QLineEdit(&dialog);
  name->setObjectName("newWatchListName");
  auto* symbols = new QPlainTextEdit(&dialog);
  symbols->setObjectName("newWatchListSymbols");
  // Otherwise Tab would insert a tab character and the keyboard could not move on to the buttons.
  symbols->setTabChangesFocus(true);
  symbols->setPlaceholderText("AAPL, MSFT, IBM");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // textChanged fires only on a change, so the empty name at the start has to disable OK here;
  // after that a name of blanks alone keeps it disabled.
  ok->setEnabled(false);
  QObject::connect(name, &QLineEdit::textChanged, ok,
                   [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QString(kNewWatchListNamePrompt) + ":", name);
  form->addRow(new QLabel(QString(kNewWatchListSymbolsPrompt) + ":", &dialog));
  form->addRow(symbols);
  form->addRow(buttons);
  dialog.resize(420, 320);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return NewWatchListAnswer{name->text().toStdString(), symbols->toPlainText().toStdString()};
}

// The count is only shown in the dialog; the answer says how to treat the files, not which ones.
std::optional<ImportChoices> QtPrompter::askImportChoices(const std::string& title, int count) {
  QDialog dialog(dialogParent());
  dialog.setObjectName("importChoicesDialog");
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* replace = new QCheckBox("Replace the library's price files (else the days are added to them)", &dialog);
  replace->setObjectName("importReplace");
  auto* mark = new QComboBox(&dialog);
  mark->setObjectName("importDecimalMark");
  // The order matters: the index is turned into a character below, 1 into a point and 2 into a
  // comma.
  mark->addItems({"Decided from each file", ". (point)", ", (comma)"});
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(new QLabel(QString("Import %1 %2").arg(count).arg(count == 1 ? "file" : "files"), &dialog));
  form->addRow(replace);
  form->addRow("Decimal mark:", mark);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  ImportChoices choices;
  choices.replace = replace->isChecked();
  // Index 0 leaves decimalMark at its default, which stands for deciding from each file.
  if (mark->currentIndex() > 0) choices.decimalMark = mark->currentIndex() == 1 ? '.' : ',';
  return choices;
}

}  // namespace zv
