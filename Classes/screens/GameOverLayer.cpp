/*
 * Supplies the defeat variant of ResultScreen: look hands over its pictures and playAgainScene
 * replaces the running scene with a fresh battle.
 */
#include "screens/GameOverLayer.h"

#include "screens/MenuNavigation.h"
#include "battle/MainScen.h"
#include "engine/scene/SceneManager.h"

GameOverLayer* GameOverLayer::create(int score) { return qe::createWithInit<GameOverLayer>(score); }

ResultScreen::Look GameOverLayer::look() const { return {"star_menu.png", "star1_menu.png", "end.png", false}; }

void GameOverLayer::playAgainScene() {
  menu::replaceWith(MainScen::createScene(), "MainScen");
}
