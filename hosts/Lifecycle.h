#pragma once
// What the platform's life-cycle events mean for the game. A phone sends several events for
// one move (will and did enter the background, the window hidden, the focus lost); the game
// hears of each move once: one background notification, one foreground notification. The
// settings store is flushed whenever the app may be killed without another word (on its
// way to the background, when memory runs low, when it is ending). Standard library only:
// the window maps SDL's events onto these, scripts name them, and the table is tested alone.
#include <array>
#include <string>
#include <string_view>

namespace qarvo_host {

enum class AppEvent {
  WillEnterBackground,
  DidEnterBackground,
  WillEnterForeground,
  DidEnterForeground,
  LowMemory,
  Terminating,
  Hidden,      // the window lost the focus or was minimised
  Shown,       // the window has the focus again or was restored
  ContextLost  // the GL context was made anew: everything on the old one is gone
};

struct AppEventName {
  AppEvent event;
  const char* name;
};
inline constexpr std::array<AppEventName, 9> kAppEventNames{{
    {AppEvent::WillEnterBackground, "will-enter-background"},
    {AppEvent::DidEnterBackground, "did-enter-background"},
    {AppEvent::WillEnterForeground, "will-enter-foreground"},
    {AppEvent::DidEnterForeground, "did-enter-foreground"},
    {AppEvent::LowMemory, "low-memory"},
    {AppEvent::Terminating, "terminating"},
    {AppEvent::Hidden, "hidden"},
    {AppEvent::Shown, "shown"},
    {AppEvent::ContextLost, "context-lost"},
}};

inline bool appEventFromName(std::string_view name, AppEvent& out) {
  for (const auto& n : kAppEventNames)
    if (name == n.name) {
      out = n.event;
      return true;
    }
  return false;
}

inline const char* appEventName(AppEvent e) {
  for (const auto& n : kAppEventNames)
    if (n.event == e) return n.name;
  return "?";
}

// What the host does about one event; the host carries these out in this order.
struct LifecycleSteps {
  bool background = false;  // tell the game it went to the background
  bool foreground = false;  // tell the game it is back
  bool flushStore = false;  // make sure the settings store is on disk
  bool trimMemory = false;  // let go of textures nothing uses
  bool remakeGl = false;    // make every GL object again on the new context
  bool quit = false;        // end the main loop
};

class Lifecycle {
 public:
  bool inBackground() const { return background_; }

  LifecycleSteps onEvent(AppEvent e) {
    LifecycleSteps s;
    switch (e) {
      // The first word of a move to the background counts; the rest of the move is news
      // already. "Will" is the one that comes while the app can still act on it.
      case AppEvent::WillEnterBackground:
      case AppEvent::DidEnterBackground:
      case AppEvent::Hidden:
        s.background = s.flushStore = !background_;
        background_ = true;
        break;
      // Back only when it is really back: "will" comes before the surface is there again.
      case AppEvent::DidEnterForeground:
      case AppEvent::Shown:
        s.foreground = background_;
        background_ = false;
        break;
      case AppEvent::WillEnterForeground: break;
      case AppEvent::LowMemory: s.trimMemory = s.flushStore = true; break;
      case AppEvent::Terminating:
        s.background = !background_;
        background_ = true;
        s.flushStore = s.quit = true;
        break;
      case AppEvent::ContextLost: s.remakeGl = true; break;
    }
    return s;
  }

 private:
  bool background_ = false;
};

}  // namespace qarvo_host
