#include "effects/Pickups.h"

#include "app/DrawOrder.h"
#include "effects/EffectSprite3D.h"
#include "engine/actions/Actions.h"

namespace {

// Shared build of the three pickups; only the model, its scale and the spin differ.
bool buildPickup(Fodder* self, qe::Node*& modelOut, float& hp, bool& alive, int& type, float& radius,
                 int& score, int typeCode, const char* modelFile, const char* texture, float scale,
                 qe::Vec3 spin1, qe::Vec3 spin2) {
  EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture(modelFile, texture);
  if (!model) return false;
  hp = 2;
  alive = true;
  type = typeCode;
  radius = 30;
  score = 10;
  model->setScale(scale);
  self->addChild(model);
  model->setGlobalZOrder(draw_depth::kCraft);
  GameEntity::UseOutlineEffect(model, 0.02f, qe::Color3B(0, 0, 0));
  model->setRotation3D(qe::Vec3(270, 80, 180));
  modelOut = model;
  model->runAction(qe::RepeatForever::create(qe::Sequence::create(
      qe::EaseSineOut::create(qe::RotateBy::create(1.7f, spin1)),
      qe::EaseSineOut::create(qe::RotateBy::create(1.7f, spin2)), qe::DelayTime::create(1.f))));
  return true;
}

}  // namespace

Coiln* Coiln::create() { return qe::createWithInit<Coiln>(); }

bool Coiln::init() {
  if (!AirCraft::init()) return false;
  return buildPickup(this, _Model, _HP, _alive, _type, _radius, _score, kCoiln, "coin2.obj",
                     "coin2.jpg", 0.5f, {0, 120, 90}, {0, -120, -90});
}

// A fixed step a frame, whatever the frame time: coins drift slower at lower frame rates.
void Coiln::move(float, float) { forward(-0.5f); }

Coiln1* Coiln1::create() { return qe::createWithInit<Coiln1>(); }

bool Coiln1::init() {
  if (!AirCraft::init()) return false;
  return buildPickup(this, _Model, _HP, _alive, _type, _radius, _score, kCoiln1, "coin2.obj",
                     "tortoise.png", 0.5f, {0, 120, 90}, {0, -120, -90});
}

void Coiln1::move(float, float) { forward(-0.5f); }

WeapenChange* WeapenChange::create() { return qe::createWithInit<WeapenChange>(); }

bool WeapenChange::init() {
  if (!AirCraft::init()) return false;
  // The two turns do not cancel: the ball creeps a further 10 degrees about z each cycle.
  return buildPickup(this, _Model, _HP, _alive, _type, _radius, _score, kWeapenChange,
                     "footbal.c3b", "footbal.png", 0.4f, {0, -160, -80}, {0, 160, 90});
}

void WeapenChange::move(float, float) { forward(-0.8f); }
