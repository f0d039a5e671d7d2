/*
 * Maps screen names to factories, so that a screen can be opened directly by name. Registering
 * builds nothing; each factory makes a new scene when called. Most hand back the screen's own
 * scene, while the pause and result screens first build a MainScen battle and then call the
 * handler on its HUD that ends or pauses it.
 */
#include "app/GameScreens.h"

#include "screens/Cj.h"
#include "battle/GameLayer.h"
#include "screens/HelloWorld.h"
#include "screens/LevelScene.h"
#include "screens/LicenseLayer.h"
#include "screens/LoadingScene.h"
#include "screens/Lselct.h"
#include "battle/MainScen.h"
#include "screens/MenuNavigation.h"
#include "screens/SUpgrade.h"
#include "screens/Setting.h"
#include "engine/platform/ScreenRegistry.h"
#include "engine/scene/Scene.h"

namespace {
// Builds a battle and ends it at once as won or lost. Gives null when the battle cannot be built.
qe::Scene* endedBattle(bool won) {
  qe::Scene* scene = MainScen::createScene();
  if (!scene) return nullptr;
  // The HUD is a child of the scene, found by its tag. Without it the plain battle is returned,
  // with no result over it.
  if (auto* hud = scene->getChildByTag<MainScen>(MainScen::kTag)) {
    GameLayer::isDie = true;  // as the craft's or the boss's end leaves it
    if (won) {
      hud->ShowGameWin(nullptr);
    } else {
      hud->ShowGameOver(nullptr);
    }
  }
  return scene;
}

// A battle with its pause button pressed: the dialog over it and the engine paused.
qe::Scene* pausedBattle() {
  qe::Scene* scene = MainScen::createScene();
  if (!scene) return nullptr;
  // The handler is called directly, with null in place of the button that would have sent it.
  if (auto* hud = scene->getChildByTag<MainScen>(MainScen::kTag)) hud->stopGameCallBack(nullptr);
  return scene;
}
}  // namespace

void registerGameScreens() {
  auto& screens = qe::ScreenRegistry::getInstance();
  screens.registerScreen("HelloWorld", [] { return HelloWorld::createScene(); });
  screens.registerScreen("Setting", [] { return Setting::createScene(); });
  screens.registerScreen("Cj", [] { return Cj::createScene(); });
  screens.registerScreen("LicenseLayer", [] { return menu::sceneWith(LicenseLayer::create("res/back_peek1.png")); });
  screens.registerScreen("LevelScene", [] { return LevelScene::create(); });
  screens.registerScreen("Lselct", [] { return Lselct::createScene(); });
  screens.registerScreen("SUpgrade", [] { return SUpgrade::createScene(); });
  screens.registerScreen("MainScen", [] { return MainScen::createScene(); });
  screens.registerScreen("LoadingScene", [] { return LoadingScene::createScene(); });
  screens.registerScreen("PauseGameDialogLayer", [] { return pausedBattle(); });
  // The result screens are laid over a battle that has just ended.
  screens.registerScreen("GameOverLayer", [] { return endedBattle(false); });
  screens.registerScreen("GameWin", [] { return endedBattle(true); });
}
