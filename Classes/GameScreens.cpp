/*
 * Registers the MainScen screen by name; its scene is built only when the factory is called.
 */
#include "GameScreens.h"

#include "MainScen.h"
#include "engine/platform/ScreenRegistry.h"
#include "engine/scene/Scene.h"

void registerGameScreens() {
  auto& screens = qe::ScreenRegistry::getInstance();
  screens.registerScreen("MainScen", [] { return MainScen::createScene(); });
}
