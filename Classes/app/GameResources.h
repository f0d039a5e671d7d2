#pragma once
// Sprite atlases every battle screen needs in the sprite-frame cache before it is built,
// the textures a battle draws, and the letting go of the front end's textures in a battle.

// Adds the HUD, pause-dialog, turret and effect atlases to the sprite-frame cache (those
// already there are skipped). A missing atlas is logged; the screens that need its frames
// then do without them.
void loadBattleAtlases();

// Everything the first battle draws, in the order the loading screen warms it.
constexpr int kBattleTextureCount = 18;
extern const char* const kBattleTextures[kBattleTextureCount];

// Lets go of the cached textures that nothing holds, once the screens left for a battle
// are gone: the menus' pictures are never drawn in a battle, and each menu loads its own
// again as it is built. The battle's textures above stay cached even when no node holds
// them yet, so what the loading screen warmed is not decoded a second time mid-battle.
// Returns how many went.
int releaseFrontEndTextures();
