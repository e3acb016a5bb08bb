// The main window's company-database commands: start-up steps of the EPS cache and the
// database, the Tools entries, the rank scans and the information panel.
#include <QLabel>
#include <QMenu>

#include "app/first_start.h"
#include "app/rank_scans.h"
#include "company/company_csv.h"
#include "company/company_download.h"
#include "company/ranking.h"
#include "desktop/info_panel_widget.h"
#include "desktop/main_window.h"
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
  const std::string before = companyDataMessage_;
  if (!configData_.stockFilePath.empty()) epsData_.ReadEPSData(epsDataPath(configData_));
  if (configData_.incFilePath.empty()) {
    companyDataMessage_ = "No watch-list folder is set: the program runs without company data";
  } else if (auto why = prepareLibraryFolder(configData_, LibraryFolder::WatchList, FolderUse::Read)) {
    companyDataMessage_ = "No company data: " + *why;
  } else {
    const auto path = stockDataPath(configData_);
    const StockDataInit result = stockData_.Init(path, &log_);
    companyDataMessage_ = stockDataInitMessage(result, path, stockData_.lastError());
  }
  if (!companyDataMessage_.empty())
    setStatusMessage(companyDataMessage_);
  else if (!before.empty() && statusMessage_->text().toStdString() == before)
    setStatusMessage({});  // the database opened: the old complaint goes
}

void MainFrm::addCompanyMenuItems(QMenu* tools) {
  auto add = [this, tools](const char* name, const char* caption, void (MainFrm::*handler)()) {
    QAction* action = tools->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    stockActions_.push_back(action);
  };
  add("downloadCompanyDataMnuItem", "Download &Company Data", &MainFrm::downloadCompanyData);
  add("computeEPSRankMnuItem", "Compute &EPS Rank", &MainFrm::computeEPSRank);
  add("computeRSRankMnuItem", "Compute RS &Rank", &MainFrm::computeRSRank);
  add("importCompanyDataMnuItem", "&Import Company Data...", &MainFrm::importCompanyData);
}

void MainFrm::showCompanyInfo() { infoBox_->setInfo(companyInfoFor(stockData_, infoSymbol_)); }

bool MainFrm::startCompanyRun(const std::string& firstCaption, std::function<void(const RunOptions& options)> work,
                              std::function<void(int i, int count)> progress, std::function<void()> finished) {
  setStatusMessage({});
  if (!stockData_.available()) {
    setStatusMessage(companyDataMessage_);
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
  auto symbols = stockFileSymbols(configData_);
  auto config = std::make_shared<const Config>(configData_);
  auto status = std::make_shared<CompanyWalkStatus>();
  startCompanyRun(
      "Downloading Company Data for ",
      [this, symbols, config, status](const RunOptions& options) {
        auto http = makeCurlHttpClient();
        const CompanyServices services = companyServicesFrom(*config, *http, &log_);
        CompanyWalkOptions walk;
        walk.cancel = options.cancel;
        walk.progress = [&](int i, int count, const std::string&) {
          if (options.progress) options.progress(i, count);
        };
        *status = zv::downloadCompanyData(stockData_, services, *symbols, walk);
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
      "Computing EPS Rank", [this, done](const RunOptions&) { *done = stockData_.ComputeEPSRank(); }, {},
      [this, done] {
        setStatusMessage(*done ? "EPS ranks computed"
                               : "The EPS ranks could not be computed: " + stockData_.lastError());
      });
}

void MainFrm::computeRSRank() {
  auto symbols = stockFileSymbols(configData_);
  auto config = std::make_shared<const Config>(configData_);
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
        *status = computeRSRanks(stockData_, *config, index_, phase);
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
                                   : "The RS ranks could not be computed: " + stockData_.lastError());
      });
}

void MainFrm::importCompanyData() {
  setStatusMessage({});
  if (!stockData_.available()) {
    setStatusMessage(companyDataMessage_);
    return;
  }
  const auto file = prompter_->openFile("Import Company Data", "CSV Files (*.csv);;All Files (*)");
  if (!file || file->empty()) return;
  std::string text;
  if (!readWholeFile(*file, text)) {
    prompter_->error("Error", "The file " + *file + " could not be read");
    return;
  }
  const CompanyImportReport report = importCompanyCsv(stockData_, text);
  prompter_->inform("Import Company Data", withLineFeeds(report.text()));
  showCompanyInfo();
}

void MainFrm::runRankScan(ScanKind kind) {
  setStatusMessage({});
  if (runInProgress()) return;
  if (!stockData_.available()) {
    setStatusMessage(companyDataMessage_);
    return;
  }
  scanResults_.clear();
  if (!zv::runRankScan(kind, stockData_, configData_, scanResults_)) {
    setStatusMessage("The company database could not be read: " + stockData_.lastError());
    return;
  }
  offerScanResult(scanResultName(kind, configData_));
}

}  // namespace zv
