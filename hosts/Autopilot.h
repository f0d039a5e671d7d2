#pragma once
// The demo pilot: plays a battle as a fair player would. It looks at the scene graph
// (where things are and how they moved since the last frame) and answers with one finger's
// relative drag through the host's touch path, never touching the game's objects. Outside
// a battle it does nothing, and it keeps its finger away from the pause button.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qe {
class Node;
}
class Player;

namespace qarvo_host {

class Host;
struct FieldThing;

class Autopilot {
 public:
  explicit Autopilot(Host& host) : host_(host) {}
  void beforeFrame(uint64_t frame, double dt);

 private:
  struct Seen {
    qe::Vec2 pos;
    qe::Vec2 vel;  // points per second, from the last two sightings
    uint64_t frame = 0;
    // Held until the next sighting, so that a thing gone from the field cannot free its
    // address for a newcomer the pilot would take for it: which address a new node gets
    // depends on the allocator's history, threads' frees included, and a run's course
    // must not.
    qe::RefPtr<qe::Node> node;
  };
  // The battle layer while a battle runs in the foreground (the pilot's memory reset when
  // a new one starts), else null with the finger lifted.
  qe::Node* followBattle();
  const Player* survey(qe::Node* layer, uint64_t frame, double dt, std::vector<FieldThing>& things);
  bool flyingIn(qe::Vec2 playerPos);
  void drag(qe::Vec2 move);
  void lift();

  Host& host_;
  std::unordered_map<const qe::Node*, Seen> seen_;
  bool fingerDown_ = false;
  qe::Vec2 finger_;
  qe::Vec2 lastPlayerPos_;
  int stillFrames_ = 0;
  int battleFrames_ = 0;
  const qe::Node* battle_ = nullptr;
};

}  // namespace qarvo_host
