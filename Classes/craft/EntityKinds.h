#pragma once
// The one table of entity kinds: every type code, the class built for it, where its idle
// ones wait and what it is to the rest of the game. The type codes themselves, the
// registries' pools, the dumps, the result screens' clean-up at a battle's end, the loading
// screen's building ahead, the collision pass and the demo pilot all read it, so a new kind
// is one row here plus its own class and whatever spawns it.
//
// It names classes but includes none, so every file may include it for nothing.
#include <array>
#include <cstddef>

// What a kind is to the rest of the game.
enum class KindRole : unsigned char {
  kNone,         // no kind has this code
  kPlayerShot,   // the player's shots and missiles: they hit the enemies
  kHostileShot,  // enemy and turret shots: they hit the player, the demo pilot dodges them
  kEnemy,        // craft in the enemy registry: shot at, rammed, chased by the demo pilot
  kTurret,       // ground turrets: kept by the battle layer, outside the registries
  kPickup,       // in the enemy registry, but collected on touch; shots pass over them
};

// The rows, in type-code order. Each is one of
//
//   POOLED(constant, code, Class, role, pool, dump, preload)
//     a craft or pickup of the enemy registry (`EnemyController::enemies`), recycled
//     through its own pool `EnemyController::pool` (declared and defined from this row),
//     shown in the registry's dump as "pools"."dump". At a battle's end it goes back to
//     that pool or gives its pool reference up. The loading screen builds `preload` of
//     them ahead.
//   OTHER(constant, code, Class, role, recycled, preload)
//     a projectile (`BulletController`) or a turret. `recycled` when it has a pool of its
//     own: only the missile, whose pool is `BulletController::_missilePool`.
//
// The codes' values are fixed: dumps, scripts and tests know the kinds by them. Codes 4
// and 5 are no kinds: they only appear in a projectile's owner field (EntityType below).
// A site that expands the table defines what each kind of row becomes there; a row it has
// no use for it passes to QARVO_KIND_SKIP.
#define QARVO_ENTITY_KINDS(POOLED, OTHER)                                               \
  OTHER(kPlayerBullet, 0, PlayerBullet, kPlayerShot, false, 0)                          \
  OTHER(kMissile, 1, Missile, kPlayerShot, true, 5)                                     \
  OTHER(kBullet, 2, Bullet, kHostileShot, false, 0)                                     \
  OTHER(kTKBullet, 3, TKBullet, kHostileShot, false, 0)                                 \
  POOLED(kFodder, 6, Fodder, kEnemy, _fodderPool, "fodder", 18)                         \
  POOLED(kFodderLeader, 7, FodderLeader, kEnemy, _fodderLPool, "fodderLeader", 3)       \
  POOLED(kBigDude, 8, BigDude, kEnemy, _bigDudePool, "bigDude", 5)                      \
  OTHER(kTank, 9, Turret, kTurret, false, 0)                                            \
  POOLED(kBoss, 10, Boss, kEnemy, _bossPool, "boss", 1)                                 \
  POOLED(kWeapenChange, 11, WeapenChange, kPickup, _weapPool, "weapenChange", 0)        \
  POOLED(kCoiln1, 12, Coiln1, kPickup, _coiln1Pool, "coiln1", 0)                        \
  POOLED(kCoiln, 13, Coiln, kPickup, _coilnPool, "coiln", 0)

#define QARVO_KIND_SKIP(...)

// Entity type codes: one per row above, and the two owner codes.
enum EntityType {
#define QARVO_KIND_CODE(constant, code, ...) constant = code,
  QARVO_ENTITY_KINDS(QARVO_KIND_CODE, QARVO_KIND_CODE)
#undef QARVO_KIND_CODE
  kOwnerPlayer = 4,
  kOwnerEnemy = 5,
};

// A row as data, for the code that asks about a kind by its type code.
struct EntityKind {
  int code = -1;
  const char* className = nullptr;  // null: no kind has this code
  KindRole role = KindRole::kNone;
  // It has a pool: at a battle's end it goes back there or gives its pool reference up.
  bool recycled = false;
  // It enters EnemyController::enemies, and its pool is one of EnemyController's.
  bool inEnemyRegistry = false;
  const char* poolName = nullptr;  // its pool's key in EnemyController's dump
  int preload = 0;                 // how many the loading screen builds ahead
};

namespace entity_kinds {

#define QARVO_KIND_POOLED_ROW(constant, code, Class, role, pool, dump, preload) \
  EntityKind{code, #Class, KindRole::role, true, true, dump, preload},
#define QARVO_KIND_OTHER_ROW(constant, code, Class, role, recycled, preload) \
  EntityKind{code, #Class, KindRole::role, recycled, false, nullptr, preload},
inline constexpr EntityKind kRows[] = {QARVO_ENTITY_KINDS(QARVO_KIND_POOLED_ROW, QARVO_KIND_OTHER_ROW)};
#undef QARVO_KIND_POOLED_ROW
#undef QARVO_KIND_OTHER_ROW

constexpr bool rowsAscend() {
  for (size_t i = 1; i < std::size(kRows); ++i)
    if (kRows[i].code <= kRows[i - 1].code) return false;
  return kRows[0].code >= 0;
}
static_assert(rowsAscend(), "entity kinds: one row per code, in code order");

inline constexpr int kCount = kRows[std::size(kRows) - 1].code + 1;

constexpr std::array<EntityKind, kCount> byCode() {
  std::array<EntityKind, kCount> out{};
  for (const EntityKind& row : kRows) out[static_cast<size_t>(row.code)] = row;
  return out;
}
inline constexpr std::array<EntityKind, kCount> kByCode = byCode();
inline constexpr EntityKind kNoKind{};

static_assert(kByCode[kOwnerPlayer].className == nullptr && kByCode[kOwnerEnemy].className == nullptr,
              "entity kinds: the owner codes are no kinds");

}  // namespace entity_kinds

// One more than the highest type code: arrays indexed by code have this size.
inline constexpr int kEntityTypeCount = entity_kinds::kCount;

// The row of a type code; for a code without a kind, a row with no class and role kNone.
constexpr const EntityKind& entityKind(int code) {
  return code >= 0 && code < kEntityTypeCount ? entity_kinds::kByCode[static_cast<size_t>(code)]
                                              : entity_kinds::kNoKind;
}
constexpr bool isEnemyKind(int code) { return entityKind(code).role == KindRole::kEnemy; }
constexpr bool isPickupKind(int code) { return entityKind(code).role == KindRole::kPickup; }
constexpr bool isHostileShotKind(int code) { return entityKind(code).role == KindRole::kHostileShot; }
