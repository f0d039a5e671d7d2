// One frame of a running battle on the null renderer: the battle layer's frame loop with
// the turret pass, map scrolling and the collision pass, plus the scheduler, actions and
// the scene visit around it. The battle is rebuilt (outside the timing) every ten seconds
// of game time so the frames measured stay those of a battle in progress (the craft is
// made too tough to fall, since nobody steers it). Three draws:
// the recording null renderer the tests use, the same without its call log, and none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "battle/MainScen.h"
#include "craft/Player.h"
#include "QuietBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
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
    qe::setLogMinPriority(qe::LogPriority::Error);
    auto* files = qe::FileUtils::getInstance();
    files->setAssetRoot(QARVO_ASSET_DIR);
    files->setSearchPaths({"res"});
    char tmpl[] = "/tmp/qarvo-bench-XXXXXX";
    if (mkdtemp(tmpl)) qe::SettingsStore::getInstance()->setDirectory(tmpl);
    qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());
  }
  if (draw == Draw::Quiet)
    qe::Renderer::getInstance()->setBackend(std::make_unique<bench::QuietBackend>());
  else
    qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
  qe::SceneManager::getInstance()->setRenderer(draw == Draw::None ? nullptr : qe::Renderer::getInstance());
}

void startBattle() {
  GameLayer::isDie = false;
  qe::Random::seed(7);
  auto* sm = qe::SceneManager::getInstance();
  qe::Scene* scene = MainScen::createScene();
  if (sm->getRunningScene()) {
    sm->replaceScene(scene);
  } else {
    sm->runWithScene(scene);
  }
  // Past the entrance, so the player steers and the first waves are in.
  for (int i = 0; i < 360; ++i) sm->step(kDt);
  // Nobody dodges here: left as it is, the craft goes down about ten seconds in and the
  // rest of the measured frames would be those of a battle that has stopped. Hits still
  // land (flash, bar), they just never end the battle.
  auto* hud = sm->getRunningScene()->getChildByTag(MainScen::kTag);
  auto* layer = hud ? dynamic_cast<GameLayer*>(hud->getChildByTag(MainScen::kGameLayerTag)) : nullptr;
  if (Player* player = layer ? layer->getPlayer() : nullptr) player->setHP(1e9f);
}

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
