#pragma once
// What the registries and the loading screen use of the pools: the enemy registry's pools
// by type code, one per POOLED row of craft/EntityKinds.h (battle/GameControllersPools.cpp).
#include <nlohmann/json_fwd.hpp>

#include "engine/base/Vector.h"

class AirCraft;

// The lists are process-wide and deliberately never destroyed: recycled craft and missiles
// hold an extra reference for the life of the process, and tearing them down during static
// destruction would run node destructors after the engine is gone.
template <class T>
qe::Vector<T*>& foreverList() {
  return *new qe::Vector<T*>();
}

namespace craft_pools {

// The last idle craft of that code's pool, as it went in (reset), or a new one with the
// extra reference that keeps it for the process; null for a code without a pool.
AirCraft* take(int type);
// Back to its kind's pool; false (and nothing done) for a code without one.
bool giveBack(AirCraft* craft);
// One new craft of that code, with the extra reference, into its pool: the loading
// screen's building ahead. False for a code without a pool or when the craft cannot be made.
bool buildAhead(int type);
// Every pool's size under its dump name.
void describe(nlohmann::json& out);

}  // namespace craft_pools
