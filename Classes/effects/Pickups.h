#pragma once
// The three pickups that drift down for the player to fly into. They only look and move;
// what they grant is decided by the collision pass.
#include "craft/Fodder.h"

class Coiln : public Fodder {
 public:
  static Coiln* create();
  bool init() override;
  // A fixed 0.5 point step a frame against the heading; both arguments are ignored.
  void move(float distance, float dt) override;
};

class Coiln1 : public Fodder {
 public:
  static Coiln1* create();
  bool init() override;
  void move(float distance, float dt) override;
};

class WeapenChange : public Fodder {
 public:
  static WeapenChange* create();
  bool init() override;
  // A fixed 0.8 point step a frame.
  void move(float distance, float dt) override;
};
