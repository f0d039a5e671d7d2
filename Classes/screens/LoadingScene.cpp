/*
 * Shows a progress screen while two independent streams of work run: texture requests that report
 * back through LoadingCallback, and update, which fills the object pools frame by frame. Only the
 * texture count decides when the battle is opened; the pools are not waited for. The progress
 * nodes are made before the first request goes out, as the callbacks write to them. Static flags
 * and counters outlive the screen, so a later one repeats the texture requests but not the sounds,
 * particles or pool objects already dealt with.
 */
#include "screens/LoadingScene.h"

#include <cstdio>

#include "app/DrawOrder.h"
#include "app/GameResources.h"
#include "craft/Bullets.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "battle/GameControllersPools.h"
#include "craft/GameEntity.h"
#include "battle/MainScen.h"
#include "effects/ParticleManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"

int LoadingScene::audioloaded = 0;
int LoadingScene::particleloaded = 0;
int LoadingScene::updatecount = 0;
// Progress of the pool building, shared by all loading screens. If one screen ends after 3 of 5
// objects of a kind, the next builds the remaining 2.
int LoadingScene::m_curPreload_fodder_count = 0;
int LoadingScene::m_curPreload_fodderL_count = 0;
int LoadingScene::m_curPreload_BigDude_count = 0;
int LoadingScene::m_curPreload_Missile_count = 0;
int LoadingScene::m_curPreload_Boss_count = 0;

namespace {

// Distance the thumb moves per finished texture, whatever the total: from x = 100, ten textures
// bring it to 340. A longer or shorter texture list therefore changes where it ends.
constexpr float kThumbStep = 24;

// The pool's own reference: a recycled craft lives for the rest of the process.
template <class T>
void keepInPool(qe::Vector<T*>& pool, T* object) {
  // A failed build leaves the pool as it was.
  if (!object) return;
  object->retain();
  pool.pushBack(object);
}

}  // namespace

qe::Scene* LoadingScene::createScene() {
  qe::Scene* scene = qe::Scene::create();
  if (!scene) return nullptr;
  // The scene is returned even without the layer; null only means that the scene itself could not
  // be made.
  if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
  return scene;
}

LoadingScene* LoadingScene::create() { return qe::createWithInit<LoadingScene>(); }

bool LoadingScene::init() {
  if (!Layer::init()) return false;
  // Comes first because it loads the atlases: the sprites here need theirs at once, and the
  // missiles need theirs when update starts building.
  InitBk();
  InitCoco();
  LoadingResource();
  scheduleUpdate();
  return true;
}

void LoadingScene::InitBk() {
  const qe::Size vs = qe::SceneManager::getInstance()->getVisibleSize();
  qe::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("LPlist.plist", "LPlist.png");
  // The missiles built ahead below take their smoke and flare from the atlas the level
  // cards add; this screen may be reached without them (started by name), so add it too.
  qe::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Particle.plist", "Particle.png");

  if (qe::Sprite* bk = qe::Sprite::createWithSpriteFrameName("loading_bk.png")) {
    bk->setPosition(qe::Vec2(vs.width / 2, vs.height / 2));
    addChild(bk, 0);
  }
  _percentLabel = qe::Label::createWithBMFont("num.fnt", "0%");
  if (_percentLabel) {
    _percentLabel->setName("percent");
    _percentLabel->setPosition(qe::Vec2(vs.width / 2, vs.height / 2 + 170));
    addChild(_percentLabel, 1);
  }
  if (qe::Sprite* track = qe::Sprite::createWithSpriteFrameName("loading_progress_bk.png")) {
    track->setPosition(qe::Vec2(vs.width / 2, vs.height / 2 + 300));
    addChild(track, 0);
  }
  _progressThumb = qe::Sprite::createWithSpriteFrameName("loading_progress_thumb.png");
  if (_progressThumb) {
    _progressThumb->setPosition(qe::Vec2(100, vs.height / 2 + 320));
    addChild(_progressThumb, 0);
  }
}

void LoadingScene::InitCoco() {
  const qe::Size vs = qe::SceneManager::getInstance()->getVisibleSize();
  EffectSprite3D* craft = EffectSprite3D::createFromObjFileAndTexture("1.c3b", "planeG.jpg");
  // The turning model is decoration: without it the loading goes on.
  if (!craft) return;
  craft->setName("craft");
  craft->setRotation3D(qe::Vec3(-90, 0, 180));
  craft->setPosition(qe::Vec2(vs.width / 2, vs.height / 2 - 150));
  GameEntity::UseOutlineEffect(craft, 0.03f, qe::Color3B(0, 0, 0));
  addChild(craft, 1);
  craft->runAction(qe::RepeatForever::create(qe::RotateBy::create(0.8f, qe::Vec3(0, 360, 0))));
  craft->setGlobalZOrder(draw_depth::kLoadingCraft);
}

