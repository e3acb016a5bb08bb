// Price files the user already has (CSV of daily prices saved from web pages or other tools)
// turned into library files in the layout the download writes.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The text of a CSV of daily prices in the library layout: the header
// "Date,Open,High,Low,Close,Volume,Adj Close", then one CR LF line per day, newest first.
// Columns are found by their header names, ignoring case (Date, Open, High, Low, Close, Volume,
// and Adj Close when there is one; the close stands in for it otherwise); dates in either order,
// ISO or M/d/yyyy; rows with "null" or other fields that do not convert are left out.
struct ConvertedPrices {
  bool ok = false;
  std::string text;
  int days = 0;
  int rowsLeftOut = 0;
  std::string error;  // when not ok: why no day line came out
};
ConvertedPrices convertPriceCsv(std::string_view csv);

struct ImportResult {
  bool ok = false;
  std::string symbol;
  std::filesystem::path target;
  int days = 0;
  std::string error;  // names the file and the reason
};

// Imports one file as the library file of symbol (empty: the file name's stem) in stockFolder.
// An existing library file is replaced only after the new one has been written and read back.
ImportResult importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                             std::string_view symbol = {});

// The files a folder given to the import offers: its ".csv" and ".txt" files, by name.
std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& folder);

}  // namespace zv
