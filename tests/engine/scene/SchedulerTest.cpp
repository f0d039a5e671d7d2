#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

using namespace qe;

namespace {

// A node that records each run of its member callbacks as (game time, dt passed).
struct Probe : Node {
  std::vector<float> runs, dts;
  float now = 0;
  void tick(float dt) { runs.push_back(now); dts.push_back(dt); }
  void other(float) {}
  void update(float dt) override { now += dt; }
};

Probe* onStage(Scene* s) {
  auto* p = createWithInit<Probe>();
  s->addChild(p);
  p->scheduleUpdateWithPriority(-100);  // clock first, so runs see this frame's time
  return p;
}

}  // namespace

struct RepeatCase {
  float interval;
  unsigned repeat;
  float delay;
  float seconds;
  std::vector<float> expectedRuns;
};

class SchedulerRepeat : public CoreTest, public ::testing::WithParamInterface<RepeatCase> {};

// Repeat N means N + 1 runs; the delay comes before the first run, the interval between.
TEST_P(SchedulerRepeat, RunsAtTheDocumentedTimes) {
  const RepeatCase& c = GetParam();
  Probe* p = onStage(stage());
  p->schedule(&Probe::tick, c.interval, c.repeat, c.delay);
  step(static_cast<int>(c.seconds * 60 + 0.5f));
  ASSERT_EQ(p->runs.size(), c.expectedRuns.size());
  for (size_t i = 0; i < c.expectedRuns.size(); ++i) EXPECT_NEAR(p->runs[i], c.expectedRuns[i], 1e-4) << i;
  EXPECT_EQ(p->isScheduled(&Probe::tick), c.repeat == Scheduler::REPEAT_FOREVER);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchedulerRepeat,
    ::testing::Values(RepeatCase{0.1f, Scheduler::REPEAT_FOREVER, 0, 0.5f, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
                      RepeatCase{0.15f, 6, 0, 2.0f, {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.05f}},
                      RepeatCase{1.0f, 0, 3.0f, 6.0f, {3.0f}},
                      RepeatCase{0.5f, 2, 1.0f, 5.0f, {1.0f, 1.5f, 2.0f}},
                      RepeatCase{0.0f, 2, 0, 1.0f, {1 / 60.f, 2 / 60.f, 3 / 60.f}}));

TEST_F(CoreTest, ReschedulingOnlyChangesTheInterval) {
  Probe* p = onStage(stage());
  // A burst of 3 runs every 1 s; rescheduling mid-way with other numbers must neither
  // restart the count nor the delay, only the spacing.
  p->schedule(&Probe::tick, 1.0f, 2, 0);
  step(90);  // 1.5 s: one run
  p->schedule(&Probe::tick, 0.25f, 100, 5.0f);
  EXPECT_FLOAT_EQ(sm->getScheduler()->getInterval(ScheduleKey::of(&Probe::tick), p), 0.25f);
  step(120);
  // Runs at 1.0, then the 0.5 s already elapsed passes 0.25 at once (1.5 + 1 frame), then 0.25 later.
  ASSERT_EQ(p->runs.size(), 3u);
  EXPECT_NEAR(p->runs[0], 1.0f, 1e-4);
  EXPECT_NEAR(p->runs[1], 1.5f + 1 / 60.f, 1e-4);
  EXPECT_NEAR(p->runs[2], 1.75f, 1e-4);
  EXPECT_FALSE(p->isScheduled(&Probe::tick));
}

TEST_F(CoreTest, AFrameSpanningSeveralIntervalsRunsOnceAndKeepsThePhase) {
  Probe* p = onStage(stage());
  p->schedule(&Probe::tick, 0.1f);
  sm->step(0.35f);
  ASSERT_EQ(p->runs.size(), 1u);
  EXPECT_NEAR(p->dts[0], 0.35f, 1e-6);
  sm->step(0.04f);  // 0.39: the 0.4 tick is not due yet
  EXPECT_EQ(p->runs.size(), 1u);
  sm->step(0.02f);  // 0.41
  ASSERT_EQ(p->runs.size(), 2u);
  EXPECT_NEAR(p->dts[1], 0.06f, 1e-6);  // time since the previous run
}

TEST_F(CoreTest, CallbacksMayUnscheduleThemselvesAndOthersAndScheduleNewOnes) {
  Scene* s = stage();
  auto* n = Node::create();
  s->addChild(n);
  std::vector<std::string> order;
  n->schedule([&](float) { order.push_back("a"); n->unschedule("a"); n->unschedule("b"); }, 0.f, "a");
  n->schedule([&](float) { order.push_back("b"); }, 0.f, "b");
  n->schedule(
      [&](float) {
        order.push_back("c");
        n->schedule([&](float) { order.push_back("d"); }, 0.f, "d");
      },
      0.f, 0, 0.f, "c");
  step();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));  // d is new: next frame
  step();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_FALSE(n->isScheduled(ScheduleKey("a")));
  EXPECT_FALSE(n->isScheduled(ScheduleKey("c")));
  EXPECT_TRUE(n->isScheduled(ScheduleKey("d")));
}

