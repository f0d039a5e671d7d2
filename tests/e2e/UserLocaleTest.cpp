// The game on a desktop set to a language with a decimal comma (LANG alone, as a player's
// session has it): the demo pilot plays battle after battle with the Java side started on
// the first result screen, and every dump is the one the C locale gives.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "HostRun.h"
#include "TestLocales.h"

using e2e::runHost;
using e2e::TempDir;

TEST(UserLocaleTest, BattlesAfterTheJavaSideStartsPlayAsInTheCLocale) {
#ifdef QARVO_NO_JAVA_SIDE
  GTEST_SKIP() << "no JVM for this processor in this build (cross build: the Java side is absent)";
#endif
  const test_locales::Made made = test_locales::makeCommaLocales();
  if (!made.missing.empty()) GTEST_SKIP() << made.missing;
  const std::string locpath = made.locpath.empty() ? "" : "LOCPATH=" + e2e::shellQuote(made.locpath) + " ";
  auto play = [&locpath](const std::string& lang, TempDir& dir) {
    return runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--demo-loop", "--seed", "7", "--frames",
                         "30000", "--dump", "every:300"},
                   "env -u LC_ALL -u LC_NUMERIC -u LANGUAGE " + locpath + "LANG=" + lang);
  };
  // The three runs side by side (each is long under the sanitizers).
  const std::vector<std::string>& commas = test_locales::commaLocales();
  std::vector<TempDir> dirs(commas.size() + 1);
  std::vector<std::future<e2e::HostResult>> runs;
  runs.push_back(std::async(std::launch::async, play, std::string("C"), std::ref(dirs[0])));
  for (size_t k = 0; k < commas.size(); ++k)
    runs.push_back(std::async(std::launch::async, play, commas[k], std::ref(dirs[k + 1])));
  std::vector<e2e::HostResult> results;
  for (auto& f : runs) results.push_back(f.get());
  const e2e::HostResult& c = results[0];
  ASSERT_EQ(c.exitCode, 0) << c.err;
  ASSERT_EQ(c.dumps.size(), 100u) << c.err;
  ASSERT_NE(c.err.find("JVM started"), std::string::npos) << "the Java side never started: " << c.err;
  for (size_t k = 0; k < commas.size(); ++k) {
    const std::string& lang = commas[k];
    const e2e::HostResult& r = results[k + 1];
    EXPECT_EQ(r.exitCode, 0) << lang << "\n" << r.err;
    EXPECT_NE(r.err.find("JVM started"), std::string::npos) << lang << "\n" << r.err;
    EXPECT_EQ(r.err.find("bad real"), std::string::npos) << lang << "\n" << r.err;
    ASSERT_EQ(r.dumps.size(), c.dumps.size()) << lang;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < c.dumps.size(); ++i)
      if (r.dumps[i] != c.dumps[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << lang << ": " << differ << " of " << c.dumps.size() << " dumps differ, the first at frame "
                          << c.dumps[first]["frame"];
  }
}
