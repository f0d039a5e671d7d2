#include "GameWin.h"

#include "MainScen.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"

// The level selection comes with the front end; until it lands the button opens a
// fresh battle.
#if __has_include("LevelScene.h")
#include "LevelScene.h"
#define QARVO_HAVE_LEVEL_SELECTION 1
#endif

GameWin* GameWin::create(int score) { return qe::createWithInit<GameWin>(score); }

// The flag stays set until a level card starts the next battle.
ResultScreen::Look GameWin::look() const { return {"gk1.png", "gk.png", "guanka.png", true}; }

void GameWin::playAgainScene() {
  auto* sm = qe::SceneManager::getInstance();
#ifdef QARVO_HAVE_LEVEL_SELECTION
  qe::Scene* next = qe::Scene::create();
  if (!next) return;
  if (qe::Node* levels = LevelScene::create()) next->addChild(levels);
  if (qe::Scene* fade = qe::TransitionFadeTiles::create(1.0f, next)) {
    sm->replaceScene(fade);
  } else {
    sm->replaceScene(next);
  }
#else
  if (qe::Scene* battle = MainScen::createScene()) sm->replaceScene(battle);
#endif
}
