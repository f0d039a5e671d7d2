#pragma once
// The defeat screen laid over a lost battle: its second button starts the battle again.
#include "screens/ResultScreen.h"

class GameOverLayer : public ResultScreen {
 public:
  // Null when the layer cannot be built.
  static GameOverLayer* create(int score);

 protected:
  Look look() const override;
  void playAgainScene() override;
};
