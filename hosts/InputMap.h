#pragma once
// How the desktop's keyboard and pads become the game's controller codes. Kept apart from
// the window so the mapping can be checked against the game without a display.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Lifecycle.h"
#include "engine/scene/GLView.h"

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

// F11 and Alt+Enter switch the window between full screen and a window, as games do on
// the desktop; the game never sees them.
inline bool isFullscreenToggle(SDL_Keycode k, Uint16 mod) {
  if (k == SDLK_F11) return true;
  return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT) &&
         !(mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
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

// SDL's application events (a phone's life cycle) as the host's; false for other events.
inline bool appEventOf(Uint32 sdlType, AppEvent& out) {
  switch (sdlType) {
    case SDL_APP_WILLENTERBACKGROUND: out = AppEvent::WillEnterBackground; return true;
    case SDL_APP_DIDENTERBACKGROUND: out = AppEvent::DidEnterBackground; return true;
    case SDL_APP_WILLENTERFOREGROUND: out = AppEvent::WillEnterForeground; return true;
    case SDL_APP_DIDENTERFOREGROUND: out = AppEvent::DidEnterForeground; return true;
    case SDL_APP_LOWMEMORY: out = AppEvent::LowMemory; return true;
    case SDL_APP_TERMINATING: out = AppEvent::Terminating; return true;
    // SDL on the phone sends this when it had to make a new context on the way back.
    case SDL_RENDER_DEVICE_RESET: out = AppEvent::ContextLost; return true;
    default: return false;
  }
}

// The SDL event that stands for `e` (0 for the window's own, hidden and shown).
inline Uint32 sdlEventOf(AppEvent e) {
  switch (e) {
    case AppEvent::WillEnterBackground: return SDL_APP_WILLENTERBACKGROUND;
    case AppEvent::DidEnterBackground: return SDL_APP_DIDENTERBACKGROUND;
    case AppEvent::WillEnterForeground: return SDL_APP_WILLENTERFOREGROUND;
    case AppEvent::DidEnterForeground: return SDL_APP_DIDENTERFOREGROUND;
    case AppEvent::LowMemory: return SDL_APP_LOWMEMORY;
    case AppEvent::Terminating: return SDL_APP_TERMINATING;
    case AppEvent::ContextLost: return SDL_RENDER_DEVICE_RESET;
    case AppEvent::Hidden:
    case AppEvent::Shown: return 0;
  }
  return 0;
}

// A finger at (nx, ny), the fractions of the screen SDL reports (y down), in design space:
// through the view's fit, the same one the picture is drawn with.
inline qe::Vec2 fingerToDesign(const qe::GLView& view, float nx, float ny) {
  const qe::Size& frame = view.getFrameSize();
  return view.frameToDesign(qe::Vec2(nx * frame.width, ny * frame.height));
}

}  // namespace qarvo_host
