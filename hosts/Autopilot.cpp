#include "Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "craft/GameEntity.h"
#include "Host.h"
#include "battle/MainScen.h"
#include "craft/Player.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace qarvo_host {

// Something on the field as the pilot sees it.
struct FieldThing {
  const GameEntity* e;
  qe::Vec2 pos, vel;
  int type;
};

namespace {

constexpr int kFinger = 3;
// Where the finger first lands: the middle of the lower half, clear of the HUD's corners.
const qe::Vec2 kFingerHome(320, 360);
// A quick but human hand: this many points per frame at most.
constexpr float kMaxStep = 13.0f;
// How far ahead a planned flight is followed, and in what steps.
constexpr float kLookAhead = 1.0f;
constexpr float kLookStep = 0.05f;
// Where a flight is judged for its goal and its room: a third of a second on.
constexpr float kSettle = 0.3f;
constexpr int kHeadings = 16;

// A ram costs 50 hit points for every frame the craft overlap, so a craft's reach must
// outweigh a shot's.
constexpr float kBodyWeight = 40.0f;
constexpr float kShotWeight = 10.0f;
// What each point of distance from the goal weighs; a unit of danger weighs 100.
constexpr float kGoalWeight = 0.05f;
// Room kept beyond touching: a shot hits when the centres are closer than the two radii.
constexpr float kShotMargin = 14.0f;
constexpr float kBodyClearance = 90.0f;
// Where a player keeps the craft: clear of the score bar along the bottom (the craft
// would sit half under it) and of the screen's sides and top.
const qe::Vec2 kBandMin(60, 160);
const qe::Vec2 kBandMax(580, 760);
constexpr float kEdgeRoom = 100.0f;
constexpr float kEdgeCost = 1.0f;

struct Threat {
  qe::Vec2 pos, vel;
  float reach, weight;
};

float sq(float v) { return v * v; }

// How far a point lies outside the play band (0 inside it).
float outsideBand(qe::Vec2 c) {
  return std::max({kBandMin.x - c.x, c.x - kBandMax.x, 0.0f}) + std::max({kBandMin.y - c.y, c.y - kBandMax.y, 0.0f});
}

// The goal: under the lowest enemy that is in front of the craft, or a pickup in reach.
qe::Vec2 chooseGoal(const std::vector<FieldThing>& things, qe::Vec2 p) {
  qe::Vec2 goal(320, 220);
  float best = 1e9f;
  for (const FieldThing& t : things) {
    bool enemy = isEnemyKind(t.type);
    bool pickup = isPickupKind(t.type);
    if (t.pos.x < 0 || t.pos.x > 640 || t.pos.y < 0 || t.pos.y > 960) continue;
    if (pickup) {
      float d = (t.pos - p).length();
      if (d < 260 && d - 200 < best) {  // pickups nearby beat enemies
        best = d - 200;
        goal = t.pos;
      }
    } else if (enemy && t.pos.y > p.y + 120) {
      float score = std::fabs(t.pos.x - p.x) + (t.pos.y - p.y) * 0.5f;
      if (score < best) {
        best = score;
        goal = qe::Vec2(t.pos.x, std::clamp(t.pos.y - 420, kBandMin.y + 20, 320.0f));
      }
    }
  }
  return goal;
}

// Hostile shots and enemy bodies, each with the distance at which it hurts the craft.
std::vector<Threat> collectThreats(const std::vector<FieldThing>& things, const Player& player) {
  std::vector<Threat> threats;
  for (const FieldThing& t : things) {
    const bool hostileShot = isHostileShotKind(t.type);
    if (hostileShot)
      threats.push_back({t.pos, t.vel, player.getRadius() + t.e->getRadius() + kShotMargin, kShotWeight});
    else if (isEnemyKind(t.type))
      threats.push_back({t.pos, t.vel, kBodyClearance + t.e->getRadius(), kBodyWeight});
  }
  return threats;
}

// Plan a short flight rather than a single step: for each heading (and for holding still)
// follow the craft along it at a steady speed and every threat along its own course, and
// add up how deep and how soon the two come within reach. A step that only looks one frame
// ahead sits still while a swoop closes in, since every step next to it looks as bad; a
// flight of a second shows which way leads out.
class FlightPlan {
 public:
  FlightPlan(qe::Vec2 from, qe::Vec2 goal, const std::vector<Threat>& threats)
      : p_(from), goal_(goal), threats_(threats), outNow_(outsideBand(from)) {}

  // This frame's move of the craft.
  qe::Vec2 bestMove(double dt) const {
    const float fullSpeed = kMaxStep / static_cast<float>(dt > 0 ? dt : 1.0 / 60);
    qe::Vec2 bestVel;
    float bestCost = cost(bestVel);
    for (int k = 0; k < kHeadings; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / kHeadings;
      for (float share : {1.0f, 0.4f}) {
        const qe::Vec2 v(std::cos(a) * fullSpeed * share, std::sin(a) * fullSpeed * share);
        if (outNow_ > 0 && outsideBand(p_ + v * static_cast<float>(dt)) >= outNow_) continue;
        const float c = cost(v);
        if (c < bestCost) {
          bestCost = c;
          bestVel = v;
        }
      }
    }
    qe::Vec2 move = bestVel * static_cast<float>(dt);
    // Close to the goal a full step would overshoot it and swing about it: step onto it,
    // unless holding still there is more dangerous than the flight chosen.
    const qe::Vec2 toGoal = goal_ - p_;
    if (toGoal.length() < move.length() && cost(qe::Vec2()) <= bestCost + toGoal.length() * kGoalWeight)
      move = toGoal;
    return move;
  }

