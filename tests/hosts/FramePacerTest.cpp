// The window's frame clock without vsync: swaps due on an even rhythm whatever each frame
// cost, a late one made up for, a stall not raced after; how early a frame starts; and the
// logic steps a paced frame owes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FramePacer.h"

using qarvo_host::FramePacer;

namespace {
constexpr double kInterval = 1.0 / 60;

// The swap times of frames whose work takes `work[i]` seconds each, run as the window runs
// them: a frame starts its lead before its swap is due (or at once), and swaps when its
// picture is ready, but not before its due time.
std::vector<double> swaps(const std::vector<double>& work, FramePacer& pacer) {
  std::vector<double> out;
  double start = 0;
  for (double w : work) {
    pacer.frameWork(w);
    const double swap = std::max(start + w, pacer.due());
    out.push_back(swap);
    const double due = pacer.next(swap, kInterval);
    start = std::max(swap, due - pacer.lead());
  }
  return out;
}
std::vector<double> intervals(const std::vector<double>& t) {
  std::vector<double> out;
  for (size_t i = 1; i < t.size(); ++i) out.push_back(t[i] - t[i - 1]);
  return out;
}
}  // namespace

TEST(FramePacerTest, SwapsComeOnAnEvenRhythmALateOneIsMadeUpForWithoutABurstAndAStallIsNotRaced) {
  // Uneven work within the lead: every interval is one frame's.
  {
    FramePacer pacer;
    for (double d : intervals(swaps({0.010, 0.003, 0.009, 0.006, 0.010, 0.002}, pacer)))
      EXPECT_NEAR(d, kInterval, 1e-9);
  }
  // The fourth frame's work runs 1 ms past its due time: the rhythm holds, the next is on time.
  {
    FramePacer pacer;
    const auto d = intervals(swaps({0.010, 0.010, 0.010, 0.0125, 0.010, 0.010}, pacer));
    EXPECT_NEAR(d[2], kInterval + 0.001, 1e-9);
    EXPECT_NEAR(d[3], kInterval - 0.001, 1e-9);
    EXPECT_NEAR(d[4], kInterval, 1e-9);
  }
  // 5 ms late: one long interval, then the next ones each at most 2 ms short until the
  // rhythm is back, not a burst of short ones.
  {
    FramePacer pacer;
    const auto d = intervals(swaps({0.010, 0.010, 0.010, 0.0165, 0.010, 0.010, 0.010, 0.010}, pacer));
    EXPECT_NEAR(d[2], kInterval + 0.005, 1e-9);
    EXPECT_NEAR(d[3], kInterval - 0.002, 1e-9);
    EXPECT_NEAR(d[4], kInterval - 0.002, 1e-9);
    EXPECT_NEAR(d[5], kInterval - 0.001, 1e-9);
    EXPECT_NEAR(d[6], kInterval, 1e-9);
  }
  // A 100 ms stall is not made up: the rhythm starts again from it.
  {
    FramePacer pacer;
    const auto d = intervals(swaps({0.010, 0.010, 0.010, 0.1, 0.010, 0.010}, pacer));
    EXPECT_NEAR(d[2], kInterval + 0.1 - 0.0115, 1e-9);
    EXPECT_NEAR(d[3], kInterval, 1e-9);
    EXPECT_NEAR(d[4], kInterval, 1e-9);
  }
  // A new rate, or a clock that went back, restarts the rhythm.
  FramePacer pacer;
  pacer.next(1.0, kInterval);
  EXPECT_NEAR(pacer.next(1.01, 1.0 / 30), 1.01 + 1.0 / 30, 1e-9);
  EXPECT_NEAR(pacer.next(0.5, 1.0 / 30), 0.5 + 1.0 / 30, 1e-9);
}

TEST(FramePacerTest, AFrameStartsTheLongestRecentWorkBeforeItsSwapAndForgetsOldSpikes) {
  FramePacer pacer;
  pacer.next(0, kInterval);
  EXPECT_DOUBLE_EQ(pacer.lead(), FramePacer::kLeadMargin);
  pacer.frameWork(0.006);
  pacer.frameWork(0.011);  // a busy frame
  pacer.frameWork(0.007);
  EXPECT_DOUBLE_EQ(pacer.lead(), 0.011 + FramePacer::kLeadMargin);
  pacer.frameWork(0.05);  // work beyond the interval: start at once, no sooner
  EXPECT_DOUBLE_EQ(pacer.lead(), kInterval);
  for (int i = 0; i < 32; ++i) pacer.frameWork(0.008);
  EXPECT_DOUBLE_EQ(pacer.lead(), 0.008 + FramePacer::kLeadMargin) << "a spike 32 frames ago still counts";
}

TEST(FramePacerTest, AFrameOfAboutOneStepOwesExactlyOneStep) {
  const struct {
    double elapsed, owes;
  } cases[] = {
      {kInterval, kInterval},
      {kInterval + 0.0002, kInterval},
      {kInterval - 0.0002, kInterval},
      {kInterval + 0.001, kInterval + 0.001},  // a clock that runs apart from the steps is followed
      {kInterval / 2, kInterval / 2},          // a 120 Hz display
      {2 * kInterval + 0.0001, 2 * kInterval + 0.0001},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FramePacer::snapToStep(c.elapsed, kInterval), c.owes) << c.elapsed;
}
