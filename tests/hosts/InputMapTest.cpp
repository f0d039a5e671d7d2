// The desktop's keyboard and pad mapping: which keys and buttons reach the game, the stick's
// dead zone, and that the craft goes where the stick and the keys point.
#include <gtest/gtest.h>

#include "GameTestEnv.h"
#include "InputMap.h"
#include "craft/Player.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

using namespace qarvo_host;

TEST(InputMapTest, KeysAndPadButtonsBecomeTheGameCodes) {
  struct Key { SDL_Keycode key; int code; };
  const Key keys[] = {
      {SDLK_UP, 1010}, {SDLK_DOWN, 1011}, {SDLK_LEFT, 1012}, {SDLK_RIGHT, 1013},
      {SDLK_ESCAPE, 1005}, {SDLK_AC_BACK, 1005},
      {SDLK_a, 0}, {SDLK_SPACE, 0}, {SDLK_RETURN, 0}, {SDLK_w, 0},
  };
  for (const Key& k : keys) EXPECT_EQ(keyCode(k.key), k.code) << SDL_GetKeyName(k.key);

  struct Button { int button; int code; };
  const Button buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 1010}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1011},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1012}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1013},
      {SDL_CONTROLLER_BUTTON_BACK, 1005}, {SDL_CONTROLLER_BUTTON_B, 1005},
      {SDL_CONTROLLER_BUTTON_A, 0}, {SDL_CONTROLLER_BUTTON_X, 0},
      {SDL_CONTROLLER_BUTTON_START, 0}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
  };
  for (const Button& b : buttons)
    EXPECT_EQ(padButtonCode(b.button), b.code)
        << SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b.button));
}

// Only F11 and Alt+Enter (either Enter, either Alt) toggle full screen; Enter with other
// modifiers, and Alt with other keys, stay ordinary keys.
TEST(InputMapTest, FullScreenToggleKeys) {
  struct Case { SDL_Keycode key; Uint16 mod; bool toggles; };
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, true},        {SDLK_F11, KMOD_LSHIFT, true},
      {SDLK_RETURN, KMOD_LALT, true},     {SDLK_RETURN, KMOD_RALT, true},
      {SDLK_KP_ENTER, KMOD_LALT, true},   {SDLK_RETURN, KMOD_NONE, false},
      {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, false}, {SDLK_RETURN, KMOD_LALT | KMOD_LSHIFT, false},
      {SDLK_F10, KMOD_NONE, false},       {SDLK_TAB, KMOD_LALT, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isFullscreenToggle(c.key, c.mod), c.toggles) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST(InputMapTest, LeftStickAxesWithTheDeadZone) {
  struct Case { int axis; int raw; int code; float value; };
  // A quarter of 32767 is 8191.75: 8191 is still inside the dead zone, 8192 is not.
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTY, 0, 1002, 0},
      {SDL_CONTROLLER_AXIS_LEFTY, 8191, 1002, 0},
      {SDL_CONTROLLER_AXIS_LEFTY, -8191, 1002, 0},
      {SDL_CONTROLLER_AXIS_LEFTY, 8192, 1002, 8192 / 32767.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1002, -1},  // SDL's far end is one past -32767
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, 1002, 1},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1003, -1},  // the game negates 1003
      {SDL_CONTROLLER_AXIS_LEFTX, -16384, 1003, 16384 / 32767.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, 8000, 1003, 0},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0, 0},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, 0, 0},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 0, 0},
  };
  for (const Case& c : cases) {
    AxisEvent e = stickAxis(c.axis, c.raw);
    EXPECT_EQ(e.code, c.code) << "axis " << c.axis << " raw " << c.raw;
    EXPECT_FLOAT_EQ(e.value, c.value) << "axis " << c.axis << " raw " << c.raw;
  }
}

// The mapping through the game's own craft: a wrong sign anywhere shows as a craft that
// moves the other way.
class InputMapTest_Craft : public GameTestEnv {};

TEST_F(InputMapTest_Craft, TheCraftGoesWhereTheStickAndTheKeysPoint) {
  auto* dispatcher = qe::SceneManager::getInstance()->getEventDispatcher();
  qe::Layer* layer = qe::Layer::create();
  scene()->addChild(layer);
  dispatcher->dispatchControllerConnected(1, "pad");

  enum Source { Stick, Key, PadButton };
  struct Case { const char* what; Source source; int id; int raw; float dx, dy; };
  const Case cases[] = {
      {"stick right", Stick, SDL_CONTROLLER_AXIS_LEFTX, 32767, 1, 0},
      {"stick left", Stick, SDL_CONTROLLER_AXIS_LEFTX, -32768, -1, 0},
      {"stick up", Stick, SDL_CONTROLLER_AXIS_LEFTY, -32768, 0, 1},  // SDL: up is negative
      {"stick down", Stick, SDL_CONTROLLER_AXIS_LEFTY, 32767, 0, -1},
      {"stick resting off centre", Stick, SDL_CONTROLLER_AXIS_LEFTX, 6000, 0, 0},
      {"arrow up", Key, SDLK_UP, 0, 0, 1},
      {"arrow down", Key, SDLK_DOWN, 0, 0, -1},
      {"arrow left", Key, SDLK_LEFT, 0, -1, 0},
      {"arrow right", Key, SDLK_RIGHT, 0, 1, 0},
      {"d-pad up", PadButton, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 1},
      {"d-pad right", PadButton, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Player* p = Player::create();
    ASSERT_NE(p, nullptr);
    layer->addChild(p, 5);
    p->setPosition({320, 480});
    int code = 0;
    if (c.source == Stick) {
      AxisEvent e = stickAxis(c.id, c.raw);
      code = e.code;
      dispatcher->dispatchControllerAxis(1, e.code, e.value);
    } else {
      code = c.source == Key ? keyCode(c.id) : padButtonCode(c.id);
      dispatcher->dispatchControllerKey(1, code, true, 1);
    }
    p->update(0);
    const qe::Vec2 moved = p->getPosition() - qe::Vec2(320, 480);
    // Full travel moves 15 points a frame; only the direction is the mapping's business.
    EXPECT_NEAR(moved.x, 15 * c.dx, 1e-3) << c.what;
    EXPECT_NEAR(moved.y, 15 * c.dy, 1e-3) << c.what;
    if (c.source == Stick)
      dispatcher->dispatchControllerAxis(1, code, 0);
    else
      dispatcher->dispatchControllerKey(1, code, false, 0);
    p->removeFromParent();
  }
}

}  // namespace
