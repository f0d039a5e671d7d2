// The wave director: a battle clock paced by the level, twelve fixed formations drawn at
// random, and the boss once the clock has run out.
#include <cmath>

#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Fodder.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "craft/Player.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"

namespace {

// A quarter of the projectile-bounds height: the spread of most formations' base height.
constexpr float kSpread = 1140.f / 4;

float r01() { return qe::Random::rand01(); }
float m11() { return qe::Random::randMinus1_1(); }

// The two members a pattern can ask for; a null craft (its model could not be loaded) is
// simply not part of the formation.
Fodder* spawnFodder() { return dynamic_cast<Fodder*>(EnemyController::spawnEnemy(kFodder)); }
Fodder* spawnLeader() { return dynamic_cast<Fodder*>(EnemyController::spawnEnemy(kFodderLeader)); }

// The leaders' firing schedule. On a recycled craft that still has one, only the interval
// changes.
void fires(Fodder* f) { f->schedule(&Fodder::shoot, 1 + r01(), 90, 0); }

// Position, turn rate, heading: the heading must come after the turn rate, which resets it.
void place(Fodder* f, qe::Vec2 pos, float turnRate, float heading) {
  f->setPosition(pos);
  f->setTurnRate(turnRate);
  f->setRotation(heading);
}

}  // namespace

void GameLayer::gameMaster(float dt) {
  if (GameLayer::isDie) return;
  // The fraction is dropped on every tick, so a late tick credits no more than a punctual one.
  _battleClock = static_cast<int>(static_cast<float>(_battleClock - _levelIndex) + dt);
  if (_battleClock > 60) {
    if (_bossSpawned) return;
    _bossSpawned = true;
    if (AirCraft* boss = EnemyController::spawnEnemy(kBoss)) boss->setPosition(240, 960);
    qe::AudioEngine* audio = qe::AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic("Orbital Colossus_0.mp3", true);
    return;
  }
  switch (qe::Random::randInt(0, 12)) {
    case 1: enemySpe_1(); break;
    case 2: enemySpe_2(); break;
    case 3: enemySpe_3(); break;
    case 4: enemySpe_4(); break;
    case 5: enemySpe_5(); break;
    case 6: enemySpe_6(); break;
    case 7: enemySpe_7(); break;
    case 8: enemySpe_8(); break;
    case 9: enemySpe_9(); break;
    case 10: enemySpe_10(); break;
    case 11: enemySpe_11(); break;
    case 12: enemySpe_12(); break;
    default: break;  // a quiet tick
  }
}

// A V of seven flying straight down, the leader at its lower tip; nobody fires.
void GameLayer::enemySpe_1() {
  const qe::Vec2 b(260 * r01(), 1140.f / 2 + 200);
  auto straight = [](Fodder* f, qe::Vec2 pos) {
    f->setPosition(pos);
    f->setRotation3D(qe::Vec3(0, 0, 0));
    f->setMoveMode(0);
  };
  for (int i = 1; i <= 3; ++i) {
    if (Fodder* f = spawnFodder()) straight(f, b + qe::Vec2(60.f * i, 60.f * i));
    if (Fodder* f = spawnFodder()) straight(f, b + qe::Vec2(-60.f * i, 60.f * i));
  }
  if (Fodder* l = spawnLeader()) {
    straight(l, b);
    l->setTarget(_player);
  }
}

// A V of seven sweeping in from the left; each pair bends by its own random amount.
void GameLayer::enemySpe_2() {
  const qe::Vec2 b(-100, kSpread * r01() + 500);
  for (int i = 1; i <= 3; ++i) {
    const float t = 70 * m11();
    if (Fodder* f = spawnFodder()) place(f, b + qe::Vec2(60.f * i, 60.f * i), t * 0.5f, -t - 90);
    if (Fodder* f = spawnFodder()) place(f, b + qe::Vec2(-60.f * i, 60.f * i), t * 0.5f, -t - 90);
  }
  if (Fodder* l = spawnLeader()) {
    place(l, b, 45, -45);
    l->setTarget(_player);
    fires(l);
  }
}

