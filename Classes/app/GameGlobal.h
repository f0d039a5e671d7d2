#pragma once
// Process-wide game state: the in-memory copy of the coin balance and the bought upgrade
// levels (loaded once from the settings store), plus the weapon level and level counters
// that are never stored. Setters change memory only; callers write the store themselves.
//
// The store may hold any integer (a hand-edited file, a command line), so stored values are
// bounded where they are read: the upgrade levels to what the shop sells, the level
// counters to what play can reach, and the coin balance saturates instead of wrapping.

#include <climits>

class GameGlobal {
 public:
  // Highest level the shop sells of each upgrade.
  static constexpr int kMaxLifeNum = 4, kMaxBulpower = 4, kMaxMispower = 5, kMaxBullSpeed = 3;
  // The level counters ("levelNum", "disLeve") rise by one a won battle of minutes: no
  // player reaches a million, and the enemies' hit points (3 x L + 15 at most) stay far
  // inside an int.
  static constexpr int kMaxStoredLevel = 1000000;
  // A stored level counter, 0 when absent, within 0 to kMaxStoredLevel.
  static int storedLevel(const char* key);

  // Created on the first call, reading the store; lives until the process ends.
  static GameGlobal* getGlobalInstance();
  // Forgets the instance so the next getGlobalInstance() reads the store again. Only for
  // test fixtures that start each case from a fresh store.
  static void purgeGlobalInstance();

  int getBulletLevel() const { return _bulletLevel; }
  // Anything above 3 becomes 1, so a pickup at level 3 wraps the weapon back to one barrel.
  void setBulletLevel(int level) { _bulletLevel = level > 3 ? 1 : level; }

  int getCurrentLifeNum() const { return _currentLifeNum; }
  void setCurrentLifeNum(int v) { _currentLifeNum = v; }

  int getJinbi() const { return _jinbi; }
  // Adds (negative to spend); it never replaces the balance, and stops at the int's ends.
  void setJinbi(int amount) {
    if (__builtin_add_overflow(_jinbi, amount, &_jinbi)) _jinbi = amount > 0 ? INT_MAX : INT_MIN;
  }

  int getBulpower() const { return _bulpower; }
  void setBulpower(int v) { _bulpower = v; }
  int getMispower() const { return _mispower; }
  void setMispower(int v) { _mispower = v; }
  int getBullSpeed() const { return _bullSpeed; }
  void setBullSpeed(int v) { _bullSpeed = v; }

  void setCurrentLevel(int v) { _currentLevel = v; }
  int getCurrentLevel() const { return _currentLevel; }
  void currentLevelPlusOne() { ++_currentLevel; }
  void reSetLevel() { _currentLevel = 1; }
  int getTotalLevels() const { return _totalLevels; }

  int getPsel() const { return _psel; }
  void setPsel(int v) { _psel = v; }

 private:
  GameGlobal();
  static GameGlobal* _globalInstance;

  int _currentLevel = 1;
  int _totalLevels = 8;
  int _bulletLevel = 1;
  int _currentLifeNum = 0;
  int _jinbi = 0;
  int _bulpower = 0;
  int _mispower = 0;
  int _bullSpeed = 0;
  int _psel = 0;
};
