// The text forms of numbers: those of the user's locale (general numbers, fixed decimals with
// grouping, money) and the invariant ones of the files the program writes (CSV money and
// numbers, the stores' numbers, the price files' decimals). One rounding for money: half away
// from zero on the exact value of the double.
#pragma once
#include <cstdint>
#include <string>

namespace zv {

// The locale pieces the texts depend on. Default: the en-US forms.
struct TextLocale {
  char decimalSeparator = '.';
  char groupSeparator = ',';  // '\0': no digit grouping
  // Short date pattern with d, dd, M, MM, yy, yyyy and literal separators, e.g. "M/d/yyyy".
  std::string shortDatePattern = "M/d/yyyy";
  bool twelveHourClock = true;  // h:mm:ss AM/PM, else HH:mm:ss
};

// The process-wide text locale, set once at start-up before any work begins.
const TextLocale& textLocale();
void setTextLocale(const TextLocale& locale);

// v in decimal digits, zeros before it up to minDigits ("07").
void appendNumber(std::string& out, long long v, int minDigits);

// General number: up to 15 significant digits, no grouping, no trailing zeros ("0.125", "25", "-3.5").
// Positional for magnitudes from 1E-10 up to below 1E+15 ("0.00001", "123456789012345"); beyond
// that the exponent form "1.5E+20", "2E-11". NaN and infinities as "NaN", "Infinity", "-Infinity".
std::string formatGeneral(double v);
std::string formatGeneral(long long v);

// Fixed decimals, rounded half away from zero on the exact value of the double.
// grouping: digit groups of three; parentheses: negatives as "(1.00)" instead of "-1.00".
// A negative value that rounds to zero is written without sign or parentheses.
std::string formatFixed(double v, int decimals, bool grouping, bool parentheses);
namespace text_forms_detail {
// formatFixed by the exact decimal digits of v, the way every value was formatted before the
// quick way for few decimals (tests compare the two).
std::string formatFixedExact(double v, int decimals, bool grouping, bool parentheses);
}  // namespace text_forms_detail

// digits significant digits, positional ("0.007321", "1.235", "123.5"); whole numbers keep
// all their digits ("12346"). Zero, NaN and infinities as formatGeneral.
std::string formatSignificant(double v, int digits);

// Money: two decimals, leading zero, grouping, negatives in parentheses, then "$": "(44.13)$".
std::string formatMoney(double v);

// The number forms of every CSV written, the same in any locale: money to the cent ("905.89",
// "-12.50"; never "-0.00"; rounded as formatMoney; empty for NaN and infinities), and any other number (prices, counts,
// shares) in up to 15 significant digits, which gives back a price as its file holds it and hides the binary noise of
// sums ("12.465", not "12.465000000000001"). An empty field stands for no value.
std::string csvMoney(double v);
// v to the cent as csvMoney writes it, as a number (the JSON forms).
double roundedCents(double v);
std::string csvNumber(double v);
// The invariant form csvNumber builds on, as the stores keep numbers (eps.dat): "." and up to
// 15 significant digits, a negative zero as "-0".
std::string invariantNumber(double value);

// The plain forms of the files read by the program's own fast readers (the price files), in any
// locale: positional with "." and never an exponent (those readers take none), no trailing
// zeros. decimals < 0: the shortest text that reads back as the very double ("12.5", "38",
// "0.30000000000000004", "0.000001"); otherwise the double rounded to that many decimals
// first ("2.675" at 2 is "2.67": the double lies below 2.675).
void appendPlainDecimal(std::string& out, double value, int decimals = -1);
void appendWholeNumber(std::string& out, int64_t value);

}  // namespace zv
