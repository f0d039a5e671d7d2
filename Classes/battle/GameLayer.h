#pragma once
// The battle itself: ground map with turrets, the fast-scrolling map, the player with its
// trails and engine flame, and the schedules of the wave director and the turrets. Every
// frame it runs the turret pass, scrolls the maps and hands the rest to the collision pass.
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"

namespace qe {
class MotionStreak;
class ParticleSystem;
class TMXTiledMap;
}  // namespace qe
class GameMap;
class Player;
class Tank_1;
class Tank_H;

class GameLayer : public qe::Layer {
 public:
  // The battle-over flag; process-wide, set by the player's and the boss's deaths and
  // cleared only by the screens that start a new battle.
  static bool isDie;

  static GameLayer* create();
  bool init() override;
  ~GameLayer() override;

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;  // the frame loop
  void schedulePlayer();           // end of the player's entrance

  // Wave director (GameLayerWaves.cpp).
  void gameMaster(float dt);
  void enemySpe_1();
  void enemySpe_2();
  void enemySpe_3();
  void enemySpe_4();
  void enemySpe_5();
  void enemySpe_6();
  void enemySpe_7();
  void enemySpe_8();
  void enemySpe_9();
  void enemySpe_10();
  void enemySpe_11();
  void enemySpe_12();

  // Ground turrets.
  void initlandobj(GameMap* map);
  void tankShoot(float dt);
  void htankShoot(float dt);
  void erase(int index);   // 3D turret list
  void herase(int index);  // 2D turret list
  void checkCoiln();       // player shots against the turrets

  Player* getPlayer() const { return _player; }
  GameMap* getGameMap() const { return _gameMap; }
  int getLevelIndex() const { return _levelIndex; }
  int getBattleClock() const { return _battleClock; }
  bool isBossSpawned() const { return _bossSpawned; }
  float getRemainingScroll() const { return _remainingScroll; }
  qe::TMXTiledMap* getCurrentScrollMap() const { return _currentMap; }
  qe::TMXTiledMap* getNextScrollMap() const { return _nextMap; }
  const qe::Vector<Tank_1*>& getTanks() const { return _tanks; }
  const qe::Vector<Tank_H*>& getHTanks() const { return _htanks; }

 private:
  // The scrolling maps' clouds are folded into the draws of the ground and of what lies
  // between it and them (see TMXLayer::setOverlays); called when a map comes in or goes.
  void foldClouds();

 protected:
  // Read and written by the wave director as well as by the frame loop.
  int _battleClock = 0;
  int _levelIndex = 0;
  qe::Vector<Tank_1*> _tanks;
  qe::Vector<Tank_H*> _htanks;
  GameMap* _gameMap = nullptr;
  Player* _player = nullptr;
  qe::MotionStreak* _streak = nullptr;
  qe::MotionStreak* _rStreak = nullptr;
  qe::ParticleSystem* _emissionPart = nullptr;
  bool _bossSpawned = false;
  qe::TMXTiledMap* _currentMap = nullptr;
  float _remainingScroll = 0;
  qe::TMXTiledMap* _nextMap = nullptr;
  bool _nextMapCreated = false;
  qe::Size _winSize;
};
