// One frame of the scheduler and the action manager: 1,000 nodes on the running scene, each
// repeating a sequence of an eased move and a relative move, with no renderer. Reports the
// time per frame and the heap allocations per frame once the actions are under way.
// The second case adds a repeating timer and a per-frame update to every node.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kNodes = 1000;

struct Ticking : qe::Node {
  int ticks = 0, updates = 0;
  void tick(float) { ++ticks; }
  void update(float) override { ++updates; }
};

void runFrames(benchmark::State& state, bool withTimers) {
  qe::setLogMinPriority(qe::LogPriority::Error);
  qe::SceneManager::destroyInstance();
  auto* sm = qe::SceneManager::getInstance();
  qe::Scene* scene = qe::Scene::create();
  sm->runWithScene(scene);
  sm->applyPendingScene();
  for (int i = 0; i < kNodes; ++i) {
    auto* n = qe::createWithInit<Ticking>();
    n->setPosition(float(i % 40) * 16, float(i / 40) * 38);
    scene->addChild(n);
    // Periods differ per node so the sequences' member switches spread over the frames.
    const float d = 0.5f + float(i % 7) * 0.1f;
    n->runAction(qe::RepeatForever::create(qe::Sequence::create(
        qe::EaseSineInOut::create(qe::MoveTo::create(d, qe::Vec2(float(i % 40) * 16, 480))),
        qe::MoveBy::create(d, qe::Vec2(0, -60)))));
    if (withTimers) {
      n->schedule(&Ticking::tick, 0.1f);
      n->scheduleUpdate();
    }
  }
  for (int i = 0; i < 120; ++i) sm->step(kDt);  // past the first member switches
  size_t frames = 0, allocations = 0;
  for (auto _ : state) {
    const size_t before = bench::allocationCount();
    sm->step(kDt);
    allocations += bench::allocationCount() - before;
    ++frames;
  }
  state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(frames));
  state.counters["actions"] = benchmark::Counter(double(sm->getActionManager()->getNumberOfRunningActions()));
  qe::SceneManager::destroyInstance();
}

void BM_CoreFrame1000NodesEasedAndRelativeMoves(benchmark::State& state) { runFrames(state, false); }
void BM_CoreFrame1000NodesMovesTimersAndUpdates(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_CoreFrame1000NodesEasedAndRelativeMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoreFrame1000NodesMovesTimersAndUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace
