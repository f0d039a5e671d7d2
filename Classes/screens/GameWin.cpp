#include "screens/GameWin.h"

#include "screens/LevelScene.h"
#include "screens/MenuNavigation.h"

GameWin* GameWin::create(int score) { return qe::createWithInit<GameWin>(score); }

// The flag stays set until a level card starts the next battle.
ResultScreen::Look GameWin::look() const { return {"gk1.png", "gk.png", "guanka.png", true}; }

void GameWin::playAgainScene() { menu::fadeTo(LevelScene::create(), "LevelScene"); }
