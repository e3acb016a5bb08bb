// The message boxes, input boxes and save dialogs of the windows, behind an interface so that a
// scripted prompter can answer them in tests.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zv {

// A save dialog as the windows prepare it.
struct SaveFileRequest {
  std::string defaultSuffix;  // added when the name typed has none ("inc", "txt")
  std::string fileName;       // the name proposed, without folder
  std::string folder;         // the start folder; empty: where the last save dialog ended
  std::string filter;         // "inc Files (*.inc)"
  std::string title;          // the dialog's title; empty: "Save As"
};

// The save dialog of a watch list: an .inc file, starting in the list folder.
inline SaveFileRequest watchListSaveRequest(const std::string& listFolder, const std::string& fileName = {}) {
  return {
      .defaultSuffix = "inc", .fileName = fileName, .folder = listFolder, .filter = "inc Files (*.inc)", .title = {}};
}

// What the new-watch-list box gives: the name typed and the symbols typed or pasted.
struct NewWatchListAnswer {
  std::string name;
  std::string symbols;
};

// The choices of an import: whether the library's files are replaced rather than merged with,
// and the decimal mark of the files' numbers (nothing: decided from each file).
struct ImportChoices {
  bool replace = false;
  std::optional<char> decimalMark;
};

// The answers to a file that could not be written.
enum class RetryAnswer { Retry, Discard, Cancel };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A modal input box; nothing when it was cancelled.
  virtual std::optional<std::string> ask(const std::string& title, const std::string& prompt) = 0;
  // A message box with the information icon and an OK button.
  virtual void inform(const std::string& title, const std::string& text) = 0;
  // A message box with the critical-error icon and an OK button.
  virtual void error(const std::string& title, const std::string& text) = 0;
  // A modal save dialog: the file chosen, or nothing when it was cancelled. A prompter that
  // offers no dialog saves nothing.
  virtual std::optional<std::string> saveFile(const SaveFileRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // A modal warning with Retry, Discard and Cancel; a prompter that offers no choice shows the
  // error and discards.
  virtual RetryAnswer askRetry(const std::string& title, const std::string& text) {
    error(title, text);
    return RetryAnswer::Discard;
  }
  // A modal question with Yes and No; true for Yes. A prompter that cannot ask says no.
  virtual bool confirm(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
    return false;
  }
  // A modal input box for a symbol that completes from symbols as it is typed; nothing when it
  // was cancelled. A prompter without completion asks for the text.
  virtual std::optional<std::string> askSymbol(const std::string& title, const std::string& prompt,
                                               const std::vector<std::string>& symbols) {
    (void)symbols;
    return ask(title, prompt);
  }
  // A modal open dialog (title, filter): the file chosen, or nothing when it was cancelled.
  virtual std::optional<std::string> openFile(const std::string& title, const std::string& filter) {
    (void)title;
    (void)filter;
    return std::nullopt;
  }
  // A modal open dialog that takes several files: the files chosen, none when it was cancelled.
  virtual std::vector<std::string> openFiles(const std::string& title, const std::string& filter) {
    if (auto file = openFile(title, filter)) return {*file};
    return {};
  }
  // A modal choice among items (editable: or a text typed), the first offered; nothing when
  // it was cancelled. A prompter that offers no list asks for the text.
  virtual std::optional<std::string> choose(const std::string& title, const std::string& prompt,
                                            const std::vector<std::string>& items, bool editable) {
    (void)items;
    (void)editable;
    return ask(title, prompt);
  }
  // The box of a new watch list: a name and its symbols; nothing when it was cancelled. A
  // prompter without such a box asks for the two in turn.
  virtual std::optional<NewWatchListAnswer> askNewWatchList(const std::string& title) {
    auto name = ask(title, kNewWatchListNamePrompt);
    if (!name) return std::nullopt;
    auto symbols = ask(title, kNewWatchListSymbolsPrompt);
    if (!symbols) return std::nullopt;
    return NewWatchListAnswer{std::move(*name), std::move(*symbols)};
  }

  // The box of an import's choices, for count files; nothing when it was cancelled. A prompter
  // without such a box takes the defaults: merge, the decimal mark from each file.
  virtual std::optional<ImportChoices> askImportChoices(const std::string& title, int count) {
    (void)title;
    (void)count;
    return ImportChoices{};
  }

  static constexpr const char* kNewWatchListNamePrompt = "Name of the new watch list";
  static constexpr const char* kNewWatchListSymbolsPrompt = "Symbols, separated by blanks, commas or line ends";
};

}  // namespace zv
