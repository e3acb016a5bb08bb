/*
 * Counts the edits between a mistyped word and each candidate, keeps the candidates tied at the
 * smallest count found, and words them as a hint that is empty when none were kept.
 */
#include "common/nearest.h"

#include <algorithm>
#include <numeric>

#include "common/text.h"

namespace zv {

namespace {

// Edits between a and b: insertions, deletions, changes and swaps of neighbouring letters.
size_t editDistance(std::string_view a, std::string_view b) {
  // Three rows of the distance table are enough: a swap of neighbours looks back two rows, the
  // other edits one.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  std::iota(previous.begin(), previous.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = lowerChar(a[i - 1]) == lowerChar(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lowerChar(a[i - 1]) == lowerChar(b[j - 2]) && lowerChar(a[i - 2]) == lowerChar(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // Rotates the rows: before takes row i - 1, previous takes row i, and current gets the oldest
    // row to overwrite.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

}  // namespace

std::vector<std::string> nearestWords(std::string_view word, const std::vector<std::string>& candidates) {
  // A third of the word may be wrong, at least one letter and at most three.
  const size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
  size_t best = allowed + 1;
  std::vector<std::string> nearest;
  for (const std::string& candidate : candidates) {
    const size_t d = editDistance(word, candidate);
    if (d > best) continue;
    // A strictly nearer candidate drops the ones kept so far; an equal one joins them, in the
    // given order.
    if (d < best) nearest.clear();
    best = d;
    nearest.push_back(candidate);
  }
  return nearest;
}

std::string didYouMean(const std::vector<std::string>& words) {
  if (words.empty()) return {};
  std::string text = " (did you mean ";
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text + "?)";
}

}  // namespace zv
