// The main window's company-database commands: start-up steps of the EPS cache and the
// database, the Tools entries, the rank scans and the information panel.

#include "app/first_start.h"
#include "app/rank_scans.h"
#include "company/company_csv.h"
#include "company/company_download.h"
#include "company/ranking.h"
#include "desktop/info_panel_widget.h"
#include "desktop/main_window.h"
#include "desktop/status_panels.h"
#include "platform/file_system.h"
#include "platform/http_client.h"

namespace zv {

namespace {

std::shared_ptr<const std::vector<std::string>> stockFileSymbols(const Config& config) {
  auto symbols = std::make_shared<std::vector<std::string>>();
  if (!config.stockFilePath.empty())
    for (StockFileEntry& entry : stockFiles(config.stockFilePath)) symbols->push_back(std::move(entry.symbol));
  return symbols;
}

std::string withLineFeeds(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

}  // namespace

void MainFrm::openCompanyData() {
  const std::string before = session_.companyDataMessage;
  session_.openCompanyData();
  showCompanyDataMessage(before);
}

void MainFrm::showCompanyDataMessage(const std::string& before) {
  if (!session_.companyDataMessage.empty())
    setStatusMessage(session_.companyDataMessage);
  else if (!before.empty() && status_->message() == before)
    setStatusMessage({});  // the database opened: the old complaint goes
}

void MainFrm::showCompanyInfo() { infoBox_->setInfo(companyInfoFor(session_.stockData, session_.infoSymbol)); }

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
                                    });
  if (started) {
    ProgressWindow* window = shownProgressWindow();
    window->resetCancel();
    showMessage("", firstCaption, "");
  }
  return started;
}

void MainFrm::downloadCompanyData() {
  auto symbols = stockFileSymbols(session_.config);
  auto config = std::make_shared<const Config>(session_.config);
  auto status = std::make_shared<CompanyWalkStatus>();
  startCompanyRun(
      "Downloading Company Data for ",
      [this, symbols, config, status](const RunOptions& options) {
        auto http = makeCurlHttpClient();
        const CompanyServices services = companyServicesFrom(*config, *http, &session_.log);
        CompanyWalkOptions walk;
        walk.cancel = options.cancel;
        walk.progress = [&](int i, int count, const std::string&) {
          if (options.progress) options.progress(i, count);
        };
        *status = zv::downloadCompanyData(session_.stockData, services, *symbols, walk);
      },
      [this, symbols](int i, int) {
        if (i < static_cast<int>(symbols->size()))
          showMessage((*symbols)[static_cast<size_t>(i)], "Downloading Company Data for ", "");
      },
      [this, status] {
        std::string text =
            std::to_string(status->downloaded) + " stocks downloaded, " + std::to_string(status->failed) + " failed";
        if (status->cancelled) text += " (cancelled)";
        if (status->failed > 0) text += "; the reasons are in the debug log";
        setStatusMessage(text);
      });
}

void MainFrm::computeEPSRank() {
  auto done = std::make_shared<bool>(false);
  startCompanyRun(
      "Computing EPS Rank", [this, done](const RunOptions&) { *done = session_.stockData.ComputeEPSRank(); }, {},
      [this, done] {
        setStatusMessage(*done ? "EPS ranks computed"
                               : "The EPS ranks could not be computed: " + session_.stockData.lastError());
      });
}

void MainFrm::computeRSRank() {
  auto symbols = stockFileSymbols(session_.config);
  auto config = std::make_shared<const Config>(session_.config);
  auto status = std::make_shared<RSAverageStatus>();
  auto ranked = std::make_shared<bool>(false);
  startCompanyRun(
      "Computing RS Average for ",
      [this, config, status, ranked](const RunOptions& options) {
        RSAverageOptions phase;
        phase.threads = options.threads;
        phase.cancel = options.cancel;
        phase.progress = [&](int i, int count, const std::string&) {
          if (options.progress) options.progress(i, count);
        };
        *status = computeRSRanks(session_.stockData, *config, session_.index, phase);
        *ranked = status->ranked;
      },
      [this, symbols](int i, int) {
        if (i < static_cast<int>(symbols->size()))
          showMessage((*symbols)[static_cast<size_t>(i)], "Computing RS Average for ", "");
      },
      [this, status, ranked] {
        if (status->cancelled)
          setStatusMessage("RS ranks not computed: cancelled");
        else
          setStatusMessage(*ranked ? "RS ranks computed"
                                   : "The RS ranks could not be computed: " + session_.stockData.lastError());
      });
}

void MainFrm::importCompanyData() {
  setStatusMessage({});
  if (!session_.stockData.available()) {
    setStatusMessage(session_.companyDataMessage);
    return;
  }
  const auto file = prompter_->openFile("Import Company Data", "CSV Files (*.csv);;All Files (*)");
  if (!file || file->empty()) return;
  std::string text;
  if (!readWholeFile(*file, text)) {
    prompter_->error("Error", "The file " + *file + " could not be read");
    return;
  }
  const CompanyImportReport report = importCompanyCsv(session_.stockData, text);
  prompter_->inform("Import Company Data", withLineFeeds(report.text()));
  showCompanyInfo();
}

void MainFrm::runRankScan(ScanKind kind) {
  setStatusMessage({});
  if (runInProgress()) return;
  if (!session_.stockData.available()) {
    setStatusMessage(session_.companyDataMessage);
    return;
  }
  session_.scanResults.clear();
  if (!zv::runRankScan(kind, session_.stockData, session_.config, session_.scanResults)) {
    setStatusMessage("The company database could not be read: " + session_.stockData.lastError());
    return;
  }
  offerScanResult(scanResultName(kind, session_.config));
}

}  // namespace zv
