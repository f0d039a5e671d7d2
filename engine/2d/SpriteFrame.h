#pragma once
// A named piece of a texture (usually one picture of an atlas page) and the process-wide
// cache of them. Atlases are property lists in our atlas format (engine/formats/Atlas.h).
#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qe {

class Texture2D;

class SpriteFrame : public Ref {
 public:
  // rect: pixels in the texture, origin top-left, the size the picture is shown at.
  // rotated: the pixels are stored turned 90 degrees clockwise (page area rect.h x rect.w).
  // offset: of the stored rect's centre from the untrimmed picture's centre (y up).
  // originalSize: the untrimmed picture's size, which becomes a sprite's content size.
  // texture may be null: a frame of an atlas whose page could not be loaded keeps its
  // rectangle and sizes, and what shows it draws nothing.
  static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                             const Vec2& offset = Vec2(), const Size& originalSize = Size());
  // A whole-texture frame from a file (through the texture cache); null when it cannot load.
  static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
  bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

  Texture2D* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }

  // The name the cache knows it by ("" for frames made by hand).
  const std::string& getName() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

 private:
  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
  std::string name_;
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  // Drops the instance and every frame it holds (tests).
  static void destroyInstance();

  // Adds every frame of an atlas. The page image is the atlas's metadata texture,
  // relative to the .plist. Returns false and adds nothing (and logs the file and the
  // reason, once) when the atlas itself cannot be read or is damaged. A page image that
  // cannot be loaded costs only the pictures: the frames are added without a texture (and
  // the page is named once). A file already added is not read again.
  bool addSpriteFramesWithFile(const std::string& plist);
  // Same, with the page image given explicitly.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null (and a warning naming the frame, the first time) when no atlas holds it.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return loaded_.count(plist) != 0; }
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  size_t getFrameCount() const { return frames_.size(); }

 private:
  bool load(const std::string& plist, const std::string* textureFile);
  std::map<std::string, RefPtr<SpriteFrame>> frames_;
  std::set<std::string> loaded_;
};

}  // namespace qe
