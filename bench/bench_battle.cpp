// One frame of a running battle on the null renderer: the battle layer's frame loop with
// the turret pass, map scrolling and the collision pass, plus the scheduler, actions and
// the scene visit around it. The battle is the stage's battle in progress
// (stage/BattleStage.h: past the entrance, the craft too tough to fall, since nobody steers
// it), rebuilt outside the timing every ten seconds of game time. Three draws:
// the recording null renderer the tests use, the same without its call log, and none.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "BattleStage.h"
#include "QuietBackend.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"


namespace {

constexpr float kDt = 1.0f / 60;

enum class Draw { Recorded, Quiet, None };

void setUpEngine(Draw draw) {
  static bool done = false;
  if (!done) {
    done = true;
    char tmpl[] = "/tmp/qarvo-bench-XXXXXX";
    stage::setUpEngine(QARVO_ASSET_DIR, mkdtemp(tmpl) ? tmpl : "/tmp");
  }
  if (draw == Draw::Quiet)
    qe::Renderer::getInstance()->setBackend(std::make_unique<bench::QuietBackend>());
  else
    qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
  qe::SceneManager::getInstance()->setRenderer(draw == Draw::None ? nullptr : qe::Renderer::getInstance());
}

// The battle in progress the stage builds (and its test checks).
void startBattle() { stage::battleInProgress(7); }

void runFrames(benchmark::State& state, Draw draw) {
  setUpEngine(draw);
  startBattle();
  auto* sm = qe::SceneManager::getInstance();
  auto* renderer = qe::Renderer::getInstance();
  int frames = 0;
  uint64_t allocs = 0, drawCalls = 0, overFrames = 0;
  for (auto _ : state) {
    if (++frames % 600 == 0) {
      state.PauseTiming();
      startBattle();
      state.ResumeTiming();
    }
    const uint64_t before = bench::allocationCount();
    sm->step(kDt);
    allocs += bench::allocationCount() - before;
    drawCalls += renderer->getDrawCalls();
    if (GameLayer::isDie) ++overFrames;
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
  if (draw != Draw::None)
    state.counters["draws/frame"] = benchmark::Counter(static_cast<double>(drawCalls) / frames);
  state.counters["bullets"] = static_cast<double>(BulletController::bullets.size());
  state.counters["enemies"] = static_cast<double>(EnemyController::enemies.size());
  if (overFrames) state.SkipWithError("the battle ended during the measured frames");
}

void BM_BattleFrame(benchmark::State& state) { runFrames(state, Draw::Recorded); }
void BM_BattleFrameQuietDraw(benchmark::State& state) { runFrames(state, Draw::Quiet); }
void BM_BattleFrameNoDraw(benchmark::State& state) { runFrames(state, Draw::None); }
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrameQuietDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrameNoDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
