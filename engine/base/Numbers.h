#pragma once
// Numbers in files, options, scripts and dumps, read and written by the C rules ('.' as the
// decimal point, no digit grouping) whatever locale the process is in. strtod, atof, printf
// and friends follow the process's numeric locale, which is not ours to count on: the JVM,
// for one, switches it to the user's language when it starts, and in most of Europe that
// makes "0.85" read as 0 and 0.85 print as "0,85".
#include <cstddef>
#include <string>
#include <string_view>

namespace qe {

// Reads the number at the start of `s` as strtod does in the C locale: leading white space,
// an optional sign, decimal digits with an optional exponent, 0x hexadecimal digits with an
// optional binary exponent, inf, infinity or nan. Returns how many characters of `s` it
// took (0 when no number starts there, with `out` 0). A value past the type's range gives
// ±HUGE_VAL, one too small for it 0 (or a subnormal), and both set `*outOfRange` when it is
// given, as strtod's ERANGE.
size_t scanNumber(std::string_view s, double& out, bool* outOfRange = nullptr);
size_t scanNumber(std::string_view s, float& out, bool* outOfRange = nullptr);

// True when the whole of `s` is one number in range (white space before it allowed, as for
// strtod, nothing after it).
bool parseNumber(std::string_view s, double& out);
bool parseNumber(std::string_view s, float& out);

// printf's "%.*g" and "%.*f" in the C locale.
std::string formatGeneral(double v, int significantDigits);
std::string formatFixed(double v, int decimals);

// For printf-style formatting that stays (log lines, whose formats the callers write): while
// it lives, the calling thread, and only it, formats and reads numbers by the C rules.
class CNumbersScope {
 public:
  CNumbersScope();
  ~CNumbersScope();
  CNumbersScope(const CNumbersScope&) = delete;
  CNumbersScope& operator=(const CNumbersScope&) = delete;

 private:
  void* previous_ = nullptr;
};

}  // namespace qe
