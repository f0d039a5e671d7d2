// The window's frame clock without vsync: swaps due on an even rhythm whatever each frame
// cost, a late one made up for, a stall not raced after; how early a frame starts; and the
// logic steps a paced frame owes.
#include <gtest/gtest.h>

#include <vector>

#include "FramePacer.h"

using qarvo_host::FramePacer;

namespace {
constexpr double kInterval = 1.0 / 60;

// The start times of frames that cost `work[i]` seconds each (a frame starts when it is due,
// or at once when it is already late); the rhythm is set from the first frame's end.
std::vector<double> starts(const std::vector<double>& work) {
  FramePacer pacer;
  std::vector<double> out;
  double start = 0;
  for (double w : work) {
    out.push_back(start);
    const double end = start + w;
    const double due = pacer.next(end, kInterval);
    start = due > end ? due : end;
  }
  return out;
}
}  // namespace

TEST(FramePacerTest, FramesStartOnAnEvenRhythmAndALateOneIsMadeUpForButAStallIsNotRaced) {
  // Uneven work within the interval: starts exactly one interval apart.
  const std::vector<double> even = starts({0.003, 0.012, 0.0161, 0.001, 0.009});
  for (size_t i = 2; i < even.size(); ++i) EXPECT_NEAR(even[i] - even[i - 1], kInterval, 1e-9) << i;

  // A frame 5 ms over: the next starts at once and the one after is back on the grid.
  const std::vector<double> late = starts({0.004, kInterval + 0.005, 0.004, 0.004});
  EXPECT_NEAR(late[2], late[1] + kInterval + 0.005, 1e-9);
  EXPECT_NEAR(late[3], late[1] + 2 * kInterval, 1e-9);

  // A 100 ms stall: no burst of frames to catch up; the rhythm starts from its end.
  const std::vector<double> stall = starts({0.004, 0.1, 0.004, 0.004});
  EXPECT_NEAR(stall[2], stall[1] + 0.1, 1e-9);
  EXPECT_NEAR(stall[3], stall[2] + kInterval, 1e-9);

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
