/*
 * Builds the user's craft and runs its steering, guns and damage. Touch drags call steer at once,
 * while controller events just store key and stick values that update passes to steer. steer adds
 * bank to targetAngle and moves the craft; update eases that angle back to level and shows it. The
 * guns are scheduled callbacks: shoot runs from init on, shootMissile when a caller schedules it,
 * and stop cancels both. A lethal hurt calls die, which sets the lost-battle flag that
 * Fodder::shoot also reads.
 */
#include "craft/Player.h"

#include <algorithm>
#include <cmath>

#include "app/DrawOrder.h"
#include "craft/Bullets.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "battle/MainScen.h"
#include "effects/ParticleManager.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/ProgressBar.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/JsonWriter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

const float Player::rollSpeed = 1.5f;
const float Player::returnSpeed = 10.0f;
const float Player::maxRoll = 75.0f;
const float Player::rollReturnThreshold = 1.02f;
bool Player::invulnerable = false;

namespace {

struct CraftLook {
  const char* model;
  const char* texture;
  float scale;
  qe::Vec3 rotation;
  qe::Vec2 leftTrail, rightTrail;
};

// psel 1 and 2 pick their own rows; any other stored value, negative ones included, falls back to
// row 0 instead of reading outside the table.
const CraftLook& craftFor(int psel) {
  static const CraftLook kLooks[] = {
      {"1.c3b", "Fuse_B.jpg", 0.8f, {90, 180, 0}, {-73, 23}, {73, 25}},
      {"11.c3b", "11hao.jpg", 3.8f, {190, 177, 0}, {-78, 5}, {78, 5}},
      {"1.c3b", "planeG.jpg", 0.8f, {90, 180, 0}, {-73, 23}, {73, 25}},
  };
  return kLooks[(psel == 1 || psel == 2) ? psel : 0];
}

qe::Vec2 clampToScreen(qe::Vec2 p) {
  return {std::clamp(p.x, 0.0f, 640.0f), std::clamp(p.y, 0.0f, 960.0f)};
}

void hideNode(qe::Node* node) {
  if (node) node->setVisible(false);
}

qe::Scene* runningScene() {
  qe::SceneManager* sm = qe::SceneManager::peekInstance();
  return sm ? sm->getRunningScene() : nullptr;
}

}  // namespace

Player* Player::create() { return qe::createWithInit<Player>(); }

