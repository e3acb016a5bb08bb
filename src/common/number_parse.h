// Numbers of outside text files: plain decimals with "." and whole 32-bit numbers.
#pragma once
#include <cstdint>
#include <string_view>

namespace zv {

// A decimal number filling the whole text: optional sign ("+" or "-"), digits with an optional
// ".", optional exponent. Gives exactly the double std::from_chars gives for the same text (a
// leading "+" aside, which from_chars refuses); false for anything else, and for infinities,
// NaN and values out of the double range.
bool parseDecimal(std::string_view text, double& value);

// A whole number filling the whole text (optional sign, digits) that fits in 32 bits.
bool parseInt32(std::string_view text, int32_t& value);

// The same for a field of a delimited line: the field starts at first and ends at the first
// delimiter or at last. Returns where the field ends (the delimiter or last), or nullptr when
// the field is not a valid number. These are the readers' fast paths: one pass, no allocation.
const char* parseDecimalField(const char* first, const char* last, char delimiter, double& value);
const char* parseInt32Field(const char* first, const char* last, char delimiter, int32_t& value);

}  // namespace zv
