#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

using namespace qe;

using SchedulerTest = CoreTest;

namespace {

// A node that records each run of its member callbacks as (game time, dt passed).
struct Probe : Node {
  std::vector<float> runs, dts;
  double now = 0;  // summed in double, as the scheduler does, so runs can be compared to due times
  void tick(float dt) { runs.push_back(now); dts.push_back(dt); }
  void other(float) {}
  void update(float dt) override { now += dt; }
};

template <class P = Probe>
P* onStage(Scene* s) {
  auto* p = createWithInit<P>();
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

class SchedulerTest_Repeat : public CoreTest, public ::testing::WithParamInterface<RepeatCase> {};

// Repeat N means N + 1 runs; the delay comes before the first run, the interval between.
TEST_P(SchedulerTest_Repeat, RunsAtTheDocumentedTimes) {
  const RepeatCase& c = GetParam();
  Probe* p = onStage(stage());
  p->schedule(&Probe::tick, c.interval, c.repeat, c.delay);
  step(static_cast<int>(c.seconds * 60 + 0.5f));
  ASSERT_EQ(p->runs.size(), c.expectedRuns.size());
  for (size_t i = 0; i < c.expectedRuns.size(); ++i) EXPECT_NEAR(p->runs[i], c.expectedRuns[i], 1e-4) << i;
  EXPECT_EQ(p->isScheduled(&Probe::tick), c.repeat == Scheduler::REPEAT_FOREVER);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchedulerTest_Repeat,
    ::testing::Values(RepeatCase{0.1f, Scheduler::REPEAT_FOREVER, 0, 0.5f, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
                      RepeatCase{0.15f, 6, 0, 2.0f, {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.05f}},
                      RepeatCase{1.0f, 0, 3.0f, 6.0f, {3.0f}},
                      RepeatCase{0.5f, 2, 1.0f, 5.0f, {1.0f, 1.5f, 2.0f}},
                      RepeatCase{0.0f, 2, 0, 1.0f, {1 / 60.f, 2 / 60.f, 3 / 60.f}}));

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheInterval) {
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

TEST_F(SchedulerTest, AFrameSpanningSeveralIntervalsRunsOnceAndKeepsThePhase) {
  Probe* p = onStage(stage());
  p->schedule(&Probe::tick, 0.1f);
  sm->step(0.35f);
  ASSERT_EQ(p->runs.size(), 1u);
  EXPECT_NEAR(p->dts[0], 0.35f, 1e-6);
  sm->step(0.04f);  // 0.39: the 0.4 tick is not due yet
  EXPECT_EQ(p->runs.size(), 1u);
  sm->step(0.02f);  // 0.41
  ASSERT_EQ(p->runs.size(), 2u);
  // 0.06 s since the late run, but this one is on its beat: a whole interval.
  EXPECT_FLOAT_EQ(p->dts[1], 0.1f);
  sm->step(0.13f);  // 0.54, late again: the time since the previous run
  ASSERT_EQ(p->runs.size(), 3u);
  EXPECT_NEAR(p->dts[2], 0.13f, 1e-6);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthersAndScheduleNewOnes) {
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

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimedCallbacks) {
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

TEST_F(SchedulerTest, PausedTargetResumesExactlyWhereItWas) {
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

TEST_F(SchedulerTest, DestroyedNodeIsNeverCalledBack) {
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
TEST_F(SchedulerTest, EndedTargetsStartOverWithThePauseFlagTheyAreGiven) {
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

// --- timers under real clocks ------------------------------------------------------------

namespace {

// Frame times of a window playing a battle under Xvfb on the display's clock (microseconds,
// 240 frames, one 90 ms stall among them), replayed cyclically.
const std::vector<int> kWindowClockUs = {
    19050, 16421, 19605, 19980, 20400, 16146, 16743, 23001, 16535, 19457, 19719, 16500, 16056, 15883, 24055, 15880,
    16352, 15780, 19444, 15991, 16595, 16338, 16731, 18785, 15932, 19680, 15971, 20022, 20024, 16118, 15955, 17610,
    16775, 16022, 15793, 16188, 16772, 16211, 16644, 16690, 16181, 16105, 16583, 16546, 15891, 16356, 17528, 15847,
    16281, 16348, 15737, 16280, 16270, 16428, 16234, 16572, 16758, 17522, 16247, 16492, 16675, 16677, 16661, 16621,
    16325, 19333, 16121, 16120, 16066, 16500, 16369, 16222, 16778, 16495, 18659, 16728, 15850, 16581, 16948, 17252,
    20579, 15915, 16436, 16322, 16348, 16594, 16637, 16209, 16444, 16192, 16154, 20660, 19595, 16478, 16728, 15892,
    16335, 18840, 16106, 16084, 16608, 16376, 16155, 15824, 18863, 16457, 16340, 16513, 15837, 16013, 15915, 16038,
    16678, 16111, 16470, 15977, 15823, 15962, 18206, 15799, 16218, 16078, 15858, 16031, 15957, 15872, 16756, 16480,
    16321, 16391, 16697, 16495, 16478, 16460, 15906, 16041, 19476, 16476, 15860, 16217, 16085, 15812, 15919, 16166,
    16730, 16261, 22857, 17094, 16159, 15948, 16540, 16359, 15986, 16774, 16120, 16145, 16560, 16326, 16010, 16101,
    19993, 16116, 15963, 16703, 16183, 15819, 16102, 16103, 16473, 16775, 17706, 16167, 16484, 17412, 21940, 16450,
    16182, 16003, 16000, 16288, 16438, 16304, 21889, 19971, 20274, 19752, 16340, 19972, 15844, 16422, 15830, 16569,
    18728, 16516, 16298, 15806, 16100, 16738, 16584, 16026, 16034, 15870, 16454, 16023, 16544, 16034, 15778, 17915,
    19574, 22681, 15979, 15830, 15925, 16758, 16212, 16134, 16036, 16062, 16623, 16269, 16690, 16604, 90645, 15965,
    16405, 16279, 16372, 15991, 22542, 16367, 23645, 15857, 16615, 16206, 16392, 16539, 16209, 16270, 15941, 16525,
};

struct Clock {
  const char* name;
  float fixed;  // seconds a frame; 0 = the recorded window clock
  float dt(size_t frame) const { return fixed > 0 ? fixed : kWindowClockUs[frame % kWindowClockUs.size()] * 1e-6f; }
  float longest() const {
    return fixed > 0 ? fixed : *std::max_element(kWindowClockUs.begin(), kWindowClockUs.end()) * 1e-6f;
  }
};

const Clock kClocks[] = {{"fps60", 1 / 60.f}, {"fps59_9", 1 / 59.9f}, {"fps30", 1 / 30.f}, {"window", 0}};

struct BeatProbe : Probe {
  std::vector<float> told;  // what each run of `beat` was told
  std::vector<double> at;   // and the game time it ran at
  void beat(float dt) { told.push_back(dt); at.push_back(now); }
};

// A start of a one-shot timer and the game time it counts from.
struct Start {
  const char* by;
  double startedAt = -1;
  bool inFrame = false;  // started while a frame ran: counts from that frame's end
  std::vector<double> runs{};
};

}  // namespace

class SchedulerTest_Clock : public CoreTest, public ::testing::WithParamInterface<Clock> {
 protected:
  // Steps the clock's frames until the probe's game time reaches `seconds`; starts made
  // during a frame learn that frame's end time.
  void runFor(Probe* p, double seconds, std::initializer_list<Start*> starts = {}) {
    while (p->now < seconds) {
      sm->step(GetParam().dt(frame_++));
      for (Start* st : starts)
        if (st->inFrame) { st->startedAt = p->now; st->inFrame = false; }
    }
  }
  size_t frame_ = 0;
};

// A repeating timer keeps its phase and each run on its beat is told a whole interval, so a
// caller that keeps whole seconds of what it is told (the wave clock, the missile counter)
// counts exactly one interval a run, and the n-th run comes within one frame of n intervals.
TEST_P(SchedulerTest_Clock, RepeatingTimerIsToldWholeIntervalsOnItsBeat) {
  const float longest = GetParam().longest();
  Scene* s = stage();
  std::vector<std::pair<float, BeatProbe*>> timers;
  for (float interval : {5.0f, 1.5f, 0.15f}) {
    timers.emplace_back(interval, onStage<BeatProbe>(s));
    timers.back().second->schedule(&BeatProbe::beat, interval);
  }
  runFor(timers[0].second, 13.5 * 5);
  for (auto [interval, p] : timers) {
    SCOPED_TRACE(interval);
    ASSERT_GE(p->told.size(), 13u);
    int wholeIntervals = 0;
    for (size_t n = 0; n < p->told.size(); ++n) {
      EXPECT_GE(p->told[n], interval) << "run " << n + 1;
      EXPECT_LE(p->told[n], interval + longest + 1e-4f) << "run " << n + 1;
      wholeIntervals = static_cast<int>(wholeIntervals + p->told[n] / interval);
      EXPECT_EQ(wholeIntervals, static_cast<int>(n + 1)) << "run " << n + 1;
      const double due = (n + 1) * double(interval);
      EXPECT_GE(p->at[n], due - 1e-3) << "run " << n + 1;
      EXPECT_LT(p->at[n], due + longest + 1e-3) << "run " << n + 1;
    }
  }
}

// A timer started while a frame runs (from an update, an action, another timer) counts from
// the end of that frame; one started between frames (input) counts the next frame. Either
// way it first runs on the first frame that ends a whole delay or interval after its start.
TEST_P(SchedulerTest_Clock, TimersCountFromTheFrameAfterTheirStart) {
  const float longest = GetParam().longest();
  Scene* s = stage();
  auto* p = onStage(s);
  Start fromUpdate{"update"}, fromAction{"action"}, fromTimer{"timer"}, between{"between frames"},
      repeating{"update, repeating"};
  auto startOnce = [&](Start& st, bool inFrame) {
    st.inFrame = inFrame;
    st.startedAt = p->now;
    p->scheduleOnce([&st, p](float) { st.runs.push_back(p->now); }, 1.5f, st.by);
  };
  struct Starter : Node {
    std::function<void()> fn;
    void update(float) override { if (fn) { fn(); fn = nullptr; } }
  };
  auto* starter = createWithInit<Starter>();
  s->addChild(starter);
  starter->scheduleUpdate();
  runFor(p, 0.7);
  starter->fn = [&] {
    startOnce(fromUpdate, true);
    repeating.inFrame = true;
    p->schedule([&](float) { repeating.runs.push_back(p->now); }, 1.2f, "repeating");
  };
  p->runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create([&] { startOnce(fromAction, true); }),
                                nullptr));
  p->scheduleOnce([&](float) { startOnce(fromTimer, true); }, 0.2f, "starter");
  runFor(p, 1.3, {&fromUpdate, &fromAction, &fromTimer, &repeating});
  startOnce(between, false);
  runFor(p, 6.0);
  for (Start* st : {&fromUpdate, &fromAction, &fromTimer, &between}) {
    SCOPED_TRACE(st->by);
    ASSERT_GT(st->startedAt, 0.0);
    ASSERT_EQ(st->runs.size(), 1u);
    EXPECT_GE(st->runs[0], st->startedAt + 1.5 - 1e-4f);
    EXPECT_LT(st->runs[0], st->startedAt + 1.5 + longest + 1e-4);
  }
  ASSERT_GE(repeating.runs.size(), 3u);
  for (size_t n = 0; n < repeating.runs.size(); ++n) {
    EXPECT_GE(repeating.runs[n], repeating.startedAt + (n + 1) * 1.2 - 1e-4f) << n;
    EXPECT_LT(repeating.runs[n], repeating.startedAt + (n + 1) * 1.2 + longest + 1e-4f) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, SchedulerTest_Clock, ::testing::ValuesIn(kClocks),
                         [](const auto& info) { return std::string(info.param.name); });
