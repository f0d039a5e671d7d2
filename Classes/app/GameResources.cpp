#include "app/GameResources.h"

#include "engine/2d/SpriteFrame.h"

namespace {
// Which atlas carries which frames is documented with the asset generator.
const char* const kBattleAtlases[] = {
    "Particle.plist",
    "LPlist.plist",
};
}  // namespace

void loadBattleAtlases() {
  auto* cache = qe::SpriteFrameCache::getInstance();
  // The cache skips atlases it already has and logs the ones it cannot read.
  for (const char* atlas : kBattleAtlases) cache->addSpriteFramesWithFile(atlas);
}
