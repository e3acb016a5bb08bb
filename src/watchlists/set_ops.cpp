/*
 * Combines symbol lists as ordered sets. A SymbolCollection keeps order and spelling in a vector
 * and finds members through a map from lower-cased key to position, so the two must change
 * together. The SetOps operations alter the receiver alone, and combineWatchLists loads two sets,
 * combines them into the first and hands over the text while the lock of the result file is held.
 */
#include "watchlists/set_ops.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "platform/file_lock.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {
std::string keyOf(std::string_view symbol) {
  std::string key(symbol);
  for (char& c : key) c = lowerChar(c);
  return key;
}
}  // namespace

bool SymbolCollection::add(const std::string& symbol) {
  // The position stored is the one push_back is about to fill. The first spelling wins: after
  // "AAPL", "aapl" is refused and the member stays "AAPL".
  auto [it, inserted] = index_.try_emplace(keyOf(symbol), members_.size());
  if (!inserted) return false;
  members_.push_back(symbol);
  return true;
}

bool SymbolCollection::remove(std::string_view symbol) {
  auto it = index_.find(keyOf(symbol));
  if (it == index_.end()) return false;
  size_t at = it->second;
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
  index_.erase(it);
  // Removing position 1 of 4 moves the members at 2 and 3 down by one, so the stored positions
  // must be rebuilt; removing the last member moves none.
  if (at < members_.size()) reindex();
  return true;
}

bool SymbolCollection::contains(std::string_view symbol) const { return index_.count(keyOf(symbol)) != 0; }

void SymbolCollection::reindex() {
  index_.clear();
  for (size_t i = 0; i < members_.size(); ++i) index_.emplace(keyOf(members_[i]), i);
}

bool SetOps::CheckExists(const SymbolCollection& collection, std::string_view symbol) {
  return collection.contains(symbol);
}

void SetOps::centringOffset(const SetOps& dSet) {
  // The receiver's members not in dSet, in the receiver's order (one pass, not one per removal).
  SymbolCollection kept;
  for (const std::string& s : mvardataSet.members())
    if (!CheckExists(dSet.mvardataSet, s)) kept.add(s);
  mvardataSet = std::move(kept);
}

void SetOps::Intersect(const SetOps& iSet) {
  SymbolCollection kept;
  for (const std::string& s : mvardataSet.members())
    if (CheckExists(iSet.mvardataSet, s)) kept.add(s);
  mvardataSet = std::move(kept);
}

void SetOps::Union(const SetOps& uSet) {
  // The loop appends to the receiver while walking uSet, so the two must be different objects; a
  // union with itself changes nothing anyway.
  if (&uSet == this) return;
  for (const std::string& s : uSet.mvardataSet.members())
    if (!CheckExists(mvardataSet, s)) mvardataSet.add(s);
}

bool SetOps::Initialize(const std::filesystem::path& file, std::string* error) {
  mvardataSet = SymbolCollection();
  std::string why;
  auto symbols = readWatchList(file, &why);
  if (!symbols) {
    if (error) *error = "Cannot read the watch list " + file.string() + ": it " + why;
    return false;
  }
  for (const std::string& s : *symbols) mvardataSet.add(s);  // a repeat is skipped
  return true;
}

bool combineWatchLists(const std::filesystem::path& first, std::string_view operation,
                       const std::filesystem::path& second, const std::filesystem::path& result, std::string* error) {
  return updateFileLocked(
      result,
      [&](FileContent& content, std::string* why) {
        SetOps a, b;
        if (!a.Initialize(first, why) || !b.Initialize(second, why)) return false;
        // With A, B in first and b, C in second, union gives A, B, C, intersect gives B and the
        // difference gives A; shared symbols keep the order and spelling of first.
        if (operation == "union")
          a.Union(b);
        else if (operation == "intersect")
          a.Intersect(b);
        else
          a.centringOffset(b);
        content.text = watchListText(a.mvardataSet.members(), false);
        return true;
      },
      error);
}

bool SetOps::SaveAs(const std::filesystem::path& fileName, std::string* error) const {
  return writeWatchListFile(fileName, watchListText(mvardataSet.members(), false), error);
}

}  // namespace zv