void LoadingScene::LoadingResource() {
  if (particleloaded == 0) LoadingParticle();
  // The flag also covers the music start in LoadingMusic, so a second loading screen in the same
  // process does not start the track again.
  if (audioloaded == 0) LoadingMusic();
  LoadingPic();
}

void LoadingScene::LoadingParticle() {
  particleloaded = 1;
  // The same eight definitions, in the same order, that a battle started without this
  // screen falls back on; whichever runs first registers them.
  registerBattleParticles();
}

void LoadingScene::LoadingMusic() {
  audioloaded = 1;
  auto* audio = qe::AudioEngine::getInstance();
  audio->preloadEffect("explodeEffect.mp3");
  audio->preloadEffect("hit.mp3");
  audio->preloadEffect("boom2.mp3");
  audio->preloadEffect("boom.mp3");
  audio->preloadBackgroundMusic("Orbital Colossus_0.mp3");
  // "isMusic" true means the player switched the music off.
  if (!qe::SettingsStore::getInstance()->getBoolForKey("isMusic", false)) {
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("Flux2.mp3", true);
  }
}

// The number of files requested has to equal _total. With fewer callbacks the count would never
// reach it and the battle would not open.
void LoadingScene::LoadingPic() {
  auto* cache = qe::TextureCache::getInstance();
  for (const char* file : kBattleTextures) {
    // The request may complete after a host or test has thrown the scene away; the
    // reference keeps the layer alive until then.
    qe::RefPtr<LoadingScene> self(this);
    // The lambda holds its own copy of the reference, so each outstanding request keeps the layer
    // alive separately.
    cache->addImageAsync(file, [self](qe::Texture2D* texture) { self->LoadingCallback(texture); });
  }
}

void LoadingScene::LoadingCallback(qe::Texture2D*) {
  ++_loadedCount;
  // The cast drops the fraction: with a total of 8, say, the third texture gives 37.5 and shows
  // 37%. The last one gives exactly 100.
  const int percent = static_cast<int>(static_cast<float>(_loadedCount) / static_cast<float>(_total) * 100.0f);
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  if (_percentLabel) _percentLabel->setString(text);
  if (_progressThumb) _progressThumb->runAction(qe::MoveBy::create(0.01f, qe::Vec2(kThumbStep, 0)));
  // Equality, not "at least", so the change of scene is scheduled once, by the last callback.
  if (_loadedCount == _total) GotoNextScene();
}

// The one-second delay keeps the finished display up and gives update more frames for the pools.
void LoadingScene::GotoNextScene() { scheduleOnce(&LoadingScene::RunNextScene, 1.0f); }

void LoadingScene::RunNextScene(float) {
  // This takes the label and the thumb away while their pointers stay set, so it may run only
  // after the last texture callback.
  removeAllChildren();
  qe::Scene* battle = MainScen::createScene();
  if (!battle) return;
  if (qe::Scene* flip = qe::TransitionZoomFlip::create(1.0f, battle)) {
    qe::SceneManager::getInstance()->replaceScene(flip);
  } else {
    qe::SceneManager::getInstance()->replaceScene(battle);
  }
}

void LoadingScene::LoadingEnemy(int type) {
  // The kinds of the enemy registry the table has built ahead.
  if (entityKind(type).preload > 0) craft_pools::buildAhead(type);
}

// Unlike the enemies, missiles go straight into the bullet controller's list, and no preload count
// is checked here: update alone limits how many are made.
void LoadingScene::LoadingBullet(int kind) {
  if (kind == kMissile) keepInPool(BulletController::_missilePool, Missile::create());
}

// The branches form a queue: a kind is reached only when those before it are complete. With 2
// fodder and 1 leader to build, say, frames one and two make the fodder and frame three the
// leader. Once the boss count is reached too, the next call builds nothing and stops the updates.
void LoadingScene::update(float) {
  ++updatecount;
  qe::log(qe::LogPriority::Debug, "LoadingScene", "updateCount:%d........", updatecount);
  // How many of each: the table of kinds' preload column.
  if (m_curPreload_fodder_count < entityKind(kFodder).preload) {
    LoadingEnemy(kFodder);
    // Counts attempts, not successes, so a kind that cannot be built does not hold up the ones
    // after it.
    ++m_curPreload_fodder_count;
  } else if (m_curPreload_fodderL_count < entityKind(kFodderLeader).preload) {
    LoadingEnemy(kFodderLeader);
    ++m_curPreload_fodderL_count;
  } else if (m_curPreload_BigDude_count < entityKind(kBigDude).preload) {
    LoadingEnemy(kBigDude);
    ++m_curPreload_BigDude_count;
  } else if (m_curPreload_Missile_count < entityKind(kMissile).preload) {
    LoadingBullet(kMissile);
    ++m_curPreload_Missile_count;
  } else if (m_curPreload_Boss_count >= entityKind(kBoss).preload) {
    unscheduleUpdate();
  } else {
    LoadingEnemy(kBoss);
    ++m_curPreload_Boss_count;
  }
}
