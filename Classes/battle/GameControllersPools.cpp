// The pools of recycled craft: one per POOLED row of craft/EntityKinds.h, defined, found
// and shown from the table. (The missiles' pool is BulletController's, beside the
// projectiles in GameControllers.cpp.)
#include "battle/GameControllersPools.h"

#include <nlohmann/json.hpp>

#include "battle/GameControllers.h"
// The classes of the POOLED rows: a row whose class is missing here does not compile.
#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Fodder.h"
#include "effects/Pickups.h"

#define QARVO_DEFINE_POOL(constant, code, Class, role, pool, ...) \
  qe::Vector<Class*>& EnemyController::pool = foreverList<Class>();
QARVO_ENTITY_KINDS(QARVO_DEFINE_POOL, QARVO_KIND_SKIP)
#undef QARVO_DEFINE_POOL

namespace {

// Last in, first out; a new craft gets the extra reference that keeps it for the process.
template <class T>
AirCraft* takeOrCreate(qe::Vector<T*>& pool) {
  if (!pool.empty()) {
    T* craft = pool.back();  // the extra reference outlives the pool's
    pool.popBack();
    return craft;
  }
  T* craft = T::create();
  if (craft) craft->retain();
  return craft;
}

template <class T>
bool buildInto(qe::Vector<T*>& pool) {
  T* craft = T::create();
  if (!craft) return false;
  craft->retain();
  pool.pushBack(craft);
  return true;
}

// A pool seen through its type code, so the registries need no switch of their own.
struct CraftPool {
  int type;
  const char* dumpName;
  AirCraft* (*take)();
  void (*giveBack)(AirCraft*);
  bool (*buildAhead)();
  size_t (*size)();
};

#define QARVO_POOL_ENTRY(constant, code, Class, role, pool, dump, preload)                \
  CraftPool{constant, dump, [] { return takeOrCreate(EnemyController::pool); },           \
            [](AirCraft* c) { EnemyController::pool.pushBack(static_cast<Class*>(c)); }, \
            [] { return buildInto(EnemyController::pool); },                             \
            [] { return EnemyController::pool.size(); }},
const CraftPool kPools[] = {QARVO_ENTITY_KINDS(QARVO_POOL_ENTRY, QARVO_KIND_SKIP)};
#undef QARVO_POOL_ENTRY

const CraftPool* poolOf(int type) {
  if (!entityKind(type).inEnemyRegistry) return nullptr;
  for (const CraftPool& p : kPools)
    if (p.type == type) return &p;
  return nullptr;
}

}  // namespace

namespace craft_pools {

AirCraft* take(int type) {
  const CraftPool* p = poolOf(type);
  return p ? p->take() : nullptr;
}

bool giveBack(AirCraft* craft) {
  const CraftPool* p = poolOf(craft->getType());
  if (!p) return false;
  p->giveBack(craft);
  return true;
}

bool buildAhead(int type) {
  const CraftPool* p = poolOf(type);
  return p && p->buildAhead();
}

void describe(nlohmann::json& out) {
  out = nlohmann::json::object();
  for (const CraftPool& p : kPools) out[p.dumpName] = p.size();
}

}  // namespace craft_pools
