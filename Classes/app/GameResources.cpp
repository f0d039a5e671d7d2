#include "app/GameResources.h"

#include <vector>

#include "engine/2d/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {
// Which atlas carries which frames is documented with the asset generator.
const char* const kBattleAtlases[] = {
    "Particle.plist",
    "LPlist.plist",
};
}  // namespace

const char* const kBattleTextures[kBattleTextureCount] = {
    "boss.png",    "11hao.jpg",    "groundLevel.jpg", "bullets.png",   "b01.png",
    "coin2.jpg",   "daodan0.png",  "footbal.png",     "streak.png",    "Fuse_B.jpg",
    "Fusela1.jpg", "Fuselage.jpg", "mtbuu.JPG",       "paotop.jpg",    "planeG.jpg",
    "PolyShipPaint.JPG", "tortoise.png", "LPlist.png",
};

void loadBattleAtlases() {
  auto* cache = qe::SpriteFrameCache::getInstance();
  // The cache skips atlases it already has and logs the ones it cannot read.
  for (const char* atlas : kBattleAtlases) cache->addSpriteFramesWithFile(atlas);
}

int releaseFrontEndTextures() {
  auto* cache = qe::TextureCache::getInstance();
  // Held here for the release only: the cache then sees them as in use.
  std::vector<qe::RefPtr<qe::Texture2D>> battle;
  for (const char* file : kBattleTextures)
    if (qe::Texture2D* t = cache->getTextureForKey(file)) battle.emplace_back(t);
  return static_cast<int>(cache->removeUnusedTextures());
}
