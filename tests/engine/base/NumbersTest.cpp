// Numbers by the C rules whatever the process's locale: the engine's reader and writer
// against strtod and printf of the C locale, and every number reader of the base layer
// (values, property lists, log lines) giving the C locale's result under every locale
// there is, the decimal-comma ones above all.
#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestLocales.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/base/PlistReader.h"
#include "engine/base/Value.h"

using namespace qe;

namespace {

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

// Same bits, or both NaN of one sign.
template <class T>
bool sameNumber(T a, T b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every locale to try, or a reason to skip.
std::vector<std::string> locales(std::string& skip) {
  const test_locales::Made made = test_locales::makeCommaLocales();
  skip = made.missing;
  return test_locales::localesToTry();
}

// Strings made of what numbers are made of, commas and letters of inf and nan among them.
std::vector<std::string> fuzzTexts() {
  std::vector<std::string> out = {"0.85", "  -1e-320", "1e400", "-1e400", "1e-400", "0x1p-1080", "0x",
                                  "0x.8p1", "0x-1", "inf", "-nan", "nan(12)", "INFINITY", "1e", "1e+",
                                  "3.4028236e38", "1e-46", "+-1", "+.5", ".", "", " ", "0X1P3", "1,5",
                                  "\t\n12.5e-1x", "0.85f", "1.", "-.0"};
  const char* alphabet = "0123456789.,+-eExXpPinfaINFAyt( )\t";
  std::mt19937 rng(22);
  for (int k = 0; k < 20000; ++k) {
    std::string s;
    const int len = static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % std::strlen(alphabet)];
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(NumbersTest, ScansAsStrtodDoesInTheCLocaleWhateverTheProcessLocale) {
  std::string skip;
  const std::vector<std::string> names = locales(skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const std::vector<std::string> texts = fuzzTexts();
  for (const auto& name : names) {
    test_locales::ProcessLocale in(name);
    ASSERT_TRUE(in.ok()) << name;
    int wrong = 0;
    for (const auto& s : texts) {
      char* end = nullptr;
      errno = 0;
      const double d = strtod_l(s.c_str(), &end, cLocale());
      const bool dRange = errno == ERANGE;
      const size_t dUsed = static_cast<size_t>(end - s.c_str());
      errno = 0;
      const float f = strtof_l(s.c_str(), &end, cLocale());
      const bool fRange = errno == ERANGE;
      const size_t fUsed = static_cast<size_t>(end - s.c_str());

      double md = -1;
      float mf = -1;
      bool mdRange = false, mfRange = false;
      const size_t mdUsed = scanNumber(s, md, &mdRange);
      const size_t mfUsed = scanNumber(s, mf, &mfRange);
      // C leaves it to the library whether an exact subnormal result is an underflow.
      const bool dSub = std::fpclassify(d) == FP_SUBNORMAL, fSub = std::fpclassify(f) == FP_SUBNORMAL;
      const bool ok = mdUsed == dUsed && sameNumber(md, d) && (dSub || mdRange == dRange) && mfUsed == fUsed &&
                      sameNumber(mf, f) && (fSub || mfRange == fRange);
      if (!ok && ++wrong <= 5)
        ADD_FAILURE() << name << ": \"" << s << "\": strtod " << d << " (" << dUsed << " chars, range " << dRange
                      << "), scanNumber " << md << " (" << mdUsed << ", " << mdRange << "); strtof " << f << " ("
                      << fUsed << ", " << fRange << "), scanNumber " << mf << " (" << mfUsed << ", " << mfRange << ")";
    }
    // The whole text or nothing; nothing out of range.
    struct Whole {
      const char* text;
      bool ok;
      double value;
    } whole[] = {{"0.85", true, 0.85}, {" 2.5e-1", true, 0.25}, {"-0x1p2", true, -4}, {"0,85", false, 0},
                 {"0.85 ", false, 0},  {"", false, 0},          {"1e999", false, 0}, {"1e-999", false, 0},
                 {"+-1", false, 0}};
    for (const auto& w : whole) {
      double v = 0;
      EXPECT_EQ(parseNumber(w.text, v), w.ok) << name << ": \"" << w.text << "\"";
      if (w.ok) {
        EXPECT_EQ(v, w.value) << name << ": \"" << w.text << "\"";
      }
    }
  }
}

TEST(NumbersTest, FormatsAsPrintfDoesInTheCLocaleWhateverTheProcessLocale) {
  std::string skip;
  const std::vector<std::string> names = locales(skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const double values[] = {0.85, -0.0, 1e300, 3.14159265358979, 1e-7, 123456789.0, 0.5, -2.25, NAN, -INFINITY};
  struct Expect {
    double v;
    int precision;
    std::string general, fixed;
  };
  std::vector<Expect> want;
  {
    test_locales::ProcessLocale c("C");
    for (double v : values)
      for (int p : {0, 1, 3, 6, 9, 17}) {
        char g[512], f[512];
        std::snprintf(g, sizeof g, "%.*g", p, v);
        std::snprintf(f, sizeof f, "%.*f", p, v);
        want.push_back({v, p, g, f});
      }
  }
  for (const auto& name : names) {
    test_locales::ProcessLocale in(name);
    ASSERT_TRUE(in.ok()) << name;
    for (const auto& w : want) {
      EXPECT_EQ(formatGeneral(w.v, w.precision), w.general) << name << " %." << w.precision << "g";
      EXPECT_EQ(formatFixed(w.v, w.precision), w.fixed) << name << " %." << w.precision << "f";
    }
  }
}

// What the base layer reads and writes under a locale, as one text to compare.
std::string baseLayerReadings() {
  std::string r;
  auto add = [&r](const std::string& what) { r += what + "\n"; };
  add(formatGeneral(Value("0.85").asDouble(), 17));
  add(formatGeneral(Value(" -1.5e3 units").asFloat(), 9));
  add(std::to_string(Value("2.9").asInt()) + " " + std::to_string(Value("0.5").asBool()) + " " +
      std::to_string(Value("0,5").asBool()));
  add(Value(0.85f).asString() + " " + Value(0.1).asString());
  Value plist;
  std::string error;
  PlistReader::parse("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>startColorAlpha</key><real>0.85</real>"
                     "<key>speed</key><real>-1.25e2</real></dict></plist>",
                     "snow.plist", plist, error);
  add(error);
  add(formatGeneral(valueAt(plist.asValueMap(), "startColorAlpha").asDouble(), 17) + " " +
      formatGeneral(valueAt(plist.asValueMap(), "speed").asDouble(), 17));
  LogCapture log;
  qe::log(LogPriority::Info, "t", "%.2f s, %g", 2.5, 0.125);
  add(log.lines.empty() ? "" : log.lines[0]);
  return r;
}

TEST(NumbersTest_Readers, ValuesPropertyListsAndLogLinesReadAndWriteAsInTheCLocale) {
  std::string skip;
  const std::vector<std::string> names = locales(skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  std::string inC;
  {
    test_locales::ProcessLocale c("C");
    inC = baseLayerReadings();
  }
  EXPECT_NE(inC.find("0.84999999999999998 -125"), std::string::npos) << inC;
  EXPECT_NE(inC.find("I/t: 2.50 s, 0.125"), std::string::npos) << inC;
  for (const auto& name : names) {
    test_locales::ProcessLocale in(name);
    ASSERT_TRUE(in.ok()) << name;
    EXPECT_EQ(baseLayerReadings(), inC) << name;
  }
  // The comma locales are what they claim: the C library's own strtod stops at the point.
  for (const auto& name : test_locales::commaLocales()) {
    test_locales::ProcessLocale in(name);
    EXPECT_EQ(std::strtod("0.85", nullptr), 0.0) << name;
  }
}
