#pragma once
// The victory screen laid over a won battle: its second button opens the level selection.
#include "screens/ResultScreen.h"

class GameWin : public ResultScreen {
 public:
  // Null when the layer cannot be built.
  static GameWin* create(int score);

 protected:
  Look look() const override;
  void playAgainScene() override;
};
