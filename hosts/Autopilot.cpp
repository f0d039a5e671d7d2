#include "Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GameEntity.h"
#include "Host.h"
#include "MainScen.h"
#include "Player.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace qarvo_host {

namespace {

constexpr int kFinger = 3;
// Where the finger first lands: the middle of the lower half, clear of the HUD's corners.
const qe::Vec2 kFingerHome(320, 360);
// A quick but human hand: this many points per frame at most.
constexpr float kMaxStep = 13.0f;
// How far ahead the pilot looks for shots, and how close one may come.
constexpr float kLookAhead = 0.7f;
constexpr float kShotClearance = 46.0f;
constexpr float kBodyClearance = 90.0f;
// Where a player keeps the craft: clear of the score bar along the bottom (the craft
// would sit half under it) and of the screen's sides and top.
const qe::Vec2 kBandMin(60, 160);
const qe::Vec2 kBandMax(580, 760);

struct Thing {
  const GameEntity* e;
  qe::Vec2 pos, vel;
  int type;
};

float sq(float v) { return v * v; }

// How far a point lies outside the play band (0 inside it).
float outsideBand(qe::Vec2 c) {
  return std::max({kBandMin.x - c.x, c.x - kBandMax.x, 0.0f}) + std::max({kBandMin.y - c.y, c.y - kBandMax.y, 0.0f});
}

}  // namespace

void Autopilot::lift() {
  if (fingerDown_) host_.touchEnded(kFinger, finger_);
  fingerDown_ = false;
}

void Autopilot::beforeFrame(uint64_t frame, double dt) {
  qe::Scene* scene = qe::SceneManager::getInstance()->getRunningScene();
  qe::Node* hud = scene ? scene->getChildByTag(MainScen::kTag) : nullptr;
  qe::Node* layer = hud ? hud->getChildByTag(MainScen::kGameLayerTag) : nullptr;
  if (!layer || host_.inBackground() || qe::SceneManager::getInstance()->isPaused()) {
    lift();
    if (!layer) {
      battle_ = nullptr;
      seen_.clear();
    }
    return;
  }
  if (layer != battle_) {
    battle_ = layer;
    battleFrames_ = 0;
    stillFrames_ = 0;
    seen_.clear();
  }
  ++battleFrames_;

  // What is on the field, in the battle layer's (the world's) space.
  const Player* player = nullptr;
  std::vector<Thing> things;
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
    auto it = seen_.find(n);
    if (it != seen_.end() && it->second.frame + 1 == frame && dt > 0)
      s.vel = (s.pos - it->second.pos) * static_cast<float>(1.0 / dt);
    now[n] = s;
    things.push_back({e, s.pos, s.vel, e->getType()});
  }
  seen_.swap(now);
  if (!player || !player->alive()) {
    lift();
    return;
  }

  // The craft flies in by itself first; the pilot takes over once it has settled.
  qe::Vec2 p = player->getPosition();
  stillFrames_ = (p - lastPlayerPos_).length() < 0.01f ? stillFrames_ + 1 : 0;
  lastPlayerPos_ = p;
  if (battleFrames_ < 150 && stillFrames_ < 20) return;

  // The goal: under the lowest enemy that is in front of the craft, or a pickup in reach.
  qe::Vec2 goal(320, 220);
  float best = 1e9f;
  for (const Thing& t : things) {
    bool enemy = t.type == kFodder || t.type == kFodderLeader || t.type == kBigDude || t.type == kBoss;
    bool pickup = t.type == kCoiln || t.type == kCoiln1 || t.type == kWeapenChange;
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

  // Try small moves around the craft; keep the one with the least danger, then the one
  // nearest the goal.
  auto danger = [&](qe::Vec2 c) {
    float cost = 0;
    for (const Thing& t : things) {
      bool hostileShot = t.type == kBullet || t.type == kTKBullet;
      bool body = t.type == kFodder || t.type == kFodderLeader || t.type == kBigDude || t.type == kBoss;
      if (!hostileShot && !body) continue;
      float clearance = hostileShot ? kShotClearance : kBodyClearance + t.e->getRadius();
      for (float s = 0; s <= kLookAhead; s += 0.1f) {
        qe::Vec2 q = t.pos + t.vel * s;
        float d2 = sq(q.x - c.x) + sq(q.y - c.y);
        if (d2 < sq(clearance)) cost += (hostileShot ? 10.0f : 6.0f) * (1.0f - s / (kLookAhead + 0.2f));
      }
    }
    // Walls are not dangerous but corners leave no way out.
    if (c.x < 40 || c.x > 600) cost += 0.5f;
    if (c.y < 60 || c.y > 700) cost += 0.5f;
    return cost;
  };
  qe::Vec2 bestMove;
  float bestCost = 1e9f;
  for (int ix = -3; ix <= 3; ++ix)
    for (int iy = -3; iy <= 3; ++iy) {
      qe::Vec2 m(ix * kMaxStep / 3, iy * kMaxStep / 3);
      qe::Vec2 c(std::clamp(p.x + m.x, 0.0f, 640.0f), std::clamp(p.y + m.y, 0.0f, 960.0f));
      // Never further out of the band: a dodge under the score bar is no way out.
      const float out = outsideBand(c);
      if (out > 0 && out >= outsideBand(p)) continue;
      // Look a few steps further along the same direction too: a dodge must lead somewhere.
      qe::Vec2 c2(std::clamp(p.x + m.x * 4, 0.0f, 640.0f), std::clamp(p.y + m.y * 4, 0.0f, 960.0f));
      float cost = danger(c) * 100 + danger(c2) * 40 + (goal - c).length() * 0.05f;
      if (cost < bestCost) {
        bestCost = cost;
        bestMove = m;
      }
    }

  if (!fingerDown_) {
    finger_ = kFingerHome;
    host_.touchBegan(kFinger, finger_);
    fingerDown_ = true;
    return;  // a touch lands before it drags, as a real one does
  }
  if (bestMove.length() < 0.05f) return;
  qe::Vec2 next = finger_ + bestMove;
  // Out of room for the finger: lift it and put it down again at home, like a thumb would.
  if (next.x < 20 || next.x > 620 || next.y < 20 || next.y > 700) {
    lift();
    return;
  }
  finger_ = next;
  host_.touchMoved(kFinger, finger_);
}

}  // namespace qarvo_host
