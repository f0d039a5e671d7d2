#include "engine/base/Numbers.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <type_traits>

namespace qe {
namespace {

#ifdef __ANDROID__
// The phone's C library has no numeric locale but C's (its strtod reads '.' in every locale),
// and the phone's C++ library has no floating-point from_chars: there strtod is the C rules.
template <class T>
size_t scan(std::string_view s, T& out, bool* outOfRange) {
  const std::string text(s);  // strtod reads up to a NUL
  char* end = nullptr;
  errno = 0;
  if constexpr (std::is_same_v<T, float>)
    out = std::strtof(text.c_str(), &end);
  else
    out = std::strtod(text.c_str(), &end);
  if (outOfRange) *outOfRange = errno == ERANGE;
  return static_cast<size_t>(end - text.c_str());
}
#else
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// from_chars says only "out of range": whether the value was too large or too small for
// the type decides between strtod's HUGE_VAL and 0.
template <class T>
T outOfRangeValue(const char* b, const char* e, bool hex) {
  long double wide = 0;
  auto r = hex ? std::from_chars(b, e, wide, std::chars_format::hex) : std::from_chars(b, e, wide);
  bool large;
  if (r.ec == std::errc()) {
    large = std::fabs(wide) > 1;
  } else {
    // Out of range even for long double: the exponent's sign tells.
    large = true;
    for (const char* p = b; p + 1 < r.ptr; ++p)
      if ((*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P') && p[1] == '-') large = false;
  }
  return large ? static_cast<T>(HUGE_VAL) : T(0);
}

template <class T>
size_t scan(std::string_view s, T& out, bool* outOfRange) {
  out = 0;
  if (outOfRange) *outOfRange = false;
  size_t i = 0;
  while (i < s.size() && isCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const char* b = s.data() + i;
  const char* e = s.data() + s.size();
  // from_chars takes a '-' of its own, and no "0x": strtod takes one sign, and the prefix.
  if (b == e || *b == '+' || *b == '-') return 0;
  T v = 0;
  std::from_chars_result r{};
  const bool hex = e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X') && b[2] != '+' && b[2] != '-';
  if (hex) {
    r = std::from_chars(b + 2, e, v, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) r = {b + 1, std::errc()};  // "0x" and no digits: the 0
  } else {
    r = std::from_chars(b, e, v);
  }
  if (r.ec == std::errc::invalid_argument) return 0;
  if (r.ec == std::errc::result_out_of_range) {
    v = outOfRangeValue<T>(hex ? b + 2 : b, r.ptr, hex);
    if (outOfRange) *outOfRange = true;
  } else if (outOfRange && std::fpclassify(v) == FP_SUBNORMAL) {
    *outOfRange = true;  // underflow, as C allows strtod to say
  }
  out = negative ? -v : v;
  return static_cast<size_t>(r.ptr - s.data());
}
#endif

template <class T>
bool parseWhole(std::string_view s, T& out) {
  T v;
  bool range = false;
  const size_t n = scan(s, v, &range);
  if (n == 0 || n != s.size() || range) return false;
  out = v;
  return true;
}

std::string format(double v, std::chars_format how, int precision) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, how, precision);
  if (r.ec != std::errc()) return how == std::chars_format::fixed ? formatGeneral(v, 17) : std::string();
  return std::string(buf, r.ptr);
}

}  // namespace

size_t scanNumber(std::string_view s, double& out, bool* outOfRange) { return scan(s, out, outOfRange); }
size_t scanNumber(std::string_view s, float& out, bool* outOfRange) { return scan(s, out, outOfRange); }
bool parseNumber(std::string_view s, double& out) { return parseWhole(s, out); }
bool parseNumber(std::string_view s, float& out) { return parseWhole(s, out); }

std::string formatGeneral(double v, int significantDigits) {
  return format(v, std::chars_format::general, significantDigits);
}
std::string formatFixed(double v, int decimals) { return format(v, std::chars_format::fixed, decimals); }

namespace {
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}
}  // namespace

CNumbersScope::CNumbersScope() {
  if (locale_t c = cLocale()) previous_ = uselocale(c);
}
CNumbersScope::~CNumbersScope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace qe
