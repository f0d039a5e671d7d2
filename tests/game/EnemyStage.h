#pragma once
// A bare battle stage for the enemy tests (see stage/BattleStage.h): one layer in the
// running scene registered as the parent of projectiles, enemies and effects, with the
// battle's particle definitions and atlases loaded. Lists and pools are process-wide, so
// each case starts by emptying the live lists (pools keep whatever earlier cases returned;
// tests do not rely on them being empty unless they say so).
#include <cmath>

#include "BattleStage.h"
#include "GameTestEnv.h"
#include "app/GameResources.h"
#include "battle/GameControllers.h"
#include "craft/GameEntity.h"
#include "effects/EffectManager.h"
#include "effects/ParticleManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Types.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using stage::returnCraftToPools;

class EnemyStage : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    beforeAssets();
    if (IsSkipped()) return;
    layer_ = stage::openBareStage(scene(), battleAssets());
    ASSERT_NE(layer_, nullptr);
  }
  void TearDown() override {
    stage::closeBareStage();
    GameTestEnv::TearDown();
  }

  qe::Layer* layer() const { return layer_; }
  // A stage that draws for real swaps the renderer here, before any texture is made.
  virtual void beforeAssets() {}
  // The stages of the collision pass and the player do without the battle's atlases.
  virtual bool battleAssets() const { return true; }

 private:
  qe::Layer* layer_ = nullptr;
};

inline bool near(qe::Vec2 a, qe::Vec2 b, float eps = 0.02f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}
