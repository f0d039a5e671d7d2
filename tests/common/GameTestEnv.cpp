/*
 * Gives each test a first-run game and tears it down again, because settings, audio, renderer,
 * random generator, controllers and the battle flag are process-wide. SetUp prepares these
 * services before it runs an empty scene; the stepping helpers then drive the scene manager and
 * keep `scene_` in line with it. Test code can switch scenes through runScene or by letting the
 * game do so during a step.
 */
#include "GameTestEnv.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

void GameTestEnv::SetUp() {
  char tmpl[] = "/tmp/qarvo-game-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dataDir_ = tmpl;

  auto* files = qe::FileUtils::getInstance();
  files->setAssetRoot(QARVO_ASSET_DIR);
  files->setSearchPaths({"res"});

  // Dropping the instance first means values held by an earlier store cannot carry over into the
  // new directory.
  qe::SettingsStore::destroyInstance();
  qe::SettingsStore::getInstance()->setDirectory(dataDir_);

  qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());
  auto* renderer = qe::Renderer::getInstance();
  // An installed null backend is kept; only a different one, or none, is replaced.
  if (!dynamic_cast<qe::NullBackend*>(renderer->getBackend())) {
    renderer->setBackend(std::make_unique<qe::NullBackend>());
  }

  qe::Random::seed(kSeed);

  // A first run of the game: no battle over, fresh global state, no stale observers.
  GameLayer::isDie = false;
  GameGlobal::purgeGlobalInstance();
  qe::NotificationCentre::destroyInstance();

  auto* sm = qe::SceneManager::getInstance();
  sm->setRenderer(renderer);
  runScene(qe::Scene::create());
}

void GameTestEnv::TearDown() {
  // The scene manager goes before the controllers, notification centre and store, so nodes
  // destroyed with it can still reach them.
  qe::SceneManager::destroyInstance();
  BulletController::reset();
  EnemyController::reset();
  qe::NotificationCentre::destroyInstance();
  GameGlobal::purgeGlobalInstance();
  GameLayer::isDie = false;
  qe::SettingsStore::destroyInstance();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void GameTestEnv::runScene(qe::Scene* scene) {
  auto* sm = qe::SceneManager::getInstance();
  if (sm->getRunningScene()) {
    sm->replaceScene(scene);
  } else {
    sm->runWithScene(scene);
  }
  sm->applyPendingScene();
  scene_ = scene;
}

void GameTestEnv::step(int frames, float dt) {
  auto* sm = qe::SceneManager::getInstance();
  for (int i = 0; i < frames; ++i) sm->step(dt);
  // A frame may itself replace the running scene, so the pointer is read back after stepping.
  scene_ = sm->getRunningScene();
}

void GameTestEnv::advance(float seconds, float dt) {
  // Rounds to the nearest frame: 0.5 s at 1/60 gives about 30.5, cut to 30. Without the added
  // half, a quotient just under 30 would lose a frame.
  const int frames = static_cast<int>(seconds / dt + 0.5f);
  step(frames, dt);
}

namespace {
struct InFrame : qe::Node {
  std::function<void()> fn;
  void update(float) override {
    if (fn) fn();
    // Cleared after the call, so further updates of this node do nothing.
    fn = nullptr;
  }
};
}  // namespace

void GameTestEnv::stepCalling(const std::function<void()>& fn, float dt) {
  // This reference keeps the node valid for removeFromParent below, even if `fn` replaces the
  // scene that holds it.
  qe::RefPtr<InFrame> caller(qe::createWithInit<InFrame>());
  caller->fn = fn;
  scene_->addChild(caller.get());
  caller->scheduleUpdate();
  step(1, dt);
  caller->removeFromParent();
}

qe::SettingsStore* GameTestEnv::store() const { return qe::SettingsStore::getInstance(); }

qe::NullAudioBackend* GameTestEnv::audio() const { return qe::AudioEngine::getInstance()->getNullBackend(); }
