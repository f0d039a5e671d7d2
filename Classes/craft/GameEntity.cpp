/*
 * Moves entities along their heading and takes a craft from a hit to its death. hurt lowers the
 * hit points and calls die, which plays the sound, places the explosion, hands the score to
 * addScoreToHud and clears the alive flag. Both are virtual, so a subclass can replace either
 * step.
 */
#include "craft/GameEntity.h"

#include <cmath>
#include <string>

#include "effects/EffectManager.h"
#include "effects/EffectSprite3D.h"
#include "battle/MainScen.h"
#include "engine/2d/Label.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
}

GameEntity::~GameEntity() = default;

void GameEntity::forward(float dist) {
  // Rotation 0 points up and grows clockwise, so sine drives x and cosine y: at rotation 90 a
  // distance of 10 adds 10 to x and nothing to y.
  const float r = getRotation() * kDegToRad;
  const qe::Vec2 p = getPosition();
  setPosition(qe::Vec2(p.x + std::sin(r) * dist, p.y + std::cos(r) * dist));
}

void GameEntity::forward(float dist, float turn) {
  // Turns first, so the whole step already follows the new heading.
  setRotation(getRotation() - turn);
  forward(dist);
}

void GameEntity::UseOutlineEffect(qe::Sprite3D* sprite, float width, qe::Color3B color) {
  if (!sprite) {
    qe::log(qe::LogPriority::Warn, "GameEntity", "cannot apply an outline to a null 3D model");
    return;
  }
  auto* effectSprite = dynamic_cast<EffectSprite3D*>(sprite);
  if (!effectSprite) return;
  const qe::Vec3 rgb(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f);
  // Reuses an outline already on the model, so repeated calls change its colour and width instead
  // of stacking more outlines.
  for (size_t i = 0; i < effectSprite->getEffectCount(); ++i) {
    if (auto* outline = dynamic_cast<Effect3DOutline*>(effectSprite->getEffect(i))) {
      outline->setOutlineColor(rgb);
      outline->setOutlineWidth(width);
      return;
    }
  }
  // Without a shader program there is no outline to draw; the model goes without one.
  Effect3DOutline* outline = Effect3DOutline::create();
  if (!outline) return;
  outline->setOutlineColor(rgb);
  outline->setOutlineWidth(width);
  effectSprite->addEffect(outline, 1);
}

// ---- AirCraft ----------------------------------------------------------------------------

bool AirCraft::hurt(float damage) {
  _HP -= damage;
  if (_HP <= 0) {
    die();
    return true;
  }
  return false;
}

void addScoreToHud(int score) {
  qe::SceneManager* sm = qe::SceneManager::peekInstance();
  qe::Scene* scene = sm ? sm->getRunningScene() : nullptr;
  auto* hud = scene ? dynamic_cast<MainScen*>(scene->getChildByTag(MainScen::kTag)) : nullptr;
  if (!hud) return;  // killed outside a battle: nobody keeps the score
  hud->setScore(hud->getScore() + score);
  if (qe::LabelAtlas* label = hud->getScoreLabel()) {
    // Read back after the update, so the label shows the total the HUD holds.
    label->setString(std::to_string(hud->getScore()));
    // Both scales are absolute, so the label settles at 1.0 even when the pulses of several kills
    // overlap.
    label->runAction(qe::Sequence::create(qe::ScaleTo::create(0.1f, 1.2f),
                                          qe::ScaleTo::create(0.1f, 1.0f), nullptr));
  }
}

void AirCraft::die() {
  qe::AudioEngine::getInstance()->playEffect("explodeEffect.mp3", false, 1.0f, 0.0f, 1.0f);
  // Where the craft is seen, in the effects' layer: a turret stands in the ground map, which
  // creeps down the battle layer, so its own position would put the wreck's explosion ever
  // further above it.
  qe::Vec2 at = getPosition();
  qe::Node* parent = getParent();
  qe::Node* layer = EffectManager::getLayer();
  // A turret at y 800 in an unscaled map standing at y -300 in the layer explodes at y 500. A
  // craft placed directly in the layer keeps its own position.
  if (parent && layer && parent != layer) at = layer->convertToNodeSpace(parent->convertToWorldSpace(at));
  EffectManager::createBigExplosion(at);
  addScoreToHud(_score);
  _alive = false;
}

void AirCraft::move(float dist, float /*dt*/) { forward(dist); }

void AirCraft::reset() { _alive = true; }

void AirCraft::dumpFields(qe::JsonWriter& out) const {
  GameEntity::dumpFields(out);
  out.field("hp", _HP);
  out.field("alive", _alive);
  out.field("entityType", _type);
}
