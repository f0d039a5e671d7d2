/*
 * Puts battle scenes or bare layers on the process-wide scene manager, controllers and effect
 * manager. A full battle goes from seeding through scene creation and an immediate switch to a
 * lookup by tag; a bare stage instead hands one plain layer to the controllers and effects. Since
 * that state outlives each stage, a bare stage should be closed before its layer goes away.
 */
#include "BattleStage.h"

#include <memory>

#include "app/GameGlobal.h"
#include "app/GameResources.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "battle/MainScen.h"
#include "craft/GameEntity.h"
#include "craft/Player.h"
#include "effects/EffectManager.h"
#include "effects/ParticleManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace stage {

void setUpEngine(const std::string& assetDir, const std::string& dataDir) {
  qe::setLogMinPriority(qe::LogPriority::Error);
  auto* files = qe::FileUtils::getInstance();
  files->setAssetRoot(assetDir);
  files->setSearchPaths({"res"});
  qe::SettingsStore::getInstance()->setDirectory(dataDir);
  qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());
}

void stepFrames(int frames, float dt) {
  auto* sm = qe::SceneManager::getInstance();
  for (int i = 0; i < frames; ++i) sm->step(dt);
}

void runNow(qe::Scene* scene) {
  auto* sm = qe::SceneManager::getInstance();
  if (sm->getRunningScene())
    sm->replaceScene(scene);
  else
    sm->runWithScene(scene);
  // Carries out the switch here rather than in a later frame; startBattle looks up the running
  // scene straight after this returns.
  sm->applyPendingScene();
}

GameLayer* runningBattle() {
  qe::Scene* scene = qe::SceneManager::getInstance()->getRunningScene();
  qe::Node* hud = scene ? scene->getChildByTag(MainScen::kTag) : nullptr;
  return hud ? dynamic_cast<GameLayer*>(hud->getChildByTag(MainScen::kGameLayerTag)) : nullptr;
}

GameLayer* startBattle(unsigned seed) {
  // The flag is static, so a finished battle would leave it set for the next one. Seeding also
  // precedes createScene, so random draws made while building the scene follow `seed` too.
  GameLayer::isDie = false;
  qe::Random::seed(seed);
  qe::Scene* scene = MainScen::createScene();
  if (!scene) return nullptr;
  runNow(scene);
  GameLayer* layer = runningBattle();
  return layer && layer->getPlayer() ? layer : nullptr;
}

GameLayer* battleInProgress(unsigned seed) {
  if (!startBattle(seed)) return nullptr;
  stepFrames(kInProgressFrames);
  // Looked up again rather than kept from startBattle, because the stepped frames may have changed
  // the running scene. At the default step, 360 frames are 6 seconds of play.
  GameLayer* layer = runningBattle();
  Player* player = layer ? layer->getPlayer() : nullptr;
  if (!player) return nullptr;
  player->setHP(1e9f);
  return layer;
}

qe::Layer* openBareStage(qe::Scene* scene, bool battleAssets) {
  if (!scene) return nullptr;
  if (battleAssets) {
    loadBattleAtlases();
    registerBattleParticles();
  }
  EnemyController::showCaseEnemies.clear();
  qe::Layer* layer = qe::Layer::create();
  if (!layer) return nullptr;
  scene->addChild(layer);
  if (!BulletController::init(layer) || !EnemyController::init(layer)) return nullptr;
  EffectManager::setLayer(layer);
  return layer;
}

void returnCraftToPools() {
  auto& enemies = EnemyController::enemies;
  // Merging the shown craft into `enemies` lets one erase path serve both lists; the check keeps a
  // craft found in both from being erased twice.
  for (AirCraft* c : EnemyController::showCaseEnemies)
    if (!enemies.contains(c)) enemies.pushBack(c);
  EnemyController::showCaseEnemies.clear();
  for (AirCraft* c : enemies) {
    c->stopAllActions();
    c->unscheduleAllCallbacks();
  }
  // Backwards, so that removing entry i does not shift the ones still to be visited.
  for (int i = static_cast<int>(enemies.size()) - 1; i >= 0; --i) EnemyController::erase(i);
}

void closeBareStage() {
  returnCraftToPools();
  auto& bullets = BulletController::bullets;
  while (!bullets.empty()) BulletController::erase(static_cast<int>(bullets.size()) - 1);
  EffectManager::setLayer(nullptr);
}

}  // namespace stage
