/*
 * Runs timed actions on scene nodes and compares the node's properties with values worked out by
 * hand or from the easing functions. Tests set the node's start state, attach actions, advance
 * time, and then read position, rotation, scale, colour or a percentage back. Two parameterized
 * suites cover exact end values and the path of overshooting easings. Single tests cover midpoints
 * of curves, composition, reversal, stopping and tags. The easing functions are also checked
 * alone, without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "../scene/CoreFixture.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

using namespace qe;

namespace {
// run() turns seconds into a frame count with this value, so the times in the tests hold only
// while step() advances by the same length per frame.
constexpr float kDt = 1.0f / 60;

// Progress actions need a PercentageTarget, which a plain Node is not. This one stores the value
// exactly as given, without clamping, so a test reads just what the action wrote.
struct Bar : Node, PercentageTarget {
  float pct = 0;
  void setPercentage(float p) override { pct = p; }
  float getPercentage() const override { return pct; }
};
}  // namespace

class ActionsTest : public CoreTest {
 protected:
  // The node keeps its default state here, and some tests count on that: the sequence test expects
  // (5, 0) after half of a (10, 0) move without setting a position first.
  void SetUp() override {
    CoreTest::SetUp();
    scene = stage();
    node = Node::create();
    scene->addChild(node);
  }
  // Steps whole frames until `seconds` have passed.
  void run(float seconds) { step(static_cast<int>(std::lround(seconds / kDt))); }
  Scene* scene = nullptr;
  Node* node = nullptr;
};

// Each action may add only its own share per frame. One that wrote start plus offset would wipe
// out the others' progress and the nudge. The sum is x = 100 + 200 + 10 = 310 and y = 100 - 300 +
// 50 = -150.
TEST_F(ActionsTest, RelativeMovesRunningTogetherAddUpAndKeepOutsideMoves) {
  node->setPosition(100, 100);
  node->runAction(MoveBy::create(2.0f, Vec2(200, 0)));
  node->runAction(MoveBy::create(1.0f, Vec2(0, -300)));
  // The ground scroll: a long relative move, plus game code nudging the node.
  node->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(1.0f, Vec2(0, 50)), nullptr));
  // At 0.75 s all three moves are under way, the delayed one since 0.5 s, so the nudge lands in
  // the middle of each.
  run(0.75f);
  node->setPosition(node->getPosition() + Vec2(10, 0));
  // This brings the total to 2 s, the length of the longest move; the others end at 1 s and 1.5 s.
  run(1.25f);
  EXPECT_EQ(node->getPosition(), Vec2(310, -150));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Each action ends on its exact end value (no float drift), eased or not.
struct EndCase {
  const char* name;
  // A factory rather than a ready action, so that the action is created inside the running test,
  // after SetUp, and not while the table is being registered.
  std::function<Action*()> make;
  std::function<void(Node*)> check;
};

// The fixture already derives from the gtest Test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ActionsTest_End : public ActionsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionsTest_End, NodeHoldsTheExactEndValue) {
  // 3.3 and 7.7 have no exact binary form, so an end value built up from many small additions
  // would be likely to miss the expected one.
  node->setPosition(3.3f, 7.7f);
  node->setRotation3D(Vec3(100, 0, 10));
  node->setScale(0.2f);
  node->setOpacity(200);
  node->runAction(GetParam().make());
  // Longer than the longest entry, the 5.5 s spline, so the spare frames also show that a finished
  // action leaves the node alone.
  run(6.0f);
  GetParam().check(node);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionsTest_End,
    ::testing::Values(
        EndCase{"MoveToEased", [] { return EaseSineOut::create(MoveTo::create(4, Vec2(200, 500))); },
                [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(200, 500)); }},
        EndCase{"ScaleToEased", [] { return EaseSineOut::create(ScaleTo::create(4, 1)); },
                [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.f); EXPECT_EQ(n->getScaleY(), 1.f); }},
        EndCase{"Rotate3DByBackOut", [] { return EaseBackOut::create(RotateBy::create(4.5f, Vec3(-100, 0, 0))); },
                [](Node* n) { EXPECT_EQ(n->getRotation3D(), Vec3(0, 0, 10)); }},
        EndCase{"RotateToShortWay", [] { return RotateTo::create(1, -350.f); },
                [](Node* n) { EXPECT_EQ(n->getRotation(), -350.f); }},
        EndCase{"FadeTo", [] { return FadeTo::create(0.2f, 40); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 40); }},
        EndCase{"FadeOutIn", [] { return Sequence::create(FadeOut::create(0.3f), FadeIn::create(0.3f), nullptr); },
                [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        EndCase{"BezierBy",
                [] { return BezierBy::create(1.3f, BezierConfig{{50, 300}, {-80, 90}, {17.5f, -40}}); },
                [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.3f + 17.5f, 7.7f - 40)); }},
        EndCase{"SplineByReturnsHome",
                [] {
                  // The boss's dash: out and back to where it started, tension 0, eased out.
                  auto* pts = PointArray::create({{0, 0}, {80, -300}, {500, -900}, {700, -600}, {500, 400}, {0, 0}});
                  // The last point equals the first, so after five segments the offset is (0, 0)
                  // and the node must be back at its start position.
                  return EaseSineOut::create(CardinalSplineBy::create(5.5f, pts, 0));
                },
                [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.3f, 7.7f)); }},
        EndCase{"JumpBy", [] { return JumpBy::create(0.7f, Vec2(-30, 10), 50, 2); },
                [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.3f - 30, 7.7f + 10)); }}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// Every action to a target follows an easing that leaves 0..1 (back in, out and in-out)
// beyond its start and its end, frame by frame, then holds the exact end value.
struct OvershootCase {
  // Joined with the easing's name to form the test name, so it must be unique in the table and
  // hold only characters gtest accepts.
  const char* name;
  // The action from `from` to `to` over 2 s (its start set on the node first).
  std::function<ActionInterval*(Node*)> make;
  // Reads the single component that the action changes, as a float, so one test body serves
  // positions, angles, scales, bytes and percentages.
  std::function<float(const Node*)> read;
  // Must agree with what `make` sets and aims at, as the expected curve is computed from these
  // two. For a relative action `to` is the result: ScaleBy 0.25 from scale 2 gives 0.5.
  float from, to;
  bool rounds = false;  // a byte: the value is rounded and held within 0..255
  bool onBar = false;   // run on a percentage target instead of a plain node
};

// Pairs an easing action with the bare function it should follow. Both must be the same easing,
// because the test wraps with one and computes the expected value with the other.
struct Ease {
  const char* name;
  // A plain function pointer, so the lambdas in the table capture nothing and spell out the base
  // return type; one returning the concrete easing type would not convert.
  ActionInterval* (*wrap)(ActionInterval*);
  float (*curve)(float);
};

// Every case is combined with every easing: 12 cases by 3 easings make 36 tests.
class ActionsTest_Overshoot : public ActionsTest,
                              public ::testing::WithParamInterface<std::tuple<OvershootCase, Ease>> {};

TEST_P(ActionsTest_Overshoot, FollowsTheCurveBeyondItsEndsAndLandsOnTheEnd) {
  const auto& [c, ease] = GetParam();
  Node* subject = node;
  if (c.onBar) {
    subject = createWithInit<Bar>();
    scene->addChild(subject);
  }
  // make() puts the start value on the node before the action runs. The reference held here keeps
  // the action alive after it finishes, since the loop goes on asking for its elapsed time.
  const RefPtr<ActionInterval> action(ease.wrap(c.make(subject)));
  subject->runAction(action.get());
  float lowest = c.from, highest = c.from;
  // 2 s are 120 frames; the last ten check that the end value is held.
  for (int frame = 1; frame <= 130; ++frame) {
    step(1);
    // Uses the action's own clock, so the expected value is taken at the same time the action
    // used, and caps it at 1 for the frames after the end.
    const float t = std::min(1.0f, action->getElapsed() / 2);
    // The eased fraction is deliberately not clamped. For MoveTo with back out at t = 0.5 it is
    // about 1.0877, so y = -900 + 1100 * 1.0877, about 296.5, well past the target of 200.
    float expected = c.from + (c.to - c.from) * ease.curve(t);
    if (c.rounds) expected = std::clamp(std::round(expected), 0.f, 255.f);
    // A byte may be off by one step of rounding; other values by a thousandth of the way, which is
    // 1.1 units for MoveTo and 0.001 for ScaleTo. The assert stops at the first bad frame instead
    // of reporting each one.
    ASSERT_NEAR(c.read(subject), expected, c.rounds ? 1.0f : 1e-3f * std::abs(c.to - c.from)) << "frame " << frame;
    lowest = std::min(lowest, c.read(subject));
    highest = std::max(highest, c.read(subject));
  }
  EXPECT_EQ(c.read(subject), c.to);
  EXPECT_EQ(subject->getNumberOfRunningActions(), 0u);
  // Beyond an end by at least a twentieth of the way (back overshoots by a tenth).
  const float span = std::abs(c.to - c.from) / 20;
  // Some cases run downward, such as 250 to 5, so the ends are sorted before looking beyond them.
  const float low = std::min(c.from, c.to), high = std::max(c.from, c.to);
  // A byte can only show the overshoot if there is room for it. TintTo (40 to 200, span 8) has
  // room and is checked; TintToPastTheByte (5 to 250, span 12.25) is held at the limits and
  // skipped.
  if (!c.rounds || (low > span && high < 255 - span)) {
    // Either side will do: back in leaves by the start, back out by the end, and which of them is
    // the low one depends on the direction.
    EXPECT_TRUE(lowest < low - span || highest > high + span) << lowest << " .. " << highest;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionsTest_Overshoot,
    ::testing::Combine(
        ::testing::Values(
            OvershootCase{"MoveTo", [](Node* n) { n->setPosition(240, -900); return MoveTo::create(2, Vec2(240, 200)); },
                          [](const Node* n) { return n->getPositionY(); }, -900, 200},
            OvershootCase{"MoveTo3D",
                          [](Node* n) { n->setPosition3D(Vec3(0, 0, 30)); return MoveTo::create(2, Vec3(0, 0, -70)); },
                          [](const Node* n) { return n->getPositionZ(); }, 30, -70},
            OvershootCase{"RotateTo", [](Node* n) { n->setRotation(10); return RotateTo::create(2, 100.f); },
                          [](const Node* n) { return n->getRotation(); }, 10, 100},
            OvershootCase{"RotateTo3D",
                          [](Node* n) { n->setRotation3D(Vec3(0, 20, 0)); return RotateTo::create(2, Vec3(0, -60, 0)); },
                          [](const Node* n) { return n->getRotation3D().y; }, 20, -60},
            OvershootCase{"ScaleTo", [](Node* n) { n->setScale(0.5f); return ScaleTo::create(2, 1.5f); },
                          [](const Node* n) { return n->getScaleY(); }, 0.5f, 1.5f},
            OvershootCase{"ScaleBy", [](Node* n) { n->setScale(2); return ScaleBy::create(2, 0.25f); },
                          [](const Node* n) { return n->getScaleX(); }, 2, 0.5f},
            OvershootCase{"FadeTo", [](Node* n) { n->setOpacity(60); return FadeTo::create(2, 180); },
                          [](const Node* n) { return float(n->getOpacity()); }, 60, 180, true},
            OvershootCase{"TintTo",
                          [](Node* n) { n->setColor(Color3B(40, 0, 0)); return TintTo::create(2, Color3B(200, 0, 0)); },
                          [](const Node* n) { return float(n->getColor().r); }, 40, 200, true},
            OvershootCase{"TintToPastTheByte",
                          [](Node* n) { n->setColor(Color3B(0, 250, 0)); return TintTo::create(2, Color3B(0, 5, 0)); },
                          [](const Node* n) { return float(n->getColor().g); }, 250, 5, true},
            OvershootCase{"JumpTo", [](Node* n) { n->setPosition(0, 0); return JumpTo::create(2, Vec2(300, 0), 40, 3); },
                          [](const Node* n) { return n->getPositionX(); }, 0, 300},
            OvershootCase{"BezierTo",
                          [](Node* n) {
                            // Control points a third and two thirds along: the straight line, at the
                            // eased time's pace.
                            n->setPosition(30, 10);
                            // Evenly spaced x values reduce the cubic to x = 30 + 300 t, outside
                            // 0..1 as well: t = 1.1 gives 360. That lets the common linear formula
                            // serve as the expected value.
                            return BezierTo::create(2, BezierConfig{{130, 10}, {230, 10}, {330, 10}});
                          },
                          [](const Node* n) { return n->getPositionX(); }, 30, 330},
            OvershootCase{"ProgressTo",
                          [](Node* n) {
                            // The cast is valid only because this case sets onBar, which makes the
                            // test pass in a Bar.
                            static_cast<Bar*>(n)->pct = 20;
                            return ProgressTo::create(2, 80);
                          },
                          [](const Node* n) { return static_cast<const Bar*>(n)->pct; }, 20, 80, false, true}),
        ::testing::Values(Ease{"BackIn", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); },
                               easing::backIn},
                          Ease{"BackOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); },
                               easing::backOut},
                          Ease{"BackInOut",
                               [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); },
                               easing::backInOut})),
    [](const ::testing::TestParamInfo<std::tuple<OvershootCase, Ease>>& i) {
      return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name;
    });

// Half-way along, each curve is where its formula puts it: a wrong basis, tension sense or a
// mix-up of absolute and relative points shows here, not at the ends.
TEST_F(ActionsTest, CurvesPassThroughTheirKnownMidpoints) {
  // The wave of craft that swings in: absolute points, from (100, 50). At t = 0.5 a cubic
  // is (P0 + 3 C1 + 3 C2 + P3) / 8.
  node->setPosition(100, 50);
  node->runAction(BezierTo::create(3, BezierConfig{{250, 300}, {180, 150}, {0, 10}}));
  Node* by = Node::create();
  scene->addChild(by);
  by->setPosition(100, 50);
  by->runAction(BezierBy::create(3, BezierConfig{{150, 250}, {80, 100}, {-100, -40}}));  // the same path, relative
  // Splines through four points, three 1 s segments: at 1.5 s they are half-way between
  // (100, 0) and (100, 100). Tension 0 bulges outwards, tension 1 runs straight.
  const std::initializer_list<Vec2> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  Node* loose = Node::create();
  Node* tight = Node::create();
  for (Node* n : {loose, tight}) {
    scene->addChild(n);
    // A start away from the origin shows whether the points are added to the node's position or
    // taken as absolute.
    n->setPosition(10, 20);
  }
  loose->runAction(CardinalSplineBy::create(3, PointArray::create(square), 0));
  tight->runAction(CardinalSplineBy::create(3, PointArray::create(square), 1));

  run(1.0f);
  // After one of three segments the spline must pass through its second point, (100, 0), here
  // offset by the start (10, 20).
  EXPECT_NEAR(loose->getPositionX(), 110, 0.05f);
  EXPECT_NEAR(loose->getPositionY(), 20, 0.05f);
  run(0.5f);
  for (Node* n : {node, by}) {
    // x = (100 + 3 * 250 + 3 * 180 + 0) / 8 = 173.75 and y = (50 + 3 * 300 + 3 * 150 + 10) / 8 =
    // 176.25.
    EXPECT_NEAR(n->getPositionX(), 173.75f, 0.01f);
    EXPECT_NEAR(n->getPositionY(), 176.25f, 0.01f);
  }
  // With tension 0 the middle of a segment is (-P0 + 9 P1 + 9 P2 - P3) / 16, so x = 1800 / 16 =
  // 112.5 and y = (900 - 100) / 16 = 50.
  EXPECT_NEAR(loose->getPositionX(), 10 + 112.5f, 0.05f);
  EXPECT_NEAR(loose->getPositionY(), 20 + 50, 0.05f);
  // With tension 1 the tangents vanish, leaving the plain average of the two inner points, (100,
  // 50).
  EXPECT_NEAR(tight->getPositionX(), 10 + 100, 0.05f);
  EXPECT_NEAR(tight->getPositionY(), 20 + 50, 0.05f);
  run(1.5f);
  EXPECT_EQ(node->getPosition(), Vec2(0, 10));
  EXPECT_EQ(by->getPosition(), Vec2(0, 10));
  EXPECT_EQ(loose->getPosition(), Vec2(10, 120));
}

TEST_F(ActionsTest, ProgressFromToDrivesAPercentageTarget) {
  auto* bar = createWithInit<Bar>();
  scene->addChild(bar);
  // The action starts from its own 100 and not from the bar's current 0: half-way it reads 67.5,
  // where a start from 0 would give 17.5.
  bar->runAction(ProgressFromTo::create(0.5f, 100, 35));
  run(0.25f);
  EXPECT_NEAR(bar->pct, 67.5f, 0.2f);
  run(0.25f);
  EXPECT_EQ(bar->pct, 35.f);
}

struct EaseCase {
  float (*fn)(float);
  float t, expected;
};

// The curves are pure functions, so this suite does without the scene fixture.
class ActionsTest_Easing : public ::testing::TestWithParam<EaseCase> {};

TEST_P(ActionsTest_Easing, CurveAtKnownPoints) { EXPECT_NEAR(GetParam().fn(GetParam().t), GetParam().expected, 1e-5); }

// The in-out curves are sampled in both halves, as each half has its own formula: quadInOut gives
// 2 * 0.25^2 = 0.125 and 1 - 2 * 0.25^2 = 0.875.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionsTest_Easing,
    ::testing::Values(EaseCase{easing::sineIn, 0.5f, 1 - std::sqrt(0.5f)}, EaseCase{easing::sineOut, 0.5f, std::sqrt(0.5f)},
                      EaseCase{easing::sineInOut, 0.25f, 0.5f * (1 - std::sqrt(0.5f))},
                      EaseCase{easing::sineInOut, 0.5f, 0.5f}, EaseCase{easing::quadInOut, 0.25f, 0.125f},
                      EaseCase{easing::quadInOut, 0.75f, 0.875f},
                      // Back out overshoots: 1 + u^2 ((s + 1) u + s) with u = t - 1, s = 1.70158.
                      EaseCase{easing::backOut, 0.5f, 1.0876975f}, EaseCase{easing::backOut, 0.8f, 1.0464506f},
                      EaseCase{easing::sineIn, 1.f, 1.f}, EaseCase{easing::sineOut, 0.f, 0.f},
                      EaseCase{easing::backOut, 1.f, 1.f}, EaseCase{easing::quadInOut, 1.f, 1.f}));

TEST_F(ActionsTest, SequenceRunsMembersInTurnEvenWhenOneFrameSpansSeveral) {
  std::vector<std::string> calls;
  node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back("a"); }),
                                   MoveBy::create(0.5f, Vec2(0, 10)), CallFunc::create([&] { calls.push_back("b"); }),
                                   nullptr));
  // Steps by raw seconds instead of whole frames, so that the next step can cross the rest of the
  // first move, both callbacks and the second move. Time left over from one member has to pass on
  // to the next.
  sm->step(0.25f);
  EXPECT_EQ(node->getPosition(), Vec2(5, 0));
  sm->step(2.0f);  // everything left, in one frame, in order, on exact values
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestMember) {
  // The boss's entrance: members of different lengths, then the next step.
  bool next = false;
  node->setScale(0.2f);
  node->runAction(Sequence::create(
      Spawn::create(EaseSineOut::create(MoveTo::create(4, Vec2(200, 500))), EaseSineOut::create(ScaleTo::create(4, 1)),
                    EaseBackOut::create(RotateBy::create(4.5f, Vec3(-100, 0, 0))), nullptr),
      CallFunc::create([&] { next = true; }), nullptr));
  // The move and the scale are done at 4 s, but the rotation lasts until 4.5 s, so the callback
  // after the spawn must still wait.
  run(4.0f);
  EXPECT_EQ(node->getPosition(), Vec2(200, 500));
  EXPECT_FALSE(next);
  run(0.5f);
  EXPECT_TRUE(next);
  EXPECT_EQ(node->getRotation3D(), Vec3(-100, 0, 0));
}

TEST_F(ActionsTest, RepeatsOfRelativeMovesAccumulateAndForeverKeepsItsPeriod) {
  node->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 5));
  Node* spinner = Node::create();
  scene->addChild(spinner);
  // A patrol: there and back forever.
  auto* leg = MoveBy::create(1.0f, Vec2(0, 550));
  // The reverse is made from the same leg, so the two offsets cancel out and each 2 s lap ends
  // where it began.
  spinner->runAction(RepeatForever::create(Sequence::create(leg, leg->reverse(), nullptr)));
  run(10.5f);
  EXPECT_EQ(node->getPosition(), Vec2(5, 0));
  // One frame of this patrol covers about 9.2 units, so losing even a single frame at the turns
  // would break the tolerance.
  EXPECT_NEAR(spinner->getPositionY(), 275, 0.05f);  // 5 full laps and half a leg, no drift
  EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, ReversesUndoRelativeActions) {
  node->setPosition(10, 10);
  node->setRotation(5);
  // The members differ in length, so the reversed spawn must also last 0.8 s, with the rotation
  // undone within it.
  auto* there = Spawn::create(MoveBy::create(0.8f, Vec2(0, 120)), RotateBy::create(0.4f, 90.f), nullptr);
  node->runAction(Sequence::create(there, there->reverse(), nullptr));
  run(0.8f);
  EXPECT_EQ(node->getPosition(), Vec2(10, 130));
  run(0.8f);
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
  EXPECT_EQ(node->getRotation(), 5.f);
  // An absolute move does not know where it will start, so it has no reverse and callers must
  // expect null.
  EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
  auto* spline = CardinalSplineBy::create(1, PointArray::create({{0, 0}, {50, 20}, {80, -40}}), 0.5f);
  node->runAction(Sequence::create(spline, spline->reverse(), nullptr));
  run(2.0f);
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(ActionsTest, CallBacksMayStopEverythingOrRemoveTheNode) {
  int after = 0;
  // The callback stops the very sequence that is calling it, so the engine has to survive that and
  // must not go on to the next member.
  node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(5, 0)), CallFunc::create([&] { node->stopAllActions(); }),
                                   CallFunc::create([&] { ++after; }), nullptr));
  node->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
  run(1.0f);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(node->getPosition().x, 5.f);
  // The move climbs 100 units per second, so about 10 are expected; the bound leaves room for some
  // frames of delay.
  EXPECT_LT(node->getPosition().y, 20.f);  // stopped after 0.1 s

  Node* doomed = Node::create();
  scene->addChild(doomed);
  doomed->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; }),
                                     nullptr));
  run(0.5f);
  // Only the fixture's node is left. The count is asked of the scene because `doomed` must not be
  // touched once the node has removed itself.
  EXPECT_EQ(scene->getChildrenCount(), 1u);  // freed with its actions (ASan watches)
  EXPECT_EQ(after, 0);
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
  Action* a = MoveBy::create(1, Vec2(10, 0));
  a->setTag(7);
  node->runAction(a);
  node->runAction(RotateBy::create(1, 90.f));
  // Compares pointers: the node runs the very object it was given, not a copy.
  EXPECT_EQ(node->getActionByTag(7), a);
  // Stopped before any frame has passed, which is why x is still 0 at the end while the untagged
  // rotation completes.
  node->stopActionByTag(7);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  run(1.0f);
  EXPECT_EQ(node->getPositionX(), 0.f);
  EXPECT_EQ(node->getRotation(), 90.f);
}

TEST_F(ActionsTest, EasedMoveSequenceOfTheBossEndsSeventyHigher) {
  node->setPosition(200, 500);
  node->runAction(Sequence::create(EaseSineInOut::create(MoveBy::create(2, Vec2(200, 20))),
                                   EaseSineInOut::create(MoveBy::create(4, Vec2(-400, 30))),
                                   EaseSineInOut::create(MoveBy::create(2, Vec2(200, 20))), nullptr));
  // The moves last 2 + 4 + 2 = 8 s. The x offsets cancel out (200 - 400 + 200) and the y offsets
  // add up to 20 + 30 + 20 = 70.
  run(8.0f);
  EXPECT_EQ(node->getPosition(), Vec2(200, 570));
}