 private:
  qe::Vec2 inBand(qe::Vec2 c) const {
    // Inside the band a flight stops at its edge; a craft outside it may only come back in.
    if (outNow_ > 0) return c;
    return qe::Vec2(std::clamp(c.x, kBandMin.x, kBandMax.x), std::clamp(c.y, kBandMin.y, kBandMax.y));
  }

  float cost(qe::Vec2 v) const {
    float cost = 0;
    for (float s = 0; s <= kLookAhead; s += kLookStep) {
      const qe::Vec2 c = inBand(p_ + v * s);
      const float soon = 1.0f - s / (kLookAhead + 0.2f);
      for (const Threat& t : threats_) {
        const qe::Vec2 q = t.pos + t.vel * s;
        const float d2 = sq(q.x - c.x) + sq(q.y - c.y);
        if (d2 >= sq(t.reach)) continue;
        // Deeper inside a reach costs more, so a way out shows even from inside it.
        cost += t.weight * soon * (1.0f - std::sqrt(d2) / t.reach);
      }
    }
    // The band's edges are not dangerous, but a craft pressed against one has only half
    // its ways out left when the next burst comes, and a corner a quarter.
    const qe::Vec2 end = inBand(p_ + v * kSettle);
    const float edge = std::min({end.x - kBandMin.x, kBandMax.x - end.x, end.y - kBandMin.y, kBandMax.y - end.y});
    if (edge < kEdgeRoom) cost += kEdgeCost * (1.0f - std::max(edge, 0.0f) / kEdgeRoom);
    return cost * 100 + (goal_ - end).length() * kGoalWeight;
  }

  qe::Vec2 p_, goal_;
  const std::vector<Threat>& threats_;
  float outNow_;
};

}  // namespace

void Autopilot::lift() {
  if (fingerDown_) host_.touchEnded(kFinger, finger_);
  fingerDown_ = false;
}

void Autopilot::beforeFrame(uint64_t frame, double dt) {
  qe::Node* layer = followBattle();
  if (!layer) return;
  ++battleFrames_;

  std::vector<FieldThing> things;
  const Player* player = survey(layer, frame, dt, things);
  if (!player || !player->alive()) {
    lift();
    return;
  }
  const qe::Vec2 p = player->getPosition();
  if (flyingIn(p)) return;

  const std::vector<Threat> threats = collectThreats(things, *player);
  drag(FlightPlan(p, chooseGoal(things, p), threats).bestMove(dt));
}

qe::Node* Autopilot::followBattle() {
  qe::Scene* scene = qe::SceneManager::getInstance()->getRunningScene();
  qe::Node* hud = scene ? scene->getChildByTag(MainScen::kTag) : nullptr;
  qe::Node* layer = hud ? hud->getChildByTag(MainScen::kGameLayerTag) : nullptr;
  if (!layer || host_.inBackground() || qe::SceneManager::getInstance()->isPaused()) {
    lift();
    if (!layer) {
      battle_ = nullptr;
      seen_.clear();
    }
    return nullptr;
  }
  if (layer != battle_) {
    battle_ = layer;
    battleFrames_ = 0;
    stillFrames_ = 0;
    seen_.clear();
  }
  return layer;
}

// What is on the field, in the battle layer's (the world's) space, with each thing's speed
// from its last sighting. Returns the player's craft, if on the field.
const Player* Autopilot::survey(qe::Node* layer, uint64_t frame, double dt, std::vector<FieldThing>& things) {
  const Player* player = nullptr;
  std::unordered_map<const qe::Node*, Seen> now;
  for (qe::Node* n : layer->getChildren()) {
    if (!n->isVisible()) continue;
    if (auto* p = dynamic_cast<const Player*>(n)) {
      player = p;
      continue;
    }
    auto* e = dynamic_cast<const GameEntity*>(n);
    if (!e) continue;
    if (auto* a = dynamic_cast<const AirCraft*>(e); a && !a->alive()) continue;
    Seen s;
    s.pos = n->getPosition();
    s.frame = frame;
    s.node = n;
    auto it = seen_.find(n);
    if (it != seen_.end() && it->second.frame + 1 == frame && dt > 0)
      s.vel = (s.pos - it->second.pos) * static_cast<float>(1.0 / dt);
    now[n] = s;
    things.push_back({e, s.pos, s.vel, e->getType()});
  }
  seen_.swap(now);
  return player;
}

// The craft flies in by itself first; the pilot takes over once it has settled.
bool Autopilot::flyingIn(qe::Vec2 p) {
  stillFrames_ = (p - lastPlayerPos_).length() < 0.01f ? stillFrames_ + 1 : 0;
  lastPlayerPos_ = p;
  return battleFrames_ < 150 && stillFrames_ < 20;
}

// Moves the finger by `move`, the craft following it.
void Autopilot::drag(qe::Vec2 move) {
  if (!fingerDown_) {
    finger_ = kFingerHome;
    host_.touchBegan(kFinger, finger_);
    fingerDown_ = true;
    return;  // a touch lands before it drags, as a real one does
  }
  if (move.length() < 0.05f) return;
  qe::Vec2 next = finger_ + move;
  // Out of room for the finger: lift it and put it down again at home, like a thumb would.
  if (next.x < 20 || next.x > 620 || next.y < 20 || next.y > 700) {
    lift();
    return;
  }
  finger_ = next;
  host_.touchMoved(kFinger, finger_);
}

}  // namespace qarvo_host
