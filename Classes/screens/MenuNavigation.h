#pragma once
// What the menu screens share: the way one screen replaces another (a new plain scene
// holding the destination layer, behind a 1 s tiled fade from the top-right corner), the
// logging of touch phases a button does not act on, and the search of a layout by name.
#include <string>

#include "engine/ui/Widget.h"

namespace qe {
class Node;
class Scene;
}  // namespace qe

namespace menu {

constexpr float kFadeSeconds = 1.0f;
constexpr const char* kLogTag = "menu";

// A new plain scene with `layer` as its only child; null when `layer` is null.
qe::Scene* sceneWith(qe::Node* layer);
// Replaces the running scene by a plain scene holding `layer`, with the tiled fade. A null
// layer (its screen could not be built) logs an error and leaves the current screen be.
bool fadeTo(qe::Node* layer, const char* what);
// The way back from every side screen: a new main menu behind the tiled fade.
bool fadeToMainMenu();
// Replaces the running scene by `scene` (no transition of its own). A null scene (it could
// not be built) logs an error naming `what` and leaves the current screen be.
bool replaceWith(qe::Scene* scene, const char* what);

// Touch phases other than "ended": the full form names them ("on began", "on moved",
// "on canceled"), the short form logs "impossible" for each; both log "impossible" for a
// value outside the four phases. True when the event is "ended" and the action should run.
bool fullFormEnded(qe::ui::TouchEventType type);
bool shortFormEnded(qe::ui::TouchEventType type);

// Depth-first: `node` itself when its name matches, else the first match among its
// children in order, or null.
qe::Node* seekByName(qe::Node* node, const std::string& name);

}  // namespace menu
