/*
 * Plays the game unattended by looking at the running scene before a frame and touching what a
 * player would. beforeFrame() asks identify() which screen shows, times how long it has stayed,
 * and then acts: play from the main menu, a card on the level selection, back to the menu from a
 * result. Battles themselves are only timed here, and left through the pause dialog when they last
 * too long. Touches go through Host, so they take the same path as a player's. The level of the
 * last battle carries over and decides which card is chosen next.
 */
#include "MenuPilot.h"

#include <cmath>

#include "Host.h"
#include "app/GameGlobal.h"
#include "battle/MainScen.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "screens/LevelScene.h"

namespace qarvo_host {

namespace {

constexpr const char* kTag = "pilot";
constexpr int kSwipeFinger = 7;
// How long each screen is looked at before the pilot acts: past a screen's pop-in and
// long enough to be seen in a window.
constexpr double kMenuDwell = 1.0;
constexpr double kResultDwell = 3.0;

// Depth-first search by type name. An invisible node ends the search of its whole branch, so a
// dialog under a hidden parent does not count as showing.
bool hasVisible(qe::Node* n, const char* type) {
  if (!n->isVisible()) return false;
  if (n->getTypeName() == type) return true;
  for (qe::Node* c : n->getChildren())
    if (hasVisible(c, type)) return true;
  return false;
}

// The level selection is a scene of its own, shown as the running scene or inside the
// plain scene the menu's navigation wraps it in.
LevelScene* levelScene() {
  qe::Scene* scene = qe::SceneManager::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  if (auto* s = dynamic_cast<LevelScene*>(scene)) return s;
  for (qe::Node* c : scene->getChildren())
    if (auto* s = dynamic_cast<LevelScene*>(c)) return s;
  return nullptr;
}

}  // namespace

// battleLayer is set for Battle, Paused and Result and null for the rest. The result is tested
// before the pause dialog, so it wins when both are visible.
MenuPilot::Screen MenuPilot::identify(qe::Node*& battleLayer) const {
  battleLayer = nullptr;
  qe::Scene* scene = qe::SceneManager::getInstance()->getRunningScene();
  if (!scene) return Screen::Other;
  if (qe::Node* hud = scene->getChildByTag(MainScen::kTag)) {
    battleLayer = hud->getChildByTag(MainScen::kGameLayerTag);
    if (!battleLayer) return Screen::Other;
    if (hasVisible(scene, "GameOverLayer") || hasVisible(scene, "GameWin")) return Screen::Result;
    if (hasVisible(scene, "PauseGameDialogLayer")) return Screen::Paused;
    return Screen::Battle;
  }
  if (levelScene()) return Screen::Levels;
  for (qe::Node* c : scene->getChildren())
    if (c->getTypeName() == "HelloWorld") return Screen::MainMenu;
  return Screen::Other;
}

void MenuPilot::press(const char* name) {
  if (!host_.press(name))
    qe::log(qe::LogPriority::Warn, kTag, "no visible %s to press", name);
}

void MenuPilot::beforeFrame(uint64_t, double dt) {
  // In the background neither the dwell nor the battle clock moves.
  if (host_.inBackground()) return;
  qe::Node* battleLayer = nullptr;
  const Screen now = identify(battleLayer);
  // The pointer serves only as an identity: a new battle layer or scene restarts the dwell even
  // when the kind of screen is the same.
  const void* id = battleLayer ? static_cast<const void*>(battleLayer)
                               : static_cast<const void*>(qe::SceneManager::getInstance()->getRunningScene());
  if (now != screen_ || id != screenId_) {
    screen_ = now;
    screenId_ = id;
    dwell_ = 0;
    pressed_ = false;
    swipeStep_ = -1;
  } else {
    dwell_ += dt;
  }

  switch (now) {
    case Screen::Battle:
      if (level_ < 0 || resultSeen_) {
        // A new battle (the old one's result was seen, or this is the first).
        ++battle_;
        level_ = qe::SettingsStore::getInstance()->getIntegerForKey("disLeve", 0);
        battleTime_ = 0;
        resultSeen_ = leaving_ = false;
        qe::log(qe::LogPriority::Info, kTag, "battle %d on level %d begins", battle_, level_);
      }
      // Time spent paused does not count towards kGiveUpSeconds.
      if (!qe::SceneManager::getInstance()->isPaused()) battleTime_ += dt;
      if (!leaving_ && battleTime_ > kGiveUpSeconds) {
        leaving_ = true;
        qe::log(qe::LogPriority::Error, kTag, "battle %d on level %d did not end after %.0f s; leaving it",
                battle_, level_, battleTime_);
        press("pause");
      }
      break;
    case Screen::Paused:
      // Only a battle the pilot gave up is left; any other pause is someone else's.
      if (leaving_ && !pressed_ && dwell_ >= kMenuDwell) {
        // Set before the press, so a button that is not found gives one warning and no retry until
        // the screen changes.
        pressed_ = true;
        // Marks this battle as finished, so the next Battle screen starts a new count.
        resultSeen_ = true;
        ++ended_;
        press("home");
      }
      break;
    case Screen::Result:
      if (!resultSeen_) {
        resultSeen_ = true;
        ++ended_;
        const bool won = hasVisible(qe::SceneManager::getInstance()->getRunningScene(), "GameWin");
        qe::log(qe::LogPriority::Info, kTag, "battle %d on level %d %s after %.1f s", battle_, level_,
                won ? "won" : "lost", battleTime_);
      }
      if (!pressed_ && dwell_ >= kResultDwell) {
        pressed_ = true;
        press("backtomenu");
      }
      break;
    case Screen::MainMenu:
      if (!pressed_ && dwell_ >= kMenuDwell) {
        pressed_ = true;
        press("btn_play");
      }
      break;
    case Screen::Levels: onLevels(dt); break;
    case Screen::Other: break;
  }
}

void MenuPilot::onLevels(double) {
  LevelScene* scene = levelScene();
  LevelLayer* strip = scene ? scene->getLevelLayer() : nullptr;
  if (!strip || pressed_ || dwell_ < kMenuDwell) return;
  if (swipeStep_ < 0) {
    // The level after the last one played, among those unlocked.
    const int unlocked = GameGlobal::storedLevel("levelNum");
    target_ = level_ + 1;
    // Wraps to level 0 past the last or the highest unlocked level: after level 4 with 4 unlocked,
    // 5 > 4 gives 0.
    if (target_ >= kLevels || target_ > unlocked || target_ < 0) target_ = 0;
    swipeStep_ = 0;
  }
  const int page = target_ / LevelSelectPage::kCardsPerPage;
  const float width = qe::SceneManager::getInstance()->getWinSize().width;
  // At rest the strip sits at minus page times width: page 2 at width 640 means x = -1280.
  const bool resting = std::fabs(strip->getPositionX() + strip->getCurPage() * width) < 0.5f;
  // A started swipe runs to its end even if the page already matches, so the finger is lifted.
  if (strip->getCurPage() != page || swipeStep_ > 0) {
    // A finger's swipe below the cards, towards the page wanted, in 40-point steps.
    const float dir = strip->getCurPage() < page ? -1.f : 1.f;
    const qe::Vec2 from(320, 230);
    switch (swipeStep_) {
      case 0:
        if (!resting) return;
        host_.touchBegan(kSwipeFinger, from);
        swipeStep_ = 1;
        return;
      case 1:
      case 2:
        // One step a frame: towards a later page x goes 320, 280, 240, and the finger lifts at
        // 240.
        host_.touchMoved(kSwipeFinger, from + qe::Vec2(dir * 40.f * static_cast<float>(swipeStep_), 0));
        ++swipeStep_;
        return;
      default:
        host_.touchEnded(kSwipeFinger, from + qe::Vec2(dir * 80.f, 0));
        // Ready for another swipe, which waits for the strip to rest, if the page is still not the
        // one wanted.
        swipeStep_ = 0;
        return;
    }
  }
  if (!resting) return;
  pressed_ = true;
  press(("card_" + std::to_string(target_)).c_str());
}

}  // namespace qarvo_host
