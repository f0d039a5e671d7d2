/*
 * Turns atlas property lists into named sprite frames and hands them out from one shared cache.
 * Loading reads the dictionary, finds the page image, checks each frame and only then publishes
 * the set, noting the list's path so that a repeated request returns at once. Lookup by name loads
 * nothing, so an atlas must be loaded before its frames are asked for. A frame is a plain record
 * of texture, rectangle, rotation, trim offset and original size, and its texture may be null.
 */
#include "engine/2d/SpriteFrame.h"

#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/formats/Atlas.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {
constexpr const char* kTag = "SpriteFrameCache";
// A function-local static is built on first use, so the slot does not depend on the order in which
// globals are initialised.
std::unique_ptr<SpriteFrameCache>& instanceSlot() {
  static std::unique_ptr<SpriteFrameCache> s;
  return s;
}
}  // namespace

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  return createWithInit<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
  Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
  if (!tex) return nullptr;
  return create(tex, rect);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  offset_ = offset;
  // Unless both source dimensions are positive, the frame counts as untrimmed: a 60x40 rectangle
  // with source 0x0 gets 60x40. Sprites take this as their content size.
  originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
  return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  auto& s = instanceSlot();
  if (!s) s.reset(new SpriteFrameCache());
  return s.get();
}

// The next getInstance call starts again with an empty cache.
void SpriteFrameCache::destroyInstance() { instanceSlot().reset(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return load(plist, nullptr); }

// The caller's page replaces the one named in the metadata, which is then not required.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  return load(plist, &textureFile);
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile) {
  // The key is the list's path alone, so a second call with another texture file changes nothing.
  if (loaded_.count(plist)) return true;
  std::string error;
  ValueMap root = PlistReader::readDictionary(plist, &error);
  if (!error.empty()) {
    logOnce(LogPriority::Error, kTag, "%s", error.c_str());
    return false;
  }
  const Value& framesValue = valueAt(root, atlas::kFrames);
  if (framesValue.getType() != Value::Type::Map) {
    logOnce(LogPriority::Error, kTag, "%s: no '%s' dictionary (not an atlas)", plist.c_str(), atlas::kFrames);
    return false;
  }
  std::string pageName;
  if (textureFile) {
    pageName = *textureFile;
  } else {
    const ValueMap& meta = valueAt(root, atlas::kMetadata).asValueMap();
    std::string tex = valueAt(meta, atlas::kTexture).asString();
    if (tex.empty()) {
      logOnce(LogPriority::Error, kTag, "%s: metadata names no texture", plist.c_str());
      return false;
    }
    // The metadata's name is relative to the atlas's own directory; a name from the caller is used
    // as given.
    pageName = FileUtils::directoryOf(plist) + tex;
  }
  // Without its page the atlas still says what each frame is: the frames come without a
  // picture, so what is built from them keeps its size and its part in the game and draws
  // nothing. Their bounds are then checked against the page size the metadata gives, if any.
  Texture2D* texture = TextureCache::getInstance()->addImage(pageName);
  float texW = 0, texH = 0;
  if (texture) {
    texW = float(texture->getPixelsWide());
    texH = float(texture->getPixelsHigh());
  } else {
    logOnce(LogPriority::Error, kTag, "%s: page image '%s' cannot be loaded: its frames have no picture",
            plist.c_str(), pageName.c_str());
    const ValueMap& meta = valueAt(root, atlas::kMetadata).asValueMap();
    texW = valueAt(meta, atlas::kWidth).asFloat();
    texH = valueAt(meta, atlas::kHeight).asFloat();
  }
  // With either dimension unknown, the right and bottom limits are not checked, but the size and
  // origin tests still apply.
  const bool pageKnown = texW > 0 && texH > 0;

  // Check every frame before adding any, so a damaged atlas adds nothing.
  std::vector<std::pair<std::string, RefPtr<SpriteFrame>>> parsed;
  for (const auto& [name, v] : framesValue.asValueMap()) {
    if (v.getType() != Value::Type::Map) {
      logOnce(LogPriority::Error, kTag, "%s: frame '%s' is not a dictionary", plist.c_str(), name.c_str());
      return false;
    }
    const ValueMap& f = v.asValueMap();
    // These four keys are required; rotation, offset and source size are read without such a
    // check.
    for (const char* k : {atlas::kX, atlas::kY, atlas::kW, atlas::kH})
      if (valueAt(f, k).isNull()) {
        logOnce(LogPriority::Error, kTag, "%s: frame '%s' has no '%s'", plist.c_str(), name.c_str(), k);
        return false;
      }
    Rect rect(valueAt(f, atlas::kX).asFloat(), valueAt(f, atlas::kY).asFloat(), valueAt(f, atlas::kW).asFloat(),
              valueAt(f, atlas::kH).asFloat());
    bool rotated = valueAt(f, atlas::kRotated).asBool();
    // A rotated frame takes up height x width on the page. On a 128-pixel-wide page a 60x20 frame
    // at x = 90 would end at 150 and be refused, but rotated it ends at 110 and fits.
    float areaW = rotated ? rect.size.height : rect.size.width;
    float areaH = rotated ? rect.size.width : rect.size.height;
    // Written as the negation of what must hold, so a NaN, which fails each comparison, is refused
    // as well.
    if (!(rect.size.width > 0 && rect.size.height > 0 && rect.origin.x >= 0 && rect.origin.y >= 0 &&
          (!pageKnown || (rect.origin.x + areaW <= texW && rect.origin.y + areaH <= texH)))) {
      logOnce(LogPriority::Error, kTag, "%s: frame '%s' lies outside its %gx%g page", plist.c_str(), name.c_str(),
              texW, texH);
      return false;
    }
    Vec2 offset(valueAt(f, atlas::kOffsetX).asFloat(), valueAt(f, atlas::kOffsetY).asFloat());
    Size source(valueAt(f, atlas::kSourceW).asFloat(), valueAt(f, atlas::kSourceH).asFloat());
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, rect, rotated, offset, source);
    frame->setName(name);
    parsed.emplace_back(name, std::move(frame));
  }
  // A name already in the cache now gives the newer frame. Sprites showing the old one do not
  // change, as they copied its fields.
  for (auto& [name, frame] : parsed) frames_[name] = std::move(frame);
  // Reached only on success, so a failed atlas can be tried again. One whose page image is missing
  // counts as loaded.
  loaded_.insert(plist);
  return true;
}

// Overwrites the frame's own name, so a frame added under two names carries the later one.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) return;
  frame->setName(name);
  frames_[name] = frame;
}

// The cache keeps its reference; the caller gets a plain pointer, null for an unknown name.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  if (it == frames_.end()) {
    logOnce(LogPriority::Warn, kTag, "no sprite frame named '%s'", name.c_str());
    return nullptr;
  }
  return it->second.get();
}

// The atlas the frame came from still counts as loaded.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
  frames_.clear();
  // Cleared along with the frames; otherwise loading an atlas again would report success and add
  // nothing.
  loaded_.clear();
}

}  // namespace qe
