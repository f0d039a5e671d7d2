/*
 * Builds the basic enemy craft and its leader, moves them and fires their aimed shots. Each init
 * picks a random look, takes hit points from the stored level and fails when no model can be made.
 * shoot does nothing until setTarget has given a living target, and move follows a curve once
 * setTurnRate has been called. reset readies a used craft for another run without building its
 * model again.
 */
#include "craft/Fodder.h"

#include <cmath>

#include "app/DrawOrder.h"
#include "app/GameGlobal.h"
#include "craft/Bullets.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "engine/base/Random.h"

namespace {

// Hit points at build scale with the level selector, so later levels' first waves are tougher.
int storedLevelSelector() { return GameGlobal::storedLevel("disLeve"); }

struct ModelChoice {
  const char* model;
  const char* texture;
  float scale;
  qe::Vec3 rotation;
};

// Attaches a freshly created model the way every enemy does: a child at the craft's depth.
EffectSprite3D* attachModel(qe::Node* craft, const ModelChoice& m, float initialScale) {
  EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture(m.model, m.texture);
  if (!model) return nullptr;
  model->setScale(initialScale);
  craft->addChild(model);
  model->setGlobalZOrder(draw_depth::kCraft);
  model->setScale(m.scale);
  model->setRotation3D(m.rotation);
  return model;
}

}  // namespace

Fodder* Fodder::create() { return qe::createWithInit<Fodder>(); }

bool Fodder::init() {
  if (!AirCraft::init()) return false;
  _score = 10;
  _alive = true;
  static const ModelChoice kModels[2] = {
      {"3.obj", "Fusela1.jpg", 3, {180, 180, 180}},
      {"3.obj", "Fuselage.jpg", 3, {180, 180, 180}},
  };
  const ModelChoice& choice = kModels[qe::Random::randInt(0, 1)];
  _Model = attachModel(this, choice, 3);
  if (!_Model) return false;
  _type = kFodder;
  _HP = 5 + 3 * storedLevelSelector();
  _radius = 5;
  return true;
}

int Fodder::getMoveMode() { return _moveMode; }
void Fodder::setMoveMode(int mode) { _moveMode = mode; }
float Fodder::getTurnRate() { return _turnRate; }

// Even a rate of 0 selects the turning mode, and it stays until setMoveMode changes it. A rate of
// -40 gives pitch 6 and roll -40.
void Fodder::setTurnRate(float rate) {
  setMoveMode(1);
  // Bank into the turn: roll by the rate, pitch by a fraction of it. This zeroes the 2D
  // heading, which the wave director sets again right after.
  setRotation3D(qe::Vec3(std::fabs(rate) * 0.15f, rate, 0));
  _turnRate = rate;
}

AirCraft* Fodder::getTarget() { return _target; }
void Fodder::setTarget(AirCraft* target) { _target = target; }

// In turning mode, rate 30 and dt 0.5 turn the craft 15 degrees anticlockwise before it moves;
// otherwise dt is ignored and the heading stays.
void Fodder::move(float distance, float dt) {
  if (_moveMode == 1)
    forward(distance, getTurnRate() * dt);
  else
    forward(distance);
}

void Fodder::shoot(float) {
  if (GameLayer::isDie || !_target || !_target->alive()) return;
  const qe::Vec2 pos = getPosition();
  // g points from the target to the craft, so the negative factors send the shot the other way.
  // For a craft straight above its target g is 90 degrees, the vector is (0, -500) and the
  // rotation -180, down the screen.
  const float g = (pos - _target->getPosition()).angle();
  Bullet* shot = BulletController::spawnBullet(
      kBullet, pos, qe::Vec2(std::cos(g) * -500.f, std::sin(g) * -500.f));
  if (shot) shot->setRotation(-(g * 57.29578f) - 90.f);
}

// Drops the old target, so a reused craft holds its fire until setTarget is called again.
void Fodder::reset() {
  AirCraft::reset();
  _target = nullptr;
  _HP = 10;
}

FodderLeader* FodderLeader::create() { return qe::createWithInit<FodderLeader>(); }

bool FodderLeader::init() {
  if (!AirCraft::init()) return false;
  _score = 20;
  _alive = true;
  static const ModelChoice kModels[2][2] = {
      {{"8.obj", "planeG.jpg", 0.3f, {180, 180, 0}}, {"8.obj", "Fuse_B.jpg", 0.3f, {180, 180, 0}}},
      {{"2.obj", "tortoise.png", 1.5f, {0, 180, 0}}, {"2.obj", "mttop.JPG", 1.5f, {0, 180, 0}}},
  };
  // The first index picks the model with its scale and rotation, the second just the texture.
  const int first = qe::Random::randInt(0, 1);
  const int second = qe::Random::randInt(0, 1);
  _Model = attachModel(this, kModels[first][second], 1);
  if (!_Model) return false;
  _type = kFodderLeader;
  _HP = 10 + 3 * storedLevelSelector();
  _radius = 35;
  return true;
}

void FodderLeader::reset() {
  AirCraft::reset();
  _HP = 10;
}
