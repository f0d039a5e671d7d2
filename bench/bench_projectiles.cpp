// One battle-layer frame with 300 projectiles in flight, on the null renderer: the turret
// pass, the map scroll, the collision pass (moves, hit tests, missile homing) and the
// scene's draw. Reports the time per frame and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "AllocationCounter.h"
#include "BattleStage.h"
#include "QuietBackend.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "craft/Bullets.h"
#include "craft/Player.h"
#include "engine/base/Random.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Battle {
  std::string dataDir;
  GameLayer* layer = nullptr;
  Player* player = nullptr;

  explicit Battle(bool quietRenderer) {
    char tmpl[] = "/tmp/qarvo-bench-XXXXXX";
    dataDir = mkdtemp(tmpl);
    stage::setUpEngine(QARVO_ASSET_DIR, dataDir);
    if (quietRenderer)
      qe::Renderer::getInstance()->setBackend(std::make_unique<bench::QuietBackend>());
    else
      qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
    qe::SceneManager::getInstance()->setRenderer(qe::Renderer::getInstance());
    layer = stage::startBattle(7);
    if (!layer) return;
    // Only the frame itself: no waves, no turret fire, no automatic guns.
    layer->unschedule(&GameLayer::gameMaster);
    layer->unschedule(&GameLayer::tankShoot);
    layer->unschedule(&GameLayer::htankShoot);
    stage::stepFrames(180);  // past the entrance
    player = layer->getPlayer();
    if (player) player->stop();
  }
  ~Battle() {
    qe::SceneManager::destroyInstance();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  // 140 player shots, 140 hostile shots away from the player, 20 missiles; slow enough to
  // stay in the field, so the count holds while the frames run.
  void fill() {
    qe::Random::seed(11);
    for (int i = 0; i < 140; ++i)
      BulletController::spawnBullet(kPlayerBullet, {qe::Random::rand01() * 600 + 20, qe::Random::rand01() * 900 + 40},
                                    {qe::Random::randMinus1_1() * 5, qe::Random::randMinus1_1() * 5});
    for (int i = 0; i < 140; ++i)
      BulletController::spawnBullet(i % 2 ? kBullet : kTKBullet,
                                    {qe::Random::rand01() * 600 + 20, qe::Random::rand01() * 400 + 550},
                                    {qe::Random::randMinus1_1() * 5, qe::Random::randMinus1_1() * 5});
    topUpMissiles();
  }
  // Missiles accelerate out of the field; bring them back from the pool as they go.
  void topUpMissiles() {
    while (BulletController::bullets.size() < 300) {
      Bullet* m = BulletController::spawnBullet(kMissile, {qe::Random::rand01() * 600 + 20, 300},
                                                {qe::Random::randMinus1_1() * 200, -200});
      if (!m) break;
      m->setRotation(qe::Random::randMinus1_1() * 45);
    }
  }
  // The slow shots turn back now and then so they never drift out.
  void turnShotsAround() {
    for (Bullet* b : BulletController::bullets)
      if (b->getType() != kMissile) b->setVector(b->getVector() * -1.0f);
  }
};

enum class Draw { Recorded, Quiet, None };

// Recorded: the whole frame including the draw on the null renderer, which logs every
// call it gets, so its own bookkeeping counts too; Quiet: the same draw without the log;
// None: the simulation alone.
void runFrames(benchmark::State& state, Draw draw) {
  Battle battle(draw == Draw::Quiet);
  if (!battle.layer || !battle.player) {
    state.SkipWithError("the battle scene could not be built (assets missing?)");
    return;
  }
  battle.fill();
  auto* sm = qe::SceneManager::getInstance();
  if (draw == Draw::None) sm->setRenderer(nullptr);
  for (int i = 0; i < 120; ++i) {  // warm the pools, the scheduler and the render queues
    sm->step(kDt);
    battle.topUpMissiles();
  }
  size_t frames = 0, allocations = 0, inFlight = 0;
  for (auto _ : state) {
    const size_t before = bench::allocationCount();
    sm->step(kDt);
    allocations += bench::allocationCount() - before;
    inFlight += BulletController::bullets.size();
    state.PauseTiming();
    battle.topUpMissiles();
    if (++frames % 600 == 0) battle.turnShotsAround();
    state.ResumeTiming();
  }
  state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(frames));
  state.counters["projectiles"] = benchmark::Counter(double(inFlight) / double(frames));
  if (draw != Draw::None) state.counters["draws/frame"] = benchmark::Counter(qe::Renderer::getInstance()->getDrawCalls());
}

void BM_BattleFrame300Projectiles(benchmark::State& state) { runFrames(state, Draw::Recorded); }
void BM_BattleFrame300ProjectilesQuietDraw(benchmark::State& state) { runFrames(state, Draw::Quiet); }
void BM_BattleFrame300ProjectilesNoDraw(benchmark::State& state) { runFrames(state, Draw::None); }
BENCHMARK(BM_BattleFrame300Projectiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrame300ProjectilesQuietDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrame300ProjectilesNoDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
