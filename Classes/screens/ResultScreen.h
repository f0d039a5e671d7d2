#pragma once
// What the defeat and victory screens share: a light veil over the battle, the panel that
// pops in, the score sliding in, the two buttons, the controller's back key, and the
// registries emptied on the way out. The twins differ in their second button, their
// title and where that button leads.
#include <string>

#include "engine/scene/Layer.h"

namespace qe {
class Controller;
class Event;
class Label;
class MenuItemSprite;
class Sprite;
class Touch;
}  // namespace qe

class ResultScreen : public qe::LayerColor {
 public:
  using qe::LayerColor::init;
  // Stores the score, then builds.
  bool init(int score);

  void ShowScore();
  void menu_backtomenu_Callback(qe::Ref* sender);
  void menu_playagain_Callback(qe::Ref* sender);
  void menu_backtomenu();
  void menu_playagain();

  void onKeyDown(qe::Controller* controller, int keyCode, qe::Event* event);
  bool onTouchBegan(qe::Touch* touch, qe::Event* event);
  void onTouchMoved(qe::Touch* touch, qe::Event* event);
  void onTouchEnded(qe::Touch* touch, qe::Event* event);

  int getScore() const { return _score; }
  qe::MenuItemSprite* getBackItem() const { return _backItem; }
  qe::MenuItemSprite* getAgainItem() const { return _againItem; }
  // Null until the panel has popped in.
  qe::Label* getScoreLabel() const { return _scoreLabel; }
  // Null while every write of the settings store has reached the disk.
  qe::Label* getSaveNotice() const { return _saveNotice; }

  // Checks that the battle's coins and level reached the disk, tries again to write them
  // when they did not (space may have come back), and says which on the screen.
  void checkSaved(float dt);
  static constexpr const char* kNotSavedText = "Progress not saved: disk full?";
  static constexpr const char* kSavedText = "Progress saved";
  static constexpr float kSaveCheckInterval = 2.f;

  static constexpr int kBackKey = 1005;

 protected:
  struct Look {
    const char* againNormal;
    const char* againPressed;
    const char* title;
    bool isDieOnAgain;
  };
  virtual Look look() const = 0;
  // Where the second button leads once the registries are empty.
  virtual void playAgainScene() = 0;

 private:
  void bounce(qe::MenuItemSprite* item, void (ResultScreen::*then)());

  int _score = 0;
  qe::MenuItemSprite* _backItem = nullptr;
  qe::MenuItemSprite* _againItem = nullptr;
  qe::Label* _scoreLabel = nullptr;
  qe::Label* _saveNotice = nullptr;
};
