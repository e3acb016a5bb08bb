// The words nearest to a mistyped one, for "did you mean" hints.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Candidates within a few edits of word (case ignored; a swap of neighbours is one edit), the
// nearest first, in their given order among equals; none when nothing is close.
std::vector<std::string> nearestWords(std::string_view word, const std::vector<std::string>& candidates);

// "" when there are none, else " (did you mean a, b or c?)".
std::string didYouMean(const std::vector<std::string>& words);

}  // namespace zv
