/*
 * Checks the engine's log by what reaches the sink: lines are captured through LogCapture or
 * through lambdas installed directly, then compared as text. The first test covers formatting, the
 * minimum priority, truncation and wrapping one sink in another; the second covers suppression of
 * repeated lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "engine/base/Log.h"

using namespace qe;

TEST(LogTest, LinesCarryPriorityAndTagAndTheMinimumDropsTheRest) {
  {
    LogCapture cap;
    log(LogPriority::Verbose, "main", "v %d", 1);
    log(LogPriority::Debug, "main", "qarvoNativeInit");
    log(LogPriority::Info, "ad", "%s", "shown");
    log(LogPriority::Warn, "settings", "w");
    log(LogPriority::Error, nullptr, "no tag");
    setLogMinPriority(LogPriority::Warn);
    log(LogPriority::Info, "ad", "dropped");
    log(LogPriority::Error, "ad", "kept");
    // The minimum is global state, so it goes back to the lowest before the Info line below, which
    // Warn would drop.
    setLogMinPriority(LogPriority::Verbose);
    log(LogPriority::Info, "x", "%s", std::string(5000, 'a').c_str());
    ASSERT_EQ(cap.lines.size(), 7u);
    EXPECT_EQ(cap.lines[0], "V/main: v 1");
    EXPECT_EQ(cap.lines[1], "D/main: qarvoNativeInit");
    EXPECT_EQ(cap.lines[2], "I/ad: shown");
    EXPECT_EQ(cap.lines[3], "W/settings: w");
    EXPECT_EQ(cap.lines[4], "E/: no tag");
    EXPECT_EQ(cap.lines[5], "E/ad: kept");
    EXPECT_EQ(cap.lines[6].size(), std::string("I/x: ").size() + 4095u);  // cut at 4 KiB
  }
  // Sinks chain: a host can wrap the sink in use.
  std::string seen;
  setLogSink([&](LogPriority, std::string_view, std::string_view m) { seen += std::string(m) + ";"; });
  LogSink inner = getLogSink();
  // inner is captured by value because it must outlive this statement and stay the earlier sink;
  // one message therefore gives "copy;" and then "m;".
  setLogSink([&, inner](LogPriority p, std::string_view t, std::string_view m) {
    seen += "copy;";
    inner(p, t, m);
  });
  log(LogPriority::Info, "t", "m");
  // Both lambdas hold seen by reference, so they are removed before it goes out of scope.
  setLogSink(nullptr);
  EXPECT_EQ(seen, "copy;m;");
}

TEST(LogTest, LogOnceWritesEachLineTheFirstTimeOnly) {
  LogCapture cap;
  for (int shot = 0; shot < 3; ++shot) {
    EXPECT_EQ(logOnce(LogPriority::Error, "Label", "%s: the character map cannot be loaded", "a.png"), shot == 0);
    logOnce(LogPriority::Error, "Label", "%s: the character map cannot be loaded", "b.png");  // another file
    logOnce(LogPriority::Error, "Other", "%s: the character map cannot be loaded", "a.png");  // another tag
  }
  log(LogPriority::Error, "Label", "a.png: the character map cannot be loaded");  // log itself always writes
  // Round 0 writes three lines, rounds 1 and 2 none, and the plain log call adds the fourth.
  ASSERT_EQ(cap.lines.size(), 4u);
  EXPECT_EQ(cap.lines[0], "E/Label: a.png: the character map cannot be loaded");
  EXPECT_EQ(cap.lines[1], "E/Label: b.png: the character map cannot be loaded");
  EXPECT_EQ(cap.lines[2], "E/Other: a.png: the character map cannot be loaded");
  EXPECT_EQ(cap.lines[3], cap.lines[0]);
}