// Two gunships diving in from random sides; they join the fight when the entrance ends.
void GameLayer::enemySpe_3() {
  for (int n = 0; n < 2; ++n) {
    const int side = static_cast<int>(4 * r01());
    qe::Vec2 start;
    switch (side) {
      case 0: start = qe::Vec2(960 * r01(), 1140 + 300); break;  // above the screen
      case 1: start = qe::Vec2(960 * r01(), 0); break;           // the bottom edge
      case 2: start = qe::Vec2(-280 + 200, 1340 * r01()); break; // left of the screen
      default: start = qe::Vec2(960, 1340 * r01()); break;       // right of the play field
    }
    auto* g = dynamic_cast<BigDude*>(EnemyController::showCaseEnemy(kBigDude));
    if (!g) continue;
    g->setPosition(start);
    const float px = 800 * r01();
    const float py = 1140 * r01();
    const qe::Vec2 target(px, py);
    g->setScale(2 + 2 * m11());
    const float d = 1 + r01();
    const float heading = (start - target).angle() * 57.29578f;
    g->setRotation3D(qe::Vec3(300, 0, 90 - heading));
    g->runAction(qe::Sequence::create(
        qe::Spawn::create(qe::EaseSineOut::create(qe::MoveTo::create(d, target)),
                          qe::EaseSineOut::create(qe::ScaleTo::create(d, 1)),
                          qe::EaseBackOut::create(qe::RotateBy::create(d + 0.2f, qe::Vec3(-300, 0, 0)))),
        qe::CallFunc::create([g] { g->showFinished(); })));
  }
}

// Two single leaders: one sweeping in from the left, one on a curve from the left edge.
void GameLayer::enemySpe_4() {
  const qe::Vec2 b(-100, kSpread * r01() + 500);
  if (Fodder* l = spawnLeader()) {
    place(l, b, 45, -45);
    l->setTarget(_player);
    fires(l);
  }
  if (Fodder* l = spawnLeader()) {
    place(l, qe::Vec2(0, 400), 90, 90);
    qe::BezierConfig curve;
    curve.controlPoint1 = qe::Vec2(250, 300);
    curve.controlPoint2 = qe::Vec2(180, 150);
    curve.endPosition = qe::Vec2(0, 10);
    l->runAction(qe::Spawn::create(qe::BezierTo::create(3, curve), qe::RotateBy::create(3, 180.f)));
    l->setTarget(_player);
    fires(l);
  }
}

// Three leaders in a diagonal going down and left from the right edge.
void GameLayer::enemySpe_5() {
  const qe::Vec2 b(660, kSpread * r01() + 600);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* l = spawnLeader()) {
      place(l, b + qe::Vec2(-60.f * i, -60.f * i), 55, 75);
      l->setTarget(_player);
      fires(l);
    }
}

// Three fodder going up and left from beyond the right edge, each bending its own way.
void GameLayer::enemySpe_6() {
  const qe::Vec2 b(720, kSpread * r01() + 500);
  for (int i = 1; i <= 3; ++i) {
    const float t = 70 * r01();
    if (Fodder* f = spawnFodder()) place(f, b + qe::Vec2(-60.f * i, 60.f * i), t * 0.5f, 90 - t);
  }
}

void GameLayer::enemySpe_7() {
  const qe::Vec2 b(660, kSpread * r01() + 600);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* l = spawnLeader()) {
      place(l, b + qe::Vec2(-60.f * i, 60.f * i), 55, 75);
      l->setTarget(_player);
      fires(l);
    }
}

void GameLayer::enemySpe_8() {
  const qe::Vec2 b(-100, kSpread * r01() + 630);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* l = spawnLeader()) {
      place(l, b + qe::Vec2(60.f * i, -60.f * i), -55, -75);
      l->setTarget(_player);
      fires(l);
    }
}

void GameLayer::enemySpe_9() {
  const qe::Vec2 b(-100, kSpread * r01() + 600);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* l = spawnLeader()) {
      place(l, b + qe::Vec2(60.f * i, 60.f * i), -55, -75);
      l->setTarget(_player);
      fires(l);
    }
}

// A pair rising from just below the bottom edge, in turning mode without turning.
void GameLayer::enemySpe_10() {
  const qe::Vec2 b(static_cast<float>(qe::Random::randInt(180, 600)), -10);
  for (int i = 1; i <= 2; ++i)
    if (Fodder* f = spawnFodder()) place(f, b + qe::Vec2(-90.f * i, 0), 0, -175);
}

void GameLayer::enemySpe_11() {
  const qe::Vec2 b(30, kSpread * r01() + 100);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* l = spawnLeader()) {
      place(l, b + qe::Vec2(60.f * i, 60.f * i), 90, -45);
      l->setTarget(_player);
      fires(l);
    }
}

void GameLayer::enemySpe_12() {
  const qe::Vec2 b(720, kSpread * r01() + 50);
  for (int i = 1; i <= 3; ++i)
    if (Fodder* f = spawnFodder()) place(f, b + qe::Vec2(-60.f * i, 60.f * i), -90, 45);
}
