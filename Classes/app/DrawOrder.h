#pragma once
// The game's global draw depths: every setGlobalZOrder of the game takes one of these.
//
// The renderer draws by global depth first and in scene order only within one depth, so a
// node at a higher depth covers everything lower wherever it sits in the scene. Touches go
// the other way round: the highest depth is asked first. Nodes nobody raises stay at 0 and
// stack in scene order (their local z-orders). The stacking, from the bottom:
//
//   0    kScene         the default: the menus, the ground map, the 2D shots (the player's,
//                       the enemies', the turrets'), explosions and particles, the battle's
//                       HUD (score, coins, life bar, pause button), the red flash of a hit
//                       and the pause dialog; also the outlines of the 3D models, whose commands keep
//                       the default whatever their model's depth
//   0.1  kTurrets       the ground turrets' 3D models, just over the ground they stand on
//   1    kLoadingCraft  the craft spinning on the loading screen, over its progress display
//   2    kCraft         the models of the enemies, the boss, the pickups and the missiles
//   6    kPlayer        the player's craft, over everything else that flies
//   10   kResultScreen  the result screens and all they show, over the whole battle; raised
//                       whole, so their buttons take the touches before the battle does
//
// The HUD and the pause dialog are at 0, under the turrets, the craft and the player: a
// model crossing the score bar or the open dialog hides that part of it. Something meant to
// come between the battle and the HUD, or to put the HUD over the craft, needs a depth of
// its own here (above kPlayer and below kResultScreen to cover the craft).
namespace draw_depth {

constexpr float kScene = 0;
constexpr float kTurrets = 0.1f;
constexpr float kLoadingCraft = 1;
constexpr float kCraft = 2;
constexpr float kPlayer = 6;
constexpr float kResultScreen = 10;

static_assert(kScene < kTurrets && kTurrets < kLoadingCraft && kLoadingCraft < kCraft && kCraft < kPlayer &&
              kPlayer < kResultScreen);

}  // namespace draw_depth