bool Player::init() {
  if (!AirCraft::init()) return false;
  // The loading screen registers the particle definitions before the first battle; a
  // battle started without it (straight into the battle scene) registers them here, in
  // the same order. Keys already there are left alone.
  registerBattleParticles();
  const int psel = qe::SettingsStore::getInstance()->getIntegerForKey("Psel", 0);
  const CraftLook& look = craftFor(psel);
  EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture(look.model, look.texture);
  // Failing here, before a listener or schedule is registered, leaves nothing that points at a
  // craft which is not going to be used.
  if (!model) return false;
  _Model = model;

  targetAngle = 0;
  _trailOffset = look.leftTrail;
  _rTrailOffset = look.rightTrail;
  model->setScale(look.scale);
  model->setRotation3D(look.rotation);
  model->setGlobalZOrder(draw_depth::kPlayer);
  addChild(model);

  _radius = 40;
  // A life number of 3 gives 130 hit points.
  _HP = 100 + 10 * GameGlobal::getGlobalInstance()->getCurrentLifeNum();
  _alive = true;
  _missileCounter = 0;

  qe::EventDispatcher* dispatcher = qe::SceneManager::getInstance()->getEventDispatcher();
  auto* touch = qe::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](qe::Touch* t, qe::Event* e) { return onTouchBegan(t, e); };
  touch->onTouchMoved = [this](qe::Touch* t, qe::Event* e) { onTouchMoved(t, e); };
  touch->onTouchEnded = [this](qe::Touch* t, qe::Event* e) { onTouchEnded(t, e); };
  // The callbacks hold a bare this, so the listener is registered against this node and must not
  // outlive it.
  dispatcher->addEventListenerWithSceneGraphPriority(touch, this);

  // Computed in double, used as float: level 3 is 0.9 s.
  const float interval =
      static_cast<float>(0.3 + 0.2 * GameGlobal::getGlobalInstance()->getBullSpeed());
  schedule(&Player::shoot, interval, qe::Scheduler::REPEAT_FOREVER, 0.0f);

  // Engine flame under the craft; rolls with it.
  ParticleManager* pm = ParticleManager::getInstance();
  if (pm->hasPlistData("engine")) {
    if (auto* flame = qe::ParticleSystem::create(pm->GetPlistData("engine"))) {
      flame->setDefinitionName("engine");
      if (qe::SpriteFrame* frame =
              qe::SpriteFrameCache::getInstance()->getSpriteFrameByName("engine2.jpg"))
        flame->setTextureWithRect(frame->getTexture(), frame->getRect());
      flame->setPosition(qe::Vec2(-5, -70));
      flame->setScale(0.6f);
      addChild(flame);
    }
  }

  auto* pad = qe::EventListenerController::create();
  pad->onKeyDown = [this](qe::Controller* c, int k, qe::Event* e) { onKeyDown(c, k, e); };
  pad->onKeyUp = [this](qe::Controller* c, int k, qe::Event* e) { onKeyUp(c, k, e); };
  pad->onAxisEvent = [this](qe::Controller* c, int k, qe::Event* e) { onAxisEvent(c, k, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(pad, this);
  dispatcher->startControllerDiscovery();

  keyX = keyY = axisX = axisY = 0;
  return true;
}

// ---- steering ----------------------------------------------------------------------------

void Player::steer(qe::Vec2 offset) {
  // The bank grows more slowly the further the craft leans. A step of 10 to the right adds 15.3
  // degrees from level, but 0.3 at 75, where the factor is 1.02 - 1. The limit of maxRoll is
  // applied later, in update.
  setTargetAngle(targetAngle +
                 offset.x * rollSpeed * (rollReturnThreshold - std::fabs(targetAngle) / maxRoll));
  // The screen clamp limits the move but not the bank, so pushing against an edge still tilts the
  // craft.
  setPosition(clampToScreen(getPosition() + offset));
}

// Accepts a touch wherever it lands: dragging is relative, so onTouchMoved needs the delta alone.
bool Player::onTouchBegan(qe::Touch*, qe::Event*) { return true; }

void Player::onTouchMoved(qe::Touch* touch, qe::Event*) { steer(touch->getDelta()); }

void Player::onTouchEnded(qe::Touch*, qe::Event*) {}

// Stores the key's value for onKeyRepeat to use while it is held. Opposite directions share one
// field, so the later press wins, and a null controller counts as 0.
void Player::onKeyDown(qe::Controller* controller, int keyCode, qe::Event*) {
  const float v = controller ? controller->getKeyStatus(keyCode).value : 0.0f;
  switch (keyCode) {
    case qe::ControllerKey::BUTTON_DPAD_UP: keyY = v; break;
    case qe::ControllerKey::BUTTON_DPAD_DOWN: keyY = -v; break;
    case qe::ControllerKey::BUTTON_DPAD_LEFT: keyX = -v; break;
    case qe::ControllerKey::BUTTON_DPAD_RIGHT: keyX = v; break;
    default: break;
  }
}

void Player::onKeyUp(qe::Controller*, int keyCode, qe::Event*) {
  switch (keyCode) {
    case qe::ControllerKey::BUTTON_DPAD_UP:
    case qe::ControllerKey::BUTTON_DPAD_DOWN: keyY = 0; break;
    case qe::ControllerKey::BUTTON_DPAD_LEFT:
    case qe::ControllerKey::BUTTON_DPAD_RIGHT: keyX = 0; break;
    default: break;
  }
}

void Player::onAxisEvent(qe::Controller* controller, int keyCode, qe::Event*) {
  const float v = controller ? controller->getKeyStatus(keyCode).value : 0.0f;
  if (keyCode == qe::ControllerKey::JOYSTICK_RIGHT_X) axisY = v;        // 1002
  else if (keyCode == qe::ControllerKey::JOYSTICK_RIGHT_Y) axisX = -v;  // 1003
}

// Runs on every update, whether or not a stick is held. At rest the offset is (0, 0), which adds
// no bank and no movement; a full push is a step of 15 units.
void Player::onAxisRepeat() { steer(qe::Vec2(axisX * 15, axisY * -15)); }

void Player::onKeyRepeat() { steer(qe::Vec2(keyX * 15, keyY * 15)); }

void Player::update(float dt) {
  // The share of the angle removed is larger near level. At 30 degrees and dt 1/60 the factor is 1
  // - 0.1667 * 0.62, about 0.897, which leaves about 26.9 degrees; at 75 the last bracket is just
  // 0.02, so the angle creeps to 74.75.
  float a = targetAngle * (1 - dt * returnSpeed * (rollReturnThreshold - std::fabs(targetAngle) / maxRoll));
  a = std::clamp(a, -75.0f, maxRoll);
  setRotation3D(qe::Vec3(std::fabs(a) * 0.15f, a, 0));
  // Read back before the held input steers, so input handled below tilts the craft in the next
  // update.
  targetAngle = getRotation3D().y;
  onAxisRepeat();
  onKeyRepeat();
}

void Player::setPosition(qe::Vec2 pos) {
  // update reaches this twice a frame through steer even without input, so an unchanged position
  // returns before the trails are touched.
  if (pos == getPosition()) return;
  qe::Node::setPosition(pos);
  // The right trail follows only while a left trail is set too.
  if (_trail) {
    _trail->setPosition(pos + _trailOffset);
    if (_rTrail) _rTrail->setPosition(pos + _rTrailOffset);
  }
  if (_emissionPart) _emissionPart->setPosition(pos);
}

// ---- guns --------------------------------------------------------------------------------

void Player::shoot(float) {
  const qe::Vec2 p = getPosition();
  // Level 2 fires the two side guns, level 3 all three, and other levels the centre one alone. The
  // side shots spread outwards by 20 for every 1600 upwards.
  const int level = GameGlobal::getGlobalInstance()->getBulletLevel();
  if (level == 2 || level == 3)
    BulletController::spawnBullet(kPlayerBullet, p + qe::Vec2(-35, 20), qe::Vec2(-20, 1600));
  if (level != 2)
    BulletController::spawnBullet(kPlayerBullet, p + qe::Vec2(0, 20), qe::Vec2(0, 1600));
  if (level == 2 || level == 3)
    BulletController::spawnBullet(kPlayerBullet, p + qe::Vec2(35, 20), qe::Vec2(20, 1600));
}

void Player::shootMissile(float dt) {
  _missileCounter = static_cast<int>(static_cast<float>(_missileCounter) + dt);
  if (_missileCounter < 20) {
    const qe::Vec2 p = getPosition();
    if (Bullet* left = BulletController::spawnBullet(kMissile, p + qe::Vec2(-50, -20),
                                                     qe::Vec2(-200, -200)))
      left->setRotation(-45);
    if (Bullet* right = BulletController::spawnBullet(kMissile, p + qe::Vec2(50, -20),
                                                      qe::Vec2(200, -200)))
      right->setRotation(45);
  } else {
    unschedule(&Player::shootMissile);
    _missileCounter = 0;
  }
}

void Player::stop() {
  unschedule(&Player::shoot);
  unschedule(&Player::shootMissile);
}

// ---- damage ------------------------------------------------------------------------------

bool Player::hurt(float damage) {
  if (invulnerable) damage = 0;
  const float before = _HP;
  _HP -= damage;
  const float after = _HP;

  qe::Scene* scene = runningScene();
  // The flash ends by hiding the layer, so a new hit has to show it again first. Without a running
  // scene the hit points still change and the display is skipped.
  if (qe::Node* warning = scene ? scene->getChildByTag(MainScen::kWarningTag) : nullptr) {
    warning->setVisible(true);
    warning->runAction(qe::Sequence::create(
        qe::FadeTo::create(0.2f, 40), qe::FadeTo::create(0.2f, 0),
        // Bound to the layer, not to this craft: the battle may free the craft before the
        // flash ends.
        qe::CallFuncN::create([](qe::Node* layer) { hideNode(layer); })));
  }
  auto* hud = scene ? dynamic_cast<MainScen*>(scene->getChildByTag(MainScen::kTag)) : nullptr;
  if (hud && hud->getHPView()) {
    hud->getHPView()->runAction(qe::ProgressFromTo::create(0.5f, PublicApi::hp2percent(before),
                                                           PublicApi::hp2percent(after)));
  }

  // The alive check keeps a dead craft from dying again: with 20 hit points, a hit of 30 leaves
  // -10 and returns true, while a further hit returns false.
  if (_HP <= 0 && _alive) {
    die();
    return true;
  }
  return false;
}

// Replaces the ordinary death, so no sound, explosion or score comes from here. Both flags are set
// before the notification goes out, so whoever receives it already sees the battle as lost.
void Player::die() {
  _alive = false;
  GameLayer::isDie = true;
  qe::NotificationCentre::getInstance()->postNotification("ShowGameOver", nullptr);
}

void Player::hideWarningLayer(qe::Node* node) { hideNode(node); }

void Player::dumpFields(qe::JsonWriter& out) const {
  AirCraft::dumpFields(out);
  // Only when on: a run without the test aid dumps what it always did.
  if (invulnerable) out.field("invulnerable", true);
}
