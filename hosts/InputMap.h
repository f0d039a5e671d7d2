#pragma once
// How the desktop's keyboard and pads become the game's controller codes. Kept apart from
// the window so the mapping can be checked against the game without a display.
#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace qarvo_host {

// The codes the game listens for (its controller handler reads these numbers).
inline constexpr int kKeyUp = 1010, kKeyDown = 1011, kKeyLeft = 1012, kKeyRight = 1013;
inline constexpr int kKeyBack = 1005;
inline constexpr int kAxisVertical = 1002, kAxisHorizontal = 1003;
inline constexpr float kStickDeadZone = 0.25f;

// 0 for keys the game does not use.
inline int keyCode(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return kKeyBack;
    default: return 0;
  }
}

inline int padButtonCode(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kKeyUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kKeyDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kKeyLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kKeyRight;
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_B: return kKeyBack;
    default: return 0;
  }
}

// Stick travel in -1..1 with the dead zone applied.
inline float stickValue(int raw) {
  float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
  return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

struct AxisEvent {
  int code = 0;  // 0: an axis the game does not use
  float value = 0;
};

// The left stick. SDL reports up as negative, and the game moves the craft up for a
// negative 1002; the game negates 1003, so right is sent negative.
inline AxisEvent stickAxis(int axis, int raw) {
  float v = stickValue(raw);
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) return {kAxisVertical, v};
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return {kAxisHorizontal, v == 0 ? 0.0f : -v};
  return {};
}

}  // namespace qarvo_host
