// Watch-list text of any bytes through the reading rule and the set operations.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "watchlists/set_ops.h"
#include "watchlists/watch_list.h"

using zv::fuzz::check;

namespace {

// The size checks below compare sets with sets, not with a.size(), so they hold whether or not a
// list repeats a symbol.
zv::SetOps setOf(const std::vector<std::string>& symbols) {
  zv::SetOps s;
  for (const std::string& x : symbols) s.mvardataSet.add(x);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two lists: the bytes before and after the first NUL-NUL pair, or the two halves.
  size_t cut = text.find(std::string_view("\0\0", 2));
  // Without a pair the lists meet at size / 2, so 5 bytes give 2 and 3; with one, cut + 2 skips
  // both NULs. Either list may be empty.
  std::string_view first = cut == std::string_view::npos ? text.substr(0, size / 2) : text.substr(0, cut);
  std::string_view second = cut == std::string_view::npos ? text.substr(size / 2) : text.substr(cut + 2);

  const auto a = zv::parseWatchList(first);
  const auto b = zv::parseWatchList(second);
  for (const std::string& s : a) {
    check(!s.empty() && s.front() != ' ' && s.back() != ' ');
    check(s.find('"') == std::string::npos && s.find('\n') == std::string::npos);
  }
  // What a writer writes reads back the same.
  check(zv::parseWatchList(zv::watchListText(a, true)) == a);

  const zv::SetOps setA = setOf(a), setB = setOf(b);
  // Each operation changes its set in place, so all three start as copies and setA stays as the
  // reference.
  zv::SetOps u = setA, i = setA, d = setA;
  u.Union(setB);
  i.Intersect(setB);
  d.centringOffset(setB);
  // Intersect and centringOffset must split setA between them: {X, Y} against {Y, Z} leaves Y in i
  // and X in d, 1 + 1 = 2.
  check(i.mvardataSet.size() + d.mvardataSet.size() == setA.mvardataSet.size());
  for (const std::string& s : i.mvardataSet.members())
    check(setB.mvardataSet.contains(s) && setA.mvardataSet.contains(s));
  for (const std::string& s : d.mvardataSet.members()) check(!setB.mvardataSet.contains(s));
  // Union has to keep setA's members in front, in their order.
  for (size_t k = 0; k < setA.mvardataSet.size(); ++k)
    check(u.mvardataSet.members()[k] == setA.mvardataSet.members()[k]);
  for (const std::string& s : setB.mvardataSet.members()) check(zv::SetOps::CheckExists(u.mvardataSet, s));
  // With the same sets only Z is missing, so the union must hold 2 + 1 = 3; a member added twice
  // would break the sum.
  size_t missing = 0;
  for (const std::string& s : setB.mvardataSet.members()) missing += !setA.mvardataSet.contains(s);
  check(u.mvardataSet.size() == setA.mvardataSet.size() + missing);
  return 0;
}
