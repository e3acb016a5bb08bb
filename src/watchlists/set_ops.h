// SetOps: one watch list held as an ordered set; members compare without regard to case.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

// Ordered collection of symbols with case-insensitive key lookup.
class SymbolCollection {
 public:
  bool add(const std::string& symbol);  // false (unchanged) when the key is taken
  bool remove(std::string_view symbol);
  bool contains(std::string_view symbol) const;
  const std::vector<std::string>& members() const { return members_; }
  size_t size() const { return members_.size(); }

 private:
  std::vector<std::string> members_;
  std::unordered_map<std::string, size_t> index_;  // lower-cased key -> position
  void reindex();
};

class SetOps {
 public:
  SymbolCollection mvardataSet;

  // Writes the members, each followed by CR LF (atomically). False with message on failure.
  bool SaveAs(const std::filesystem::path& fileName, std::string* error = nullptr) const;
  void centringOffset(const SetOps& dSet);
  void Intersect(const SetOps& iSet);
  void Union(const SetOps& uSet);
  // Replaces the set by the file's symbols (reading rule; a repeated symbol is skipped).
  // False with message when the file cannot be read (the set is then empty).
  bool Initialize(const std::filesystem::path& file, std::string* error = nullptr);
  static bool CheckExists(const SymbolCollection& collection, std::string_view symbol);
};

// Combines the watch lists first and second by operation ("union", "intersect" or
// "difference") into result: under the lock of result it reads both lists as they are now,
// combines them in memory and writes result atomically (also over an operand). False with a
// message when a list cannot be read, or result cannot be locked or written (then unchanged).
bool combineWatchLists(const std::filesystem::path& first, std::string_view operation,
                       const std::filesystem::path& second, const std::filesystem::path& result,
                       std::string* error = nullptr);

}  // namespace zv
