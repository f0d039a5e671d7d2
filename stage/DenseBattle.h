#pragma once
// The busiest battle frame we plan for, held there: 300 projectiles, 40 enemies and pickups
// in play (fodder, leaders, two fighting gunships, coins and weapon balls), 20 ground
// turrets in reach that aim and fire every second, and every kind of effect showing. It is
// the real battle scene on a level-0 ground whose turret group is replaced by the 20
// turrets. Between frames `topUp` puts the counts back: craft that left or died are
// replaced, missiles that flew off come back, effects are requested again, and nothing
// (player, turrets) may fall.
//
// The engine is the caller's (see stage::setUpEngine); the stage puts its own ground in
// front of the search paths.
#include <cstddef>
#include <string>

class GameLayer;
class Player;

namespace stage {

class DenseBattle {
 public:
  static constexpr size_t kProjectiles = 300, kEnemies = 40;
  static constexpr int kTurrets = 20;

  explicit DenseBattle(const std::string& assetDir);
  ~DenseBattle();
  DenseBattle(const DenseBattle&) = delete;
  DenseBattle& operator=(const DenseBattle&) = delete;

  // Empty when the stage stands; else what went wrong.
  const std::string& error() const { return error_; }
  GameLayer* layer() const { return layer_; }
  Player* player() const { return player_; }
  int turrets() const;

  // One frame stepped, then the counts put back.
  void step(float dt);
  // The counts put back, as a benchmark does between the frames it times.
  void topUp();

 private:
  void spawnCraft(int type);

  std::string scratch_;
  std::string error_;
  GameLayer* layer_ = nullptr;
  Player* player_ = nullptr;
  int frame_ = 0;
};

}  // namespace stage
