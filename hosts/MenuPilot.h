#pragma once
// The demo pilot's way round the menus: when a battle's result screen shows, it goes back
// to the main menu, on to the level cards and into the battle of the next unlocked level,
// pressing and swiping as a player would (the host's touch path, nothing else). So one run
// plays battle after battle on every level for as long as it lasts, which is what soaks and
// long memory runs need. Each battle's end is one log line (tag "pilot"):
//   "battle N on level L won after T s", "... lost after T s", or, as an error, "... did not
//   end after T s" when it is left through the pause dialog after kGiveUpSeconds.
#include <cstdint>
#include <string>

namespace qe {
class Node;
}

namespace qarvo_host {

class Host;

class MenuPilot {
 public:
  // Game time after which a battle counts as one that never ends.
  static constexpr double kGiveUpSeconds = 1000;
  static constexpr int kLevels = 12;

  explicit MenuPilot(Host& host) : host_(host) {}
  void beforeFrame(uint64_t frame, double dt);

  int battlesEnded() const { return ended_; }

 private:
  enum class Screen { Other, Battle, Result, Paused, MainMenu, Levels };
  Screen identify(qe::Node*& battleLayer) const;
  void onLevels(double dt);
  void press(const char* name);

  Host& host_;
  Screen screen_ = Screen::Other;
  const void* screenId_ = nullptr;  // the scene (or battle layer) the current screen is
  double dwell_ = 0;                // game time on the current screen
  int battle_ = 0, level_ = -1, ended_ = 0;
  double battleTime_ = 0;
  bool resultSeen_ = false, leaving_ = false, pressed_ = false;
  int target_ = 0, swipeStep_ = -1;
};

}  // namespace qarvo_host
