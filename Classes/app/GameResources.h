#pragma once
// Sprite atlases every battle screen needs in the sprite-frame cache before it is built.

// Adds the HUD, pause-dialog, turret and effect atlases to the sprite-frame cache (those
// already there are skipped). A missing atlas is logged; the screens that need its frames
// then do without them.
void loadBattleAtlases();
