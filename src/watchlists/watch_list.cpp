/*
 * Turns watch-list text into symbols and back, and maps list names to file names. Reading passes
 * the whole file through parseWatchList, which cleans each line and skips those left empty;
 * writing ends each symbol with CR LF. Repeats and letter case pass through unchanged.
 */
#include "watchlists/watch_list.h"

#include "platform/file_system.h"

namespace zv {

std::string cleanWatchListLine(std::string_view line) {
  std::string s;
  s.reserve(line.size());
  // Quotes go before the blanks are trimmed, so blanks just inside a pair of quotes are trimmed
  // too, while a blank between two letters stays.
  for (char c : line)
    if (c != '"') s += c;
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::vector<std::string> parseWatchList(std::string_view text) {
  std::vector<std::string> symbols;
  while (!text.empty()) {
    // CR, LF and CR LF each end a line (a list saved with CR-only line ends is not one symbol).
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes the rest of the text and empties it, which ends the
    // loop. "A\r\nB" steps to 3 first, then to the end.
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text = text.substr(next);
    std::string symbol = cleanWatchListLine(line);
    if (!symbol.empty()) symbols.push_back(std::move(symbol));
  }
  return symbols;
}

std::optional<std::vector<std::string>> readWatchList(const std::filesystem::path& file, std::string* why) {
  std::string text;
  if (ReadResult r = readWholeFile(file, text); !r) {
    if (why) *why = readProblemText(r);
    return std::nullopt;
  }
  return parseWatchList(text);
}

std::string watchListText(const std::vector<std::string>& symbols, bool trailingEmptyLine) {
  std::string text;
  for (const std::string& s : symbols) {
    text += s;
    text += "\r\n";
  }
  if (trailingEmptyLine) text += "\r\n";
  return text;
}

bool writeWatchListFile(const std::filesystem::path& file, std::string_view text, std::string* error) {
  return writeFileAtomic(file, text, error);
}

std::vector<std::string> watchListCatalogue(const std::filesystem::path& folder) { return listFolder(folder, ".inc"); }

std::string watchListName(std::string_view name) {
  // 4 is the length of ".inc". One extension is cut, so "x.inc.inc" becomes "x.inc".
  if (endsWithIgnoringCase(name, ".inc")) name.remove_suffix(4);
  return std::string(name);
}

std::filesystem::path watchListPath(const std::filesystem::path& folder, std::string_view name) {
  std::string file(name);
  if (!endsWithIgnoringCase(name, ".inc")) file += ".inc";  // "X.INC" names the file as it is
  return folder / file;
}

}  // namespace zv
