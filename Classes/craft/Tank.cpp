/*
 * Builds the two kinds of ground turret and tests hits on them. Each init attaches a base and a
 * barrel, then calls becomeTurret, which gives both kinds the same battle values. iscollsion turns
 * a point into the turret's own space and checks it against a fixed square.
 */
#include "craft/Tank.h"

#include "app/DrawOrder.h"
#include "app/GameGlobal.h"
#include "engine/2d/Sprite.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Log.h"

namespace {

// Turret hit points follow the stored level number, even when the map was drawn at random.
float turretHitPoints() { return 5.0f * GameGlobal::storedLevel("disLeve") + 40; }

qe::Sprite3D* turretPart(const char* model, const char* texture) {
  qe::Sprite3D* part = qe::Sprite3D::create(model, texture);
  if (!part) return nullptr;
  part->setGlobalZOrder(draw_depth::kTurrets);
  part->setRotation3D(qe::Vec3(90, 0, 0));
  part->setScale(0.5f);
  return part;
}

}  // namespace

bool turretHitSquare(qe::Vec2 local) {
  // (50, -50) is still a hit, (50.5, 0) a miss.
  if (local.x < -50 || local.x > 50 || local.y < -50 || local.y > 50) return false;
  qe::log(qe::LogPriority::Debug, "Tank", "vec(%f,%f)", local.x, local.y);
  return true;
}

// Called once both parts are attached, so an init that fails earlier leaves the turret not alive.
void Turret::becomeTurret(qe::Node* model, qe::Node* barrel) {
  _Model = model;
  _barrel = barrel;
  _type = kTank;
  // A stored level of 2 gives 50 hit points.
  _HP = turretHitPoints();
  _radius = 40;
  _score = 10;
  _alive = true;
}

bool Turret::iscollsion(qe::Vec2 position) { return turretHitSquare(convertToNodeSpace(position)); }

Tank_1* Tank_1::create() { return qe::createWithInit<Tank_1>(); }

bool Tank_1::init() {
  if (!AirCraft::init()) return false;
  qe::Sprite3D* base = turretPart("paodi.obj", "pao.jpg");
  if (!base) return false;
  addChild(base, -7);
  qe::Sprite3D* barrel = turretPart("pao1.obj", "paotop.jpg");
  if (!barrel) return false;
  addChild(barrel, -7);
  becomeTurret(base, barrel);
  return true;
}

Tank_H* Tank_H::create() { return qe::createWithInit<Tank_H>(); }

bool Tank_H::init() {
  if (!AirCraft::init()) return false;
  qe::Sprite* base = qe::Sprite::createWithSpriteFrameName("tanke.png");
  if (!base) return false;
  // Puts this point of the base, not its centre, on the turret's origin.
  base->setAnchorPoint(qe::Vec2(0.3f, 0.32f));
  base->setScale(2);
  addChild(base, 0);
  qe::Sprite* barrel = qe::Sprite::createWithSpriteFrameName("paoguan.png");
  if (!barrel) return false;
  barrel->setScale(2);
  barrel->setAnchorPoint(qe::Vec2(0.5f, 0.75f));
  const qe::Size baseSize = base->getContentSize();
  // The barrel is a child of the turret, not of the base: for a base of content size 100 by 50 it
  // sits at (30, 16) in the turret's space.
  barrel->setPosition(qe::Vec2(0.3f * baseSize.width, 0.32f * baseSize.height));
  addChild(barrel);
  becomeTurret(base, barrel);
  return true;
}

