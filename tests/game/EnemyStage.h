#pragma once
// A bare battle stage for the enemy tests: one layer in the running scene registered as
// the parent of projectiles, enemies and effects, with the battle's particle definitions
// and atlases loaded. Lists and pools are process-wide, so each case starts by emptying
// the live lists (pools keep whatever earlier cases returned; tests do not rely on them
// being empty unless they say so).
#include <cmath>

#include "effects/EffectManager.h"
#include "battle/GameControllers.h"
#include "app/GameResources.h"
#include "GameTestEnv.h"
#include "effects/ParticleManager.h"
#include "craft/GameEntity.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

// Every craft still on stage goes back to its pool, at rest, the way a battle that is left
// returns them: the shared tear-down only empties the lists, which would strand the
// permanent reference each pooled craft carries (the sanitizer build reports those).
inline void returnCraftToPools() {
  auto& enemies = EnemyController::enemies;
  for (AirCraft* c : EnemyController::showCaseEnemies)
    if (!enemies.contains(c)) enemies.pushBack(c);
  EnemyController::showCaseEnemies.clear();
  for (AirCraft* c : enemies) {
    c->stopAllActions();
    c->unscheduleAllCallbacks();
  }
  for (int i = static_cast<int>(enemies.size()) - 1; i >= 0; --i) EnemyController::erase(i);
}

class EnemyStage : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    beforeAssets();
    if (IsSkipped()) return;
    loadBattleAtlases();
    registerBattleParticles();
    EnemyController::showCaseEnemies.clear();
    layer_ = qe::Layer::create();
    scene()->addChild(layer_);
    ASSERT_TRUE(BulletController::init(layer_));
    ASSERT_TRUE(EnemyController::init(layer_));
    EffectManager::setLayer(layer_);
  }
  void TearDown() override {
    returnCraftToPools();
    GameTestEnv::TearDown();
  }

  qe::Layer* layer() const { return layer_; }
  // A stage that draws for real swaps the renderer here, before any texture is made.
  virtual void beforeAssets() {}

 private:
  qe::Layer* layer_ = nullptr;
};

inline bool near(qe::Vec2 a, qe::Vec2 b, float eps = 0.02f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}