TEST_F(CoreTest, UpdatesRunByPriorityBeforeTimedCallbacks) {
  Scene* s = stage();
  std::vector<int> order;
  struct U : Node {
    std::vector<int>* out; int id;
    void update(float) override { out->push_back(id); }
  };
  auto make = [&](int id, int prio) {
    auto* u = createWithInit<U>();
    u->out = &order; u->id = id;
    s->addChild(u);
    u->scheduleUpdateWithPriority(prio);
    return u;
  };
  U* late = make(3, 5);
  make(1, -5);
  make(2, 0);
  late->schedule([&](float) { order.push_back(4); }, "timer");
  step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CoreTest, PausedTargetResumesExactlyWhereItWas) {
  Scheduler sch;
  int runs = 0;
  int target = 0;
  sch.schedule([&](float) { ++runs; }, &target, 1.0f, false, "t");
  for (int i = 0; i < 30; ++i) sch.update(1 / 60.f);
  sch.pauseTarget(&target);
  for (int i = 0; i < 600; ++i) sch.update(1 / 60.f);
  EXPECT_EQ(runs, 0);
  sch.resumeTarget(&target);
  for (int i = 0; i < 29; ++i) sch.update(1 / 60.f);
  EXPECT_EQ(runs, 0);
  sch.update(1 / 60.f);
  EXPECT_EQ(runs, 1);
}

TEST_F(CoreTest, DestroyedNodeIsNeverCalledBack) {
  Scene* s = stage();
  int runs = 0;
  {
    auto* n = Node::create();
    s->addChild(n);
    n->schedule([&](float) { ++runs; }, 0.f, "t");
    n->scheduleUpdate();
    n->retain();
    n->removeFromParentAndCleanup(false);  // suspended, still scheduled
    n->release();                          // gone: destruction must unschedule
  }
  step(5);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(sm->getScheduler()->size(), 1u);  // only the action manager's update is left
}

// A target whose callbacks are all ended while the frame runs has no pause state left: what
// it (or a new object at the same address) schedules next takes the pause flag it is given.
TEST_F(CoreTest, EndedTargetsStartOverWithThePauseFlagTheyAreGiven) {
  Scheduler& sch = *sm->getScheduler();
  int target = 0;  // any address
  int runsWhilePaused = 0, runs = 0;
  sch.schedule(
      [&](float) {
        sch.unscheduleAllForTarget(&target);
        // As an off-stage node does when it schedules: paused until it joins the stage.
        sch.schedule([&](float) { ++runsWhilePaused; }, &target, 0.f, true, "again");
      },
      &target, 0.f, false, "first");
  step(3);
  EXPECT_EQ(runsWhilePaused, 0);
  EXPECT_TRUE(sch.isTargetPaused(&target));
  sch.resumeTarget(&target);
  sch.schedule([&](float) { ++runs; }, &target, 0.f, false, "third");
  step(2);
  EXPECT_EQ(runsWhilePaused, 2);
  EXPECT_EQ(runs, 2);
}
