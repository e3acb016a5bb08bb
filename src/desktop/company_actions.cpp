// The main window's company-database commands: start-up steps of the EPS cache and the
// database, the Tools entries, the rank scans and the information panel.

#include "app/company_actions.h"
#include "desktop/info_panel_widget.h"
#include "desktop/list_figures_fill.h"
#include "desktop/main_window.h"
#include "desktop/status_panels.h"
#include "platform/http_client.h"

namespace zv {

// The message of the last opening is copied before the session opens the database again, because
// showCompanyDataMessage needs the old text to recognise it in the status bar.
void MainFrm::openCompanyData() {
  const std::string before = session_.companyDataMessage;
  figuresFill_->stop();  // it reads the database opened anew
  session_.openCompanyData();
  showCompanyDataMessage(before);
}

// A complaint that is not empty is shown whatever the bar holds. Without one, the bar is cleared
// only while it still shows the text passed in as before, so a message that another command has
// put there since then stays.
void MainFrm::showCompanyDataMessage(const std::string& before) {
  if (!session_.companyDataMessage.empty())
    setStatusMessage(session_.companyDataMessage);
  else if (!before.empty() && status_->message() == before)
    setStatusMessage({});  // the database opened: the old complaint goes
}

void MainFrm::showCompanyInfo() { infoBox_->setInfo(companyInfoFor(session_.stockData, session_.infoSymbol())); }

// The common frame of the database runs. It returns false, and starts nothing, when the database
// is not available or startListRun refuses. The function finished is called only after a run
// without an error, while the information panel and the list figures are refreshed after a failed
// run too.
bool MainFrm::startCompanyRun(const std::string& firstCaption, std::function<void(const RunOptions& options)> work,
                              std::function<void(int i, int count)> progress, std::function<void()> finished) {
  setStatusMessage({});
  if (!session_.stockData.available()) {
    setStatusMessage(session_.companyDataMessage);
    return false;
  }
  const bool started = startListRun(std::move(work), std::move(progress),
                                    [this, finished = std::move(finished)](const std::string& error) {
                                      if (error.empty() && finished) finished();
                                      showCompanyInfo();
                                      fillListFigures();  // the ranks may have changed
                                    });
  // The progress window is touched only for a run that did start, so a refused start leaves its
  // captions as they were.
  if (started) {
    ProgressWindow* window = shownProgressWindow();
    window->resetCancel();
    showMessage("", firstCaption, "");
  }
  return started;
}

void MainFrm::downloadCompanyData() {
  // Symbols, settings and status are held by shared pointers captured by value, since the
  // callbacks can run after this function has returned. The settings are a copy, so a change made
  // during the run does not reach it.
  auto symbols = std::make_shared<const std::vector<std::string>>(stockFileSymbols(session_.config));
  auto config = std::make_shared<const Config>(session_.config);
  auto status = std::make_shared<CompanyWalkStatus>();
  startCompanyRun(
      "Downloading Company Data for ",
      [this, symbols, config, status](const RunOptions& options) {
        auto http = makeCurlHttpClient();
        const CompanyServices services = companyServicesFrom(*config, *http, &session_.log);
        CompanyWalkOptions walk;
        walk.cancel = options.cancel;
        // Captures options by reference, which is valid only while the work function runs. The
        // symbol handed in is dropped; the progress function below finds it again by its index.
        walk.progress = [&](int i, int count, const std::string&) {
          if (options.progress) options.progress(i, count);
        };
        *status = zv::downloadCompanyData(session_.stockData, services, *symbols, walk);
      },
      [this, symbols](int i, int) {
        // An index past the end names no symbol and leaves the caption alone: with three symbols,
        // 0 to 2 are shown and 3 is passed over.
        if (i < static_cast<int>(symbols->size()))
          showMessage((*symbols)[static_cast<size_t>(i)], "Downloading Company Data for ", "");
      },
      [this, status] { setStatusMessage(companyDownloadText(*status)); });
}

void MainFrm::computeEPSRank() {
  // Carries the answer of ComputeEPSRank from the work to the closing message. No progress
  // function is given, so the first caption stays for the whole run.
  auto done = std::make_shared<bool>(false);
  startCompanyRun(
      "Computing EPS Rank", [this, done](const RunOptions&) { *done = session_.stockData.ComputeEPSRank(); }, {},
      [this, done] { setStatusMessage(epsRankText(*done, session_.stockData.lastError())); });
}

void MainFrm::computeRSRank() {
  auto symbols = std::make_shared<const std::vector<std::string>>(stockFileSymbols(session_.config));
  auto config = std::make_shared<const Config>(session_.config);
  auto status = std::make_shared<RSAverageStatus>();
  // The settings are a copy, but the work uses stockData and index of the session itself, so both
  // have to outlast the run.
  startCompanyRun(
      "Computing RS Average for ",
      [this, config, status](const RunOptions& options) {
        RSAverageOptions phase;
        phase.threads = options.threads;
        phase.cancel = options.cancel;
        phase.progress = [&](int i, int count, const std::string&) {
          if (options.progress) options.progress(i, count);
        };
        *status = computeRSRanks(session_.stockData, *config, session_.index, phase);
      },
      [this, symbols](int i, int) {
        if (i < static_cast<int>(symbols->size()))
          showMessage((*symbols)[static_cast<size_t>(i)], "Computing RS Average for ", "");
      },
      [this, status] { setStatusMessage(rsRankText(*status, session_.stockData.lastError())); });
}

void MainFrm::importCompanyData() {
  setStatusMessage({});
  if (!session_.stockData.available()) {
    setStatusMessage(session_.companyDataMessage);
    return;
  }
  const auto file = prompter_->openFile("Import Company Data", "CSV Files (*.csv);;All Files (*)");
  // No answer and an empty path are treated alike: the command ends without a message.
  if (!file || file->empty()) return;
  const CompanyFileImport done = importCompanyFile(session_.stockData, *file);
  if (!done.ok) {
    prompter_->error("Error", done.text);
    return;
  }
  prompter_->inform("Import Company Data", done.text);
  showCompanyInfo();
}

void MainFrm::runRankScan(ScanKind kind) {
  setStatusMessage({});
  if (runInProgress()) return;
  // A returned text is the reason why the scan gave no result, and it ends the command; the result
  // is offered only when there is none.
  if (const auto why = session_.runRankScan(kind)) {
    setStatusMessage(*why);
    return;
  }
  offerScanResult(scanResultName(kind, session_.config));
}

}  // namespace zv
