// A prompter for window tests: answers the input boxes and save dialogs from scripts and
// records every message box.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/prompter.h"

namespace zv::test {

class ScriptedPrompter : public Prompter {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;                            // titles of the input boxes
  std::vector<std::string> prompts;                          // their prompts
  std::vector<std::pair<std::string, std::string>> informs;  // title, text
  std::vector<std::pair<std::string, std::string>> errors;
  std::function<void()> whileAsking;                   // what the user does inside the input box
  std::deque<std::optional<std::string>> saveAnswers;  // files chosen in the save dialogs
  std::vector<SaveFileRequest> saveRequests;

  std::optional<std::string> ask(const std::string& title, const std::string& prompt) override {
    asked.push_back(title);
    prompts.push_back(prompt);
    if (whileAsking) whileAsking();
    return next(answers);
  }
  void inform(const std::string& title, const std::string& text) override { informs.emplace_back(title, text); }
  void error(const std::string& title, const std::string& text) override { errors.emplace_back(title, text); }
  std::optional<std::string> saveFile(const SaveFileRequest& request) override {
    saveRequests.push_back(request);
    return next(saveAnswers);
  }
  std::deque<RetryAnswer> retryAnswers;  // empty: Discard
  std::vector<std::string> retryTexts;
  RetryAnswer askRetry(const std::string&, const std::string& text) override {
    retryTexts.push_back(text);
    if (retryAnswers.empty()) return RetryAnswer::Discard;
    const RetryAnswer answer = retryAnswers.front();
    retryAnswers.pop_front();
    return answer;
  }
  std::deque<bool> confirmAnswers;  // empty: No
  std::vector<std::string> confirmTexts;
  bool confirm(const std::string&, const std::string& text) override {
    confirmTexts.push_back(text);
    if (confirmAnswers.empty()) return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  std::vector<std::string> symbolChoices;  // what the last symbol box offered
  std::optional<std::string> askSymbol(const std::string& title, const std::string& prompt,
                                       const std::vector<std::string>& symbols) override {
    symbolChoices = symbols;
    return ask(title, prompt);
  }
  std::deque<std::optional<ImportChoices>> importChoicesAnswers;  // empty: the defaults
  std::optional<ImportChoices> askImportChoices(const std::string&, int) override {
    if (importChoicesAnswers.empty()) return ImportChoices{};
    auto answer = importChoicesAnswers.front();
    importChoicesAnswers.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> openAnswers;  // files chosen in the open dialogs
  std::optional<std::string> openFile(const std::string&, const std::string&) override { return next(openAnswers); }
  std::deque<std::vector<std::string>> openFilesAnswers;  // files chosen in the dialogs that take several
  std::vector<std::string> openFiles(const std::string& title, const std::string& filter) override {
    if (openFilesAnswers.empty()) return Prompter::openFiles(title, filter);
    std::vector<std::string> files = std::move(openFilesAnswers.front());
    openFilesAnswers.pop_front();
    return files;
  }

 private:
  static std::optional<std::string> next(std::deque<std::optional<std::string>>& script) {
    if (script.empty()) return std::nullopt;
    auto answer = script.front();
    script.pop_front();
    return answer;
  }
};

}  // namespace zv::test
